/*
 * Builds the identity block of a chart and fills it from the chart, its track and the player's
 * shared profile. Build creates the nodes and stores them in the component's members; Setup then
 * writes texts, colours, sprites and visibility into whichever members are set, and can be run
 * again after the data changes. The estimate and the suggestion are alternatives: a player's
 * estimate or result hides the suggested level.
 */
#include "screens/BriefChartInfo.h"

#include <cstdio>

#include "catalogue/Chart.h"
#include "catalogue/SharedChart.h"
#include "catalogue/Track.h"
#include "catalogue/TracklistResources.h"
#include "platform/engine/Image.h"
#include "platform/engine/Text.h"
#include "profile/SharedChartProfile.h"
#include "screens/AppColors.h"
#include "screens/AppStyle.h"
#include "screens/AppText.h"
#include "screens/BannerCache.h"
#include "screens/TrackLocationOnArcade.h"
#include "selection/ArcadeTrackOrder.h"
#include "ui/Builders.h"

namespace steplog {
namespace {

void SetAlpha(Image* image, float alpha) {
    if (!image) return;
    Color c = image->GetColor();
    c.a = alpha;
    image->SetColor(c);
}

// A decimal number in its shortest form: 17.5, 18.
std::string ShortNumber(float value) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%g", static_cast<double>(value));
    return buffer;
}

}  // namespace

// A chart without a track leaves the block as it was, because the return comes before anything is
// written.
void BriefChartInfo::Setup(Chart& chart) {
    Track* t = chart.track();
    if (!t) return;
    SharedChartProfile* shared = chart.sharedProfile();
    if (track) track->SetText(t->title);
    if (trackAndLevel) trackAndLevel->SetText(AppText("{0}   {1}", t->title, chart.text));
    if (artist) artist->SetText(t->artist);
    if (levelLabel) {
        std::string text = chart.text;
        // The second number appears just when the two levels differ: text "S18" with indicated
        // level 18 and real level 19 reads "S18 → 19".
        if (chart.realLevel() != chart.indicatedLevel) text += " \u2192 " + std::to_string(chart.realLevel());
        levelLabel->SetText(text);
    }
    if (levelIcon) levelIcon->SetSprite(BannerCache::LevelIcon(chart));
    if (BPM) {
        BPM->SetText(chart.bpm + " bpm");
        // A chart whose tempo text differs from its track's gets the Bad colour, so the exception
        // stands out. The texts are compared, not numbers.
        BPM->SetColor(AppColors::Mark(chart.bpm == t->bpm ? ResultMark::Avg : ResultMark::Bad));
    }
    if (mix) mix->SetText(std::string(t->fromMixID()));
    if (channel) channel->SetText(std::string(t->channel()));
    if (briefNotes) {
        // The parts are joined by a comma only when both exist: "UCS", the tag alone, or "UCS, "
        // followed by the tag.
        std::string notes = chart.isUCS ? "UCS" : "";
        if (chart.shared && chart.shared->oldStyleTypeTag) {
            if (!notes.empty()) notes += ", ";
            notes += *chart.shared->oldStyleTypeTag;
        }
        briefNotes->SetText(notes);
    }
    if (levelEstimationItem && levelEstimationLabel && levelIcon) {
        // Without a shared profile the estimate is -1, which the test below treats like no
        // estimate.
        int estimate = shared ? shared->estimatedLevel : -1;
        // An estimate equal to the indicated level adds nothing and stays hidden. On an 18, an
        // estimate of 19 is shown in the higher colour and 17 in the lower one.
        if (estimate > 0 && estimate != chart.indicatedLevel) {
            levelEstimationItem->SetActive(true);
            levelEstimationLabel->SetText(std::to_string(estimate));
            levelEstimationLabel->SetColor(estimate > chart.indicatedLevel ? estimationHigherColor
                                                                           : estimationLowerColor);
            // The estimate is drawn over the icon, so the icon fades to let the number be read.
            // The other branch has to restore the alpha, since the same block may show another
            // chart next.
            SetAlpha(levelIcon, 100 / 255.0f);
        } else {
            levelEstimationItem->SetActive(false);
            SetAlpha(levelIcon, 220 / 255.0f);
        }
    }
    if (levelSuggestionItem && levelSuggestionLabel) {
        // Zero stands for no suggestion, also when the chart has no shared data.
        float suggested = chart.shared ? chart.shared->suggestedLevel : 0;
        bool hasResult = shared && !shared->allResults().empty();
        bool hasEstimate = shared && shared->estimatedLevel > 0;
        bool hidden = suggested == 0 || hasResult || hasEstimate;
        levelSuggestionItem->SetActive(!hidden);
        if (!hidden) {
            levelSuggestionLabel->SetText(ShortNumber(suggested));
            levelSuggestionLabel->SetColor(suggested > static_cast<float>(chart.indicatedLevel)
                                               ? estimationHigherColor
                                               : estimationLowerColor);
        }
    }
    if (banner) {
        // Load decodes at once on this thread if needed, so the banner is there when the block
        // appears, with no later pass to fill it in.
        SpritePtr sprite = BannerCache::Load(TracklistResources::bannerPath(*t));
        banner->SetSprite(sprite ? sprite : BannerCache::Placeholder());
    }
    std::string mixID(chart.mixID());
    // The index is the location slot passed to GetChartOrder, so the order of the vector matters
    // and a null slot still uses up its number.
    for (size_t i = 0; i < trackLocations.size(); ++i)
        if (trackLocations[i])
            trackLocations[i]->Setup(ArcadeTrackOrder::GetChartOrder(mixID, static_cast<int>(i), chart));
}

