/*
 * Turns typed text, key presses and pointer hits into edits of one UTF-8 string, and draws the
 * caret and the selection over its text widget. Focus brackets the work: OnSelect starts it and
 * creates the drawing objects, Update feeds the frame's input through Insert and HandleKey, and
 * DeactivateInputField ends it. The caret and the anchor are byte offsets shared by editing,
 * drawing and scrolling, and the boundary helpers step them by whole code points. Insert and
 * DeleteSelection change the string alone, so their callers raise Changed to refresh the widgets
 * and tell listeners.
 */
#include "platform/engine/InputField.h"

#include <algorithm>
#include <cctype>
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

// UTF-8 continuation bytes have the form 10xxxxxx, so masking with 0xC0 leaves 0x80. The cast
// keeps the test independent of whether char is signed.
bool IsContinuation(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// Steps back one byte, then over continuation bytes to the lead byte. In "aé" (61 C3 A9), offset 3
// goes to 2, which is a continuation byte, and ends at 1. Offset 0 stays 0.
size_t PrevBoundary(const std::string& s, size_t i) {
    if (i == 0) return 0;
    --i;
    while (i > 0 && IsContinuation(s[i])) --i;
    return i;
}

// Mirror of PrevBoundary: in "aé", offset 1 passes the continuation byte at 2 and gives 3. An
// offset at or past the end gives the size.
size_t NextBoundary(const std::string& s, size_t i) {
    if (i >= s.size()) return s.size();
    ++i;
    while (i < s.size() && IsContinuation(s[i])) ++i;
    return i;
}

// Counts the bytes that start a character, so "aé" gives 2 although it takes 3 bytes.
size_t CodePoints(const std::string& s) {
    size_t n = 0;
    for (char c : s)
        if (!IsContinuation(c)) ++n;
    return n;
}

// A word is a run of letters, digits or any non-ASCII characters; blanks and punctuation part
// words. Ctrl+Left and Ctrl+Right stop at word starts and word ends as desktop editors do.
bool IsWordByte(char c) {
    // std::isalnum is undefined for negative values, hence the unsigned byte. Bytes from 0x80 up
    // are accepted before it is asked, so it sees ASCII alone.
    auto u = static_cast<unsigned char>(c);
    return u >= 0x80 || std::isalnum(u) || c == '_';
}

// Skips blanks and punctuation first, then the word before them: in "foo bar " offset 8 goes to 7
// and then to 4, the start of "bar". With no word before it the result is 0.
size_t PrevWord(const std::string& s, size_t i) {
    while (i > 0 && !IsWordByte(s[i - 1])) i = PrevBoundary(s, i);
    while (i > 0 && IsWordByte(s[i - 1])) i = PrevBoundary(s, i);
    return i;
}

// Skips to the next word and then through it: in "foo bar" offset 3 goes to 4 and then to 7, the
// end of "bar".
size_t NextWord(const std::string& s, size_t i) {
    while (i < s.size() && !IsWordByte(s[i])) i = NextBoundary(s, i);
    while (i < s.size() && IsWordByte(s[i])) i = NextBoundary(s, i);
    return i;
}

// Draws its field's caret (Part::Caret, laid over the text) or selection (Part::Selection, an
// object just before the text, so the glyphs stay on top of it), in the text's own space.
class InputCaret : public Graphic {
    STEPLOG_COMPONENT(InputCaret)
public:
    enum class Part { Caret, Selection };
    // Set again by PartObject at each focus. Draw does nothing while it is null or its field has
    // no focus.
    Ref<InputField> field;
    Part part = Part::Caret;
    void Draw(RenderContext& context, const Affine2D& localToPixels) override;
};

void Box(RenderContext& ctx, const Affine2D& m, Rect r, Color c) {
    // The corners are transformed one by one, so a rotated or scaled text gets a matching quad
    // instead of an upright box. The two triangles share the corner 0 to 2 diagonal.
    std::vector<Vertex> v{{m.Apply({r.XMin(), r.YMin()}), c, {}},
                          {m.Apply({r.XMin(), r.YMax()}), c, {}},
                          {m.Apply({r.XMax(), r.YMax()}), c, {}},
                          {m.Apply({r.XMax(), r.YMin()}), c, {}}};
    ctx.DrawTriangles(nullptr, v, {0, 1, 2, 0, 2, 3});
}

// The object's own transform is ignored; the matrix is built from the text widget's placement,
// which the caret positions refer to.
void InputCaret::Draw(RenderContext& context, const Affine2D&) {
    if (!field || !field->IsFocused()) return;
    Text* text = field->TextComponent();
    if (!text) return;
    // The anchor lies after the caret when a selection was extended to the left, so the ends are
    // put in order here.
    size_t a = std::min(field->SelectionAnchor(), field->CaretPosition());
    size_t b = std::max(field->SelectionAnchor(), field->CaretPosition());
    // On for the first 0.53 s of each 1.06 s: at 2.5 s the remainder is 0.38 and the caret shows,
    // at 3.0 s it is 0.88 and it does not.
    bool blinkOn = std::fmod(Time::Now(), 1.06) < 0.53;
    if (part == Part::Selection ? a == b : !blinkOn) return;
    auto carets = text->CaretPositions();
    if (carets.empty()) return;
    Affine2D m = context.WorldToPixels() * text->Transform().LocalToWorld();
    // Caret positions count from the rectangle's lower-left corner, hence the added XMin and YMin
    // below.
    Rect r = text->Transform().LocalRect();
    // Caret and selection stay inside the text's rectangle when the text is scrolled.
    context.PushClip(text->Transform().WorldRect());
    // The early returns all come before PushClip, so the PopClip at the end stays paired with it.
    if (part == Part::Selection) {
        // One box spans the gap between two neighbouring caret positions. For "abc" with a = 1 and
        // b = 3, the boxes start at bytes 1 and 2. A pair that crosses to another line is skipped,
        // since its x distance is not a glyph's width.
        for (size_t i = 0; i + 1 < carets.size(); ++i) {
            const auto& c0 = carets[i];
            const auto& c1 = carets[i + 1];
            if (c0.byteIndex < a || c0.byteIndex >= b || c0.line != c1.line) continue;
            Box(context, m,
                {r.XMin() + c0.position.x, r.YMin() + c0.position.y, c1.position.x - c0.position.x,
                 c0.height},
                field->SelectionColor());
        }
    } else {
        // The first position at or after the caret's byte is used; the last one stands in when
        // there is none.
        const TextCaretInfo* c = &carets.back();
        for (auto& info : carets)
            if (info.byteIndex >= field->CaretPosition()) {
                c = &info;
                break;
            }
        float w = 1.5f;
        Box(context, m, {r.XMin() + c->position.x - w / 2, r.YMin() + c->position.y, w, c->height},
            field->CaretColor());
    }
    context.PopClip();
}

// The child of `host`'s parent (or of `host`) named `name` that draws one part for the field.
UIObject& PartObject(UIObject& parent, UIObject& host, const char* name, InputCaret::Part part, bool before,
                     InputField* field) {
    // An object left from an earlier focus is found by name and used again, so refocusing does not
    // pile up children.
    UIObject* o = parent.FindChild(name);
    if (!o) {
        o = &parent.AddChild(name);
        // Without this flag a layout group on the parent would give the helper object a place of
        // its own and shift the real children.
        o->AddComponent<LayoutElement>().SetIgnoreLayout(true);
        auto& g = o->AddComponent<InputCaret>();
        g.SetRaycastTarget(false);
        g.part = part;
    }
    // Same rectangle as the text; the drawing uses the text's own placement anyway, this keeps the
    // object's bounds (used to skip what is off screen) over the text.
    RectTransform& t = o->Transform();
    // The caret is a child of the text and stretches over it. The selection is the text's sibling,
    // so it copies the text's anchors and offsets instead.
    if (&parent == &host) {
        t.SetAnchorMin({0, 0});
        t.SetAnchorMax({1, 1});
        t.SetOffsetMin({0, 0});
        t.SetOffsetMax({0, 0});
    } else {
        const RectTransform& h = host.Transform();
        t.SetAnchorMin(h.AnchorMin());
        t.SetAnchorMax(h.AnchorMax());
        t.SetOffsetMin(h.OffsetMin());
        t.SetOffsetMax(h.OffsetMax());
    }
    t.SetPivot(host.Transform().Pivot());
    if (before) o->SetSiblingIndex(host.SiblingIndex());
    if (auto* g = o->GetComponent<InputCaret>()) g->field = field;
    return *o;
}

}  // namespace

