#include "platform/engine/InputField.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/App.h"
#include "platform/engine/EventSystem.h"
#include "platform/engine/Graphic.h"
#include "platform/engine/Input.h"
#include "platform/engine/LayoutElement.h"
#include "platform/engine/RenderContext.h"
#include "platform/engine/Text.h"
#include "platform/engine/UIObject.h"

namespace steplog {

namespace {

bool IsContinuation(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

size_t PrevBoundary(const std::string& s, size_t i) {
    if (i == 0) return 0;
    --i;
    while (i > 0 && IsContinuation(s[i])) --i;
    return i;
}

size_t NextBoundary(const std::string& s, size_t i) {
    if (i >= s.size()) return s.size();
    ++i;
    while (i < s.size() && IsContinuation(s[i])) ++i;
    return i;
}

size_t CodePoints(const std::string& s) {
    size_t n = 0;
    for (char c : s)
        if (!IsContinuation(c)) ++n;
    return n;
}

// Draws the caret and the selection of its field, on an object laid over the field's text.
class InputCaret : public Graphic {
    STEPLOG_COMPONENT(InputCaret)
public:
    InputField* field = nullptr;
    void RemapReferences(const CloneMap& map) override { map.Remap(field); }
    void Draw(RenderContext& context, const Affine2D& localToPixels) override;
};

void Box(RenderContext& ctx, const Affine2D& m, Rect r, Color c) {
    std::vector<Vertex> v{{m.Apply({r.XMin(), r.YMin()}), c, {}},
                          {m.Apply({r.XMin(), r.YMax()}), c, {}},
                          {m.Apply({r.XMax(), r.YMax()}), c, {}},
                          {m.Apply({r.XMax(), r.YMin()}), c, {}}};
    ctx.DrawTriangles(nullptr, v, {0, 1, 2, 0, 2, 3});
}

void InputCaret::Draw(RenderContext& context, const Affine2D& localToPixels) {
    if (!field || !field->IsFocused()) return;
    Text* text = field->TextComponent();
    if (!text) return;
    auto carets = text->CaretPositions();
    if (carets.empty()) return;
    Rect r = text->Transform().LocalRect();
    auto find = [&](size_t byte) {
        for (auto& c : carets)
            if (c.byteIndex >= byte) return c;
        return carets.back();
    };
    size_t a = std::min(field->SelectionAnchor(), field->CaretPosition());
    size_t b = std::max(field->SelectionAnchor(), field->CaretPosition());
    if (a != b) {
        for (size_t i = 0; i + 1 < carets.size(); ++i) {
            const auto& c0 = carets[i];
            const auto& c1 = carets[i + 1];
            if (c0.byteIndex < a || c0.byteIndex >= b || c0.line != c1.line) continue;
            Box(context, localToPixels,
                {r.XMin() + c0.position.x, r.YMin() + c0.position.y, c1.position.x - c0.position.x,
                 c0.height},
                field->SelectionColor());
        }
    }
    bool blinkOn = std::fmod(Time::Now(), 1.06) < 0.53;
    if (!blinkOn) return;
    TextCaretInfo c = find(field->CaretPosition());
    float w = std::max(1.0f, 1.5f / std::max(0.5f, context.Scale()) * context.Scale() / context.Scale());
    Box(context, localToPixels, {r.XMin() + c.position.x - w / 2, r.YMin() + c.position.y, w, c.height},
        field->CaretColor());
}

}  // namespace

void InputField::SetText(std::string text) {
    text_ = std::move(text);
    caret_ = std::min(caret_, text_.size());
    anchor_ = std::min(anchor_, text_.size());
    UpdateVisuals();
}

void InputField::SetTextComponent(Text* text) {
    textComponent_ = text;
    UpdateVisuals();
}

void InputField::SetPlaceholder(Graphic* placeholder) {
    placeholder_ = placeholder;
    UpdateVisuals();
}

void InputField::UpdateVisuals() {
    if (textComponent_) textComponent_->SetText(text_);
    if (placeholder_) placeholder_->SetEnabled(text_.empty());
}

void InputField::SetSelection(size_t anchor, size_t caret) {
    anchor_ = std::min(anchor, text_.size());
    caret_ = std::min(caret, text_.size());
}

std::string InputField::SelectedText() const {
    size_t a = std::min(anchor_, caret_), b = std::max(anchor_, caret_);
    return text_.substr(a, b - a);
}

void InputField::ActivateInputField() {
    if (!IsInteractable() || !IsActiveAndEnabled()) return;
    if (EventSystem::Current().Selected() != &Object()) {
        EventSystem::Current().SetSelected(&Object());
        return;  // OnSelect comes back here
    }
    OnSelect();
}

void InputField::DeactivateInputField() {
    if (!focused_) return;
    focused_ = false;
    composition_.clear();
    Input::StopTextInput();
    if (EventSystem::Current().Selected() == &Object()) EventSystem::Current().SetSelected(nullptr);
    onEndEdit.Invoke(text_);
}

void InputField::OnSelect() {
    if (!IsInteractable() || focused_) return;
    focused_ = true;
    blinkTime_ = 0;
    caret_ = anchor_ = text_.size();
    // The caret object lies over the text widget and draws caret and selection.
    if (textComponent_) {
        UIObject& host = textComponent_->Object();
        UIObject* caretObject = UIObject::FindById(caretObjectId_);
        if (!caretObject || caretObject->Parent() != &host) caretObject = host.FindChild("Caret");
        if (!caretObject) {
            caretObject = &host.AddChild("Caret");
            RectTransform& t = caretObject->Transform();
            t.SetAnchorMin({0, 0});
            t.SetAnchorMax({1, 1});
            t.SetOffsetMin({0, 0});
            t.SetOffsetMax({0, 0});
            caretObject->AddComponent<LayoutElement>().SetIgnoreLayout(true);
            auto& g = caretObject->AddComponent<InputCaret>();
            g.SetRaycastTarget(false);
        }
        caretObject->Transform().SetPivot(host.Transform().Pivot());
        if (auto* g = caretObject->GetComponent<InputCaret>()) g->field = this;
        caretObjectId_ = caretObject->Id();
        // The input method's window goes just below the field (window coordinates, y down).
        Rect world = host.Transform().WorldRect();
        Rect screen = world;
        if (App* app = App::Current()) {
            Vec2 topLeft = app->WorldToScreen({world.XMin(), world.YMax()});
            screen = {topLeft.x, topLeft.y, world.width, world.height};
        }
        Input::StartTextInput(screen);
    }
}

void InputField::OnDeselect() {
    DeactivateInputField();
}

void InputField::OnPointerDown(PointerEvent& e) {
    Selectable::OnPointerDown(e);
    if (!IsInteractable() || !textComponent_) return;
    if (!focused_) return;  // the select event focuses and puts the caret at the end
    // Caret to the nearest character boundary.
    auto carets = textComponent_->CaretPositions();
    Rect r = textComponent_->Transform().LocalRect();
    Vec2 local = textComponent_->Transform().LocalToWorld().Inverse().Apply(e.position);
    float best = 1e9f;
    for (auto& c : carets) {
        float dy = std::abs((r.YMin() + c.position.y + c.height / 2) - local.y);
        float dx = std::abs((r.XMin() + c.position.x) - local.x);
        float d = dy * 4 + dx;
        if (d < best) {
            best = d;
            caret_ = anchor_ = c.byteIndex;
        }
    }
}

void InputField::OnPointerClick(PointerEvent&) {
    if (!focused_) ActivateInputField();
}

void InputField::Insert(const std::string& utf8) {
    std::string clean;
    for (char c : utf8) {
        if (c == '\r') continue;
        if (c == '\n' && lineType_ == LineType::SingleLine) continue;
        if (static_cast<unsigned char>(c) < 0x20 && c != '\n' && c != '\t') continue;
        clean += c;
    }
    if (clean.empty()) return;
    DeleteSelection();
    if (characterLimit_ > 0) {
        size_t room =
            characterLimit_ > static_cast<int>(CodePoints(text_)) ? characterLimit_ - CodePoints(text_) : 0;
        size_t cut = 0, n = 0;
        while (cut < clean.size() && n < room) {
            cut = NextBoundary(clean, cut);
            ++n;
        }
        clean.resize(cut);
        if (clean.empty()) return;
    }
    text_.insert(caret_, clean);
    caret_ += clean.size();
    anchor_ = caret_;
}

void InputField::DeleteSelection() {
    size_t a = std::min(anchor_, caret_), b = std::max(anchor_, caret_);
    if (a == b) return;
    text_.erase(a, b - a);
    caret_ = anchor_ = a;
}

void InputField::Changed() {
    UpdateVisuals();
    onValueChanged.Invoke(text_);
}

void InputField::HandleKey(const KeyEvent& k) {
    bool shift = k.mods.shift, ctrl = k.mods.ctrl;
    auto move = [&](size_t to) {
        caret_ = to;
        if (!shift) anchor_ = caret_;
    };
    switch (k.key) {
        case Key::Left:
            if (!shift && anchor_ != caret_)
                move(std::min(anchor_, caret_));
            else
                move(PrevBoundary(text_, caret_));
            break;
        case Key::Right:
            if (!shift && anchor_ != caret_)
                move(std::max(anchor_, caret_));
            else
                move(NextBoundary(text_, caret_));
            break;
        case Key::Up:
        case Key::Down: {
            // Multi-line: the nearest position on the line above or below; single line: start or end.
            bool up = k.key == Key::Up;
            if (lineType_ == LineType::SingleLine || !textComponent_) {
                move(up ? 0 : text_.size());
                break;
            }
            auto carets = textComponent_->CaretPositions();
            const TextCaretInfo* current = nullptr;
            for (auto& c : carets)
                if (c.byteIndex == caret_) current = &c;
            if (!current) break;
            int line = current->line + (up ? -1 : 1);
            const TextCaretInfo* best = nullptr;
            for (auto& c : carets)
                if (c.line == line && (!best || std::abs(c.position.x - current->position.x) <
                                                    std::abs(best->position.x - current->position.x)))
                    best = &c;
            if (best)
                move(best->byteIndex);
            else
                move(up ? 0 : text_.size());
            break;
        }
        case Key::Home: {
            size_t start =
                lineType_ == LineType::SingleLine ? 0 : text_.rfind('\n', caret_ == 0 ? 0 : caret_ - 1);
            move(start == std::string::npos || start == 0 ? 0 : start + 1);
            break;
        }
        case Key::End: {
            size_t end = lineType_ == LineType::SingleLine ? std::string::npos : text_.find('\n', caret_);
            move(end == std::string::npos ? text_.size() : end);
            break;
        }
        case Key::Backspace: {
            std::string before = text_;
            if (anchor_ != caret_)
                DeleteSelection();
            else if (caret_ > 0) {
                size_t p = PrevBoundary(text_, caret_);
                text_.erase(p, caret_ - p);
                caret_ = anchor_ = p;
            }
            if (text_ != before) Changed();
            break;
        }
        case Key::Delete: {
            std::string before = text_;
            if (anchor_ != caret_)
                DeleteSelection();
            else if (caret_ < text_.size())
                text_.erase(caret_, NextBoundary(text_, caret_) - caret_);
            if (text_ != before) Changed();
            break;
        }
        case Key::A:
            if (ctrl) {
                anchor_ = 0;
                caret_ = text_.size();
            }
            break;
        case Key::C:
            if (ctrl && anchor_ != caret_) Input::SetClipboardText(SelectedText());
            break;
        case Key::X:
            if (ctrl && anchor_ != caret_) {
                Input::SetClipboardText(SelectedText());
                DeleteSelection();
                Changed();
            }
            break;
        case Key::V:
            if (ctrl) {
                std::string before = text_;
                Insert(Input::ClipboardText());
                if (text_ != before) Changed();
            }
            break;
        case Key::Enter:
            if (lineType_ == LineType::MultiLineNewline) {
                Insert("\n");
                Changed();
            } else {
                DeactivateInputField();
            }
            break;
        case Key::Escape:
            DeactivateInputField();
            break;
        default:
            break;
    }
}

void InputField::Update() {
    Selectable::Update();
    if (!focused_) return;
    // The caret blinks: wake the still window at its next change.
    App::RequestFrameAt(Time::Now() + 0.53 - std::fmod(Time::Now(), 0.53));
    if (!IsInteractable()) {
        DeactivateInputField();
        return;
    }
    for (const KeyEvent& k : Input::KeyEvents()) {
        if (!focused_) break;
        HandleKey(k);
    }
    if (!focused_) return;
    const std::string& typed = Input::TextTyped();
    // Ctrl shortcuts also arrive as text on some platforms; the key handling covered them.
    bool ctrlDown = false;
    for (const KeyEvent& k : Input::KeyEvents()) ctrlDown = ctrlDown || k.mods.ctrl;
    if (!typed.empty() && !ctrlDown) {
        std::string before = text_;
        Insert(typed);
        if (text_ != before) Changed();
    }
    // Text being composed by the input method shows at the caret until it is committed.
    const std::string& composing = Input::CompositionText();
    if (composing != composition_) {
        composition_ = composing;
        if (textComponent_)
            textComponent_->SetText(
                composition_.empty() ? text_ : text_.substr(0, caret_) + composition_ + text_.substr(caret_));
    }
}

void InputField::LateUpdate() {}

void InputField::OnDisable() {
    Selectable::OnDisable();
    if (focused_) DeactivateInputField();
}

void InputField::RemapReferences(const CloneMap& map) {
    Selectable::RemapReferences(map);
    map.Remap(textComponent_);
    map.Remap(placeholder_);
    caretObjectId_ = 0;
}

}  // namespace steplog
