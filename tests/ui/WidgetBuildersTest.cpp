/*
 * Tests the builders that turn a placed object into a label, input field, button, toggle, image or
 * layout group. Each Make call returns a typed builder that exposes the components it added, and
 * further chained calls adjust them. The checks read those components directly, and where
 * behaviour matters they run a frame, send taps or keys and look at the outcome. Text appearance
 * comes from the style descriptors, so font, size and colour follow the same rules as
 * TextStyle::ByDescr.
 */
#include <vector>

#include "platform/base/Log.h"
#include "platform/engine/Resources.h"
#include "tests/ui/UiFixture.h"

namespace steplog {
namespace {

TEST_F(UiTest, LabelDefaultsToItsObjectNameAndTakesDescriptors) {
    // Without arguments the label shows the object's name. Its alignment comes from the placement,
    // and a full stretch means centred both ways.
    TextGen plain = Root()("label", Pos::Full()).MakeLabel();
    EXPECT_EQ(plain.textC->GetText(), "label");
    EXPECT_EQ(plain.textC->Alignment(), TextAnchor::MiddleCenter);
    EXPECT_EQ(plain.textC->GetColor(), ToColor(Color32(50, 50, 50, 255)));
    EXPECT_TRUE(plain.textC->ResizeTextForBestFit());
    EXPECT_EQ(plain.textC->ResizeTextMinSize(), 1);
    EXPECT_TRUE(plain.textC->SupportRichText());

    TextGen styled = Root()("styled").MakeLabel("bold.18.i.#FF000080", false);
    EXPECT_EQ(styled.textC->GetFont(), Resources::LoadFont("Fonts/EurostileBold"));
    EXPECT_EQ(styled.textC->FontSize(), 18);
    // With best fit on, the style's size is the upper limit and 1 the lower, so text shrinks to
    // fit but does not grow past the descriptor.
    EXPECT_EQ(styled.textC->ResizeTextMaxSize(), 18);
    EXPECT_EQ(styled.textC->GetFontStyle(), FontStyle::Italic);
    EXPECT_EQ(styled.textC->GetColor(), ToColor(Color32(255, 0, 0, 128)));
    EXPECT_FALSE(styled.textC->SupportRichText());

    LogCapture log;
    // The bad colour is logged and the old red stays, and the next call changes just the alpha.
    // The label's colour holds floats, so the alpha is exactly 0.5 and is not cut to a byte as in
    // TextStyle.
    styled.Color("nope").A(0.5).UpR();
    EXPECT_TRUE(log.Contains(LogLevel::Info, "Can't parse color nope"));
    EXPECT_EQ(styled.textC->GetColor(), Color(1, 0, 0, 0.5f));
    EXPECT_EQ(styled.textC->Alignment(), TextAnchor::UpperRight);

    // An unknown style name is reported; the default style with the modifiers is used.
    TextGen unknown = Root()("unknown").MakeLabel("fancy.20");
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Unknown text style 'fancy'"));
    // ByDescr gives nothing for this name, but a label needs some style, so it falls back to the
    // default and still applies the 20.
    EXPECT_EQ(unknown.textC->FontSize(), 20);
}

TEST_F(UiTest, SizeIsTheLargestBestFitSize) {
    TextGen label = Root()("long", Unset, Unset, 60, Unset, Unset, 14).MakeLabel(".12");
    label.Text("a text far too long for sixty units of width in one line at twelve").Size(12);
    // The rendered size is worked out from the text and the 60 by 14 box, so a frame has to run
    // after each change before it is read.
    h.Frames(1);
    int rendered = label.textC->RenderedFontSize();
    EXPECT_LT(rendered, 12);
    EXPECT_GE(rendered, 1);
    label.Text("ok");
    h.Frames(1);
    // Shrinking is not permanent: short text returns to the full 12.
    EXPECT_EQ(label.textC->RenderedFontSize(), 12);
}

TEST_F(UiTest, InputFieldAppendsTheDefaultColoursToItsDescriptor) {
    // The descriptor names no colour, so the field supplies one for the text and a
    // half-transparent one for the placeholder, alpha 128. Both are TextGen builders of their own
    // and can be styled separately.
    InputFieldGen field = Root()("field", 10, 10, Unset, 10, Unset, 40).MakeInputField("normal.22");
    const TextStyle normal = *TextStyle::ByDescr("normal");
    EXPECT_EQ(field.text.textC->GetFont(), normal.font);
    EXPECT_EQ(field.text.textC->FontSize(), 22);
    EXPECT_EQ(field.text.textC->GetColor(), ToColor(Color32(50, 50, 50, 255)));
    EXPECT_FALSE(field.text.textC->SupportRichText());
    EXPECT_EQ(field.placeholder.textC->GetText(), "Enter text...");
    EXPECT_EQ(field.placeholder.textC->GetFontStyle(), FontStyle::Italic);
    EXPECT_EQ(ToColor32(field.placeholder.textC->GetColor()).a, 128);
    EXPECT_EQ(field.placeholder.textC->Alignment(), TextAnchor::MiddleLeft);
    EXPECT_EQ(field.c->TextComponent(), field.text.textC);
    EXPECT_FLOAT_EQ(field.c->Colors().pressedColor.r, 0.698f);
    EXPECT_EQ(field.c->Colors().normalColor, Color::White());
    EXPECT_EQ(field.placeholder.tf->OffsetMin().x, 5);  // square field: 5-unit inset
    // The last argument selects the pill shape: the radius becomes 99 and the text inset grows
    // from 5 to 12.
    InputFieldGen pill = Root()("pill", 10, 10, Unset, 60, Unset, 40).MakeInputField("normal.22", true);
    EXPECT_EQ(pill.text.tf->OffsetMin().x, 12);
    EXPECT_EQ(pill.GetComponent<RoundedImage>()->Radii().topLeft, 99);

    std::string typed;
    field.Value("abc").onValueChanged().Do([&](const std::string& t) { typed = t; });
    EXPECT_EQ(field.c->GetText(), "abc");
    EXPECT_TRUE(typed.empty());  // setting from code raises nothing
    // The tap gives the field focus, without which the typed key would have nowhere to go. The new
    // character lands after the existing text, giving abcd, and now the listener does run.
    h.Tap(*field.obj);
    h.Type("d");
    h.Frames(1);
    EXPECT_EQ(typed, "abcd");
}

TEST_F(UiTest, InvisibleButtonTakesTapsAndDrawsNothing) {
    int clicks = 0;
    ButtonGen button =
        Root()("hit", 100, Unset, 80, 100, Unset, 80).MakeInvisibleButton().onClick().Do([&] { ++clicks; });
    // The button still needs an Image, because that is what a tap hits; an alpha of 0 keeps it out
    // of sight.
    Image* face = button.GetComponent<Image>();
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(face->GetColor().a, 0);
    EXPECT_EQ(face->GetType(), Image::Type::Sliced);
    h.Frames(1);
    PixelImage before = h.Capture();
    h.Tap(*button.obj);
    EXPECT_EQ(clicks, 1);
    // This frame lets a change caused by the press reach the screen, so comparing the pixels
    // covers the pressed face as well as the resting one.
    h.Frames(1);
    EXPECT_EQ(h.Capture().rgba, before.rgba);
}

TEST_F(UiTest, ButtonBuildersMakeTheirFacesAndLabels) {
    TextButtonGen text = Root()("OK", 10, Unset, 100, 10, Unset, 40).MakeTextButton();
    // The text sits in a child called label but shows the name of the button's own object, OK.
    EXPECT_EQ(text.label.obj->Name(), "label");
    EXPECT_EQ(text.label.textC->GetText(), "OK");
    EXPECT_EQ(text.label.textC->FontSize(), 18);  // "button" style
    EXPECT_EQ(text.c->TargetGraphic(), text.image.imageC);
    EXPECT_EQ(text.image.imageC->Radii(), (CornerRadii{4, 4, 4, 4}));

    RoundedShadowedTextButton shadowed(Root()("Save", 10, 10, Unset, 100, Unset, 44), "Save");
    ASSERT_EQ(shadowed.obj->ChildCount(), 3u);
    EXPECT_EQ(shadowed.obj->Child(0)->Name(), "shadow");  // drawn under the face
    EXPECT_EQ(shadowed.obj->Child(1)->Name(), "image");
    EXPECT_EQ(shadowed.obj->Child(2)->Name(), "label");
    // These offsets are what Pos(2, -0.5, Unset, 1, -1.5) resolves to: the shadow starts 2 units
    // in from the left and 1 down from the top, and sticks out 0.5 to the right and 1.5 below.
    EXPECT_EQ(shadowed.shadow.tf->OffsetMin(), Vec2(2, -1.5f));
    EXPECT_EQ(shadowed.shadow.tf->OffsetMax(), Vec2(0.5f, -1));
    EXPECT_EQ(shadowed.shadow.imageC->FalloffDistance(), 3);
    EXPECT_EQ(ToColor32(shadowed.shadow.imageC->GetColor()), Color32(0, 0, 0, 128));
    EXPECT_EQ(shadowed.label.tf->OffsetMin().x, 16);
    EXPECT_EQ(shadowed.c->TargetGraphic(), shadowed.image.imageC);

    int clicks = 0;
    // The trailing 5 is stored with the handler and passed to it on each click, so a single tap
    // adds 5.
    shadowed.onClick().Do([&](int n) { clicks += n; }, 5);
    h.Frames(1);
    h.Tap(*shadowed.obj);
    EXPECT_EQ(clicks, 5);

    ImageSmallTextButtonGen icon = Create::MakeImageSmallTextButton(
        Root()("camera", 10, Unset, 64, 200, Unset, 64), "camera", "normal.14");
    ObjGen seenMain;
    // onMain hands the picture part to the callback, here copied out to show that it is the child
    // called image.
    icon.onMain([&](ObjGen& main) { seenMain = main; });
    EXPECT_EQ(seenMain.obj, icon.obj->FindChild("image"));
    EXPECT_EQ(icon.main.tf->OffsetMin().y, 14);  // above the caption band
    EXPECT_EQ(icon.label.textC->GetText(), "camera");
    EXPECT_EQ(icon.label.tf->OffsetMax().y, 18);
}

TEST_F(UiTest, ToggleItemReportsItsStateAndDialogPanelCoversItsParent) {
    std::vector<bool> states;
    // An item made outside a switcher group has no ToggleSwitcher, so its state is reported only
    // through its own onToggle.
    ToggleItemGen item =
        Root()("lock", 10, Unset, 44, 10, Unset, 44).MakeToggleItem("lock", nullptr, nullptr);
    item.onToggle().Do([&](bool on) { states.push_back(on); });
    EXPECT_EQ(item.toggleSwitcherC, nullptr);
    h.Frames(1);
    h.Tap(*item.obj);
    h.Tap(*item.obj);
    EXPECT_EQ(states, (std::vector<bool>{true, false}));

    ObjGen plain = Root()("plain", 10, 10, Unset, 10, Unset, 10);
    // Making a dialog panel overrides the placement given above: the 10-unit insets are gone and
    // the object covers the whole root. With both flags off it gets no Image and starts as not
    // closable.
    PopupPanelGen panel = plain.MakeDialogPanel(false, false);
    EXPECT_EQ(plain.obj->GetComponent<Image>(), nullptr);
    EXPECT_EQ(WorldRect(plain), Rect(0, 0, 414, 896));
    EXPECT_FALSE(panel.c->mayBeClosed);
    panel.c->Open();
    // OnTryClose respects mayBeClosed, so the first call leaves the panel open and the second,
    // after the flag changes, closes it.
    panel.c->OnTryClose();
    EXPECT_TRUE(plain.obj->ActiveSelf());
    panel.c->mayBeClosed = true;
    panel.c->OnTryClose();
    EXPECT_FALSE(plain.obj->ActiveSelf());
}

TEST_F(UiTest, ImageBuildersColourAndReportMissingPictures) {
    LogCapture log;
    // A missing sprite is reported and left null, but the colour is still applied: 0x10, 0x20,
    // 0x30, 0x40 is (16, 32, 48, 64).
    ImageGen image = Root()("picture").MakeImage("Banners/no such banner", "#10203040");
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Invalid sprite path 'Banners/no such banner'"));
    EXPECT_EQ(image.imageC->GetSprite(), nullptr);
    EXPECT_EQ(ToColor32(image.imageC->GetColor()), Color32(16, 32, 48, 64));
    // A bad colour keeps the current one, including the alpha of 255 set just before it.
    image.A(255).Color("bad");
    EXPECT_TRUE(log.Contains(LogLevel::Info, "Can't parse color bad"));
    EXPECT_EQ(ToColor32(image.imageC->GetColor()), Color32(16, 32, 48, 255));

    // The first four numbers are the corner radii and the last is the falloff distance. Uniform()
    // later overwrites all four radii.
    ProceduralImageGen rect = Root()("rect").MakeRoundedRectFree(1, 2, 3, 4, 0.5f);
    EXPECT_EQ(rect.imageC->Radii(), (CornerRadii{1, 2, 3, 4}));
    EXPECT_EQ(rect.imageC->FalloffDistance(), 0.5f);
    EXPECT_EQ(rect.imageC->BorderWidth(), 0);
    rect.Uniform(7).Border(2);
    EXPECT_EQ(rect.imageC->Radii(), (CornerRadii{7, 7, 7, 7}));
    EXPECT_EQ(rect.imageC->BorderWidth(), 2);

    BoxedTextGen boxed = Root()("boxed").MakeBoxedText("bold.14");
    // On boxed text the colour goes to the background, and the text is reached through textC().
    boxed.Color("#FF0000");
    EXPECT_EQ(boxed.c->text, boxed.textC());
    EXPECT_EQ(boxed.c->background, boxed.imageC);
    EXPECT_EQ(boxed.textC()->FontSize(), 14);
    EXPECT_EQ(boxed.imageC->GetColor(), Color(1, 0, 0, 1));
    EXPECT_EQ(boxed.text.obj->Name(), "text");
}

TEST_F(UiTest, GroupBuilders) {
    // A row stretched along the top edge starts upper-centre aligned.
    HorizontalGroupGen row =
        Root()("row", 0, 0, Unset, 0, Unset, 40).MakeHorizontalGroup(true, false, true, false);
    EXPECT_EQ(row.c->ChildAlignment(), TextAnchor::UpperCenter);
    EXPECT_TRUE(row.c->ChildControlWidth());
    EXPECT_FALSE(row.c->ChildControlHeight());
    EXPECT_TRUE(row.c->ChildForceExpandWidth());
    EXPECT_FALSE(row.c->ChildForceExpandHeight());
    row.Padding(1, 2, 3, 4).Padding(9).Spacing(6).LowR();
    EXPECT_EQ(row.c->GetPadding(), (Padding{9, 2, 3, 4}));  // only the left side changed
    EXPECT_EQ(row.c->Spacing(), 6);
    EXPECT_EQ(row.c->ChildAlignment(), TextAnchor::LowerRight);
    row.Fit();
    EXPECT_EQ(row.GetComponent<ContentSizeFitter>()->HorizontalFit(),
              ContentSizeFitter::FitMode::PreferredSize);

    // The insets leave a column 414 - 16 = 398 wide and 896 - 68 = 828 high. The rows ask for 50
    // each, and two gaps of 4 leave 820 units for them to share.
    VerticalGroupGen column = Root()("column", 8, 8, Unset, 60, 8).MakeVerticalGroup();
    for (int i = 0; i < 3; ++i) column(std::to_string(i)).ItemHeight(50);
    column.Spacing(4).UpperLeft();
    // Layout has to run before the rectangles are read, because the group places its children only
    // then.
    h.Layout();
    // Fully controlled and force-expanded: the three rows share the column's height.
    Rect columnRect = WorldRect(column);
    Rect first = column.obj->Child(0)->Transform().WorldRect();
    EXPECT_EQ(first.width, columnRect.width);
    // The first child added is the top row, so its upper edge meets the column's own at 896 - 60 =
    // 836.
    EXPECT_FLOAT_EQ(first.YMax(), columnRect.YMax());

    AspectRatioFitterGen fitter = Root()("fit").MakeAspectRatioFitter().FitInParent().Ratio(2);
    EXPECT_EQ(fitter.c->Mode(), AspectRatioFitter::AspectMode::FitInParent);
    EXPECT_EQ(fitter.c->AspectRatio(), 2);
    ContentSizeFitterGen sized = Root()("sized").MakeContentSizeFitter().VerticalPreferred();
    EXPECT_EQ(sized.c->VerticalFit(), ContentSizeFitter::FitMode::PreferredSize);
}

}  // namespace
}  // namespace steplog