void InputField::SetText(std::string text) {
    text_ = std::move(text);
    // Offsets past a shorter text would make later substr or insert calls throw, so both are
    // pulled back to the new end.
    caret_ = std::min(caret_, text_.size());
    anchor_ = std::min(anchor_, text_.size());
    UpdateVisuals();
}

void InputField::SetTextComponent(Text* text) {
    textComponent_ = text;
    ApplyLineType();
    UpdateVisuals();
}

void InputField::SetLineType(LineType type) {
    lineType_ = type;
    ApplyLineType();
}

void InputField::ApplyLineType() {
    // A single line never wraps: it scrolls sideways. Several lines keep every line laid out and
    // scroll up and down.
    if (!textComponent_) return;
    if (lineType_ == LineType::SingleLine) {
        textComponent_->SetHorizontalOverflow(HorizontalWrapMode::Overflow);
    } else {
        textComponent_->SetHorizontalOverflow(HorizontalWrapMode::Wrap);
        textComponent_->SetVerticalOverflow(VerticalWrapMode::Overflow);
    }
}

void InputField::KeepCaretInView() {
    if (!textComponent_) return;
    Text& t = *textComponent_;
    if (!focused_) {
        if (t.ScrollOffset().x != 0 || t.ScrollOffset().y != 0) t.SetScrollOffset({0, 0});
        return;
    }
    Rect r = t.Transform().LocalRect();
    Vec2 scroll = t.ScrollOffset();
    auto carets = t.CaretPositions();
    // An empty rectangle has no view to scroll in. The rectangle's size is part of ViewKey, so
    // Update tries again once the size changes.
    if (carets.empty() || r.width <= 0 || r.height <= 0) return;
    const TextCaretInfo* c = &carets.back();
    for (auto& info : carets)
        if (info.byteIndex >= caret_) {
            c = &info;
            break;
        }
    // Positions without the scroll, relative to the rectangle's lower-left corner.
    float minX = 1e9f, maxX = -1e9f, minY = 1e9f;
    for (auto& info : carets) {
        minX = std::min(minX, info.position.x + scroll.x);
        maxX = std::max(maxX, info.position.x + scroll.x);
        minY = std::min(minY, info.position.y - scroll.y);
    }
    const float margin = 2;
    if (lineType_ == LineType::SingleLine) {
        float x = c->position.x + scroll.x;
        // With width 100, no scroll and the caret at x = 150, the limit is 98 and scroll.x becomes
        // 52. The margin keeps the caret's own width inside the clip.
        if (x - scroll.x > r.width - margin) scroll.x = x - (r.width - margin);
        if (x - scroll.x < margin) scroll.x = x - margin;
        // Never more blank space beside the text than the field needs.
        float lo = std::min(0.0f, minX - margin), hi = std::max(0.0f, maxX - r.width + margin);
        scroll.x = std::clamp(scroll.x, lo, hi);
        scroll.y = 0;
    } else {
        float y = c->position.y - scroll.y;
        // With height 40 and a caret 20 high at y = -30, scroll.y becomes 30 and puts the caret on
        // the bottom edge. The next line handles a caret above the top edge in the same way.
        if (y + scroll.y < 0) scroll.y = -y;
        if (y + c->height + scroll.y > r.height) scroll.y = r.height - c->height - y;
        // The upper bound is the scroll that shows the lowest line at the bottom edge; text that
        // fits does not scroll.
        scroll.y = std::clamp(scroll.y, 0.0f, std::max(0.0f, -minY));
        scroll.x = 0;
    }
    if (scroll.x != t.ScrollOffset().x || scroll.y != t.ScrollOffset().y) t.SetScrollOffset(scroll);
}

