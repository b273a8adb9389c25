/*
 * Shows one result as a row, either as a full list row or as a single line inside a chart row. The
 * two Build functions create the nodes and store pointers to those their layout has; Setup then
 * fills whichever pointers are set, so one method serves both layouts. Setup also remembers the
 * result and the tap mode, which OnTap reads later to choose between the chart's results and the
 * result's details. The static text builders stack on each other: AddValueDescr makes one value,
 * StatsDescr joins the counts, and ResultDescr adds score, grade and notes.
 */
#include "screens/ResultItem.h"

#include "catalogue/Chart.h"
#include "platform/base/DateTime.h"
#include "platform/engine/Button.h"
#include "platform/engine/Image.h"
#include "platform/engine/LayoutElement.h"
#include "platform/engine/Resources.h"
#include "platform/engine/RoundedImage.h"
#include "platform/engine/Text.h"
#include "profile/ChartProfile.h"
#include "profile/JSU.h"
#include "profile/Profile.h"
#include "profile/Profiles.h"
#include "profile/Result.h"
#include "profile/ResultValues.h"
#include "profile/SharedChartProfile.h"
#include "screens/AppColors.h"
#include "screens/AppNavigation.h"
#include "screens/AppStyle.h"
#include "screens/AppText.h"
#include "selection/ChartsListOrder.h"
#include "ui/Builders.h"

