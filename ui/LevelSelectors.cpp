/*
 * Turns button and slider input into level pairs sent through onLevelSelected, and draws the state
 * that comes back through UpdateChartsSlider. That call also stores the nearest levels, which
 * decide where the next outer step goes; until it first runs both hold their "none" values and the
 * outer steps do nothing. The simple selector keeps no current level of its own, while the range
 * selector also stores the pair its steps start from.
 */
#include "ui/LevelSelectors.h"

#include <string>

#include "platform/base/Range.h"
#include "platform/engine/Text.h"

namespace steplog {
namespace {

// Either pointer may be null. Without a level to go to the caption is emptied, so a "none" value
// such as INT_MIN is never printed.
void SetStepButton(Button* button, Text* label, int level, bool exists) {
    if (button) button->SetInteractable(exists);
    if (label) label->SetText(exists ? std::to_string(level) : std::string());
}

void SetInputText(InputField* input, std::string text) {
    if (input) input->SetText(std::move(text));
}

}  // namespace

// --- SimpleLevelSelector

SimpleLevelSelector::SimpleLevelSelector(const SimpleLevelSelector& other)
    : Component(other),
      chartsLevel_Input(other.chartsLevel_Input),
      chartsLevel_Slider(other.chartsLevel_Slider),
      chartsLevelDec_Button(other.chartsLevelDec_Button),
      chartsLevelDec_Label(other.chartsLevelDec_Label),
      chartsLevelInc_Button(other.chartsLevelInc_Button),
      chartsLevelInc_Label(other.chartsLevelInc_Label),
      closestLower_(other.closestLower_),
      closestHigher_(other.closestHigher_) {}

// Remembers the slider it subscribed to, so calling this again for the same slider adds no second
// listener and a move is not reported twice.
void SimpleLevelSelector::HookSlider() {
    if (!chartsLevel_Slider || hookedSlider_ == chartsLevel_Slider) return;
    hookedSlider_ = chartsLevel_Slider;
    chartsLevel_Slider->onValueChanged.AddListener([this](float p) { ChangeLevelTo(TruncateToInt32(p)); });
}

void SimpleLevelSelector::UpdateChartsSlider(int levelFrom, int levelTo, int closestLower,
                                             int closestHigher) {
    closestLower_ = closestLower;
    closestHigher_ = closestHigher;
    SetInputText(chartsLevel_Input, levelFrom == levelTo ? "Level " + std::to_string(levelFrom)
                                                         : "Levels " + std::to_string(levelFrom) + " - " +
                                                               std::to_string(levelTo));
    // The slider's own listener calls ChangeLevelTo, so a notifying update here would report a
    // selection the user never made.
    if (chartsLevel_Slider) chartsLevel_Slider->SetValue(static_cast<float>(levelFrom), Notify::No);
    SetStepButton(chartsLevelDec_Button, chartsLevelDec_Label, closestLower, closestLower != kNoLowerLevel);
    SetStepButton(chartsLevelInc_Button, chartsLevelInc_Label, closestHigher,
                  closestHigher != kNoHigherLevel);
}

// Only the sign of delta counts: with 7 as the nearest lower level, -1 and -3 both select 7, and 0
// does nothing.
void SimpleLevelSelector::ChangeLevel(int delta) {
    if (delta < 0 && closestLower_ != kNoLowerLevel)
        ChangeLevelTo(closestLower_);
    else if (delta > 0 && closestHigher_ != kNoHigherLevel)
        ChangeLevelTo(closestHigher_);
}

// --- LevelRangeSelector

void LevelRangeSelector::UpdateChartsSlider(int levelFrom, int levelTo, int closestLower, int closestHigher) {
    levels_ = LevelPair(levelFrom, levelTo);
    closestLower_ = closestLower;
    closestHigher_ = closestHigher;
    SetInputText(chartsLevel_Input, levelFrom == levelTo
                                        ? std::to_string(levelFrom)
                                        : std::to_string(levelFrom) + " - " + std::to_string(levelTo));
    bool hasLower = closestLower != kNoLowerLevel;
    bool hasHigher = closestHigher != kNoHigherLevel;
    SetStepButton(levelFrom_Dec_Button, levelFrom_Dec_Label, closestLower, hasLower);
    if (levelFrom_Inc_Button) levelFrom_Inc_Button->SetInteractable(levelFrom < levelTo || hasHigher);
    if (levelTo_Dec_Button) levelTo_Dec_Button->SetInteractable(levelFrom < levelTo || hasLower);
    // The inner buttons narrow the range by one level: their captions say to which level.
    bool range = levelFrom < levelTo;
    // For 5 - 8 the captions read 6 and 7.
    if (levelFrom_Inc_Label) levelFrom_Inc_Label->SetText(range ? std::to_string(levelFrom + 1) : "");
    if (levelTo_Dec_Label) levelTo_Dec_Label->SetText(range ? std::to_string(levelTo - 1) : "");
    SetStepButton(levelTo_Inc_Button, levelTo_Inc_Label, closestHigher, hasHigher);
}

// Downwards jumps to the stored nearest level, upwards moves by one. The from < to test keeps the
// pair ordered: 5 - 6 becomes 6 - 6 and goes no further.
void LevelRangeSelector::ChangeLowerLevel(int delta) {
    auto [from, to] = std::pair(levels_.Item1, levels_.Item2);
    if (delta < 0 && closestLower_ != kNoLowerLevel)
        ChangeLevelTo(LevelPair(closestLower_, to));
    else if (delta > 0 && from < to)
        ChangeLevelTo(LevelPair(from + 1, to));
}

// Mirror of ChangeLowerLevel: narrowing goes down by one, widening jumps to closestHigher_.
void LevelRangeSelector::ChangeUpperLevel(int delta) {
    auto [from, to] = std::pair(levels_.Item1, levels_.Item2);
    if (delta < 0 && from < to)
        ChangeLevelTo(LevelPair(from, to - 1));
    else if (delta > 0 && closestHigher_ != kNoHigherLevel)
        ChangeLevelTo(LevelPair(from, closestHigher_));
}

void LevelRangeSelector::ChangeLevelTo(LevelPair pair) {
    // Stored before the event, so a listener that calls UpdateChartsSlider during Invoke has the
    // last word on levels_.
    levels_ = pair;
    onLevelSelected.Invoke(pair);
}

}  // namespace steplog
