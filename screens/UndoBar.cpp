#include "screens/UndoBar.h"

#include "platform/engine/App.h"
#include "platform/engine/Button.h"
#include "platform/engine/EventSystem.h"
#include "platform/engine/Input.h"
#include "platform/engine/Text.h"
#include "platform/engine/UIObject.h"
#include "screens/AppStyle.h"
#include "ui/Builders.h"

namespace steplog {

UndoBar& UndoBar::Build(UIObject& root) {
    // Above the actions at the bottom of sheets and dialogs, which stay within reach. The whole
    // bar is the Undo button: a large target, read as "Result deleted · Undo".
    ObjGen bar = ObjGen(root)("Undo bar", 8, 8, Unset, Unset, 80, 52);
    bar.MakeRoundedRectR(8).Color("#1F2329");
    UndoBar& c = bar.AddComponent<UndoBar>();
    UndoBar* self = &c;
    bar.MakeInvisibleButton().Get(c.undoButton).onClick().Do([self] { self->Undo(); });
    bar("label", 16, 16, Unset, 0, 0).MakeLabel("normal.18").MiddleLeft().Color("#F2F2F2").Get(c.label);
    bar.Active(false);
    return c;
}

void UndoBar::Show(const std::string& text, std::function<void()> undo, std::function<void()> done) {
    Dismiss();
    undo_ = std::move(undo);
    done_ = std::move(done);
    if (label) label->SetText(text + " \u00B7 <b><color=#FFD54A>Undo</color></b>");
    until_ = Time::Now() + kSeconds;
    // The press that asked for the offer is not the next action.
    presses_ = EventSystem::Current().PressCount();
    Object().SetAsLastSibling();
    Object().SetActive(true);
    App::RequestFrameAt(until_);
}

bool UndoBar::IsShown() const {
    return Object().ActiveSelf() && undo_ != nullptr;
}

void UndoBar::Undo() {
    std::function<void()> undo = std::move(undo_);
    undo_ = nullptr;
    done_ = nullptr;
    Object().SetActive(false);
    if (undo) undo();
}

void UndoBar::Dismiss() {
    std::function<void()> done = std::move(done_);
    bool shown = undo_ != nullptr;
    undo_ = nullptr;
    done_ = nullptr;
    Object().SetActive(false);
    if (shown && done) done();
}

void UndoBar::Update() {
    if (!undo_) return;
    if (Time::Now() >= until_) {
        Dismiss();
        return;
    }
    if (!Input::KeyEvents().empty() || !Input::TextTyped().empty()) {
        Dismiss();
        return;
    }
    // A new press anywhere but on the bar is the next action.
    EventSystem& events = EventSystem::Current();
    if (events.PressCount() != presses_) {
        presses_ = events.PressCount();
        bool onBar = false;
        for (UIObject* o = UIObject::FindById(events.LastPressHitId()); o; o = o->Parent())
            if (o == &Object()) onBar = true;
        if (!onBar) Dismiss();
    }
}

}  // namespace steplog
