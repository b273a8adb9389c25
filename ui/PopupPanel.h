#pragma once
// PopupPanel: sits on the object of every screen and dialog. Opens and closes it, reports being
// opened, closed and uncovered again (onRestored), and closes itself on a tap on its own object
// outside its frame (the dimming background) when it may be closed. Panels are found by tag
// through the PopupPanelStack; panels sharing a non-empty group tag exclude each other when one
// is opened by tag.

#include <functional>
#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/PointerEvent.h"
#include "platform/engine/UIEvent.h"

namespace steplog {

class PopupPanel : public Component, public PointerClickHandler {
    STEPLOG_COMPONENT(PopupPanel)
public:
    PopupPanel() = default;
    PopupPanel(const PopupPanel& other);

    std::string panelTag;                      // empty: not findable by tag
    std::string panelGroupTag;                 // panels of one non-empty group exclude each other
    Ref<UIObject> closeClickObject = nullptr;  // whose tap closes the panel; none: the panel's own object
    UIEvent<> onOpened;
    UIEvent<> onClosed;
    UIEvent<> onRestored;              // the panel became the top again because the one above closed
    std::function<void()> onComplete;  // given to Open, run once by the next Close
    bool mayBeClosed = true;           // taps outside, the back key and OnTryClose may close it
    bool disableOnClose = true;        // closing hides the object

    // Pushes the panel (not twice), shows it, raises onOpened, then keeps `complete` for Close.
    void Open(std::function<void()> complete = {});
    void Close();
    // Closes the panel if it may be closed (close buttons).
    void OnTryClose();
    // Opens the panel with that tag through the stack (buttons that open another panel).
    void OpenPanel(const std::string& tag);
    bool IsOpen() const;

    void OnPointerClick(PointerEvent& e) override;
    void Awake() override;
    void OnDestroy() override;
};

}  // namespace steplog
