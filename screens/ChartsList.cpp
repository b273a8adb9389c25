#include "screens/ChartsList.h"

#include "catalogue/Chart.h"
#include "catalogue/Tracklist.h"
#include "platform/base/DateTime.h"
#include "platform/engine/RectMask.h"
#include "platform/engine/ScrollView.h"
#include "platform/engine/Text.h"
#include "profile/Profile.h"
#include "profile/Profiles.h"
#include "screens/AppStyle.h"
#include "screens/ChartsListItem.h"
#include "screens/ScreenLayout.h"
#include "selection/ChartFilter.h"
#include "selection/ChartsListOrder.h"
#include "selection/MixFilter.h"
#include "ui/Builders.h"

namespace steplog {

ChartsList& ChartsList::Build(ObjGen node) {
    using namespace AppStyle;
    ChartsList& list = node.AddComponent<ChartsList>();
    ScreenLayout::ScrollList scroll = ScreenLayout::MakeScrollList(node, 4);
    scroll.content.Padding(0, 0, 4, 8);
    list.scrollView = scroll.scroll;
    ObjGen row = scroll.content("row");
    ChartsListItem::Build(row);
    list.itemsList = &ScreenLayout::MakeItemsList(node, scroll, *row.obj);

    ObjGen empty = node("empty", 8, 8, Unset, 24, Unset, 120);
    empty("label", 0, 0, Unset, 0, Unset, 48)
        .MakeLabel("normal.18")
        .MiddleCenter()
        .Color(kTextOnDark)
        .Text("No charts match these settings")
        .Get(list.emptyLabel);
    ObjGen button = empty("action", 40, 40, Unset, 56, Unset, kTouch);
    TextButtonGen b = button.MakeTextButton("Widen the level range", "normal.18");
    b.image.Color(kPrimaryButton);
    b.Get(list.emptyButtonLabel);
    ChartsList* self = &list;
    // The action is looked up at the tap, so a screen can set or replace emptyAction after Build.
    b.onClick().Do([self] {
        if (self->emptyAction) self->emptyAction();
    });
    list.emptyButton = button.obj;
    empty.Active(false);
    list.emptyBlock = empty.obj;
    return list;
}

// Only stores the filter and drops the found charts. The rows and the empty state stay as they
// were until UpdateContent runs.
void ChartsList::Setup(ChartFilter* filter) {
    filter_ = filter;
    charts_.clear();
    bannedCharts_.clear();
}

void ChartsList::UpdateContent(bool resetPosition) {
    std::vector<Chart*> found;
    // Without a filter nothing is searched, so the list ends up empty and shows its empty state.
    if (filter_) found = Tracklist::Instance().FindCharts(*filter_);
    std::vector<Chart*> charts, banned;
    ChartsListOrder::SplitBanned(found, charts, banned);
    Setup(std::move(charts), std::move(banned), resetPosition);
}

Chart* ChartsList::ChartAt(size_t index) const {
    if (index < charts_.size()) return charts_[index];
    // With 3 playable and 2 banned charts, index 3 becomes 0 and gives the first banned chart,
    // while index 5 becomes 2 and gives null.
    index -= charts_.size();
    return index < bannedCharts_.size() ? bannedCharts_[index] : nullptr;
}

void ChartsList::Setup(std::vector<Chart*> charts, std::vector<Chart*> bannedCharts, bool resetPosition) {
    charts_ = std::move(charts);
    bannedCharts_ = std::move(bannedCharts);
    // When sortCharts is off, both groups keep the order the caller gave them.
    if (sortCharts) {
        Profile* profile = Profiles::Current();
        MixFilter defaults;
        // Without a current profile the order is worked out from a default mix filter.
        ChartsListOrder::SortCharts(charts_, profile ? profile->mixFilter : defaults, DateTime::Now());
        ChartsListOrder::SortBannedCharts(bannedCharts_);
    }
    if (emptyBlock) {
        emptyBlock->SetActive(Count() == 0);
        if (emptyButton) emptyButton->SetActive(emptyAction != nullptr);
    }
    if (!itemsList) return;
    ChartsList* self = this;
    // The callbacks hold the list, not the charts, and look each chart up when they run. An index
    // that no longer has a chart is skipped instead of dereferenced.
    itemsList->StartFill(
        [self](UIObject& item, int index) {
            Chart* chart = self->ChartAt(static_cast<size_t>(index));
            auto* row = item.GetComponent<ChartsListItem>();
            if (chart && row) row->SetChartFast(*chart, self->filter_);
        },
        [self](UIObject& item, int index, int step) {
            Chart* chart = self->ChartAt(static_cast<size_t>(index));
            auto* row = item.GetComponent<ChartsListItem>();
            // With no chart or row component there is no step to carry out, so this returns at
            // once without calling SetChartLong.
            if (!chart || !row) return true;
            return row->SetChartLong(*chart, self->filter_, step, true);
        },
        nullptr, static_cast<int>(Count()), resetPosition);
}

}  // namespace steplog
