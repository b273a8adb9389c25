/*
 * Turns a list of sessions into a line with points and draws both as triangles. FromView builds a
 * Series; SetSeries stores it and works out the time and EXP ranges; Place maps a sample to local
 * units with those ranges. Draw and PointNear both go through Place, so a tap is tested against
 * the spot where the point is drawn. The points and rows of a series must keep the same length and
 * order, since a tapped point's index looks up its row.
 */
#include "screens/ExpChart.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>

#include "catalogue/Tracklist.h"
#include "platform/engine/RectTransform.h"
#include "platform/engine/RenderContext.h"
#include "platform/engine/UIObject.h"

namespace steplog {

ExpChart::Series ExpChart::FromView(const Sessions::View& view, const DateTime& now) {
    Series series;
    if (view.sessions.empty()) return series;
    // The sessions oldest first, with their rows (the list shows them newest first).
    const size_t n = view.sessions.size();
    std::vector<DateTime> moments;
    struct Known {
        size_t at;  // index into moments
        int64_t exp;
    };
    std::vector<Known> known;  // figures the rows show: the samples take them as they are
    // The index is taken before the moment is pushed, when the size is still the place the new
    // moment will get.
    auto addKnown = [&](const DateTime& t, int64_t exp) {
        known.push_back({moments.size(), exp});
        moments.push_back(t);
    };
    // Spreads kGapSamples moments over the gap, a minute or more from either end. A gap from 0 to
    // 1020 seconds gives 60 + 900 * k / 9: 160, 260 and so on to 860. A gap of two minutes or less
    // has no room between those margins and gets none.
    auto addGap = [&](const DateTime& from, const DateTime& to) {
        int64_t a = from.TotalSeconds(), b = to.TotalSeconds();
        if (b - a <= 2 * 60) return;
        for (int k = 1; k <= kGapSamples; ++k)
            moments.push_back(DateTime::FromTotalSeconds(a + 60 + (b - a - 120) * k / (kGapSamples + 1)));
    };
    // Runs from the last index, the oldest session, down to 0, so three sessions give rows 2, 1,
    // 0. Each point shares its moment and EXP with a sample of the line and so lies on it.
    for (size_t i = n; i-- > 0;) {
        const Session& s = view.sessions[i];
        if (i + 1 < n) addGap(view.sessions[i + 1].to.AddMinutes(1), s.from.AddMinutes(-1));
        addKnown(s.from.AddMinutes(-1), s.scoreFrom);
        addKnown(s.to.AddMinutes(1), s.scoreTo);
        series.points.push_back({s.to.AddMinutes(1).TotalSeconds(), s.scoreTo});
        series.rows.push_back(static_cast<int>(i));
    }
    DateTime last = view.sessions.front().to.AddMinutes(1);
    // If now is not past the newest session's end, the line stops there; adding it would break the
    // ascending order of the moments.
    if (now > last) {
        addGap(last, now);
        addKnown(now, view.expNow);
    }
    // Every moment ascends (sessions are more than four hours apart), so one sweep answers them all.
    std::vector<int64_t> exp = Sessions::ExpAtMoments(view, moments);
    for (const Known& k : known) exp[k.at] = k.exp;
    series.line.reserve(moments.size());
    for (size_t i = 0; i < moments.size(); ++i) series.line.push_back({moments[i].TotalSeconds(), exp[i]});
    return series;
}

Color ExpChart::MixColor(int mixT) {
    // Fiesta, FiestaEX, Fiesta2, Prime, Prime2, XX.
    static const std::array<Color, 6> kColors = {
        Color{0.95f, 0.55f, 0.20f, 1}, Color{0.90f, 0.35f, 0.55f, 1}, Color{0.98f, 0.75f, 0.25f, 1},
        Color{0.30f, 0.75f, 0.95f, 1}, Color{0.45f, 0.85f, 0.55f, 1}, Color{0.75f, 0.55f, 1.00f, 1}};
    int i = mixT - Tracklist::FirstSelectableMixT;
    // A mix outside the table gets the blue that lineColor starts with, so the index never leaves
    // the array.
    if (i < 0 || i >= static_cast<int>(kColors.size())) return Color{0.35f, 0.62f, 1.0f, 1};
    return kColors[static_cast<size_t>(i)];
}

void ExpChart::SetSeries(Series series) {
    series_ = std::move(series);
    tMin_ = 0;
    tMax_ = 1;
    yMin_ = 0;
    yMax_ = 1;
    if (series_.line.empty()) return;
    tMin_ = series_.line.front().seconds;
    // At least one second wide, so that a single sample does not make XFraction divide by zero.
    tMax_ = std::max(series_.line.back().seconds, tMin_ + 1);
    tBreak_ = series_.points.empty() ? tMax_ : series_.points.back().seconds;
    // The tail is shortened once it exceeds a quarter of the sessions' span: after 100 days of
    // sessions, 30 days since the last one are shortened and 20 are not.
    shortenedTail_ = tMax_ - tBreak_ > (tBreak_ - tMin_) / 4;
    // The range takes the decay since the last session too: the line ends at the EXP of now, the
    // figure the header gives, drawn where it lies rather than held at the bottom edge.
    int64_t lo = INT64_MAX, hi = INT64_MIN;
    for (const Sample& s : series_.line) {
        lo = std::min(lo, s.exp);
        hi = std::max(hi, s.exp);
    }
    // Leaves an eighth of the spread free at each end: 8000 to 16000 is shown as 7000 to 17000.
    // The minimum of 1 keeps a flat line from giving Place a zero range to divide by.
    int64_t room = std::max<int64_t>((hi - lo) / 8, 1);
    yMin_ = std::max<int64_t>(0, lo - room);
    yMax_ = hi + room;
}

// With a shortened tail, two linear scales meet at 0.8. For tMin_ 0, tBreak_ 100 and tMax_ 200,
// moment 50 lands at 0.4 and moment 150 at 0.9.
double ExpChart::XFraction(int64_t seconds) const {
    if (!shortenedTail_) return static_cast<double>(seconds - tMin_) / static_cast<double>(tMax_ - tMin_);
    if (seconds <= tBreak_) {
        if (tBreak_ == tMin_) return 1 - kTailShare;
        return (1 - kTailShare) * static_cast<double>(seconds - tMin_) / static_cast<double>(tBreak_ - tMin_);
    }
    return 1 - kTailShare +
           kTailShare * static_cast<double>(seconds - tBreak_) / static_cast<double>(tMax_ - tBreak_);
}

Vec2 ExpChart::Place(const Sample& s) const {
    Rect r = Transform().LocalRect();
    // The inset of 5 units keeps a coloured disc of radius 4 inside the rectangle even at the ends
    // of the ranges.
    float pad = kPointRadius + 1;
    double fx = XFraction(s.seconds);
    double fy = static_cast<double>(s.exp - yMin_) / static_cast<double>(yMax_ - yMin_);
    return {r.XMin() + pad + static_cast<float>(fx) * (r.width - 2 * pad),
            r.YMin() + pad + static_cast<float>(std::clamp(fy, 0.0, 1.0)) * (r.height - 2 * pad)};
}

// Compares squared distances, which spares the roots. A point exactly kTapRadius away still
// counts, and of two equally near points the later one, the newer session, wins.
int ExpChart::PointNear(Vec2 local) const {
    int best = -1;
    float bestDistance = kTapRadius * kTapRadius;
    for (size_t i = 0; i < series_.points.size(); ++i) {
        Vec2 p = Place(series_.points[i]);
        float dx = p.x - local.x, dy = p.y - local.y;
        float d = dx * dx + dy * dy;
        if (d <= bestDistance) {
            bestDistance = d;
            best = static_cast<int>(i);
        }
    }
    return best;
}

namespace {

// The corners must go round the outline, as the two triangles share the diagonal from a to c. The
// base offset lets many shapes share one vertex list.
void AddQuad(std::vector<Vertex>& v, std::vector<int>& idx, Vec2 a, Vec2 b, Vec2 c, Vec2 d, Color color) {
    int base = static_cast<int>(v.size());
    for (Vec2 p : {a, b, c, d}) v.push_back({p, color, {0, 0}});
    for (int i : {0, 1, 2, 0, 2, 3}) idx.push_back(base + i);
}

// A thick segment between two pixel points.
void AddSegment(std::vector<Vertex>& v, std::vector<int>& idx, Vec2 p, Vec2 q, float width, Color color) {
    float dx = q.x - p.x, dy = q.y - p.y;
    float len = std::sqrt(dx * dx + dy * dy);
    if (len <= 0) return;
    // The segment's normal, scaled to half the width: from (0, 0) to (10, 0) at width 2 it is (0,
    // 1), so the quad spans y from -1 to 1.
    float nx = -dy / len * width / 2, ny = dx / len * width / 2;
    AddQuad(v, idx, {p.x + nx, p.y + ny}, {q.x + nx, q.y + ny}, {q.x - nx, q.y - ny}, {p.x - nx, p.y - ny},
            color);
}

void AddDisc(std::vector<Vertex>& v, std::vector<int>& idx, Vec2 c, float radius, Color color) {
    constexpr int kSides = 12;
    int centre = static_cast<int>(v.size());
    v.push_back({c, color, {0, 0}});
    for (int i = 0; i < kSides; ++i) {
        float a = static_cast<float>(i) * 6.2831853f / kSides;
        v.push_back({{c.x + radius * std::cos(a), c.y + radius * std::sin(a)}, color, {0, 0}});
    }
    for (int i = 0; i < kSides; ++i) {
        idx.push_back(centre);
        idx.push_back(centre + 1 + i);
        // The modulo closes the fan: the last triangle joins rim vertex 11 back to rim vertex 0.
        idx.push_back(centre + 1 + (i + 1) % kSides);
    }
}

}  // namespace

void ExpChart::Draw(RenderContext& context, const Affine2D& localToPixels) {
    Rect r = Transform().LocalRect();
    if (r.width <= 0 || r.height <= 0) return;
    // Lengths in units become pixels through the root of the determinant: a uniform scale of 3 has
    // determinant 9 and gives 3.
    float scale = std::sqrt(std::abs(localToPixels.a * localToPixels.d - localToPixels.b * localToPixels.c));
    std::vector<Vertex> v;
    std::vector<int> idx;
    for (int k = 1; k <= 3; ++k) {
        float y = r.YMin() + r.height * static_cast<float>(k) / 4;
        AddSegment(v, idx, localToPixels.Apply({r.XMin(), y}), localToPixels.Apply({r.XMax(), y}),
                   std::max(1.0f, scale * 0.75f), guideColor);
    }
    Color line = lineColor;
    line.a *= 0.85f;
    for (size_t i = 1; i < series_.line.size(); ++i)
        AddSegment(v, idx, localToPixels.Apply(Place(series_.line[i - 1])),
                   localToPixels.Apply(Place(series_.line[i])), kLineWidth * scale, line);
    for (const Sample& s : series_.points) {
        Vec2 p = localToPixels.Apply(Place(s));
        // The dark disc goes in first and is 1.5 units larger, which leaves a rim that sets the
        // point off from the line.
        AddDisc(v, idx, p, (kPointRadius + 1.5f) * scale, Color{0.12f, 0.14f, 0.16f, 1});
        AddDisc(v, idx, p, kPointRadius * scale, lineColor);
    }
    if (!v.empty()) context.DrawTriangles(nullptr, v, idx);
}

void ExpChart::OnPointerClick(PointerEvent& e) {
    Vec2 local = Transform().LocalToWorld().Inverse().Apply(e.position);
    int i = PointNear(local);
    if (i < 0) return;
    // Only a tap that hits a point is used up; a miss returns above with the event untouched.
    e.Use();
    if (onPointTapped) onPointTapped(series_.rows[static_cast<size_t>(i)]);
}

}  // namespace steplog
