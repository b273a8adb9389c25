#pragma once
// A bar at the bottom of the screen that offers to take back what was just done ("Result deleted ·
// Undo"). It stays for kSeconds or until the player's next action (a tap anywhere else, a key),
// whichever comes first; after that what was done stays done. Showing it again ends the earlier
// offer first. It lies above everything while shown; a tap on it is the Undo.

#include <cstdint>
#include <functional>
#include <string>

#include "platform/engine/Component.h"

namespace steplog {

class Button;
class Text;
class UIObject;

class UndoBar : public Component {
    STEPLOG_COMPONENT(UndoBar)
public:
    static constexpr double kSeconds = 5;

    Ref<Text> label;
    Ref<Button> undoButton;

    static UndoBar& Build(UIObject& root);

    // Offers `undo` under `text`; `done` runs once the offer ends without it (may be empty).
    void Show(const std::string& text, std::function<void()> undo, std::function<void()> done = {});
    bool IsShown() const;
    // The bar's tap: runs the undo and hides the bar.
    void Undo();
    // Ends the offer: what was done stays done.
    void Dismiss();

    void Update() override;

private:
    std::function<void()> undo_;
    std::function<void()> done_;
    double until_ = 0;
    uint64_t presses_ = 0;  // presses counted when the offer was last checked
};

}  // namespace steplog
