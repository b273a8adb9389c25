/*
 * Builds a tabbed gallery of sample pages that exercises the engine's widgets, text rendering,
 * layout groups and scrolling. Small helpers create a child object, place it and add components;
 * the page functions combine them under a child named "column", which is then turned into
 * scrolling content. BuildDemoGallery creates the pages first and afterwards one toggle per page,
 * whose listener calls ShowDemoPage to leave a single page active. The long list is built
 * separately: its rows are created with empty labels and RefreshDemoList writes their texts, so
 * the same rows can be filled again with another generation number. Lookups go by object name, so
 * names such as "column", "label", "title" and "details" tie the builders to the code that uses
 * them.
 */
#include "apps/gui/DemoGallery.h"

#include <filesystem>
#include <string>

#include "platform/base/Color.h"
#include "platform/base/Files.h"
#include "platform/engine/Engine.h"

#ifdef STEPLOG_HAS_UI
#include "ui/Gallery.h"
#endif

namespace steplog {

namespace {

// Text that does not parse as a colour gives white instead of an error.
Color Hex(const char* text) {
    return ParseHtmlColor(text).value_or(Color::White());
}

// Stretched inside the parent with insets (left, right, top, bottom).
UIObject& Inset(UIObject& parent, const std::string& name, float l, float r, float t, float b) {
    UIObject& o = parent.AddChild(name);
    RectTransform& tf = o.Transform();
    tf.SetAnchorMin({0, 0});
    tf.SetAnchorMax({1, 1});
    // Offsets are measured from the anchors with y pointing up, so the right and top insets are
    // negated. Insets 104, 8, 6, 40 give a minimum of (104, 40) and a maximum of (-8, -6); in a
    // row 72 high that leaves a height of 26.
    tf.SetOffsetMin({l, b});
    tf.SetOffsetMax({-r, -t});
    return o;
}

// Anchored at the parent's top-left corner.
UIObject& At(UIObject& parent, const std::string& name, float left, float top, float width, float height) {
    UIObject& o = parent.AddChild(name);
    RectTransform& tf = o.Transform();
    tf.SetAnchorMin({0, 1});
    tf.SetAnchorMax({0, 1});
    tf.SetPivot({0, 1});
    // `top` counts downwards while y points up, hence the signs. Left 4, top 4, width 92 and
    // height 64 give corners (4, -68) and (96, -4).
    tf.SetOffsetMin({left, -top - height});
    tf.SetOffsetMax({left + width, -top});
    return o;
}

// Adds the text to the given object and returns it, so that callers can change what the parameters
// don't cover, such as best fit or italics.
Text& Label(UIObject& o, const std::string& text, int size, bool bold, Color color,
            TextAnchor align = TextAnchor::MiddleLeft) {
    auto& t = o.AddComponent<Text>();
    t.SetFont(Resources::LoadFont(bold ? "Fonts/EurostileBold" : "Fonts/Eurostile"));
    t.SetFontSize(size);
    t.SetColor(color);
    t.SetAlignment(align);
    t.SetText(text);
    // Labels lie on top of buttons and toggles, so they must not catch the taps meant for those.
    t.SetRaycastTarget(false);
    return t;
}

// The radius applies to all four corners. Pill shapes are requested with 99, far more than half
// the height of the rows they stand in.
RoundedImage& Rounded(UIObject& o, Color color, float radius, float falloff = 1) {
    auto& r = o.AddComponent<RoundedImage>();
    r.SetColor(color);
    r.SetUniformRadius(radius);
    r.SetFalloffDistance(falloff);
    return r;
}

// Minimum and preferred height are the same and the flexible height is 0, so a parent group has no
// room to shrink or stretch the object.
LayoutElement& Height(UIObject& o, float h) {
    auto& e = o.AddComponent<LayoutElement>();
    e.SetMinHeight(h);
    e.SetPreferredHeight(h);
    e.SetFlexibleHeight(0);
    return e;
}

VerticalLayoutGroup& Column(UIObject& o, float spacing) {
    auto& g = o.AddComponent<VerticalLayoutGroup>();
    g.SetSpacing(spacing);
    // Spare height stays below the last child instead of being shared out, so the rows keep the
    // heights set through Height.
    g.SetChildForceExpandHeight(false);
    g.SetPadding({8, 8, 8, 8});
    return g;
}

// Only the spacing is set. Callers that want children of fixed size turn off child control and
// expansion through the returned group.
HorizontalLayoutGroup& RowGroup(UIObject& o, float spacing) {
    auto& g = o.AddComponent<HorizontalLayoutGroup>();
    g.SetSpacing(spacing);
    return g;
}

UIObject& Caption(UIObject& column, const std::string& text) {
    UIObject& c = column.AddChild("caption");
    Height(c, 22);
    Label(c, text, 14, false, Hex("#B0B0B0"));
    return c;
}

// The rounded face sits on the button's own object and is the graphic the button tints. The
// caption goes on a child, so it can be inset by 8 on the left and right.
Button& TextButton(UIObject& parent, const std::string& name, const std::string& caption, float radius) {
    UIObject& o = parent.AddChild(name);
    auto& face = Rounded(o, Color::White(), radius);
    auto& b = o.AddComponent<Button>();
    b.SetTargetGraphic(&face);
    UIObject& label = Inset(o, "label", 8, 8, 0, 0);
    Label(label, caption, 18, true, Hex("#323232"), TextAnchor::MiddleCenter);
    return b;
}

// With a null group the toggle is independent; toggles given the same group exclude each other.
// The caption's child must keep the name "label", because BuildDemoGallery looks it up to adjust
// the tab texts.
Toggle& MakeToggle(UIObject& parent, const std::string& name, const std::string& caption,
                   ToggleGroup* group) {
    UIObject& o = parent.AddChild(name);
    auto& face = Rounded(o, Color::White(), 4);
    UIObject& mark = Inset(o, "checkmark", 0, 0, 0, 0);
    auto& check = Rounded(mark, Hex("#C3E9FF"), 4);
    // The check mark covers the whole face, so it is taken out of hit testing and taps reach the
    // face below.
    check.SetRaycastTarget(false);
    UIObject& label = Inset(o, "label", 4, 4, 0, 0);
    Label(label, caption, 16, false, Hex("#323232"), TextAnchor::MiddleCenter);
    auto& t = o.AddComponent<Toggle>();
    t.SetTargetGraphic(&face);
    t.SetCheckMark(&check);
    t.SetGroup(group);
    return t;
}

InputField& Field(UIObject& parent, const std::string& name, bool multiLine, float radius) {
    UIObject& o = parent.AddChild(name);
    auto& face = Rounded(o, Color::White(), radius);
    // Strongly rounded fields need more room at the sides so that the text clears the curve:
    // radius 99 gives an inset of 12, radius 4 gives 5.
    float x = radius > 20 ? 12 : 5;
    // The placeholder and the typed text use the same insets and alignment, so the text starts
    // where the hint stood.
    UIObject& ph = Inset(o, "placeholder", x, x, 2, 2);
    auto& placeholder = Label(ph, "Enter text...", 18, false, Hex("#32323280"),
                              multiLine ? TextAnchor::UpperLeft : TextAnchor::MiddleLeft);
    placeholder.SetFontStyle(FontStyle::Italic);
    UIObject& tx = Inset(o, "text", x, x, 2, 2);
    auto& text =
        Label(tx, "", 18, false, Hex("#323232"), multiLine ? TextAnchor::UpperLeft : TextAnchor::MiddleLeft);
    // Typed tags such as <b> are shown as typed instead of being taken as markup.
    text.SetSupportRichText(false);
    auto& f = o.AddComponent<InputField>();
    f.SetTextComponent(&text);
    f.SetPlaceholder(&placeholder);
    f.SetTargetGraphic(&face);
    // Only the highlighted, pressed and disabled colours are replaced; the rest of the block keeps
    // its defaults.
    ColorBlock colors;
    colors.highlightedColor = {0.882f, 0.882f, 0.882f, 1};
    colors.pressedColor = {0.698f, 0.698f, 0.698f, 1};
    colors.disabledColor = {0.521f, 0.521f, 0.521f, 1};
    f.SetColors(colors);
    if (multiLine) f.SetLineType(InputField::LineType::MultiLineNewline);
    return f;
}

// A page whose column is taller than the window scrolls: the column hangs from the page's top
// at its preferred height and moves inside the page.
void MakePageScroll(UIObject& page, UIObject& column) {
    // The column arrives stretched over the whole page by Inset. Anchoring both ends to the top
    // edge keeps its width tied to the page but frees its height, which the fitter below then
    // takes from the column's layout group.
    RectTransform& t = column.Transform();
    t.SetAnchorMin({0, 1});
    t.SetAnchorMax({1, 1});
    t.SetPivot({0.5f, 1});
    t.SetOffsetMin({0, 0});
    t.SetOffsetMax({0, 0});
    column.AddComponent<ContentSizeFitter>().SetVerticalFit(ContentSizeFitter::FitMode::PreferredSize);
    // The page is both mask and viewport, so the parts of the column scrolled outside it are cut
    // off.
    page.AddComponent<RectMask>();
    auto& scroll = page.AddComponent<ScrollView>();
    scroll.SetContent(&column);
    scroll.SetViewport(&page);
}

// --- Pages

void WidgetsPage(UIObject& page) {
    page.AddComponent<Image>().SetColor(Hex("#2B2F36"));
    UIObject& column = Inset(page, "column", 0, 0, 0, 0);
    Column(column, 8);

    Caption(column, "Buttons: rounded, pill, disabled");
    UIObject& buttons = column.AddChild("buttons");
    Height(buttons, 44);
    RowGroup(buttons, 8);
    UIObject& clicks = column.AddChild("clicks");
    Height(clicks, 20);
    Text& clickText = Label(clicks, "Tap a button", 14, false, Hex("#F2F2F2"));
    // The count has to outlive this function, so the listener shares its ownership. The label is
    // captured by reference instead, which holds as long as the label's object lives; both sit on
    // the same page.
    auto counter = std::make_shared<int>(0);
    Button& b1 = TextButton(buttons, "Rounded", "Rounded", 4);
    b1.onClick.AddListener([&clickText, counter] {
        clickText.SetText("Rounded tapped " + std::to_string(++*counter) + " times");
    });
    Button& b2 = TextButton(buttons, "Pill", "Pill ↗", 99);
    b2.onClick.AddListener([&clickText] { clickText.SetText("<color=#C3E9FF>Pill</color> tapped"); });
    Button& b3 = TextButton(buttons, "Disabled", "Disabled", 4);
    b3.SetInteractable(false);

    Caption(column, "Toggles: an exclusive row, then independent ones");
    UIObject& exclusive = column.AddChild("exclusive");
    Height(exclusive, 40);
    RowGroup(exclusive, 2);
    auto& group = exclusive.AddComponent<ToggleGroup>();
    // Lets the user tap the active toggle off again, so the row may have no choice at all. It also
    // starts that way, as none of the four is switched on here.
    group.SetAllowSwitchOff(true);
    const char* modes[] = {"short", "arcade", "remix", "full"};
    for (const char* m : modes) MakeToggle(exclusive, m, m, &group);
    UIObject& independent = column.AddChild("independent");
    Height(independent, 40);
    RowGroup(independent, 8);
    // A null group leaves these three free of each other; the first starts switched on.
    MakeToggle(independent, "single", "▦ single", nullptr).SetIsOn(true);
    MakeToggle(independent, "double", "▦▦ double", nullptr);
    MakeToggle(independent, "unlocked", "☑ unlocked", nullptr);

    Caption(column, "Slider (levels 1 to 28)");
    UIObject& sliderRow = column.AddChild("slider row");
    Height(sliderRow, 32);
    RowGroup(sliderRow, 8);
    UIObject& sliderObject = sliderRow.AddChild("slider");
    // The slider takes the width left over by the value label, which asks for 48.
    sliderObject.AddComponent<LayoutElement>().SetFlexibleWidth(1);
    // Insets of 13 above and below leave a bar 6 high in the 32 high row, so radius 3 gives it
    // round ends.
    UIObject& track = Inset(sliderObject, "track", 10, 10, 13, 13);
    Rounded(track, Hex("#8F8F8F"), 3);
    UIObject& fillArea = Inset(sliderObject, "fill area", 10, 10, 13, 13);
    UIObject& fill = Inset(fillArea, "fill", 0, 0, 0, 0);
    Rounded(fill, Hex("#C3E9FF"), 3);
    // The handle's area is inset by 10 at the sides, half of the handle's width of 20. At either
    // end of the range the handle therefore still lies inside the slider object.
    UIObject& handleArea = Inset(sliderObject, "handle area", 10, 10, 0, 0);
    UIObject& handle = handleArea.AddChild("handle");
    handle.Transform().SetAnchorMin({0, 0});
    handle.Transform().SetAnchorMax({0, 1});
    // With both x anchors on the same edge, the offsets alone give the width: -10 to 10 is 20. The
    // height is stretched, less 4 at the top and bottom.
    handle.Transform().SetOffsetMin({-10, 4});
    handle.Transform().SetOffsetMax({10, -4});
    auto& handleImage = Rounded(handle, Color::White(), 99);
    auto& slider = sliderObject.AddComponent<Slider>();
    slider.SetTargetGraphic(&handleImage);
    // The range and whole-number mode are set before the value, so 12 is already within the limits
    // when it is assigned.
    slider.SetMinValue(1);
    slider.SetMaxValue(28);
    slider.SetWholeNumbers(true);
    slider.SetFillRect(&fill);
    slider.SetHandleRect(&handle);
    slider.SetValue(12);
    UIObject& valueObject = sliderRow.AddChild("value");
    valueObject.AddComponent<LayoutElement>().SetPreferredWidth(48);
    Text& valueText = Label(valueObject, "12", 22, true, Hex("#F2F2F2"), TextAnchor::MiddleCenter);
    // Attached after the value was set, so the label's starting text "12" is written by hand and
    // must be kept in step with SetValue above. Whole-number mode means that the cast drops no
    // fraction.
    slider.onValueChanged.AddListener(
        [&valueText](float v) { valueText.SetText(std::to_string(static_cast<int>(v))); });

    Caption(column, "Input fields: single line (pill) and multi-line");
    // The holder carries the fixed height, and its horizontal group sizes the field inside it.
    UIObject& single = column.AddChild("single holder");
    Height(single, 36);
    RowGroup(single, 0);
    Field(single, "single", false, 99);
    UIObject& multi = column.AddChild("multi holder");
    Height(multi, 72);
    RowGroup(multi, 0);
    Field(multi, "multi", true, 4).SetText("Notes: crossovers\nat the end");

    Caption(column, "Rounded rectangles: radii, borders, falloff");
    UIObject& shapes = column.AddChild("shapes");
    Height(shapes, 56);
    RowGroup(shapes, 8);
    Rounded(shapes.AddChild("filled"), Hex("#2E9E4A"), 4);
    Rounded(shapes.AddChild("pill"), Hex("#9D8848"), 99);
    auto& border = Rounded(shapes.AddChild("border"), Hex("#D2553A"), 12);
    border.SetBorderWidth(3);
    // Starts with radius 0 and then gets separate corner radii, to show a shape with unequal
    // corners.
    auto& free = Rounded(shapes.AddChild("free"), Hex("#C3E9FF"), 0);
    free.SetFreeRadii(24, 4, 4, 24);
    // A falloff of 6 instead of the default 1 gives this one the soft edge.
    Rounded(shapes.AddChild("soft"), Hex("#F2F2F2"), 12, 6);

    Caption(column, "Pictures: banner, level icons, result marks");
    UIObject& pictures = column.AddChild("pictures");
    Height(pictures, 40);
    auto& pg = RowGroup(pictures, 8);
    // The widths are set by hand below from each picture's proportions, so the group must neither
    // control nor stretch them.
    pg.SetChildControlWidth(false);
    pg.SetChildForceExpandWidth(false);
    const char* pics[] = {"Banners/00_placeholder",
                          "Levels/Single/single_lv07",
                          "Levels/Double/double_lv24",
                          "Levels/Co-Op/co-op_lv03",
                          "Levels/unknown",
                          "Icons/Result-happy-smiling-emoticon-square-face-with-sunglasses",
                          "Icons/Result-resting-emoticon-square-face",
                          "Icons/Result-square-emoticon-angry-face"};
    for (const char* path : pics) {
        UIObject& p = pictures.AddChild(path);
        SpritePtr sprite = Resources::LoadSprite(path);
        float w = 40, h = 40;
        // Scales the width to a height of 40: a 200 by 100 picture becomes 80 wide. A missing
        // sprite or one of height 0 keeps the 40 by 40 square, which also avoids dividing by zero.
        if (sprite && sprite->Height() > 0) w = 40.0f * sprite->Width() / sprite->Height();
        p.Transform().SetSizeDelta({w, h});
        auto& image = p.AddComponent<Image>();
        image.SetSprite(sprite);
        image.SetPreserveAspect(true);
        // A picture that could not be loaded shows as a grey box, so a gap in the resources is
        // visible.
        if (!sprite) image.SetColor(Hex("#8F8F8F"));
    }
}

void TextPage(UIObject& page) {
    page.AddComponent<Image>().SetColor(Hex("#2B2F36"));
    UIObject& column = Inset(page, "column", 0, 0, 0, 0);
    Column(column, 6);
    Caption(column, "Rich text");
    UIObject& rich = column.AddChild("rich");
    Height(rich, 56);
    // Nested tags are included on purpose of the sample: bold, italic and colour all apply to the
    // word "all".
    Label(rich,
          "<b>Bold</b>, <i>italic</i>, <size=24>size 24</size>, <color=orange>orange</color>, "
          "<color=#C3E9FFFF>#C3E9FF</color> and <b><i><color=lime>all</color></i></b>",
          16, false, Hex("#F2F2F2"));
    Caption(column, "Symbols");
    UIObject& symbols = column.AddChild("symbols");
    Height(symbols, 36);
    Label(symbols, "★ ☑ ▦ ◀ ▶ ↗ ↘ ⇒ →  <b>★ ☑ ▦ ◀ ▶</b>", 24, false, Hex("#F2F2F2"));
    Caption(column, "Sizes 12 to 32, regular and bold");
    UIObject& sizes = column.AddChild("sizes");
    Height(sizes, 40);
    // The bare 16 has no tag and shows the label's own size, the sixth size in a row of tagged
    // ones.
    Label(sizes,
          "<size=12>12</size> <size=14>14</size> 16 <size=18>18</size> <size=22>22</size> <size=24>24</size> "
          "<size=32>32</size>",
          16, false, Hex("#F2F2F2"));
    UIObject& boldSizes = column.AddChild("bold sizes");
    Height(boldSizes, 40);
    Label(boldSizes,
          "<size=12>12</size> <size=14>14</size> 16 <size=18>18</size> <size=22>22</size> <size=24>24</size> "
          "<size=32>987 654</size>",
          16, true, Hex("#F2F2F2"));
    Caption(column, "Nine-way alignment");
    UIObject& grid = column.AddChild("alignment");
    Height(grid, 150);
    // The order matters: the index is cast to TextAnchor below, so the names have to follow the
    // order of that enumeration.
    const char* names[] = {"UL", "UC", "UR", "ML", "MC", "MR", "LL", "LC", "LR"};
    for (int i = 0; i < 9; ++i) {
        UIObject& cell = grid.AddChild(names[i]);
        RectTransform& t = cell.Transform();
        // The column is i % 3 and the row i / 3, counted from the top, so the y anchors are
        // subtracted from 1. For i = 5 that is column 2 and row 1: x from 2/3 to 1 and y from 1/3
        // to 2/3.
        t.SetAnchorMin({(i % 3) / 3.0f, 1 - (i / 3 + 1) / 3.0f});
        t.SetAnchorMax({(i % 3 + 1) / 3.0f, 1 - (i / 3) / 3.0f});
        // Each cell gives up 2 on every side, which leaves a gap of 4 between neighbours.
        t.SetOffsetMin({2, 2});
        t.SetOffsetMax({-2, -2});
        Rounded(cell, Hex("#1F2329"), 4);
        UIObject& l = Inset(cell, "label", 4, 4, 2, 2);
        Label(l, names[i], 14, false, Hex("#F2F2F2"), static_cast<TextAnchor>(i));
    }
    Caption(column, "Best fit (max 24) in shrinking boxes; wrapping");
    UIObject& fits = column.AddChild("fits");
    Height(fits, 40);
    RowGroup(fits, 6);
    // The numbers are weights, not widths: spare width is shared 200 : 120 : 60, so the same
    // caption meets ever narrower boxes.
    for (int w : {200, 120, 60}) {
        UIObject& box = fits.AddChild("fit");
        box.AddComponent<LayoutElement>().SetFlexibleWidth(static_cast<float>(w));
        Rounded(box, Color::White(), 4);
        UIObject& l = Inset(box, "label", 4, 4, 2, 2);
        auto& t = Label(l, "Best fit caption", 24, true, Hex("#323232"), TextAnchor::MiddleCenter);
        t.SetResizeTextForBestFit(true);
        // A minimum of 1 lets the text shrink as far as the box requires, while 24 caps it in the
        // wide one.
        t.SetResizeTextMinSize(1);
        t.SetResizeTextMaxSize(24);
    }
    UIObject& wrap = column.AddChild("wrap");
    Height(wrap, 80);
    Label(wrap,
          "A long paragraph wraps at word boundaries inside its rectangle, and explicit\nline breaks start a "
          "new line.",
          16, false, Hex("#B0B0B0"), TextAnchor::UpperLeft);
    Caption(column, "Align by geometry (right) vs line metrics (left)");
    UIObject& geo = column.AddChild("geometry");
    Height(geo, 48);
    RowGroup(geo, 8);
    // The same symbols are drawn twice with only this setting changed, so a difference in vertical
    // position comes from it alone.
    for (bool byGeometry : {false, true}) {
        UIObject& box = geo.AddChild(byGeometry ? "by geometry" : "by metrics");
        Rounded(box, Color::White(), 4);
        UIObject& l = Inset(box, "label", 0, 0, 0, 0);
        auto& t = Label(l, "▦▦", 24, false, Hex("#323232"), TextAnchor::MiddleCenter);
        t.SetAlignByGeometry(byGeometry);
    }
}

void LayoutPage(UIObject& page) {
    page.AddComponent<Image>().SetColor(Hex("#2B2F36"));
    UIObject& column = Inset(page, "column", 0, 0, 0, 0);
    Column(column, 8);
    Caption(column, "Horizontal group: flexible 1 : 2 : 3");
    UIObject& flex = column.AddChild("flex");
    Height(flex, 40);
    RowGroup(flex, 4);
    // The flexible widths add up to 6, so the boxes share the spare width as 1/6, 2/6 and 3/6.
    for (int i = 1; i <= 3; ++i) {
        UIObject& c = flex.AddChild("flex " + std::to_string(i));
        c.AddComponent<LayoutElement>().SetFlexibleWidth(static_cast<float>(i));
        Rounded(c, Hex("#C3E9FF"), 4);
        Label(Inset(c, "l", 0, 0, 0, 0), std::to_string(i), 16, true, Hex("#323232"),
              TextAnchor::MiddleCenter);
    }
    Caption(column, "Child alignment without child control (lower right)");
    UIObject& align = column.AddChild("align");
    Height(align, 60);
    Rounded(align, Hex("#1F2329"), 4);
    auto& ag = RowGroup(align, 4);
    // Child control and expansion are off in both directions so that the sizes given below survive
    // and the alignment has free space to work in.
    ag.SetChildControlWidth(false);
    ag.SetChildControlHeight(false);
    ag.SetChildForceExpandWidth(false);
    ag.SetChildForceExpandHeight(false);
    ag.SetChildAlignment(TextAnchor::LowerRight);
    ag.SetPadding({4, 4, 4, 4});
    for (int i = 0; i < 3; ++i) {
        UIObject& c = align.AddChild("fixed");
        // The sizes are 40 by 20, 50 by 30 and 60 by 40. The tallest still fits, since the row's
        // 60 less the padding of 8 leaves 52.
        c.Transform().SetSizeDelta({40.0f + 10 * i, 20.0f + 10 * i});
        Rounded(c, Hex("#F3E7B5"), 4);
    }
    Caption(column, "Content-size fitter: the box grows with its text");
    UIObject& fitHolder = column.AddChild("fit holder");
    Height(fitHolder, 40);
    // The holder has no layout group, so nothing but the fitter decides the box's width.
    UIObject& fitBox = fitHolder.AddChild("fit box");
    fitBox.Transform().SetAnchorMin({0, 0.5f});
    fitBox.Transform().SetAnchorMax({0, 0.5f});
    fitBox.Transform().SetPivot({0, 0.5f});
    fitBox.Transform().SetOffsetMin({0, -16});
    // The height of 32 is fixed by the offsets from the middle line. The width of 10 is only a
    // start, which the fitter replaces.
    fitBox.Transform().SetOffsetMax({10, 16});
    Rounded(fitBox, Color::White(), 99);
    // The group reports the label's preferred width plus 14 on each side, and the fitter reads
    // that. Without the group, the box would not learn the width of a label on a child object.
    auto& fg = RowGroup(fitBox, 0);
    fg.SetPadding({14, 14, 0, 0});
    fitBox.AddComponent<ContentSizeFitter>().SetHorizontalFit(ContentSizeFitter::FitMode::PreferredSize);
    UIObject& fitLabel = fitBox.AddChild("label");
    Label(fitLabel, "fits its text ★", 16, true, Hex("#323232"), TextAnchor::MiddleCenter);
    Caption(column, "Aspect-ratio fitter 16:9 inside the box");
    UIObject& aspect = column.AddChild("aspect");
    Height(aspect, 90);
    Rounded(aspect, Hex("#1F2329"), 4);
    UIObject& inner = aspect.AddChild("inner");
    auto& arf = inner.AddComponent<AspectRatioFitter>();
    // The largest 16:9 rectangle that fits is used. At a height of 90 that is 160 wide, provided
    // the row has that much width.
    arf.SetAspectMode(AspectRatioFitter::AspectMode::FitInParent);
    arf.SetAspectRatio(16.0f / 9);
    Rounded(inner, Hex("#CFEFD6"), 6);
    Label(Inset(inner, "l", 0, 0, 0, 0), "16:9", 18, true, Hex("#323232"), TextAnchor::MiddleCenter);
}

// Gives resource paths without file extensions, as LoadSprite is called with elsewhere in the
// gallery. The placeholder is skipped while real banners are collected.
std::vector<std::string> BannerPaths() {
    std::vector<std::string> out;
    for (auto& f : ListFiles(ResourcesDirectory() / "Banners")) {
        std::string name = f.path.stem().string();
        if (name != "00_placeholder") out.push_back("Banners/" + name);
        // At most 40 different banners are used; longer lists repeat them.
        if (out.size() >= 40) break;
    }
    // The result is never empty, which BuildDemoList needs because it takes a remainder by the
    // size.
    if (out.empty()) out.push_back("Banners/00_placeholder");
    return out;
}

// Row backgrounds, used in turn. The remainder by 4 in BuildDemoList has to match the number of
// entries.
const char* kSpanColors[] = {"#CFEFD6", "#F3E7B5", "#F6C6B8", "#B8B8B8"};

}  // namespace

// Returns the content object that holds the rows, not the scroll view around it, because
// RefreshDemoList works on the rows. All rows are created at once, whether they are in view or
// not.
UIObject* BuildDemoList(UIObject& parent, int rows) {
    UIObject& view = Inset(parent, "scroll view", 0, 0, 0, 0);
    // The app's clear colour is the list's background; the transparent image catches drags.
    view.AddComponent<Image>().SetColor({0, 0, 0, 0});
    view.AddComponent<RectMask>();
    UIObject& content = view.AddChild("content");
    RectTransform& t = content.Transform();
    // The content hangs from the top edge at the view's full width and grows downwards with its
    // rows, the same arrangement as in MakePageScroll.
    t.SetAnchorMin({0, 1});
    t.SetAnchorMax({1, 1});
    t.SetPivot({0.5f, 1});
    t.SetOffsetMin({0, 0});
    t.SetOffsetMax({0, 0});
    auto& g = content.AddComponent<VerticalLayoutGroup>();
    g.SetSpacing(4);
    g.SetPadding({8, 8, 8, 8});
    g.SetChildForceExpandHeight(false);
    content.AddComponent<ContentSizeFitter>().SetVerticalFit(ContentSizeFitter::FitMode::PreferredSize);
    auto& sv = view.AddComponent<ScrollView>();
    sv.SetContent(&content);
    sv.SetViewport(&view);
    auto banners = BannerPaths();
    for (int i = 0; i < rows; ++i) {
        UIObject& row = content.AddChild("row " + std::to_string(i));
        // 72 is the banner's height of 64 with 4 above and below.
        Height(row, 72);
        Rounded(row, Hex(kSpanColors[i % 4]), 6);
        row.AddComponent<Button>();
        UIObject& banner = At(row, "banner", 4, 4, 92, 64);
        banner.AddComponent<Image>().SetSprite(
            Resources::LoadSprite(banners[static_cast<size_t>(i) % banners.size()]));
        // The left inset of 104 is the banner's end at 96 plus a gap of 8. Title and details share
        // the height: 26 for the title from 6 down, 32 for the details from 34 down.
        UIObject& title = Inset(row, "title", 104, 8, 6, 40);
        Label(title, "", 16, true, Hex("#323232"));
        UIObject& details = Inset(row, "details", 104, 8, 34, 6);
        Label(details, "", 14, false, Hex("#606060"));
    }
    // The labels were created empty; generation 0 fills them through the same path as later
    // updates.
    RefreshDemoList(content, 0);
    return &content;
}

// Rewrites the texts in place and creates no objects. Each child must have children named "title"
// and "details", since the lookups are used without a check; only a missing Text component is
// skipped.
void RefreshDemoList(UIObject& content, int generation) {
    for (size_t i = 0; i < content.ChildCount(); ++i) {
        UIObject& row = *content.Child(i);
        // Raising the generation by one moves each text up by one row, so every row changes.
        int n = static_cast<int>(i) + generation;
        if (auto* t = row.FindChild("title")->GetComponent<Text>())
            t->SetText("Track " + std::to_string(n) + " <color=#2E9E4A>★★</color>");
        // The values are derived from n and so repeat from run to run. For n = 30 the level is 30
        // % 28 + 1 = 3, the score 900000 + 1110 = 901110 and the misses 30 % 17 = 13. The
        // remainder applies to n * 37 before the addition.
        if (auto* t = row.FindChild("details")->GetComponent<Text>())
            t->SetText("S" + std::to_string(n % 28 + 1) + " · <b>" + std::to_string(900000 + n * 37 % 99999) +
                       "</b> · " + std::to_string(n % 17) + " misses");
    }
}

DemoGallery BuildDemoGallery(UIObject& parent) {
    DemoGallery gallery;
    UIObject& root = Inset(parent, "Demo gallery", 0, 0, 0, 0);
    gallery.root = &root;
    root.AddComponent<Image>().SetColor(Hex("#2B2F36"));
    UIObject& tabs = At(root, "tabs", 0, 0, 0, 52);
    // At gave the strip a width of 0. Moving the right anchor to the parent's right edge and
    // clearing that offset stretches it across, while the lower offset of -52 keeps its height.
    tabs.Transform().SetAnchorMax({1, 1});
    tabs.Transform().SetOffsetMax({0, 0});
    tabs.AddComponent<Image>().SetColor(Hex("#1F2329"));
    auto& tg = RowGroup(tabs, 4);
    tg.SetPadding({4, 4, 6, 6});
    auto& tabGroup = tabs.AddComponent<ToggleGroup>();
    // The top inset equals the height of the tab strip, so the pages begin right below it.
    UIObject& pagesHolder = Inset(root, "pages", 0, 0, 52, 0);

    std::vector<std::pair<std::string, void (*)(UIObject&)>> enginePages = {
        {"Widgets", WidgetsPage}, {"Text", TextPage}, {"Layout", LayoutPage}};
    for (auto& [name, build] : enginePages) {
        UIObject& page = Inset(pagesHolder, name, 0, 0, 0, 0);
        build(page);
        // Relies on the page function having created a child named "column"; the result is
        // dereferenced without a check.
        MakePageScroll(page, *page.FindChild("column"));
        gallery.pages.push_back(&page);
    }
    UIObject& listPage = Inset(pagesHolder, "List", 0, 0, 0, 0);
    // The list brings its own scroll view, so this page does not go through MakePageScroll.
    gallery.listContent = BuildDemoList(listPage, 500);
    gallery.pages.push_back(&listPage);
#ifdef STEPLOG_HAS_UI
    UIObject& toolkit = Inset(pagesHolder, "Toolkit", 0, 0, 0, 0);
    for (UIObject* p : BuildToolkitGalleryPages(toolkit)) {
        // Each toolkit page becomes a tab of its own.
        p->SetParent(&pagesHolder);
        // Activated here whatever state it came in; ShowDemoPage hides the pages that are not
        // selected at the end.
        p->SetActive(true);
        gallery.pages.push_back(p);
    }
    // The holder goes only after its pages have moved to the new parent, as they would otherwise
    // be destroyed along with it.
    toolkit.Destroy();
#endif
    // The listeners run long after this function's local variable is gone, so they share a copy.
    // It is taken once all pages are in the list, because a page added later would be unknown to
    // the tabs. The copy holds pointers to the pages, not the pages themselves.
    auto shared = std::make_shared<DemoGallery>(gallery);
    for (size_t i = 0; i < gallery.pages.size(); ++i) {
        std::string name = gallery.pages[i]->Name();
        Toggle& t = MakeToggle(tabs, "tab " + name, name, &tabGroup);
        if (auto* l = t.Object().Find("label")->GetComponent<Text>()) {
            l->SetFontSize(14);
            // Many tabs share one strip, so a name that does not fit at 14 may shrink down to 6.
            l->SetResizeTextForBestFit(true);
            l->SetResizeTextMinSize(6);
            l->SetResizeTextMaxSize(14);
        }
        // The index is captured by value, so each tab keeps its own page. Switching off needs no
        // work, because showing one page hides the others.
        t.onValueChanged.AddListener([shared, i](bool on) {
            if (on) ShowDemoPage(*shared, i);
        });
        if (i == 0) t.SetIsOn(true);
    }
    // Sets the visible page directly, so the starting state does not depend on the toggle having
    // fired its listener.
    ShowDemoPage(gallery, 0);
    return gallery;
}

// Sets the state of every page on each call, so one page at most is active afterwards. An index
// beyond the last page hides them all.
void ShowDemoPage(DemoGallery& gallery, size_t index) {
    for (size_t i = 0; i < gallery.pages.size(); ++i) gallery.pages[i]->SetActive(i == index);
}

}  // namespace steplog