void InputField::SetPlaceholder(Graphic* placeholder) {
    placeholder_ = placeholder;
    UpdateVisuals();
}

void InputField::UpdateVisuals() {
    // A masked field shows one '*' per byte, so the caret and selection offsets stay the text's.
    if (textComponent_) textComponent_->SetText(masked_ ? std::string(text_.size(), '*') : text_);
    // The placeholder follows the committed text alone, so it is refreshed here whenever that text
    // changes.
    if (placeholder_) placeholder_->SetEnabled(text_.empty());
}

void InputField::SetSelection(size_t anchor, size_t caret) {
    // Clamps to the text's length but does not look for character boundaries, so callers should
    // pass offsets that lie on one.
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
    // Reached when the object is already selected but not being edited; selecting it again is not
    // needed to start editing.
    OnSelect();
}

// Clears the focus flag before anything else. Dropping the selection below can lead back here
// through OnDeselect, and the flag makes that inner call return, so onEndEdit is raised once.
void InputField::DeactivateInputField() {
    if (!focused_) return;
    focused_ = false;
    composition_.clear();
    KeepCaretInView();  // back to the start of the text
    Input::StopTextInput();
    if (EventSystem::Current().Selected() == &Object()) EventSystem::Current().SetSelected(nullptr);
    // Comes last, so a listener finds the field already out of editing and may focus something
    // else.
    onEndEdit.Invoke(text_);
}

