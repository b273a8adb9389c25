#pragma once
// ResultItem: the row that shows one result. In the chart details it shows the mark icon, how long
// ago it was played, the conditions, the framed block of values and the notes; a tap opens the
// result. As the last-result line of a chart row (showWholeChartOnClick) it shows the values as one
// line and a tap opens the chart.
//
// The static text builders make the rich texts of values used here, in the charts list and in the
// result dialog's previous-result line.

#include <array>
#include <string>

#include "platform/engine/Component.h"
#include "profile/Forward.h"

namespace steplog {

class Text;
class Image;
class Graphic;
class UIObject;
class ObjGen;
class ResultValues;

class ResultItem : public Component {
    STEPLOG_COMPONENT(ResultItem)
public:
    static constexpr const char* goodMarkIcon =
        "Icons/Result-happy-smiling-emoticon-square-face-with-sunglasses";
    static constexpr const char* fairMarkIcon = "Icons/Result-resting-emoticon-square-face";
    static constexpr const char* badMarkIcon = "Icons/Result-square-emoticon-angry-face";

    Ref<Graphic> background = nullptr;
    Ref<Image> markIcon = nullptr;
    Ref<Text> dateText = nullptr;
    Ref<Text> conditionsText = nullptr;
    Ref<Text> scoreText = nullptr;              // the one-line form (optional)
    std::array<Ref<Text>, 7> valueLabels{};     // indexed like ResultValues (optional)
    Ref<UIObject> valuesFrameObject = nullptr;  // framed block of the value labels
    Ref<Graphic> valuesFrame = nullptr;
    Ref<UIObject> perfectsRow = nullptr;  // the perfects label's row
    Ref<Text> gradeLabel = nullptr;
    Ref<Text> notesText = nullptr;
    Ref<UIObject> notesBlock = nullptr;

    Result* result() const { return result_; }
    void Setup(Result& result, bool showWholeChartOnClick = false);
    void OnTap();
    void Awake() override;

    // --- Text builders
    static std::string ResultDescr(const Result* result);
    static std::string StatsDescr(const ResultValues& values);
    static std::string ScoreDescr(const ResultValues& values);
    static std::string StatsWithScoreWithGradeDescr(const ResultValues& values);
    static std::string PlaySpanDescr(const Result& result);
    static void AddValueDescr(std::string& builder, const std::string& prefix, const std::string& valueText,
                              const std::string& valueSuffix, bool dimValue);

    // --- Layouts
    // The row of the chart details' results list (96 units high; 120 with notes).
    static ResultItem& BuildListRow(ObjGen node);
    // The one-line last result inside a chart row; its date stands on the line above.
    static ResultItem& BuildLastResultLine(ObjGen node);
    static constexpr float kRowHeight = 92;
    static constexpr float kRowHeightWithNotes = 116;

private:
    Result* result_ = nullptr;
    bool showWholeChartOnClick_ = false;
};

}  // namespace steplog
