#pragma once
// Canvas scalers on the UI root: they convert UI units to screen pixels. The factor is
// recomputed every frame and applied when it changed.
//   DpCanvasScaler: pixels per unit = screen dpi / 160 (96 dpi when the screen reports none).
//   MyCanvasScaler: ConstantPixelSize (scaleFactor), ScaleWithScreenSize (against a reference
//     resolution, matching width or height by matchWidthOrHeight 0..1), ConstantPhysicalSize
//     (pixels per unit = dpi * 0.5 / k by the unit: cm 2.54, mm 25.4, inch 1, points 72,
//     mpoints 50, picas 6).

#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/Geometry.h"

namespace steplog {

// Screen facts the scalers read; the app fills them in every frame.
struct ScreenInfo {
    int pixelWidth = 414;
    int pixelHeight = 896;
    float dpi = 0;             // 0 = not reported
    float windowToPixels = 1;  // drawable pixels per window coordinate (high-DPI)
    float density = 1;         // pixels per density-independent pixel, in quarter steps
    float unitScale = 1;       // pixels per UI unit in force (the root scaler's factor)
    // A window on a display keeps at least this many units across and high (0 = as many as the
    // density gives: a headless surface is sized in units already).
    float minWidthUnits = 0;
    float minHeightUnits = 0;
    static ScreenInfo& Current();
};

// However dense the display, a window shows at least this many units (the portrait screens'
// filter block and a few rows need the height).
inline constexpr float kMinWindowWidthUnits = 360;
inline constexpr float kMinWindowHeightUnits = 480;

// The size a window opens at, in pixels, and the scale it will be drawn at.
struct WindowFit {
    float scale = 1;
    int width = 0, height = 0;
};
// A design of unitsW x unitsH units on a display of `density` (pixels per unit, quarter steps)
// whose usable area is usableW x usableH pixels (0 = unknown): the scale is the density's, capped
// so that the area holds at least kMinWindowWidthUnits x kMinWindowHeightUnits at it (in quarter
// steps, never below 1); the window is the design at that scale, cut to the usable area.
WindowFit FitWindow(int unitsW, int unitsH, float density, int usableW, int usableH);

class CanvasScaler : public Component {
public:
    // Pixels per UI unit.
    float ScaleFactor() const { return factor_; }
    void Update() override;
    void Start() override;

protected:
    CanvasScaler() = default;
    CanvasScaler(const CanvasScaler&) = default;
    virtual float ComputeFactor(const ScreenInfo& screen) const = 0;
    virtual void OnFactorChanged(const ScreenInfo&, float) {}
    virtual void OnStarted(const ScreenInfo&) {}

private:
    float factor_ = 1;
};

class DpCanvasScaler : public CanvasScaler {
    STEPLOG_COMPONENT(DpCanvasScaler)
protected:
    float ComputeFactor(const ScreenInfo& screen) const override;
};

class MyCanvasScaler : public CanvasScaler {
    STEPLOG_COMPONENT(MyCanvasScaler)
public:
    enum class ScaleMode { ConstantPixelSize, ScaleWithScreenSize, ConstantPhysicalSize };
    enum class Unit { Centimeters, Millimeters, Inches, Points, MPoints, Picas };

    ScaleMode mode = ScaleMode::ConstantPixelSize;
    float scaleFactor = 1;               // ConstantPixelSize; multiplied by the screen's density
    Vec2 referenceResolution{414, 896};  // ScaleWithScreenSize
    float matchWidthOrHeight = 0;        // 0 = width, 1 = height (logarithmic blend)
    Unit physicalUnit = Unit::Points;    // ConstantPhysicalSize
    float referencePixelsPerUnit = 100;

protected:
    float ComputeFactor(const ScreenInfo& screen) const override;
    void OnFactorChanged(const ScreenInfo& screen, float factor) override;
    void OnStarted(const ScreenInfo& screen) override;

private:
    bool started_ = false;
};

}  // namespace steplog