void InputField::OnSelect() {
    // The focus check keeps a repeated select event from moving the caret to the end in the middle
    // of an edit.
    if (!IsInteractable() || focused_) return;
    focused_ = true;
    blinkTime_ = 0;
    caret_ = anchor_ = text_.size();
    // The caret lies over the text widget; the selection lies just before it, under the glyphs.
    if (textComponent_) {
        UIObject& host = textComponent_->Object();
        caretObjectId_ = PartObject(host, host, "Caret", InputCaret::Part::Caret, false, this).Id();
        if (UIObject* parent = host.Parent())
            PartObject(*parent, host, "Selection", InputCaret::Part::Selection, true, this);
        // The input method's window goes just below the field (window coordinates, y down).
        Rect world = host.Transform().WorldRect();
        Rect screen = world;
        // World y points up and window y points down, so the world rectangle's top-left corner
        // becomes the window rectangle's origin. Without an app the world rectangle is passed as
        // it is.
        if (App* app = App::Current()) {
            Vec2 topLeft = app->WorldToScreen({world.XMin(), world.YMax()});
            screen = {topLeft.x, topLeft.y, world.width, world.height};
        }
        Input::StartTextInput(screen);
    }
    // Called directly because Update skips the scroll while its ViewKey matches the last one,
    // which can happen when the same text is focused again.
    KeepCaretInView();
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
    // The inverse brings the pointer into the text's local space, where the caret positions are.
    Vec2 local = textComponent_->Transform().LocalToWorld().Inverse().Apply(e.position);
    float best = 1e9f;
    for (auto& c : carets) {
        float dy = std::abs((r.YMin() + c.position.y + c.height / 2) - local.y);
        float dx = std::abs((r.XMin() + c.position.x) - local.x);
        // Vertical distance weighs four times as much, so the touched line wins: a position 30 to
        // the side on that line scores 30, while one straight above by 10 scores 40.
        float d = dy * 4 + dx;
        if (d < best) {
            best = d;
            caret_ = anchor_ = c.byteIndex;
        }
    }
    KeepCaretInView();
}

void InputField::OnPointerClick(PointerEvent&) {
    if (!focused_) ActivateInputField();
}

