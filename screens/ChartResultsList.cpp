#include "screens/ChartResultsList.h"

#include "platform/engine/RectMask.h"
#include "platform/engine/ScrollView.h"
#include "profile/ChartProfile.h"
#include "profile/Notifications.h"
#include "profile/Profile.h"
#include "profile/Profiles.h"
#include "profile/SharedChartProfile.h"
#include "screens/AppNavigation.h"
#include "screens/AppStyle.h"
#include "screens/ResultItem.h"
#include "screens/ScreenLayout.h"
#include "ui/Builders.h"

namespace steplog {

ChartResultsList& ChartResultsList::Build(ObjGen node) {
    ChartResultsList& list = node.AddComponent<ChartResultsList>();
    ScreenLayout::ScrollList scroll = ScreenLayout::MakeScrollList(node, 6);
    ObjGen row = scroll.content("result").ItemHeight(ResultItem::kRowHeight);
    ResultItem::BuildListRow(row);
    list.itemsList = &ScreenLayout::MakeItemsList(node, scroll, *row.obj);
    ObjGen empty = node("empty", 0, 0, Unset, 8, Unset, 40);
    empty.MakeLabel("normal.16").MiddleCenter().Text("No results yet").Color(AppStyle::kSecondaryOnLight);
    // Hidden until UpdateList finds no results.
    empty.Active(false);
    list.emptyBlock = empty.obj;
    return list;
}

void ChartResultsList::Awake() {
    subscriptions_.Add(Notifications::onChartRecordChanged, [this] {
        // The handler is not told which chart changed, so it refills on every notice. Before the
        // first Setup there is nothing to show.
        if (sharedChartProfile) UpdateList(false);
    });
}

void ChartResultsList::OnDestroy() {
    // The handler captures this component, so it must not stay subscribed after the component is
    // gone.
    subscriptions_.Clear();
}

void ChartResultsList::Setup(ChartProfile& profile) {
    if (&profile == chartProfile) {
        // The same chart again: its results may have changed while the panel was closed.
        UpdateList(false);
        return;
    }
    chartProfile = &profile;
    sharedChartProfile = profile.sharedChartProfile();
    UpdateList(true);
}

void ChartResultsList::UpdateList(bool resetPosition) {
    if (!itemsList || !sharedChartProfile) return;
    std::vector<Result*> rows(sharedChartProfile->allResults().rbegin(),
                              sharedChartProfile->allResults().rend());
    itemsList->SetupItems<ResultItem, Result*>(
        rows, resetPosition, [](ResultItem& item, Result* const& result) { item.Setup(*result, false); });
    if (emptyBlock) emptyBlock->SetActive(rows.empty());
}

void ChartResultsList::OnAddNewResult() {
    Profile* profile = Profiles::Current();
    if (!sharedChartProfile || !profile) return;
    Result* prev = nullptr;
    if (!sharedChartProfile->allResults().empty() && profile->copyConditionsToNewResult)
        prev = sharedChartProfile->allResults().back();
    if (AppNavigation* root = AppNavigation::Current()) root->ShowNewResultDetails(*sharedChartProfile, prev);
}

}  // namespace steplog
