/*
 * Works out how many pixels one UI unit takes and shares the result through the single ScreenInfo
 * instance. Start and Update ask the subclass's ComputeFactor for a value and keep it in factor_;
 * on the live root they also copy it to unitScale. FitWindow touches none of that state, but its
 * cap follows the same quarter-step rule as ConstantPixelSize, so a change to one needs the other
 * to match, or a window opens at a different scale than it is drawn at.
 */
#include "platform/engine/CanvasScaler.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "platform/base/Log.h"
#include "platform/engine/UIObject.h"

namespace steplog {

ScreenInfo& ScreenInfo::Current() {
    static ScreenInfo info;
    return info;
}

namespace {
// The largest quarter step at most `value`.
float QuarterFloor(float value) {
    return std::floor(value * 4) / 4;
}
}  // namespace

// For density 3 and a usable area of 1000 x 1800, the width allows 2.75 (1000 / 360 rounded down)
// and the height 3.75, so the scale is 2.75. A 414 x 896 design would then need 1138 x 2464 pixels
// and is cut to 1000 x 1800.
WindowFit FitWindow(int unitsW, int unitsH, float density, int usableW, int usableH) {
    WindowFit fit;
    float s = std::max(density, 0.25f);
    if (usableW > 0) s = std::min(s, QuarterFloor(usableW / kMinWindowWidthUnits));
    if (usableH > 0) s = std::min(s, QuarterFloor(usableH / kMinWindowHeightUnits));
    // An area too small for the minimum units must not shrink the scale below 1, or below the
    // density when that is under 1.
    fit.scale = std::max(std::min(density, 1.0f), s);
    float w = unitsW * fit.scale, h = unitsH * fit.scale;
    if (usableW > 0) w = std::min(w, static_cast<float>(usableW));
    if (usableH > 0) h = std::min(h, static_cast<float>(usableH));
    fit.width = std::max(1, static_cast<int>(w));
    fit.height = std::max(1, static_cast<int>(h));
    return fit;
}

void CanvasScaler::Start() {
    factor_ = ComputeFactor(ScreenInfo::Current());
    if (Object().IsLiveRoot()) ScreenInfo::Current().unitScale = factor_;
    // Runs last because the hook may read ScaleFactor().
    OnStarted(ScreenInfo::Current());
}

void CanvasScaler::Update() {
    const ScreenInfo& screen = ScreenInfo::Current();
    float f = ComputeFactor(screen);
    // Zero, negative and NaN results fail this test, so the previous factor stays in force.
    if (f > 0 && f != factor_) {
        factor_ = f;
        OnFactorChanged(screen, f);
    }
    // Only the UI root's scaler sets the scale the screen is drawn at; a new scale lays out again.
    if (Object().IsLiveRoot() && ScreenInfo::Current().unitScale != factor_) {
        // The condition compares with the shared value, not with this frame's change, so it also
        // catches a scaler whose object became the live root later.
        ScreenInfo::Current().unitScale = factor_;
        UIObject::MarkLayoutDirty();
    }
}

float DpCanvasScaler::ComputeFactor(const ScreenInfo& screen) const {
    float dpi = screen.dpi > 0 ? screen.dpi : 96.0f;
    return dpi / 160.0f;
}

float MyCanvasScaler::ComputeFactor(const ScreenInfo& screen) const {
    switch (mode) {
        case ScaleMode::ConstantPixelSize: {
            // The density's scale, capped so that a window stays at least minWidthUnits wide and
            // minHeightUnits high (a dense display with a small window); in quarter steps, which
            // keep lines on whole pixels. A window smaller than that at one pixel per unit is not
            // scaled below 1.
            float f = scaleFactor * screen.density;
            // Without a minimum width the height minimum is ignored too.
            if (screen.minWidthUnits <= 0) return f;
            float capped = QuarterFloor(screen.pixelWidth / screen.minWidthUnits);
            if (screen.minHeightUnits > 0)
                capped = std::min(capped, QuarterFloor(screen.pixelHeight / screen.minHeightUnits));
            return std::min(f, std::max(std::min(f, 1.0f), capped));
        }
        // Blending logarithms makes doubling and halving cancel out. With a 414 x 896 reference,
        // an 828 x 448 screen at match 0.5 gives 2^0 = 1.
        case ScaleMode::ScaleWithScreenSize: {
            float lw = std::log2(screen.pixelWidth / referenceResolution.x);
            float lh = std::log2(screen.pixelHeight / referenceResolution.y);
            return std::pow(2.0f, lw + (lh - lw) * matchWidthOrHeight);
        }
        case ScaleMode::ConstantPhysicalSize: {
            float dpi = screen.dpi > 0 ? screen.dpi : 96.0f;
            float k = 72;
            switch (physicalUnit) {
                case Unit::Centimeters:
                    k = 2.54f;
                    break;
                case Unit::Millimeters:
                    k = 25.4f;
                    break;
                case Unit::Inches:
                    k = 1;
                    break;
                case Unit::Points:
                    k = 72;
                    break;
                case Unit::MPoints:
                    k = 50;
                    break;
                case Unit::Picas:
                    k = 6;
                    break;
            }
            // At 96 dpi, Points give 96 * 0.5 / 72, about 0.67 pixels per unit.
            return dpi * 0.5f / k;
        }
    }
    return 1;
}

namespace {
void LogScale(const ScreenInfo& screen, float factor) {
    // Start passes its factor on unchecked, so this guards the divisions below.
    if (factor <= 0) return;
    LogInfo("UI scale {0}: {1} x {2} units", fmt::format("{:g}", factor),
            static_cast<int>(std::lround(screen.pixelWidth / factor)),
            static_cast<int>(std::lround(screen.pixelHeight / factor)));
}
}  // namespace

void MyCanvasScaler::OnFactorChanged(const ScreenInfo& screen, float factor) {
    if (started_ && Object().IsLiveRoot()) LogScale(screen, factor);
    if (mode != ScaleMode::ConstantPhysicalSize) return;
    float dpi = screen.dpi > 0 ? screen.dpi : 96.0f;
    LogInfo("currentDpi = {0}, dpi = {1}, targetDPI = {2}, m_ReferencePixelsPerUnit = {3}", screen.dpi, dpi,
            factor, referencePixelsPerUnit);
}

void MyCanvasScaler::OnStarted(const ScreenInfo& screen) {
    LogInfo("Screen DPI = {0}, resolution = {1}x{2}", screen.dpi, screen.pixelWidth, screen.pixelHeight);
    started_ = true;
    if (Object().IsLiveRoot()) LogScale(screen, ScaleFactor());
}

}  // namespace steplog
