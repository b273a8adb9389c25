/*
 * Fills a chart row in two stages, so that showing it never waits for a banner to be decoded.
 * SetChartFast writes the texts and uses a banner already in the cache or the placeholder;
 * SetChartLong, called afterwards with a rising step, requests the picture and swaps it in. Both
 * rely on trackBannerPath, which names the real banner on the icon.
 */
#include "screens/ChartInfo.h"

#include "catalogue/Chart.h"
#include "catalogue/Track.h"
#include "catalogue/Tracklist.h"
#include "catalogue/TracklistResources.h"
#include "platform/engine/Image.h"
#include "platform/engine/Text.h"
#include "platform/engine/UIObject.h"
#include "profile/SharedChartProfile.h"
#include "screens/BannerCache.h"

namespace steplog {

// A duration outside the label table gives an empty tag instead of reading past its end.
std::string ChartInfo::DurationTag(const Track& track) {
    int d = track.durationT;
    if (d < 0 || d >= static_cast<int>(Tracklist::TrackDurationUILabels.size())) return {};
    return std::string(Tracklist::TrackDurationUILabels[static_cast<size_t>(d)]);
}

void ChartInfo::SetChartFast(Chart& chart, ChartFilter* filter) {
    chart_ = &chart;
    filter_ = filter;
    Track* track = chart.track();
    if (!track) return;
    if (artistLabel) artistLabel->SetText(track->artist);
    if (trackLabel) trackLabel->SetText(track->titleWithoutDuration);
    if (trackShortTitle) trackShortTitle->SetText(track->shortTitle);
    if (durationTagLabel) durationTagLabel->SetText(DurationTag(*track));
    if (chartLabel) chartLabel->SetText(chart.text);
    if (trackBannerIcon) {
        std::string path = TracklistResources::bannerPath(*track);
        if (path != trackBannerPath) {
            if (SpritePtr banner = BannerCache::Find(path)) {
                trackBannerIcon->SetSprite(std::move(banner));
                trackBannerPath = path;
            } else {
                trackBannerIcon->SetSprite(BannerCache::Placeholder());
                // An empty path means the placeholder is showing, so SetChartLong won't take the
                // banner as already set.
                trackBannerPath.clear();
            }
        }
    }
    if (chartLevelIcon) chartLevelIcon->SetSprite(BannerCache::LevelIcon(chart));
    if (estimationLabel && chartLevelIcon) {
        SharedChartProfile* shared = chart.sharedProfile();
        int estimate = shared ? shared->estimatedLevel : -1;
        Color c = chartLevelIcon->GetColor();
        // An estimate of 19 on an 18 is shown over a faded icon; an estimate of 18, or none, hides
        // the label and restores the icon.
        if (estimate > 0 && estimate != chart.indicatedLevel) {
            estimationLabel->SetText(std::to_string(estimate));
            estimationLabel->Object().SetActive(true);
            c.a = 50 / 255.0f;
        } else {
            estimationLabel->Object().SetActive(false);
            c.a = 220 / 255.0f;
        }
        chartLevelIcon->SetColor(c);
    }
}

// Returns true when there is nothing left to wait for, false to be called again.
bool ChartInfo::SetChartLong(Chart& chart, ChartFilter*, int step, bool loadSprite) {
    Track* track = chart.track();
    if (!trackBannerIcon || !track || !loadSprite) return true;
    std::string path = TracklistResources::bannerPath(*track);
    if (path == trackBannerPath) return true;
    // One request is enough, so later steps only look for the result.
    if (step == 0) BannerCache::Request(path);
    // Decoding runs off the main thread; the row looks again next frame until the picture is in.
    if (SpritePtr banner = BannerCache::Find(path)) {
        trackBannerIcon->SetSprite(std::move(banner));
        trackBannerPath = path;
        return true;
    }
    // A missing banner also ends the waiting, and the placeholder stays.
    return BannerCache::IsMissing(path);
}

}  // namespace steplog
