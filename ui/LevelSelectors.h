#pragma once
// Chart level selectors. The screen tells them which levels are reachable next (the nearest
// level below and above that has charts; kNoLowerLevel / kNoHigherLevel when there is none) and
// they report the user's choice as a (from, to) level pair; the screen then refilters and calls
// UpdateChartsSlider again, which sets the texts and enabled states.
//  - SimpleLevelSelector: one level, a slider and two step buttons that jump to the nearest levels.
//  - LevelRangeSelector: a range with four buttons around a read-only level text: the outer ones
//    jump to the next level that has charts, the inner ones narrow the range one level at a time.

#include <climits>

#include "platform/base/Tuple.h"
#include "platform/engine/Button.h"
#include "platform/engine/Component.h"
#include "platform/engine/InputField.h"
#include "platform/engine/Slider.h"
#include "platform/engine/Text.h"
#include "platform/engine/UIEvent.h"

namespace steplog {

using LevelPair = Tuple<int, int>;
using LevelSelectEvent = UIEvent<LevelPair>;

inline constexpr int kNoLowerLevel = INT_MIN;
inline constexpr int kNoHigherLevel = INT_MAX;

class SimpleLevelSelector : public Component {
    STEPLOG_COMPONENT(SimpleLevelSelector)
public:
    SimpleLevelSelector() = default;
    SimpleLevelSelector(const SimpleLevelSelector& other);

    Ref<InputField> chartsLevel_Input = nullptr;
    Ref<Slider> chartsLevel_Slider = nullptr;
    Ref<Button> chartsLevelDec_Button = nullptr;
    Ref<Text> chartsLevelDec_Label = nullptr;
    Ref<Button> chartsLevelInc_Button = nullptr;
    Ref<Text> chartsLevelInc_Label = nullptr;
    LevelSelectEvent onLevelSelected;

    // Moves the slider quietly (no selection is reported for it).
    void UpdateChartsSlider(int levelFrom, int levelTo, int closestLower, int closestHigher);
    void ChangeLevel(int delta);
    void ChangeLevelTo(int value) { onLevelSelected.Invoke(LevelPair(value, value)); }
    // Subscribes to the slider (done at start; call it when the slider is set later).
    void HookSlider();

    void Start() override { HookSlider(); }

private:
    int closestLower_ = kNoLowerLevel;
    int closestHigher_ = kNoHigherLevel;
    Ref<Slider> hookedSlider_;
};

class LevelRangeSelector : public Component {
    STEPLOG_COMPONENT(LevelRangeSelector)
public:
    Ref<InputField> chartsLevel_Input = nullptr;
    Ref<Button> levelFrom_Dec_Button = nullptr;
    Ref<Text> levelFrom_Dec_Label = nullptr;
    Ref<Button> levelFrom_Inc_Button = nullptr;
    Ref<Button> levelTo_Dec_Button = nullptr;
    Ref<Button> levelTo_Inc_Button = nullptr;
    Ref<Text> levelTo_Inc_Label = nullptr;
    // The inner buttons' captions: the level each step leads to (from + 1, to - 1), empty when the
    // range is a single level.
    Ref<Text> levelFrom_Inc_Label = nullptr;
    Ref<Text> levelTo_Dec_Label = nullptr;
    LevelSelectEvent onLevelSelected;

    void UpdateChartsSlider(int levelFrom, int levelTo, int closestLower, int closestHigher);
    void ChangeLowerLevel(int delta);
    void ChangeUpperLevel(int delta);
    void ChangeLevelTo(LevelPair pair);

private:
    int closestLower_ = kNoLowerLevel;
    int closestHigher_ = kNoHigherLevel;
    LevelPair levels_{0, 0};
};

}  // namespace steplog