namespace steplog {

// --- Text builders

void ResultItem::AddValueDescr(std::string& builder, const std::string& prefix, const std::string& valueText,
                               const std::string& valueSuffix, bool dimValue) {
    // A value without text adds nothing, not even its prefix, so missing values leave no double
    // gaps in the line.
    if (valueText.empty()) return;
    if (dimValue)
        builder +=
            AppText("{0}<color=#323232A0>{1}<size=12>{2}</size></color>", prefix, valueText, valueSuffix);
    else
        builder += AppText("{0}{1}<size=12>{2}</size>", prefix, valueText, valueSuffix);
}

namespace {

std::string TrimLeading(std::string text) {
    // Text made only of spaces has no first other character and becomes empty.
    size_t start = text.find_first_not_of(' ');
    return start == std::string::npos ? std::string() : text.substr(start);
}

// "1,234" for 1234: thousands separated by commas.
std::string GroupThousands(int value) {
    // The sign is taken off first so that only digits are counted in threes, and is put back at
    // the end.
    std::string digits = std::to_string(value < 0 ? -value : value);
    std::string out;
    int count = 0;
    for (size_t i = digits.size(); i-- > 0;) {
        out.insert(out.begin(), digits[i]);
        // Digits are placed from the last to the first. For 1234 the comma goes in after 4, 3 and
        // 2, while the 1 is still to come; for 123 the third digit is also the first, so the i > 0
        // test keeps a comma from leading the text.
        if (++count % 3 == 0 && i > 0) out.insert(out.begin(), ',');
    }
    return value < 0 ? "-" + out : out;
}

}  // namespace

std::string ResultItem::StatsDescr(const ResultValues& values) {
    std::string text;
    // Zero counts are dimmed rather than left out, so "0m" still tells that the misses are known.
    // Perfects pass false and keep the full colour even at zero.
    AddValueDescr(text, "", values.missesText(), "m", values.misses() == 0);
    AddValueDescr(text, " ", values.badsText(), "b", values.bads() == 0);
    AddValueDescr(text, "  ", values.goodsText(), "gd", values.goods() == 0);
    AddValueDescr(text, " ", values.greatsText(), "gr", values.greats() == 0);
    AddValueDescr(text, "  ", values.perfectsText(), "pf", false);
    // When the misses have no text, the line begins with the prefix of the next value, " 3b" for
    // instance, and the trim makes it "3b".
    return TrimLeading(text);
}

std::string ResultItem::ScoreDescr(const ResultValues& values) {
    // A negative score yields no text, while a score of 0 is shown as "0k".
    if (values.score() < 0) return {};
    // Whole thousands only, the remainder cut off and not rounded: 987,654 gives 987, and
    // 1,234,567 gives "1,234" before the "k".
    std::string grouped = GroupThousands(values.score() / 1000);
    std::string out;
    for (char c : grouped) {
        if (c == ',')
            out += "<size=12>,</size>";
        else
            out += c;
    }
    return out + "<size=12>k</size>";
}

std::string ResultItem::StatsWithScoreWithGradeDescr(const ResultValues& values) {
    // Without any counts the joined text starts with the two separating spaces, so it is trimmed
    // again although StatsDescr has trimmed its own part.
    return TrimLeading(StatsDescr(values) + "  " + ScoreDescr(values) +
                       AppText("  <b>{0}</b>", values.gradeText));
}

std::string ResultItem::ResultDescr(const Result* result) {
    if (!result) return {};
    // A result without values is described by its notes alone, which spares the line an empty
    // grade and a leading comma.
    if (result->values().empty()) return result->notes();
    std::string stats = StatsWithScoreWithGradeDescr(result->values());
    if (result->notes().empty()) return stats;
    return AppText("{0}, {1}", stats, result->notes());
}

std::string ResultItem::PlaySpanDescr(const Result& result) {
    // The span is measured at the moment of the call, so a row's text ages only when Setup runs
    // again.
    int64_t seconds = DateTime::Now().TotalSeconds() - result.date().TotalSeconds();
    std::string span = ChartsListOrder::PlaySpanDescr(seconds);
    Chart* chart = result.chart();
    Profile* profile = Profiles::Current();
    // The mix is named only when it differs from the profile's selected one. With no chart or no
    // profile there is nothing to compare, and the span stands alone.
    if (!chart || !profile || chart->mixT == profile->SelectedMixT()) return span;
    SharedChartProfile* shared = result.sharedChartProfile();
    Chart* current = shared ? shared->currentMixChart() : nullptr;
    // If the chart has the same level in the current mix, the mix ID is enough: "XX, " and the
    // span. If the level differs, or the chart has no counterpart in the current mix, the played
    // chart's own text is added, as in "XX S-10, " and the span.
    if (current && current->indicatedLevel == chart->indicatedLevel)
        return AppText("{0}, {1}", chart->mixID(), span);
    return AppText("{0} {1}, {2}", chart->mixID(), chart->text, span);
}

// --- Row

void ResultItem::Setup(Result& result, bool showWholeChartOnClick) {
    // Only the address is kept, and OnTap uses it later. The result must therefore outlive the
    // row's use of it, or Setup must be called again with another one.
    result_ = &result;
    showWholeChartOnClick_ = showWholeChartOnClick;
    const ResultValues& values = result.values();
    Object().SetName(FormatDateMinutes(result.date()));
    if (dateText) dateText->SetText(PlaySpanDescr(result));
    if (conditionsText) conditionsText->SetText(result.conditions());
    if (scoreText) {
        std::string line = StatsWithScoreWithGradeDescr(values);
        scoreText->SetText(line);
        scoreText->Object().SetActive(!line.empty());
    }
    bool hasValueLabels = false;
    for (Text* label : valueLabels) hasValueLabels = hasValueLabels || label;
    if (hasValueLabels) {
        // The score is written by ScoreDescr in its shortened rich form; the loop below gives the
        // labels from index 1 on their plain value texts.
        if (valueLabels[ResultValues::SCORE]) valueLabels[ResultValues::SCORE]->SetText(ScoreDescr(values));
        for (int i = 1; i < ResultValues::VALUES_COUNT; ++i)
            if (valueLabels[static_cast<size_t>(i)])
                valueLabels[static_cast<size_t>(i)]->SetText(values.indexedValueToText(i));
        // The perfects cell also stays visible without a value if the profile recognizes perfects;
        // otherwise it is shown only for results that have them.
        if (perfectsRow) {
            Profile* profile = Profiles::Current();
            perfectsRow->SetActive(!values.perfectsText().empty() || (profile && profile->recognizePerfects));
        }
    }
    if (gradeLabel) gradeLabel->SetText(values.gradeText);
    if (notesText) notesText->SetText(result.notes());
    if (notesBlock) notesBlock->SetActive(!result.notes().empty());
    // Only a layout with a notes block changes its height here. The last-result line has none, so
    // the chart row around it keeps its own measure.
    if (auto* hints = Object().GetComponent<LayoutElement>(); hints && notesBlock)
        hints->SetPreferredHeight(result.notes().empty() ? kRowHeight : kRowHeightWithNotes);

    if (background) {
        // Inside a chart row the colour follows how long ago the result was played, darkened a
        // little; in the results list it follows the result's mark.
        if (showWholeChartOnClick)
            background->SetColor(AppColors::Darker(
                ChartsListOrder::GetBackgroundColor(&result, true, DateTime::Now(), AppColors::Spans()),
                0.05f));
        else
            background->SetColor(AppColors::ResultBackground(result.mark()));
    }
    if (valuesFrame) valuesFrame->SetColor(AppColors::ResultFrame(result.mark()));
    if (markIcon) {
        // Good and Bad have their own icons, and every other mark, including none, gets the fair
        // one.
        const char* icon = result.mark() == ResultMark::Good  ? goodMarkIcon
                           : result.mark() == ResultMark::Bad ? badMarkIcon
                                                              : fairMarkIcon;
        markIcon->SetSprite(Resources::LoadSprite(icon));
    }
}

void ResultItem::Awake() {
    // Rows are cloned from a sample and clones start without listeners: each row hooks its own tap.
    if (auto* button = Object().GetComponent<Button>()) button->onClick.AddListener([this] { OnTap(); });
}

void ResultItem::OnTap() {
    AppNavigation* root = AppNavigation::Current();
    if (!root || !result_) return;
    // The chart's counterpart in the current mix is preferred, so a result from another mix opens
    // the chart as it is now. The played chart serves when there is no such counterpart, and
    // without either the tap does nothing.
    if (showWholeChartOnClick_) {
        SharedChartProfile* shared = result_->sharedChartProfile();
        Chart* chart = shared ? shared->currentMixChart() : nullptr;
        if (!chart) chart = result_->chart();
        if (chart) root->ShowChartResults(*chart, false);
    } else {
        root->ShowResultDetails(*result_);
    }
}

// --- Layouts

ResultItem& ResultItem::BuildListRow(ObjGen node) {
    using namespace AppStyle;
    // Awake looks for this button on the same node to hook the tap, so a row without it would
    // ignore taps.
    node.MakeInvisibleButton();
    ResultItem& item = node.AddComponent<ResultItem>();
    ProceduralImageGen bg = node("background", Pos::Full()).MakeRoundedRectR(6);
    item.background = bg.imageC;

    node("mark", 8, Unset, 32, 8, Unset, 32).MakeImage().Get(item.markIcon);
    item.markIcon->SetPreserveAspect(true);
    node("date", 48, 8, Unset, 6, Unset, 20).MakeLabel("bold.16").MiddleLeft().Get(item.dateText);
    node("conditions", 48, 8, Unset, 26, Unset, 18)
        .MakeLabel("normal.14")
        .MiddleLeft()
        .Color(kSecondaryOnLight)
        .Get(item.conditionsText);

    ObjGen frame = node("values", 8, 8, Unset, 48, Unset, 40);
    frame.MakeRoundedRectR(6).Border(1.5f).Get(item.valuesFrame);
    item.valuesFrameObject = frame.obj;
    HorizontalGroupGen cells = frame("cells", 4, 4, Unset, 0, 0).MakeHorizontalGroup(true, true, true, true);
    struct Cell {
        int index;  // -1 = grade
        const char* caption;
        float weight;
    };
    // Order here is the order on screen. The weights share out the width and add up to 8.2, so the
    // score takes 1.4 / 8.2, about 17 percent, and the grade about 10 percent.
    const Cell kCells[] = {{ResultValues::SCORE, "score", 1.4f},   {ResultValues::MAX_COMBO, "combo", 1},
                           {ResultValues::MISSES, "miss", 1},      {ResultValues::BADS, "bad", 1},
                           {ResultValues::GOODS, "good", 1},       {ResultValues::GREATS, "great", 1},
                           {ResultValues::PERFECTS, "perfect", 1}, {-1, "grade", 0.8f}};
    for (const Cell& cell : kCells) {
        // The caption serves as the node's name as well as the visible text under the value.
        ObjGen c = cells(cell.caption).ItemFlexWidth(cell.weight);
        Text* value = nullptr;
        c("value", 0, 0, Unset, 2, Unset, 22).MakeLabel("bold.18").MiddleCenter().Text("").Get(value);
        c("caption", 0, 0, Unset, Unset, 1, 14)
            .MakeLabel("normal.12")
            .MiddleCenter()
            .Text(cell.caption)
            .Color(kSecondaryOnLight);
        // The grade is not one of the indexed values; its -1 must be caught here, before the cast
        // would turn it into a huge array index.
        if (cell.index < 0)
            item.gradeLabel = value;
        else
            item.valueLabels[static_cast<size_t>(cell.index)] = value;
        if (cell.index == ResultValues::PERFECTS) item.perfectsRow = c.obj;
    }

    // The values frame ends at 48 + 40 = 88 and the notes at 92 + 20 = 112. The two row heights,
    // 92 and 116, thus each leave 4 units below the last visible block.
    ObjGen notes = node("notes", 8, 8, Unset, 92, Unset, 20);
    notes.MakeLabel(".14.i").MiddleLeft().Color(kTextOnLight).Get(item.notesText);
    item.notesBlock = notes.obj;
    return item;
}

ResultItem& ResultItem::BuildLastResultLine(ObjGen node) {
    using namespace AppStyle;
    node.MakeInvisibleButton();
    // This layout sets only the background, mark, score line and date; the other pointers stay
    // null and Setup passes over them.
    ResultItem& item = node.AddComponent<ResultItem>();
    ProceduralImageGen bg = node("background", Pos::Full()).MakeRoundedRectR(4);
    item.background = bg.imageC;
    node("mark", 3, Unset, 16, 2, 2).MakeImage().Get(item.markIcon);
    item.markIcon->SetPreserveAspect(true);
    node("score", 23, 4, Unset, 0, 0)
        .MakeLabel("normal.14")
        .MiddleLeft()
        .Color(kTextOnLight)
        .Get(item.scoreText);
    // A long line runs on past the label's right edge instead of wrapping to a second line, for
    // which there is no height.
    item.scoreText->SetHorizontalOverflow(HorizontalWrapMode::Overflow);
    // The date stands on the line above (the artist's line of a chart row), at its right end.
    node("date", Unset, -2, 92, -20, Unset, 18)
        .MakeLabel("normal.12")
        .MiddleRight()
        .Color(kSecondaryOnLight)
        .Get(item.dateText);
    return item;
}

}  // namespace steplog
