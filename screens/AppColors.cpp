/*
 * Supplies the shared row colours by mark, either from the layout or from fixed values. The
 * functions in AppColors ask Current() for a palette on each call, so they follow whichever
 * navigation is registered at that moment. ResultFrame and ResultFieldBackground bypass the
 * palette and stay the same in every layout.
 */
#include "screens/AppColors.h"

#include "screens/AppNavigation.h"

namespace steplog {

RowColors RowColors::Defaults() {
    using AppColors::Html;
    // The initialisers follow the order in which the fields are declared, bad, avg, good for marks
    // and then for results; reordering the struct would silently swap colours.
    RowColors colors{Html("#D2553A"), Html("#9D8848"), Html("#2E9E4A"), Html("#FFE3DC"),
                     Html("#F4F0E2"), Html("#E2F6E4"), SpanColors{}};
    colors.spans.largeSpan = Html("#F6C6B8");
    colors.spans.mediumSpan = Html("#F3E7B5");
    colors.spans.shortSpan = Html("#CFEFD6");
    colors.spans.banned = Html("#B8B8B8");
    return colors;
}

Color RowColors::Mark(ResultMark mark) const {
    if (mark == ResultMark::Good) return goodMark;
    if (mark == ResultMark::Bad) return badMark;
    return avgMark;
}

Color RowColors::ResultBackground(ResultMark mark) const {
    if (mark == ResultMark::Good) return goodResult;
    if (mark == ResultMark::Bad) return badResult;
    return avgResult;
}

}  // namespace steplog

namespace steplog::AppColors {

namespace {
RowColors Current() {
    const AppNavigation* navigation = AppNavigation::Current();
    return navigation ? navigation->Colors() : RowColors::Defaults();
}
}  // namespace

SpanColors Spans() {
    return Current().spans;
}

Color Mark(ResultMark mark) {
    return Current().Mark(mark);
}

Color ResultBackground(ResultMark mark) {
    return Current().ResultBackground(mark);
}

Color ResultFrame(ResultMark mark) {
    if (mark == ResultMark::Good) return Html("#0F9A25");
    if (mark == ResultMark::Bad) return Html("#C0390E");
    return Html("#9D884880");
}

Color ResultFieldBackground(ResultMark mark) {
    if (mark == ResultMark::Good) return Html("#E3FFE480");
    if (mark == ResultMark::Bad) return Html("#FFE6E680");
    return Html("#FFFFFF80");
}

// Scales the three channels and keeps alpha: a red of 0.8 with share 0.25 becomes 0.6.
Color Darker(Color color, float share) {
    return {color.r * (1 - share), color.g * (1 - share), color.b * (1 - share), color.a};
}

Color Html(const char* html) {
    // Text that does not parse gives black instead of an error.
    return ParseHtmlColor(html).value_or(Color::Black());
}

}  // namespace steplog::AppColors
