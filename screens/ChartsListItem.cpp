#include "screens/ChartsListItem.h"

#include "catalogue/Chart.h"
#include "platform/base/DateTime.h"
#include "platform/engine/Button.h"
#include "platform/engine/Image.h"
#include "platform/engine/Text.h"
#include "profile/SharedChartProfile.h"
#include "screens/AppColors.h"
#include "screens/AppNavigation.h"
#include "screens/AppStyle.h"
#include "screens/ResultItem.h"
#include "selection/ChartsListOrder.h"
#include "ui/Builders.h"

namespace steplog {

Color ChartsListItem::GetBackgroundColor(const Chart& chart) {
    // The age is measured at the moment of the call, so a row keeps its colour until it is set
    // again.
    return ChartsListOrder::GetBackgroundColor(chart, DateTime::Now(), AppColors::Spans());
}

Color ChartsListItem::GetBackgroundColor(const Result* result, bool applyPriority) {
    return ChartsListOrder::GetBackgroundColor(result, applyPriority, DateTime::Now(), AppColors::Spans());
}

void ChartsListItem::SetChartFast(Chart& chart, ChartFilter* filter) {
    ChartInfo::SetChartFast(chart, filter);
    if (background) background->SetColor(GetBackgroundColor(chart));
    if (durationTagLabel)
        durationTagLabel->Object().Parent()->SetActive(!durationTagLabel->GetText().empty());
    SharedChartProfile* shared = chart.sharedProfile();
    if (importanceBlock) {
        int priority = shared ? static_cast<int>(shared->priority()) : 0;
        bool shown = shared && priority > 0;
        importanceBlock->SetActive(shown);
        // The title takes the row up to the level icon unless the stars sit beside it.
        if (trackLabel) {
            RectTransform& title = trackLabel->Transform();
            title.SetOffsetMax({shown ? -kTitleBesideStars : -kTitleBesideLevel, title.OffsetMax().y});
        }
        if (shown && importanceLabel) {
            std::string stars;
            for (int i = 0; i < priority + 1; ++i) stars += "\u2605";
            importanceLabel->SetText(stars);
        }
    }
    if (unlockBlock) {
        bool locked = chart.isLocked();
        unlockBlock->SetActive(locked);
        if (locked && unlockDescriptionLabel)
            unlockDescriptionLabel->SetText(chart.unlockCondition.value_or(""));
        if (unlockShadow) unlockShadow->SetActive(locked);
    }
    if (lastResultItem) {
        Result* last = chart.lastResult();
        lastResultItem->Object().SetActive(last != nullptr);
        if (last) lastResultItem->Setup(*last, true);
    }
}

void ChartsListItem::Awake() {
    // Rows are cloned from a sample and clones start without listeners: each row hooks its own tap.
    if (auto* button = Object().GetComponent<Button>()) button->onClick.AddListener([this] { OnTap(); });
}

void ChartsListItem::OnTap() {
    if (AppNavigation* root = AppNavigation::Current(); root && chart_)
        root->ShowChartResults(*chart_, false);
}

ChartsListItem& ChartsListItem::Build(ObjGen node) {
    using namespace AppStyle;
    node.ItemHeight(kChartRowHeight);
    node.MakeInvisibleButton();
    ChartsListItem& row = node.AddComponent<ChartsListItem>();
    node("background", Pos::Full()).MakeRoundedRectR(6).Get(row.background);

    ObjGen banner = node("banner", 4, Unset, 92, 4, 4);
    banner.MakeImage().Get(row.trackBannerIcon);
    ObjGen shadow = node("unlock shadow", 4, Unset, 92, 4, 4);
    shadow.MakeImage().Color("#00000070");
    shadow.Active(false);
    row.unlockShadow = shadow.obj;
    ObjGen lock = node("unlock", 4, Unset, 92, Unset, 4, 22);
    lock.MakeImage().Color("#000000B0");
    lock("label", 3, 3, Unset, 0, 0)
        .MakeLabel("bold.12")
        .MiddleCenter()
        .Color("#FFFFFF")
        .Get(row.unlockDescriptionLabel);
    row.unlockDescriptionLabel->SetResizeTextMinSize(8);
    lock.Active(false);
    row.unlockBlock = lock.obj;

    // Title and artist run up to the level icon: on a narrow screen they keep their size rather than
    // shrink beside free space. A title too long for that shrinks to 12 at most, an artist to 11,
    // and what still does not fit ends in an ellipsis.
    node("title", 104, kTitleBesideLevel, Unset, 4, Unset, 24)
        .MakeLabel("bold.18")
        .MiddleLeft()
        .Color(kTextOnLight)
        .Get(row.trackLabel);
    row.trackLabel->SetResizeTextMinSize(12);
    row.trackLabel->SetEllipsis(true);
    node("artist", 104, kTitleBesideLevel, Unset, 27, Unset, 18)
        .MakeLabel("normal.14")
        .MiddleLeft()
        .Color(kSecondaryOnLight)
        .Get(row.artistLabel);
    row.artistLabel->SetResizeTextMinSize(11);
    row.artistLabel->SetEllipsis(true);
    ObjGen stars = node("importance", Unset, 58, 58, 4, Unset, 24);
    stars("label", Pos::Full())
        .MakeLabel("normal.16")
        .MiddleRight()
        .Color("#B07A00")
        .Get(row.importanceLabel);
    stars.Active(false);
    row.importanceBlock = stars.obj;
    // The duration tag ("SHORT", "REMIX", "FULL") as a pill on the banner; none for standard tracks.
    ObjGen duration = node("duration", 6, Unset, 52, 6, Unset, 16);
    duration.MakeRoundedRectR(3).Color("#000000B0");
    duration("label", 2, 2, Unset, 0, 0)
        .MakeLabel("bold.12")
        .MiddleCenter()
        .Color("#FFFFFF")
        .Get(row.durationTagLabel);
    duration.Active(false);

    ObjGen last = node("last result", 100, 56, Unset, 47, Unset, 22);
    row.lastResultItem = &ResultItem::BuildLastResultLine(last);
    last.Active(false);

    node("level", Unset, 5, 46, 3, Unset, 46).MakeImage().Get(row.chartLevelIcon);
    row.chartLevelIcon->SetPreserveAspect(true);
    node("estimation", Unset, 5, 46, 3, Unset, 46)
        .MakeLabel("bold.24")
        .MiddleCenter()
        .Color(kTextOnLight)
        .Get(row.estimationLabel);
    node("chart", Unset, 2, 52, 49, Unset, 20)
        .MakeLabel("bold.14")
        .MiddleCenter()
        .Color(kTextOnLight)
        .Get(row.chartLabel);
    return row;
}

}  // namespace steplog
