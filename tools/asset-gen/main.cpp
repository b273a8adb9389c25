// steplog-asset-gen: draws the app's packaged pictures with the engine's own widgets, rendered
// headless (software renderer), into RESOURCES/Banners, RESOURCES/Levels, RESOURCES/Icons and
// RESOURCES/AppIcon (the launcher icon in the hicolor sizes).
//   steplog-asset-gen --catalogue Tracklist.json --out RESOURCES
// The same inputs always give the same pictures: colours and layouts come from a hash of the
// track ID, never from a clock or a random source.

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "platform/base/Color.h"
#include "platform/base/Files.h"
#include "platform/base/Json.h"
#include "platform/base/Log.h"
#include "platform/base/Range.h"
#include "platform/engine/Engine.h"

namespace {

using namespace steplog;

// Text that doesn't parse as a colour gives white, so a mistyped colour literal shows up in the
// picture as white instead of stopping the run.
Color Hex(const char* text) {
    return ParseHtmlColor(text).value_or(Color::White());
}

// FNV-1a over the bytes, with unsigned wraparound as part of the method. The loop variable is
// unsigned char, so bytes above 127, as in UTF-8 names, are not sign-extended before the XOR.
// Changing the constants or the order of XOR and multiply would recolour and rearrange the hashed
// banners.
uint32_t Hash(const std::string& s) {
    uint32_t h = 2166136261u;
    for (unsigned char c : s) h = (h ^ c) * 16777619u;
    return h;
}

Color Hsv(float h, float s, float v) {
    return HsvToRgb({h, s, v});
}

// Stretches a new child over the parent, less a margin per side, in the order left, right, top,
// bottom. The origin is at the lower left, so the maximum offsets are negative. In a 92 x 64
// parent the margins 5, 3, 5, 3 leave x 5 to 89 and y 3 to 59.
UIObject& Inset(UIObject& parent, const std::string& name, float l, float r, float t, float b) {
    UIObject& o = parent.AddChild(name);
    RectTransform& tf = o.Transform();
    tf.SetAnchorMin({0, 0});
    tf.SetAnchorMax({1, 1});
    tf.SetOffsetMin({l, b});
    tf.SetOffsetMax({-r, -t});
    return o;
}

// Places a child of fixed size by its centre, measured from the parent's lower left corner with y
// going up. Centre 46, 32 and size 34 x 34 cover x 29 to 63 and y 15 to 49. Nothing clamps the
// box, and Banner relies on that for bands longer than the picture.
UIObject& Centered(UIObject& parent, const std::string& name, float x, float y, float w, float h) {
    UIObject& o = parent.AddChild(name);
    RectTransform& tf = o.Transform();
    tf.SetAnchorMin({0, 0});
    tf.SetAnchorMax({0, 0});
    tf.SetOffsetMin({x - w / 2, y - h / 2});
    tf.SetOffsetMax({x + w / 2, y + h / 2});
    return o;
}

// A border of 0 is used for filled shapes and a positive one for outlines. A radius of half the
// side turns a square into a circle, as with the 46-unit ring of radius 23 in Banner.
RoundedImage& Shape(UIObject& o, Color c, float radius, float border = 0) {
    auto& r = o.AddComponent<RoundedImage>();
    r.SetColor(c);
    r.SetUniformRadius(radius);
    r.SetBorderWidth(border);
    r.SetFalloffDistance(0.5f);
    return r;
}

// The size is an upper limit: best fit may shrink the text down to 4 so that a long song title
// still fits its box. The box given to the object therefore decides the final size as much as this
// argument does.
Text& Label(UIObject& o, const std::string& text, int size, bool bold, Color c,
            TextAnchor align = TextAnchor::MiddleCenter) {
    auto& t = o.AddComponent<Text>();
    t.SetFont(Resources::LoadFont(bold ? "Fonts/EurostileBold" : "Fonts/Eurostile"));
    t.SetFontSize(size);
    t.SetColor(c);
    t.SetAlignment(align);
    t.SetText(text);
    t.SetResizeTextForBestFit(true);
    t.SetResizeTextMinSize(4);
    t.SetResizeTextMaxSize(size);
    return t;
}

// Renders what `build` puts under a fresh canvas object and saves it. The picture is drawn over
// black and over white; the difference gives each pixel's alpha, so soft edges of icons stay
// transparent instead of taking the background's colour.
bool Render(App& app, const std::function<void(UIObject&)>& build, const std::filesystem::path& file,
            bool opaque) {
    // The canvas fills the root and is destroyed on both ways out, so the next picture drawn with
    // the same app starts from an empty root. The builder runs once; for transparent pictures the
    // same objects are drawn a second time with another clear colour.
    UIObject& canvas = Inset(app.Root(), "picture", 0, 0, 0, 0);
    build(canvas);
    app.SetClearColor(Color::Black());
    app.RunFrame();
    PixelImage image = app.ReadPixels();
    if (opaque) {
        canvas.Destroy();
        EnsureDirectory(file.parent_path());
        return SavePng(image, file.string());
    }
    app.SetClearColor(Color::White());
    app.RunFrame();
    PixelImage white = app.ReadPixels();
    canvas.Destroy();
    // A pixel of colour c and opacity a reads a*c over black and a*c + (1 - a)*255 over white, so
    // the difference is 255 less the alpha. Readings of 64 and 191 differ by 127, which gives
    // alpha 128. The largest difference of the three channels is taken, and starting at 0 keeps
    // alpha from passing 255.
    for (size_t i = 0; i + 3 < image.rgba.size(); i += 4) {
        int spread = 0;
        for (int k = 0; k < 3; ++k) spread = std::max(spread, white.rgba[i + k] - image.rgba[i + k]);
        int alpha = 255 - spread;
        image.rgba[i + 3] = static_cast<uint8_t>(alpha);
        // The reading over black is already multiplied by alpha, so it is divided back for a PNG
        // with straight alpha: 64 * 255 / 128 gives 127. Alpha 0 is left out because it would
        // divide by zero, and 255 needs no change. The cap at 255 stops rounding from wrapping a
        // bright channel round to dark.
        if (alpha > 0 && alpha < 255)
            for (int k = 0; k < 3; ++k)
                image.rgba[i + k] = static_cast<uint8_t>(std::min(255, image.rgba[i + k] * 255 / alpha));
    }
    EnsureDirectory(file.parent_path());
    return SavePng(image, file.string());
}

// --- Banners (92 x 64 units, drawn at 2 pixels per unit)

void Banner(UIObject& c, const std::string& id, const std::string& title) {
    // Everything that varies between banners, apart from the title, comes from this one number.
    // The ID picks the look and the title is just drawn on top, so two banners with the same title
    // but different IDs can look different.
    uint32_t h = Hash(id);
    float hue = (h % 360) / 360.0f;
    Color a = Hsv(hue, 0.65f, 0.55f), b = Hsv(hue + 0.12f, 0.75f, 0.85f);
    c.AddComponent<Image>().SetColor(a);
    // Soft diagonal bands and two circles, placed by the hash.
    for (int i = 0; i < 4; ++i) {
        // Takes three hash bits per band as a shift of 0 to 7 units, so the centres lie at 10 to
        // 17, 36 to 43, 62 to 69 and 88 to 95 and the bands keep their order. At 120 units long
        // they still cross the full 64-unit height after the turn of 28 degrees.
        UIObject& band = Centered(c, "band", 10.0f + i * 26 + (h >> (i * 3) & 7), 32, 14, 120);
        band.Transform().SetLocalEulerAngles({0, 0, 28});
        Color bc = b;
        bc.a = 0.25f + 0.1f * (i % 2);
        Shape(band, bc, 7);
    }
    // The ring's centre falls within x 20 to 69 and y 14 to 49. Its radius is 23, so it may run
    // past the picture's edge.
    float cx = 20.0f + (h >> 8) % 50, cy = 14.0f + (h >> 14) % 36;
    Color ring = Hsv(hue + 0.5f, 0.4f, 1.0f);
    ring.a = 0.55f;
    Shape(Centered(c, "ring", cx, cy, 46, 46), ring, 23, 4);
    Color dot = b;
    dot.a = 0.8f;
    // The dot's place is derived from the ring's, mirrored towards the upper right: its centre
    // lies within x 57.5 to 82 and y 39.5 to 57.
    Shape(Centered(c, "dot", 92 - cx / 2, 64 - cy / 2, 18, 18), dot, 9);
    // This box has the same size as the title box below but sits one unit further right and one
    // lower. Equal sizes matter: best fit then picks the same font size for both, and the shadow
    // lines up with the letters. It is added first so that the title is drawn over it.
    UIObject& shadow = Inset(c, "shadow", 5, 3, 5, 3);
    Label(shadow, title, 16, true, {0, 0, 0, 0.55f});
    UIObject& text = Inset(c, "title", 4, 4, 4, 4);
    Label(text, title, 16, true, Hex("#FFFFFF"));
}

// Uses fixed colours and positions and no hash, so it doesn't depend on the catalogue. Later
// children cover earlier ones: bands, then the disc, then the note.
void Placeholder(UIObject& c) {
    c.AddComponent<Image>().SetColor(Hex("#3A3F47"));
    for (int i = 0; i < 6; ++i) {
        UIObject& band = Centered(c, "band", i * 18.0f, 32, 6, 120);
        band.Transform().SetLocalEulerAngles({0, 0, 30});
        Shape(band, {1, 1, 1, 0.06f}, 3);
    }
    Shape(Centered(c, "disc", 46, 32, 34, 34), Hex("#5A606A"), 17);
    Label(Centered(c, "note", 46, 32, 30, 30), "♪", 22, true, Hex("#2B2F36"));
}

// --- Level icons (40 x 40 units at 2 pixels per unit)

struct LevelKind {
    const char* folder;
    const char* prefix;
    const char* caption;
    const char* color;
};

// The full-size image is fully transparent, so what lies outside the rounded face stays clear in
// the saved file. The rim repeats the face's box and radius, which keeps the outline on its edge.
void LevelIcon(UIObject& c, const LevelKind& kind, int number) {
    c.AddComponent<Image>().SetColor({0, 0, 0, 0});
    Shape(Inset(c, "face", 1, 1, 1, 1), Hex(kind.color), 8);
    Shape(Inset(c, "rim", 1, 1, 1, 1), {1, 1, 1, 0.85f}, 8, 1.5f);
    // The caption gets the top 11 units (40 - 3 - 26) and the number the 26 units from y 2 to 28.
    // The boxes overlap by two units, so enlarging either one soon makes the texts collide.
    Label(Inset(c, "caption", 3, 3, 3, 26), kind.caption, 9, true, Hex("#FFFFFF"));
    char digits[16];
    // Pads to two digits, so level 7 is drawn as 07, the same form as in the file names.
    std::snprintf(digits, sizeof digits, "%02d", number);
    Label(Inset(c, "level", 2, 2, 12, 2), digits, 22, true, Hex("#FFFFFF"));
}

// The same tile as LevelIcon without a caption, so the question mark can use 32 of the 40 units in
// height.
void UnknownIcon(UIObject& c) {
    c.AddComponent<Image>().SetColor({0, 0, 0, 0});
    Shape(Inset(c, "face", 1, 1, 1, 1), Hex("#8F8F8F"), 8);
    Shape(Inset(c, "rim", 1, 1, 1, 1), {1, 1, 1, 0.85f}, 8, 1.5f);
    Label(Inset(c, "level", 2, 2, 4, 4), "?", 26, true, Hex("#FFFFFF"));
}

// --- Mark icons (40 x 40 units): square faces

void Face(UIObject& c, const char* color) {
    c.AddComponent<Image>().SetColor({0, 0, 0, 0});
    Shape(Inset(c, "face", 2, 2, 2, 2), Hex(color), 7);
}

// A curved mouth: half of a ring, cut by a clipping box.
void Mouth(UIObject& c, bool smile) {
    // The ring is 16 units across and its centre sits on one edge of the clip box, so half of it
    // shows. For a smile the box spans y 8 to 16 with the ring centred on the top edge, leaving
    // the lower arc. For a frown it spans y 5 to 13 with the centre on the bottom edge, leaving
    // the upper arc.
    UIObject& clip = Centered(c, "mouth clip", 20, smile ? 12 : 9, 20, 8);
    clip.AddComponent<RectMask>();
    UIObject& ring = clip.AddChild("mouth");
    RectTransform& t = ring.Transform();
    t.SetAnchorMin({0.5f, smile ? 1.0f : 0.0f});
    t.SetAnchorMax({0.5f, smile ? 1.0f : 0.0f});
    t.SetOffsetMin({-8, -8});
    t.SetOffsetMax({8, 8});
    Shape(ring, Hex("#1F2329"), 8, 2.2f);
}

void GoodMark(UIObject& c) {
    Face(c, "#2E9E4A");
    // Sunglasses: two lenses and a bridge.
    Shape(Centered(c, "lens left", 13.5f, 24, 10, 7), Hex("#1F2329"), 3);
    Shape(Centered(c, "lens right", 26.5f, 24, 10, 7), Hex("#1F2329"), 3);
    Shape(Centered(c, "bridge", 20, 25.5f, 6, 1.6f), Hex("#1F2329"), 0.8f);
    // Runs from x 5 to 35 near the top of both lenses, tying them into one frame that almost
    // reaches the sides of the face.
    Shape(Centered(c, "temple", 20, 26.5f, 30, 1.4f), Hex("#1F2329"), 0.7f);
    Mouth(c, true);
}

void FairMark(UIObject& c) {
    Face(c, "#9D8848");
    // Closed, resting eyes and a straight mouth.
    Shape(Centered(c, "eye left", 14, 24, 7, 2), Hex("#1F2329"), 1);
    Shape(Centered(c, "eye right", 26, 24, 7, 2), Hex("#1F2329"), 1);
    Shape(Centered(c, "mouth", 20, 12, 12, 2.2f), Hex("#1F2329"), 1.1f);
}

void BadMark(UIObject& c) {
    Face(c, "#D2553A");
    UIObject& browL = Centered(c, "brow left", 14, 28, 9, 2);
    // A negative angle turns clockwise, so the left brow's inner end drops; the right brow mirrors
    // it. Swapping the signs would raise the inner ends and lose the angry look.
    browL.Transform().SetLocalEulerAngles({0, 0, -22});
    Shape(browL, Hex("#1F2329"), 1);
    UIObject& browR = Centered(c, "brow right", 26, 28, 9, 2);
    browR.Transform().SetLocalEulerAngles({0, 0, 22});
    Shape(browR, Hex("#1F2329"), 1);
    Shape(Centered(c, "eye left", 14, 22.5f, 4, 4), Hex("#1F2329"), 2);
    Shape(Centered(c, "eye right", 26, 22.5f, 4, 4), Hex("#1F2329"), 2);
    Mouth(c, false);
}

// --- The app's launcher icon: a dance pad of five panels (two red up corners, two blue down
// corners, the yellow centre) on the top bar's dark rounded square. Drawn on a 64-unit grid scaled
// to each size, so small sizes keep whole shapes rather than a shrunk picture.

// An arrowhead pointing to the panel's outer corner: two bars meeting there, and a shaft.
void PanelArrow(UIObject& c, float k, float x, float y, float dx, float dy) {
    Color white{1, 1, 1, 0.92f};
    // x, y and the offsets here are in the 64-unit grid and are multiplied by k just once, when
    // handed to Centered. dx and dy are -1 or 1 and point outwards. For the panel at 18.5, 45.5
    // with direction -1, 1 the tip is at 15.3, 48.7.
    float tipX = x + dx * 3.2f, tipY = y + dy * 3.2f;
    Shape(Centered(c, "arrow bar", (tipX - dx * 2.6f) * k, tipY * k, 6.2f * k, 1.9f * k), white, 0.9f * k);
    Shape(Centered(c, "arrow bar", tipX * k, (tipY - dy * 2.6f) * k, 1.9f * k, 6.2f * k), white, 0.9f * k);
    UIObject& shaft =
        Centered(c, "arrow shaft", (x - dx * 0.4f) * k, (y - dy * 0.4f) * k, 1.9f * k, 9.0f * k);
    // The shaft is built upright and then turned onto its diagonal: -45 degrees for the upper
    // right and lower left corners, where dx and dy have the same sign, and 45 for the other two.
    shaft.Transform().SetLocalEulerAngles({0, 0, dx * dy > 0 ? -45.0f : 45.0f});
    Shape(shaft, white, 0.9f * k);
}

void AppIcon(UIObject& c, int size) {
    // Pixels per grid unit: 0.25 at size 16, where a 14-unit panel is 3.5 pixels wide, and 8 at
    // size 512.
    const float k = static_cast<float>(size) / 64.0f;
    c.AddComponent<Image>().SetColor({0, 0, 0, 0});
    Shape(Inset(c, "tile", 3 * k, 3 * k, 3 * k, 3 * k), Hex("#1F2329"), 13 * k);
    // The rim is kept at least one pixel wide; at size 16 the scaled width would be 0.375 pixels
    // and nearly vanish.
    Shape(Inset(c, "tile rim", 3 * k, 3 * k, 3 * k, 3 * k), Hex("#3A3F47"), 13 * k, std::max(1.0f, 1.5f * k));
    const struct {
        float x, y, dx, dy;
        const char* color;
    } corners[] = {{18.5f, 45.5f, -1, 1, "#D2553A"},
                   {45.5f, 45.5f, 1, 1, "#D2553A"},
                   {18.5f, 18.5f, -1, -1, "#2B8C9E"},
                   {45.5f, 18.5f, 1, -1, "#2B8C9E"}};
    const float panel = 14.0f;
    for (const auto& p : corners) {
        Shape(Centered(c, "panel", p.x * k, p.y * k, panel * k, panel * k), Hex(p.color), 3.5f * k);
        // Arrows are left out of small icons: at size 32 a bar would be 0.95 pixels thick, at 48
        // it is about 1.4. The same limit applies to the centre ring below.
        if (size >= 48) PanelArrow(c, k, p.x, p.y, p.dx, p.dy);
    }
    Shape(Centered(c, "centre", 32 * k, 32 * k, panel * k, panel * k), Hex("#C9A227"), 3.5f * k);
    if (size >= 48)
        Shape(Centered(c, "centre ring", 32 * k, 32 * k, 7.5f * k, 7.5f * k), {1, 1, 1, 0.92f}, 3.75f * k,
              1.9f * k);
}

// Banner names of the catalogue: each track's ID and every "banner" member inside the track.
void CollectBanners(const Json& node, std::set<std::string>& names) {
    for (auto& m : node.Members()) {
        if (m.name == "banner" && m.value.IsString()) names.insert(m.value.AsString());
        if (m.value.IsObject()) CollectBanners(m.value, names);
    }
}

}  // namespace

