// The toolkit's speed goals, measured in the headless app (software renderer, 414 x 896):
//  - building a dialog of about 60 objects with the builders;
//  - SetupItems of 500 items on a warm pool;
//  - StartFill of 500 chart-row-sized items until the list shows (fast setup of all, long setup of
//    the visible ones, the frame drawn).

#include <benchmark/benchmark.h>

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
