/*
 * Reads the colours from the live PanelRoot when there is one; Mark and ResultBackground otherwise
 * ask a default-built root, and Spans keeps a default SpanColors.
 */
#include "screens/AppColors.h"

#include "shell/PanelRoot.h"

namespace steplog::AppColors {

SpanColors Spans() {
    SpanColors colors;
    if (PanelRoot* root = PanelRoot::Instance()) {
        colors.shortSpan = root->shortSpanColor;
        colors.mediumSpan = root->mediumSpanColor;
        colors.largeSpan = root->largeSpanColor;
        colors.banned = root->bannedChartColor;
    }
    return colors;
}

Color Mark(ResultMark mark) {
    static const PanelRoot defaults;
    const PanelRoot* root = PanelRoot::Instance();
    return (root ? *root : defaults).GetMarkColor(mark);
}

Color ResultBackground(ResultMark mark) {
    static const PanelRoot defaults;
    const PanelRoot* root = PanelRoot::Instance();
    return (root ? *root : defaults).GetResultBackgroundColor(mark);
}

// The share taken off is relative: at 0.25 a channel of 0.8 becomes 0.6. Alpha is kept.
Color Darker(Color color, float share) {
    return {color.r * (1 - share), color.g * (1 - share), color.b * (1 - share), color.a};
}

Color Html(const char* html) {
    // A text that does not parse gives black.
    return ParseHtmlColor(html).value_or(Color::Black());
}

}  // namespace steplog::AppColors