int main(int argc, char** argv) {
    std::string catalogue, out;
    // Options are read in pairs of name and value. An unknown name is skipped together with its
    // value, and a last argument without a partner is ignored.
    for (int i = 1; i + 1 < argc; i += 2) {
        std::string a = argv[i];
        if (a == "--catalogue")
            catalogue = argv[i + 1];
        else if (a == "--out")
            out = argv[i + 1];
    }
    if (out.empty()) {
        std::fprintf(stderr, "usage: steplog-asset-gen --catalogue Tracklist.json --out RESOURCES\n");
        return 2;
    }
    // The output directory doubles as the engine's resource directory, and Label loads its fonts
    // through Resources, so this comes before the first picture is drawn.
    SetResourcesDirectory(std::filesystem::path(out));
    std::filesystem::path root(out);
    int written = 0, failed = 0;
    // Banners cover their whole picture; icons have transparent corners.
    auto save = [&](App& app, const std::function<void(UIObject&)>& build,
                    const std::filesystem::path& file) {
        // The folder name alone decides how a picture is rendered, so a new folder of full-cover
        // pictures has to be added here or it takes the slower two-pass way. A failed save is
        // counted and the run goes on.
        bool opaque = file.parent_path().filename() == "Banners" || file.parent_path().filename() == "Mixes";
        if (Render(app, build, file, opaque))
            ++written;
        else
            ++failed;
    };

    {
        // The picture size is part of the app's options, so pictures of another size need another
        // App. The enclosing block ends this one before the icons' app is created.
        AppOptions o;
        o.headless = true;
        o.width = 92;
        o.height = 64;
        o.headlessScale = 2;
        App app(o);
        if (!app.Init()) return 1;
        save(app, Placeholder, root / "Banners" / "00_placeholder.png");
        // Without a catalogue the track and mix banners are skipped, while the placeholder and all
        // icons are still drawn. A catalogue that can't be read or parsed ends the run here,
        // before any icon.
        if (!catalogue.empty()) {
            auto text = ReadFile(catalogue);
            if (!text) {
                std::fprintf(stderr, "steplog-asset-gen: cannot read %s\n", catalogue.c_str());
                return 1;
            }
            JsonReadResult parsed = ReadJson(*text);
            if (!parsed) {
                std::fprintf(stderr, "steplog-asset-gen: %s: %s\n", catalogue.c_str(), parsed.error.c_str());
                return 1;
            }
            // One picture per mix ("Mixes/<mix ID>"), for the mix selection.
            for (auto& m : (*parsed.value)["mixes"].Members()) {
                // The ID becomes a file name, so an empty one or one that could lead to another
                // directory is passed over. It counts neither as written nor as failed.
                if (m.name.empty() || m.name.find('/') != std::string::npos ||
                    m.name.find("..") != std::string::npos)
                    continue;
                std::string shown = m.name;
                std::replace(shown.begin(), shown.end(), '_', ' ');
                // The hash input starts with "mix ", so a mix and a track with the same ID get
                // separately chosen colours and layouts. The title shows the ID with spaces for
                // underscores.
                save(
                    app, [&](UIObject& c) { Banner(c, "mix " + m.name, shown); },
                    root / "Mixes" / (m.name + ".png"));
            }
            const Json& tracks = (*parsed.value)["tracklist"];
            for (auto& t : tracks.Members()) {
                std::set<std::string> names{t.name};
                CollectBanners(t.value, names);
                const Json* title = t.value.Find("title");
                // The track's ID stands in when the title is missing or isn't a string. All
                // banners of one track carry this same text and differ by the hash of their own
                // name.
                std::string shown = title && title->IsString() ? title->AsString() : t.name;
                for (const std::string& name : names) {
                    if (name.empty() || name.find('/') != std::string::npos ||
                        name.find("..") != std::string::npos)
                        continue;
                    // Two tracks may name the same banner. The file is then written twice, and the
                    // track that comes later in the catalogue leaves its title on it.
                    save(
                        app, [&](UIObject& c) { Banner(c, name, shown); },
                        root / "Banners" / (name + ".png"));
                }
            }
        }
    }
    {
        AppOptions o;
        o.headless = true;
        o.width = 40;
        o.height = 40;
        o.headlessScale = 2;
        App app(o);
        if (!app.Init()) return 1;
        const LevelKind kinds[] = {{"Single", "single", "SINGLE", "#D2553A"},
                                   {"SinglePerf", "sinper", "S.PERF", "#B0478F"},
                                   {"Double", "double", "DOUBLE", "#2E9E4A"},
                                   {"DoublePerf", "douper", "D.PERF", "#2B8C9E"}};
        // Four kinds with levels 1 to 30 make 120 icons. A level outside that range has no picture
        // of its own.
        for (const LevelKind& k : kinds)
            for (int level = 1; level <= 30; ++level) {
                char file[64];
                std::snprintf(file, sizeof file, "%s_lv%02d.png", k.prefix, level);
                save(
                    app, [&](UIObject& c) { LevelIcon(c, k, level); }, root / "Levels" / k.folder / file);
            }
        const LevelKind coop{"Co-Op", "co-op", "CO-OP", "#C9A227"};
        // For co-op the number on the icon is the count of players, 2 to 10, in place of a level.
        for (int players = 2; players <= 10; ++players) {
            char file[64];
            std::snprintf(file, sizeof file, "co-op_lv%02d.png", players);
            save(
                app, [&](UIObject& c) { LevelIcon(c, coop, players); }, root / "Levels" / "Co-Op" / file);
        }
        save(app, UnknownIcon, root / "Levels" / "unknown.png");
        save(app, GoodMark, root / "Icons" / "Result-happy-smiling-emoticon-square-face-with-sunglasses.png");
        save(app, FairMark, root / "Icons" / "Result-resting-emoticon-square-face.png");
        save(app, BadMark, root / "Icons" / "Result-square-emoticon-angry-face.png");
    }
    // The launcher icon in the freedesktop hicolor sizes: AppIcon/NxN.png.
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256, 512}) {
        AppOptions o;
        o.headless = true;
        o.width = size;
        o.height = size;
        App app(o);
        if (!app.Init()) return 1;
        std::string name = std::to_string(size) + "x" + std::to_string(size) + ".png";
        save(
            app, [&](UIObject& c) { AppIcon(c, size); }, root / "AppIcon" / name);
    }
    std::printf("steplog-asset-gen: %d pictures written, %d failed\n", written, failed);
    // One failed picture is enough for exit code 1, so a build script can notice an incomplete
    // set. Usage errors give 2.
    return failed == 0 ? 0 : 1;
}
