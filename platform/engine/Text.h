#pragma once
// A text label. Font by resource path (Resources::LoadFont), size in UI units, colour, nine-way
// alignment, style (bold comes from the bold face of the font), rich text with the tags
// <b>, <i>, <size=N> and <color=NAME|#RRGGBB|#RRGGBBAA>, line breaks ("\n") and word wrapping.
// Best fit shrinks the size (never below bestFitMinSize, never above bestFitMaxSize) until the
// text fits its rectangle. alignByGeometry aligns by the glyphs' ink box instead of the font's
// line metrics (a visually centred line).
// The rendered text is cached as one texture and made again only when something that changes its
// look changes (text, font, size, style, colour, rect size, scale), never per frame.

#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Font.h"
#include "platform/engine/Graphic.h"
#include "platform/engine/LayoutElement.h"
#include "platform/engine/Texture.h"

namespace steplog {

enum class HorizontalWrapMode { Wrap, Overflow };
enum class VerticalWrapMode { Truncate, Overflow };

// One laid-out glyph position, in the text's own space (UI units, origin at the rect's lower-left,
// y up). Used by the input field for the caret and selection.
struct TextCaretInfo {
    size_t byteIndex = 0;  // position in the plain (tag-free) text
    Vec2 position;         // caret foot point (baseline-left of the character)
    float height = 0;      // line height
    int line = 0;
};

class Text : public Graphic, public LayoutSource {
    STEPLOG_COMPONENT(Text)
public:
    Text();
    Text(const Text& other);
    ~Text() override;

    const std::string& GetText() const { return text_; }
    void SetText(std::string text);
    Font* GetFont() const { return font_; }
    void SetFont(Font* font);
    int FontSize() const { return fontSize_; }
    void SetFontSize(int size);
    FontStyle GetFontStyle() const { return fontStyle_; }
    void SetFontStyle(FontStyle style);
    TextAnchor Alignment() const { return alignment_; }
    void SetAlignment(TextAnchor alignment);
    bool SupportRichText() const { return richText_; }
    void SetSupportRichText(bool on);
    bool ResizeTextForBestFit() const { return bestFit_; }
    void SetResizeTextForBestFit(bool on);
    int ResizeTextMinSize() const { return bestFitMin_; }
    void SetResizeTextMinSize(int size);
    int ResizeTextMaxSize() const { return bestFitMax_; }
    void SetResizeTextMaxSize(int size);
    bool AlignByGeometry() const { return alignByGeometry_; }
    void SetAlignByGeometry(bool on);
    HorizontalWrapMode HorizontalOverflow() const { return hWrap_; }
    void SetHorizontalOverflow(HorizontalWrapMode mode);
    VerticalWrapMode VerticalOverflow() const { return vWrap_; }
    void SetVerticalOverflow(VerticalWrapMode mode);
    // A text that does not fit its rectangle at its smallest size is cut at the end of its last
    // line that fits, with "…" (titles, names, notes: where a cut is fine if it shows).
    bool Ellipsis() const { return ellipsis_; }
    void SetEllipsis(bool on);
    float LineSpacing() const { return lineSpacing_; }  // multiple of the font's line height
    void SetLineSpacing(float spacing);

    // Moves the text inside its rectangle, in units: x > 0 shows what lies further right, y > 0
    // what lies further down. While moved, the text is clipped to its rectangle (input fields
    // keep their caret in view with it).
    Vec2 ScrollOffset() const { return scroll_; }
    void SetScrollOffset(Vec2 offset);

    // The size the text is drawn at after best fit (== FontSize() without best fit).
    int RenderedFontSize();
    // How the text lies in its rectangle as drawn: the size after best fit, the box the lines take
    // (in the text's own units, origin at the rect's lower-left, placed by the alignment) and
    // whether all of it fits the rectangle without a word split between characters (a text cut
    // with an ellipsis fits: the cut shows).
    struct Placement {
        int fontSize = 0;
        Rect box;
        bool fits = true;
        bool cut = false;  // shown cut, with the ellipsis
    };
    Placement Place();
    // The text without rich-text tags (the text itself when rich text is off).
    std::string PlainText() const;
    // Caret positions for every character boundary of the plain text, in order (input field).
    std::vector<TextCaretInfo> CaretPositions();

    void Draw(RenderContext& context, const Affine2D& localToPixels) override;
    // Layout source: preferred width = the unwrapped text's width; preferred height = the height
    // of the text wrapped at the current width.
    float PreferredWidth() const override;
    float PreferredHeight() const override;
    void OnRectTransformDimensionsChange() override;

    // Implementation state (layout and rendered texture), opaque here.
    struct Cache;

private:
    void Invalidate();

    std::string text_;
    Font* font_ = nullptr;
    int fontSize_ = 14;
    FontStyle fontStyle_ = FontStyle::Normal;
    TextAnchor alignment_ = TextAnchor::UpperLeft;
    bool richText_ = true;
    bool bestFit_ = false;
    int bestFitMin_ = 10;
    int bestFitMax_ = 40;
    bool alignByGeometry_ = false;
    HorizontalWrapMode hWrap_ = HorizontalWrapMode::Wrap;
    VerticalWrapMode vWrap_ = VerticalWrapMode::Truncate;
    float lineSpacing_ = 1;
    bool ellipsis_ = false;
    Vec2 scroll_;
    std::unique_ptr<Cache> cache_;
};

}  // namespace steplog
