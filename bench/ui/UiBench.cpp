// The toolkit's speed goals, measured in the headless app (software renderer, 414 x 896):
//  - building a dialog of about 60 objects with the builders;
//  - SetupItems of 500 items on a warm pool;
//  - StartFill of 500 chart-row-sized items until the list shows (fast setup of all, long setup of
//    the visible ones, the frame drawn);
//  - a list of 10,000 chart rows: CPU per frame while it scrolls, the layout pass after a change,
//    the memory it adds (targets: 8 ms, 2 ms, 60 MB);
//  - the first frame of a text of 50 CJK characters never drawn before (30 ms), and later frames.

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <cstdio>
#include <string>

#include "platform/engine/Harness.h"
#include "platform/engine/RectMask.h"
#include "platform/engine/Resources.h"
#include "platform/engine/ScrollView.h"
#include "ui/Builders.h"

namespace steplog {
namespace {

// One headless app for the whole run, made and ended in main (before the engine's statics go).
Harness* theHarness = nullptr;
Harness& TheHarness() {
    return *theHarness;
}

size_t CountObjects(const UIObject& o) {
    size_t n = 1;
    for (size_t i = 0; i < o.ChildCount(); ++i) n += CountObjects(*o.Child(i));
    return n;
}

// A result-entry-like dialog: header, six labelled fields, a level range selector, two actions.
UIObject& BuildDialog(UIObject& parent) {
    ObjGen dialog = ObjGen(parent).AddObj("Result details");
    dialog.MakeDialogPanel(true, true);
    ObjGen frame = dialog("frame", 16, 16, Unset, 120, 120);
    frame.MakeRoundedRectR(12).Color("#FFFFFF");
    frame("header", 16, 16, Unset, 0, Unset, 48)("title", Pos::Full())
        .MakeLabel("bold.20")
        .Text("Result")
        .MidL();
    VerticalGroupGen content =
        frame("content", 12, 12, Unset, 56, 12).MakeVerticalGroup(true, true, true, false);
    content.Spacing(6);
    const char* fields[] = {"Score", "Max combo", "Misses", "Bads", "Goods", "Greats"};
    for (const char* f : fields) {
        ObjGen row = content(f).ItemHeight(36);
        row("label", 0, Unset, 110).MakeLabel("normal.16").Text(f).MidL();
        row("value", 118, 0).MakeInputField("normal.18", false).onValueChanged().Do([](const std::string&) {
        });
    }
    content("Levels").ItemHeight(44).MakeLevelRangeSelector();
    HorizontalGroupGen actions = content("actions").ItemHeight(44).MakeHorizontalGroup().Spacing(8);
    actions("Cancel").MakeTextButton("Cancel", "normal.18").onClick().Do([] {});
    actions("Save").MakeTextButton().onClick().Do([] {});
    return *dialog.obj;
}

void BM_BuildDialog(benchmark::State& state) {
    Harness& h = TheHarness();
    size_t objects = 0;
    for (auto _ : state) {
        UIObject& dialog = BuildDialog(h.Root());
        state.PauseTiming();
        objects = CountObjects(dialog);
        dialog.Destroy();
        state.ResumeTiming();
    }
    state.counters["objects"] = static_cast<double>(objects);
}
BENCHMARK(BM_BuildDialog)->Unit(benchmark::kMicrosecond);

// A 72-unit chart row: span-coloured face, banner, title, artist, level box, stars, last result.
ObjGen ChartRow(ObjGen content) {
    ObjGen row = content("row").ItemHeight(72);
    row.MakeRoundedRectR(4).Color("#CFEFD6");
    row("banner", 4, Unset, 92, 4, 4).MakeImage().Color("#8F8F8F");
    row("title", 104, 64, Unset, 4, Unset, 22).MakeLabel("bold.18").MidL();
    row("artist", 104, 64, Unset, 26, Unset, 18).MakeLabel("normal.14").MidL();
    row("result", 104, 64, Unset, Unset, 4, 18).MakeLabel("normal.14").MidL();
    row("level", Unset, 8, 48, 8, 24).MakeBoxedText("bold.22").Color("#FFFFFF");
    row("stars", Unset, 8, 48, Unset, 4, 16).MakeLabel("normal.12").Text("\u2605\u2605");
    return row;
}

struct ListScene {
    UIObject* view = nullptr;
    ItemsList* list = nullptr;
};

ListScene BuildList(UIObject& parent) {
    ObjGen view = ObjGen(parent)("list", 8, 8, Unset, 60, 8);
    view.AddComp<RectMask>();
    view.MakeImage().Color("#2B2F36");
    auto& scroll = view.AddComponent<ScrollView>();
    ObjGen content = view("content", 0, 0, Unset, 0, Unset, 0);
    content.MakeVerticalGroup(true, true, true, false).Spacing(4).Fit();
    scroll.SetContent(content.obj);
    scroll.SetViewport(view.obj);
    ObjGen sample = ChartRow(content);
    auto& list = view.AddComponent<ItemsList>();
    list.content = content.obj;
    list.contentScrollRect = &scroll;
    list.sampleItem = sample.obj;
    return {view.obj, &list};
}

void BM_SetupItemsWarm500(benchmark::State& state) {
    Harness& h = TheHarness();
    ListScene scene = BuildList(h.Root());
    scene.list->SetupItems<RoundedImage>(500, true);
    h.Frames(1);
    for (auto _ : state) {
        auto items = scene.list->SetupItems<RoundedImage>(500, true);
        benchmark::DoNotOptimize(items.data());
    }
    scene.view->Destroy();
}
BENCHMARK(BM_SetupItemsWarm500)->Unit(benchmark::kMicrosecond);

void FastSetup(UIObject& item, int i) {
    item.Find("title")->GetComponent<Text>()->SetText("Track " + std::to_string(i));
    item.Find("artist")->GetComponent<Text>()->SetText("Artist");
    item.Find("level/text")->GetComponent<Text>()->SetText(std::to_string(10 + i % 14));
}

// Frames run until every visible row had its long setup and the frame with them was drawn.
void RunFill(benchmark::State& state, bool warm) {
    Harness& h = TheHarness();
    ListScene scene = BuildList(h.Root());
    SpritePtr banner = Resources::LoadSprite("Banners/00_placeholder");
    int visibleDone = 0;
    auto longSetup = [&](UIObject& item, int i, int) {
        item.Find("banner")->GetComponent<Image>()->SetSprite(banner);
        item.Find("result")->GetComponent<Text>()->SetText("S " + std::to_string(900000 - i) + "  12.03.26");
        ++visibleDone;
        return true;
    };
    if (warm) {
        scene.list->StartFill(FastSetup, longSetup, nullptr, 500, true);
        h.Frames(2);
    }
    int frames = 0;
    int visible = 0;
    for (auto _ : state) {
        state.PauseTiming();
        if (!warm) {
            scene.view->Destroy();
            scene = BuildList(h.Root());
            h.Frames(1);
        }
        visibleDone = 0;
        state.ResumeTiming();
        scene.list->StartFill(FastSetup, longSetup, nullptr, 500, true);
        frames = 0;
        int before = -1;
        // The list shows once a frame is drawn after the long setup stopped finding new rows.
        while (visibleDone != before) {
            before = visibleDone;
            h.Frames(1);
            ++frames;
        }
        visible = visibleDone;
    }
    state.counters["framesToShow"] = frames;
    state.counters["visibleRows"] = visible;
    scene.view->Destroy();
}

// The immediate step alone on a warm pool: fast setup of all rows, layout, long setup of the
// visible ones (no frame).
void BM_StartFill500WarmImmediate(benchmark::State& state) {
    Harness& h = TheHarness();
    ListScene scene = BuildList(h.Root());
    SpritePtr banner = Resources::LoadSprite("Banners/00_placeholder");
    auto longSetup = [&](UIObject& item, int i, int) {
        item.Find("banner")->GetComponent<Image>()->SetSprite(banner);
        item.Find("result")->GetComponent<Text>()->SetText("S " + std::to_string(900000 - i) + "  12.03.26");
        return true;
    };
    scene.list->StartFill(FastSetup, longSetup, nullptr, 500, true);
    h.Frames(2);
    for (auto _ : state) scene.list->StartFill(FastSetup, longSetup, nullptr, 500, true);
    scene.view->Destroy();
}
BENCHMARK(BM_StartFill500WarmImmediate)->Unit(benchmark::kMillisecond);

void BM_StartFill500Cold(benchmark::State& state) {
    RunFill(state, false);
}
void BM_StartFill500Warm(benchmark::State& state) {
    RunFill(state, true);
}
BENCHMARK(BM_StartFill500Cold)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StartFill500Warm)->Unit(benchmark::kMillisecond);

// --- Long lists: 10,000 chart rows (a list of all charts of all mixes is about 9,500)

// Heap bytes in use (pictures and text textures of the software renderer included); unlike the
// resident set it does not hide memory that earlier benchmarks freed and this one reuses.
size_t ResidentBytes() {
    return mallinfo2().uordblks;
}

struct LongList {
    ListScene scene;
    SpritePtr banner;
    size_t bytes = 0;  // resident memory the list added
};

LongList FillLongList(Harness& h, int rows) {
    LongList l;
    l.banner = Resources::LoadSprite("Banners/00_placeholder");
    size_t before = ResidentBytes();
    l.scene = BuildList(h.Root());
    SpritePtr banner = l.banner;
    l.scene.list->StartFill(
        FastSetup,
        [banner](UIObject& item, int i, int) {
            item.Find("banner")->GetComponent<Image>()->SetSprite(banner);
            item.Find("result")->GetComponent<Text>()->SetText("S " + std::to_string(900000 - i) +
                                                               "  12.03.26");
            return true;
        },
        nullptr, rows, true);
    h.Frames(2);
    l.bytes = ResidentBytes() - before;
    return l;
}

// One frame of scrolling (the view moves 20 units a frame, as a steady drag does): CPU per frame.
void BM_ChartRows10000ScrollFrame(benchmark::State& state) {
    Harness& h = TheHarness();
    LongList l = FillLongList(h, 10000);
    auto* scroll = l.scene.view->GetComponent<ScrollView>();
    float range =
        l.scene.list->content->Transform().WorldRect().height - l.scene.view->Transform().WorldRect().height;
    float position = 1;
    for (auto _ : state) {
        position -= 20 / range;
        if (position < 0) position = 1;
        scroll->SetVerticalNormalizedPosition(position);
        h.Frames(1);
    }
    state.counters["listMB"] = static_cast<double>(l.bytes) / (1 << 20);
    l.scene.view->Destroy();
    h.Frames(1);
}
BENCHMARK(BM_ChartRows10000ScrollFrame)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->Iterations(300);

// The layout pass after a change somewhere in the list (a row's text, a filter's new count).
void BM_ChartRows10000LayoutAfterChange(benchmark::State& state) {
    Harness& h = TheHarness();
    LongList l = FillLongList(h, 10000);
    int n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        l.scene.list->content->Child(0)->Find("title")->GetComponent<Text>()->SetText("Changed " +
                                                                                      std::to_string(++n));
        UIObject::MarkLayoutDirty();
        state.ResumeTiming();
        h.Layout();
    }
    l.scene.view->Destroy();
    h.Frames(1);
}
BENCHMARK(BM_ChartRows10000LayoutAfterChange)->Unit(benchmark::kMillisecond)->Iterations(50);