// Filters the input, replaces the selection and cuts to the character limit. The caret ends up
// after the new text with nothing selected. It does not raise Changed.
void InputField::Insert(const std::string& utf8) {
    std::string clean;
    for (char c : utf8) {
        if (c == '\r') continue;
        if (c == '\n' && lineType_ == LineType::SingleLine) continue;
        if (static_cast<unsigned char>(c) < 0x20 && c != '\n' && c != '\t') continue;
        clean += c;
    }
    // Checked before the selection is removed, so input made of nothing but dropped characters
    // leaves the selected text alone.
    if (clean.empty()) return;
    // Must come before the room is counted, so replaced characters free their places. With limit
    // 5, "abcde" and "cd" selected, typing "xyz" leaves 3 characters and room for 2, giving
    // "abxye".
    DeleteSelection();
    if (characterLimit_ > 0) {
        size_t room =
            characterLimit_ > static_cast<int>(CodePoints(text_)) ? characterLimit_ - CodePoints(text_) : 0;
        size_t cut = 0, n = 0;
        // Counts in code points but cuts in bytes, at a boundary, so a multi-byte character is not
        // split.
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
    // The widgets are refreshed first, so a listener that calls SetText has the last word on what
    // they show.
    UpdateVisuals();
    onValueChanged.Invoke(text_);
}

void InputField::HandleKey(const KeyEvent& k) {
    bool shift = k.mods.shift, ctrl = k.mods.ctrl;
    // With Shift the anchor stays put and the selection grows or shrinks; without it the anchor
    // follows the caret and the selection ends.
    auto move = [&](size_t to) {
        caret_ = to;
        if (!shift) anchor_ = caret_;
    };
    switch (k.key) {
        case Key::Left:
            // A plain arrow with a selection goes to its edge and takes no further step: anchor 2
            // and caret 5 give 2 for Left and 5 for Right.
            if (ctrl)
                move(PrevWord(text_, caret_));
            else if (!shift && anchor_ != caret_)
                move(std::min(anchor_, caret_));
            else
                move(PrevBoundary(text_, caret_));
            break;
        case Key::Right:
            if (ctrl)
                move(NextWord(text_, caret_));
            else if (!shift && anchor_ != caret_)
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
            // The widget may have no position for the caret's exact byte; the key then does
            // nothing.
            if (!current) break;
            // Line numbers grow downward. On the first or last line no candidate is found, and the
            // caret goes to the start or end of the text.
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
            // Looks for line breaks in the text, not for wrapped lines. In "ab\ncd" offset 1 goes
            // to 2, and pressing End again stays there because the search includes the caret's own
            // byte.
            size_t end = lineType_ == LineType::SingleLine ? std::string::npos : text_.find('\n', caret_);
            move(end == std::string::npos ? text_.size() : end);
            break;
        }
        case Key::Backspace: {
            // The copy tells whether anything was removed, so Backspace at the start of the text
            // raises no event.
            std::string before = text_;
            if (anchor_ != caret_)
                DeleteSelection();
            else if (caret_ > 0) {
                size_t p = ctrl ? PrevWord(text_, caret_) : PrevBoundary(text_, caret_);
                text_.erase(p, caret_ - p);
                caret_ = anchor_ = p;
            }
            if (text_ != before) Changed();
            break;
        }
        // The caret stays where it is, as the bytes after it go; with a selection DeleteSelection
        // moves it to the selection's start.
        case Key::Delete: {
            std::string before = text_;
            if (anchor_ != caret_)
                DeleteSelection();
            else if (caret_ < text_.size())
                text_.erase(caret_, (ctrl ? NextWord(text_, caret_) : NextBoundary(text_, caret_)) - caret_);
            if (text_ != before) Changed();
            break;
        }
        case Key::A:
            // A plain letter does nothing here, because it arrives as typed text through Update.
            if (ctrl) {
                anchor_ = 0;
                caret_ = text_.size();
            }
            break;
        case Key::C:
            if (ctrl && anchor_ != caret_ && !masked_) Input::SetClipboardText(SelectedText());
            break;
        case Key::X:
            if (ctrl && anchor_ != caret_ && !masked_) {
                Input::SetClipboardText(SelectedText());
                DeleteSelection();
                Changed();
            }
            break;
        case Key::V:
            if (ctrl) {
                std::string before = text_;
                // Pasted text passes the same filter and limit as typing, so a single-line field
                // drops the line breaks. If the text comes out unchanged, no event is raised.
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
    // Keys and typed text in the order they came: "d", Enter within one frame is "d\n".
    // Ctrl shortcuts also arrive as text on some platforms; the key handling covers them.
    const std::string& typed = Input::TextTyped();
    // One key with Ctrl held is enough to drop all of this frame's typed text.
    bool ctrlDown = false;
    for (const KeyEvent& k : Input::KeyEvents()) ctrlDown = ctrlDown || k.mods.ctrl;
    // Bytes of typed text already dealt with; it moves forward only, so no byte is inserted twice.
    size_t used = 0;
    // Inserts the typed text up to a key's position before that key is handled. With "ab" typed
    // and Left pressed between the letters, textBefore is 1: "a" goes in, the caret steps back,
    // and the final call adds "b", giving "ba".
    auto typeUpTo = [&](size_t end) {
        end = std::min(end, typed.size());
        if (end <= used) return;
        if (!ctrlDown) {
            std::string before = text_;
            Insert(typed.substr(used, end - used));
            if (text_ != before) Changed();
        }
        used = end;
    };
    for (const KeyEvent& k : Input::KeyEvents()) {
        // Enter, Escape or a listener of onValueChanged can end editing in the middle of the
        // frame, so focus is tested both before the text and before the key; the remaining input
        // is then left unused.
        if (!focused_) break;
        typeUpTo(k.textBefore);
        if (!focused_) break;
        HandleKey(k);
    }
    if (!focused_) return;
    typeUpTo(typed.size());
    // Text being composed by the input method shows at the caret until it is committed.
    const std::string& composing = Input::CompositionText();
    if (composing != composition_) {
        // Composed text is spliced in for display and does not enter text_: with "ab", the caret
        // at 1 and "x" being composed, the widget shows "axb" while GetText still gives "ab".
        composition_ = composing;
        if (textComponent_)
            textComponent_->SetText(
                composition_.empty() ? text_ : text_.substr(0, caret_) + composition_ + text_.substr(caret_));
    }
    // The scroll is worked out again when the caret, the anchor, the text's length or the widget's
    // size differs from last time, so a layout change brings the caret back into view as well.
    ViewKey key{caret_, anchor_, text_.size(),
                textComponent_ ? textComponent_->Transform().LocalRect().Size() : Vec2{}};
    if (!(key == lastView_)) {
        lastView_ = key;
        KeepCaretInView();
    }
}

void InputField::LateUpdate() {}

void InputField::OnDisable() {
    Selectable::OnDisable();
    // A disabled field gets no further Update to end the edit, so platform text input is stopped
    // and onEndEdit raised here.
    if (focused_) DeactivateInputField();
}

}  // namespace steplog
