#pragma once
// ChartsList: the scrolling list of chart rows most screens show. It finds the charts of a chart
// filter, lists the playable ones first in what-to-play-next order and the banned ones after them
// by title, and fills its rows progressively: every row gets its texts and colours at once, the
// banners of the rows in view load over the next frames (decoded off the main thread).
//
// When nothing is found the list shows an empty-state line and, when the screen gives one, a
// button that offers a way out (the tracklist widens its level range).

#include <functional>
#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "selection/Forward.h"

namespace steplog {

class Chart;
class ChartFilter;
class ItemsList;
class ScrollView;
class Text;
class UIObject;
class ObjGen;

class ChartsList : public Component {
    STEPLOG_COMPONENT(ChartsList)
public:
    const std::vector<Chart*>& charts() const { return charts_; }  // playable charts, sorted
    const std::vector<Chart*>& bannedCharts() const {
        return bannedCharts_;
    }  // banned charts, after charts()
    bool sortCharts = true;

    Ref<ItemsList> itemsList = nullptr;
    Ref<ScrollView> scrollView = nullptr;
    Ref<UIObject> emptyBlock = nullptr;
    Ref<Text> emptyLabel = nullptr;
    Ref<UIObject> emptyButton = nullptr;
    Ref<Text> emptyButtonLabel = nullptr;
    // The empty state's action; none hides its button.
    std::function<void()> emptyAction;

    // The list filling `node` (scroll view, rows, empty state).
    static ChartsList& Build(ObjGen node);

    void Setup(ChartFilter* filter);
    void UpdateContent(bool resetPosition);
    void Setup(std::vector<Chart*> charts, std::vector<Chart*> bannedCharts, bool resetPosition);
    // The row count of the last fill (playable and banned).
    size_t Count() const { return charts_.size() + bannedCharts_.size(); }
    Chart* ChartAt(size_t index) const;

private:
    std::vector<Chart*> charts_;        // playable charts, sorted
    std::vector<Chart*> bannedCharts_;  // banned charts, after charts_
    ChartFilter* filter_ = nullptr;
};

}  // namespace steplog
