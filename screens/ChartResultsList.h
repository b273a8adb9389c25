#pragma once
// ChartResultsList: the results of one chart in the chart details, the last added first; it
// refreshes (keeping its scroll position) whenever a chart record changes. "No results yet" stands
// in an empty list.

#include "platform/base/Event.h"
#include "platform/engine/Component.h"
#include "profile/Forward.h"

namespace steplog {

class ItemsList;
class UIObject;
class ObjGen;

class ChartResultsList : public Component {
    STEPLOG_COMPONENT(ChartResultsList)
public:
    Ref<ItemsList> itemsList = nullptr;
    Ref<UIObject> emptyBlock = nullptr;
    ChartProfile* chartProfile = nullptr;
    SharedChartProfile* sharedChartProfile = nullptr;

    void Setup(ChartProfile& profile);
    void UpdateList(bool resetPosition);
    void OnAddNewResult();

    static ChartResultsList& Build(ObjGen node);

    void Awake() override;
    void OnDestroy() override;

private:
    Subscriptions subscriptions_;
};

}  // namespace steplog