// Memory the list of 10,000 rows adds (resident set), filled and drawn once.
void BM_ChartRows10000Memory(benchmark::State& state) {
    Harness& h = TheHarness();
    double mb = 0;
    for (auto _ : state) {
        LongList l = FillLongList(h, 10000);
        mb = static_cast<double>(l.bytes) / (1 << 20);
        state.PauseTiming();
        l.scene.view->Destroy();
        h.Frames(1);
        state.ResumeTiming();
    }
    state.counters["listMB"] = mb;
}
BENCHMARK(BM_ChartRows10000Memory)->Unit(benchmark::kMillisecond)->Iterations(1);

// --- Glyphs the app's faces lack: the first frame with 50 CJK characters never drawn before, and
// a later frame of the same text.

std::string Kanji(int first, int count) {
    std::string s;
    for (int cp = first; cp < first + count; ++cp) {
        s += static_cast<char>(0xE0 | (cp >> 12));
        s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (cp & 0x3F));
    }
    return s;
}

void BM_Glyphs50UnseenCjkFirstFrame(benchmark::State& state) {
    Harness& h = TheHarness();
    ObjGen label = ObjGen(h.Root())("kanji", 8, 8, Unset, 100, Unset, 200);
    TextGen text = label.MakeLabel("normal.18");
    int next = 0x4E00;
    for (auto _ : state) {
        text.textC->SetText(Kanji(next, 50));
        next += 50;
        h.Frames(1);
    }
    label.obj->Destroy();
    h.Frames(1);
}
BENCHMARK(BM_Glyphs50UnseenCjkFirstFrame)->Unit(benchmark::kMillisecond)->Iterations(40);

void BM_GlyphsCjkLaterFrame(benchmark::State& state) {
    Harness& h = TheHarness();
    ObjGen label = ObjGen(h.Root())("kanji", 8, 8, Unset, 100, Unset, 200);
    label.MakeLabel("normal.18").Text(Kanji(0x6000, 50));
    h.Frames(2);
    for (auto _ : state) h.Frames(1);
    label.obj->Destroy();
    h.Frames(1);
}
BENCHMARK(BM_GlyphsCjkLaterFrame)->Unit(benchmark::kMillisecond)->Iterations(200);

}  // namespace
}  // namespace steplog

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    {
        steplog::Harness harness;
        steplog::theHarness = &harness;
        benchmark::RunSpecifiedBenchmarks();
        steplog::theHarness = nullptr;
    }
    benchmark::Shutdown();
    return 0;
}
