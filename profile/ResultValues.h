#pragma once
// The numbers of one play as the arcade shows them. Values are -1 when not known (an empty field).

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/DateTime.h"

namespace steplog {

class ResultValues {
public:
    static constexpr int SCORE = 0;
    static constexpr int MAX_COMBO = 1;
    static constexpr int MISSES = 2;
    static constexpr int BADS = 3;
    static constexpr int GOODS = 4;
    static constexpr int GREATS = 5;
    static constexpr int PERFECTS = 6;
    static constexpr int VALUES_COUNT = 7;

    std::array<int, VALUES_COUNT> array{-1, -1, -1, -1, -1, -1, -1};
    std::string gradeText;
    std::optional<DateTime> date;  // read together with the values; never stored in the profile

    ResultValues() = default;
    // From seven value texts (each -1 unless a decimal integer), a grade and an optional date.
    ResultValues(const std::array<std::string, VALUES_COUNT>& valueTexts, std::string grade,
                 std::optional<DateTime> readDate = std::nullopt);
    // From the stored text form (eight space-separated fields, or the older six-value form).
    explicit ResultValues(std::string_view text);

    int score() const { return array[SCORE]; }
    int maxCombo() const { return array[MAX_COMBO]; }
    int misses() const { return array[MISSES]; }
    int bads() const { return array[BADS]; }
    int goods() const { return array[GOODS]; }
    int greats() const { return array[GREATS]; }
    int perfects() const { return array[PERFECTS]; }
    void set_score(int v) { array[SCORE] = v; }
    void set_maxCombo(int v) { array[MAX_COMBO] = v; }
    void set_misses(int v) { array[MISSES] = v; }
    void set_bads(int v) { array[BADS] = v; }
    void set_goods(int v) { array[GOODS] = v; }
    void set_greats(int v) { array[GREATS] = v; }
    void set_perfects(int v) { array[PERFECTS] = v; }

    // "" for a negative value, else the decimal text.
    static std::string numberToText(int value);
    std::string indexedValueToText(int index) const;
    std::string scoreText() const { return numberToText(score()); }
    std::string maxComboText() const { return numberToText(maxCombo()); }
    std::string missesText() const { return numberToText(misses()); }
    std::string badsText() const { return numberToText(bads()); }
    std::string goodsText() const { return numberToText(goods()); }
    std::string greatsText() const { return numberToText(greats()); }
    std::string perfectsText() const { return numberToText(perfects()); }

    // A grade as the arcade shows it ("SSS", "A"): no blanks or control characters. The stored
    // text form separates its fields by blanks, so a grade with one would not come back whole.
    static bool IsValidGrade(std::string_view grade);
    static constexpr const char* kGradeRule = "the grade as the arcade shows it, no blanks";

    // All seven values unknown and no grade.
    bool empty() const;

    // The stored text form: seven fields and the grade, joined by single spaces.
    std::string JSaved() const;
    // The stored text form read in one pass, as ResultValues(text) reads it; `readable` is set as
    // IsReadable(text) tells. For loading, where every result's values are read.
    static ResultValues ReadStored(std::string_view text, bool& readable);
    // Whether every value field of a stored text reads as a number that its text form gives back
    // (a value such as "1e999" or "-5", or fields beyond the eighth, would be lost by a save).
    static bool IsReadable(std::string_view text);

    // A field (or text) read as a decimal integer; `fallback` when absent or not a number.
    static int ParseValueElem(const std::vector<std::string_view>& fields, size_t index, int fallback);
    static int ParseValue(std::string_view text, int fallback);

    bool operator==(const ResultValues& other) const = default;
};

}  // namespace steplog
