#pragma once
// Tweens: a value animated from 0 to 1 over a duration with an easing curve, applied each frame
// through a callback (which maps it onto a position, a colour...). Tweens belong to an owner
// object and die with it; Kill stops one, optionally jumping to its end.

#include <cstdint>
#include <functional>
#include <vector>

namespace steplog {

class UIObject;

enum class Ease { Linear, InSine, OutSine, InOutSine, InQuad, OutQuad, InOutQuad, OutCubic };

// The eased value of t in 0..1 (clamped).
float EaseValue(Ease ease, float t);
float Lerp(float a, float b, float t);

using TweenId = uint64_t;

class Tweens {
public:
    // Animates over `duration` seconds: apply(eased t) every frame, apply(1) at the end, then
    // onComplete. A duration of 0 applies 1 at once.
    static TweenId Start(const UIObject* owner, float duration, Ease ease, std::function<void(float)> apply,
                         std::function<void()> onComplete = {});
    // Stops a tween; with complete, applies 1 and runs onComplete first.
    static void Kill(TweenId id, bool complete = false);
    static void KillAll(const UIObject* owner);
    static bool IsRunning(TweenId id);
    // Advances every tween (the app calls it once per frame).
    static void Advance(float deltaSeconds);
    static size_t Count();
};

}  // namespace steplog
