#pragma once
// Create: the composite widgets of the app, assembled from the builders: the duration and mode
// switch bar of the chart screens, icon-with-caption buttons and toggles, the mix selection toggle,
// closeable dialogs, and the operations that copy ready-made template blocks from the UI root's
// hidden "_templates" container and put a rebuilt panel in the place of an older one.

#include <string>
#include <string_view>

#include "platform/base/Log.h"
#include "platform/engine/UIObject.h"
#include "ui/ButtonGen.h"
#include "ui/PopupPanelGen.h"
#include "ui/ToggleItemGen.h"

namespace steplog {

// A transparent touch target `dx` units wider and `dy` units taller than the control on each side
// (the child "touch area"; taps on it reach the control).
void AddTouchArea(ObjGen control, double dx, double dy);

class Create {
public:
    // Whether a replacing panel takes over the visibility of the one it replaces.
    static inline bool reuseVisibility = false;
    static constexpr const char* iconColor = "#323232";
    static constexpr const char* kDialogTemplate = "Dialog with background";

    // --- Switch bar: four duration toggles (left two thirds) and two mode toggles (right third).
    static void MakeDurationAndModeSwitchBar(ObjGen node, ToggleSwitcherGroup*& durationSwitcherGroup,
                                             ToggleSwitcherGroup*& modeSwitcherGroup);
    static void MakeDurationAndModeSwitchBar(ObjGen node, Ref<ToggleSwitcherGroup>& durationSwitcherGroup,
                                             Ref<ToggleSwitcherGroup>& modeSwitcherGroup) {
        ToggleSwitcherGroup* duration = durationSwitcherGroup;
        ToggleSwitcherGroup* mode = modeSwitcherGroup;
        MakeDurationAndModeSwitchBar(std::move(node), duration, mode);
        durationSwitcherGroup = duration;
        modeSwitcherGroup = mode;
    }
    // A child "Duration & Mode  switch bar" of `parent`, filling it, layout height 44.
    static void CreateDurationAndModeSwitchBar(ObjGen parent, ToggleSwitcherGroup*& durationSwitcherGroup,
                                               ToggleSwitcherGroup*& modeSwitcherGroup);
    static void CreateDurationAndModeSwitchBar(ObjGen parent, Ref<ToggleSwitcherGroup>& durationSwitcherGroup,
                                               Ref<ToggleSwitcherGroup>& modeSwitcherGroup) {
        ToggleSwitcherGroup* duration = durationSwitcherGroup;
        ToggleSwitcherGroup* mode = modeSwitcherGroup;
        CreateDurationAndModeSwitchBar(std::move(parent), duration, mode);
        durationSwitcherGroup = duration;
        modeSwitcherGroup = mode;
    }
    // `number` dots (1 to 4) in a centred box.
    static void CreateDurationCirclesIcon(ObjGen rootNode, int number);

    // --- Icon-with-caption buttons and toggles
    static ImageSmallTextButtonGen MakeImageSmallTextButton(ObjGen node, std::string smallText,
                                                            std::string_view smallTextStyleDescr,
                                                            float labelH = 14);
    static ImageSmallTextToggleGen MakeImageSmallTextToggle(ToggleItemGen& item, std::string smallText,
                                                            std::string_view smallTextStyleDescr,
                                                            float rL = 1, float rR = 1, float labelH = 14);
    static ToggleItemGen& MakeBigSmallTextButton(ToggleItemGen& item, std::string bigText,
                                                 std::string_view bigTextStyleDescr, std::string smallText,
                                                 std::string_view smallTextStyleDescr, float rL = 1,
                                                 float rR = 1);
    // A mix row: banner picture at the left, the mix name in large text. `text` "XX" gets the
    // inset banner of that mix.
    static ToggleItemGen& MakeMixSelectionToggle(ToggleItemGen& item, std::string_view bannerPath,
                                                 std::string text, bool first = false, bool last = false);

    // --- UI root
    static ObjGen PanelCreationTarget();
    // The app root controller on the UI root (a component of the shell).
    template <class T>
    static T* PanelRoot() {
        return PanelCreationTarget().obj->GetComponent<T>();
    }

    // --- Dialogs
    // A copy of the "Dialog with background" template under the UI root: its frame placed with
    // `framePos`, renamed `objName`, titled `title`; `content` is the frame's "content" child.
    static PopupPanelGen MakeCloseableDialogPanel(std::string objName, const Pos& framePos, std::string title,
                                                  bool mayBeClosed = true);

    // --- Template blocks
    // Builds the app's ready-made blocks in "_templates" if they are not there yet.
    static void InstallTemplateBlocks();
    // The component T of a copy of the template block, made the last child of `toParent`, shown.
    // Missing container or template: logged, none.
    template <class T>
    static T* CopyTemplateBlock(UIObject& toParent, std::string_view templateName) {
        UIObject* copy = CopyTemplateObject(toParent, templateName);
        return copy ? copy->GetComponent<T>() : nullptr;
    }
    template <class T>
    static void ReplaceTemplateBlock(UIObject& toParent, std::string_view templateName, T*& component) {
        UIObject* copy = CopyTemplateObject(toParent, templateName);
        if (!copy) return;
        ReplaceObj(component ? &component->Object() : nullptr, *copy);
        component = copy->GetComponent<T>();
    }
    template <class T>
    static void ReplaceTemplateBlock(UIObject& toParent, std::string_view templateName, Ref<T>& component) {
        T* block = component;
        ReplaceTemplateBlock(toParent, templateName, block);
        component = block;
    }
    template <class T>
    static void ReplaceTemplateBlockPanel(std::string_view templateName, T*& component) {
        ReplaceTemplateBlock(*PanelCreationTarget().obj, templateName, component);
    }
    template <class T>
    static void ReplaceTemplateBlockPanel(std::string_view templateName, Ref<T>& component) {
        ReplaceTemplateBlock(*PanelCreationTarget().obj, templateName, component);
    }

    // --- Rebuilding in place
    // Puts `panel` in the place of the first sibling with its name (destroyed at once).
    static void ReplacePanel(UIObject& panel);
    static void ReplacePanel(Component& panel) { ReplacePanel(panel.Object()); }
    // Puts `newObj` in the place of `prevObj`: same parent, placement, scale and sibling position;
    // `prevObj` is destroyed at once. Nothing happens without a `prevObj`.
    static void ReplaceObj(UIObject* prevObj, UIObject& newObj);

private:
    static UIObject* CopyTemplateObject(UIObject& toParent, std::string_view templateName);
};

}  // namespace steplog