BriefChartInfo& BriefChartInfo::Build(ObjGen node, int locationSlots) {
    using namespace AppStyle;
    // Build makes no node for trackAndLevel, so it stays null and Setup skips it.
    BriefChartInfo& info = node.AddComponent<BriefChartInfo>();
    node("banner", 0, Unset, 138, 0, Unset, 96).MakeImage().Get(info.banner);
    ObjGen text = node("texts", 146, 0, Unset, 0, Unset, 104);
    // A long title or artist comes down to 14 / 12 on two lines, then ends in an ellipsis.
    text("title", 0, 0, Unset, 0, Unset, 28)
        .MakeLabel("bold.22")
        .ShrinkTo(14)
        .MiddleLeft()
        .Color(kTextOnLight)
        .Get(info.track);
    text("artist", 0, 0, Unset, 28, Unset, 20)
        .MakeLabel("normal.16")
        .ShrinkTo(12)
        .MiddleLeft()
        .Color(kSecondaryOnLight)
        .Get(info.artist);
    text("level icon", 0, Unset, 36, 52, Unset, 36).MakeImage().Get(info.levelIcon);
    info.levelIcon->SetPreserveAspect(true);
    // Has the same rectangle as the level icon, so the number lies on top of it. The label's own
    // object serves as the item that is switched on and off.
    ObjGen estimation = text("estimation", 0, Unset, 36, 52, Unset, 36);
    estimation.MakeLabel("bold.22").MiddleCenter().Get(info.levelEstimationLabel);
    info.levelEstimationItem = estimation.obj;
    // The level runs up to the bpm, never under it.
    text("level", 42, 90, Unset, 52, Unset, 36)
        .MakeLabel("bold.24")
        .MiddleLeft()
        .Color(kTextOnLight)
        .Get(info.levelLabel);
    info.levelLabel->SetResizeTextMinSize(14);
    text("bpm", Unset, 0, 86, 52, Unset, 36).MakeLabel("bold.16").MiddleRight().Get(info.BPM);
    ObjGen suggestion = text("suggestion", Unset, 0, 86, 40, Unset, 14);
    suggestion("label", Pos::Full()).MakeLabel("normal.12").MiddleRight().Get(info.levelSuggestionLabel);
    // The item is the parent of the label, so hiding it hides the text too. It starts hidden until
    // Setup finds a suggestion to show.
    info.levelSuggestionItem = suggestion.obj;
    suggestion.Active(false);
    text("mix", 0, Unset, 90, 88, Unset, 16)
        .MakeLabel("normal.14")
        .MiddleLeft()
        .Color(kSecondaryOnLight)
        .Get(info.mix);
    text("channel", 90, 0, Unset, 88, Unset, 16)
        .MakeLabel("normal.14")
        .MiddleLeft()
        .Color(kSecondaryOnLight)
        .Get(info.channel);
    node("notes", 0, Unset, 138, 98, Unset, 14)
        .MakeLabel("bold.12")
        .MiddleLeft()
        .Color(kSecondaryOnLight)
        .Get(info.briefNotes);
    if (locationSlots > 0) {
        // The row ends at 116 + 32 = 148, which is kHeight; moving or enlarging it means changing
        // that constant too.
        ObjGen row = node("locations", 0, 0, Unset, 116, Unset, 32);
        HorizontalGroupGen group = row.MakeHorizontalGroup(true, true, true, true);
        group.Spacing(kGap);
        for (int i = 0; i < locationSlots; ++i)
            info.trackLocations.push_back(
                &TrackLocationOnArcade::Build(row(std::string("location ") + std::to_string(i))));
    }
    return info;
}

}  // namespace steplog
