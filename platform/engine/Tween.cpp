/*
 * Keeps the running tweens in one process-wide list and moves them on by frame time. Start applies
 * the first value and appends an entry, and Advance feeds the eased fraction to its callback until
 * the duration is reached. Stopping a tween only marks its entry dead; the sweep at the end of
 * Advance erases it, so kills made by callbacks do not shift entries.
 */
#include "platform/engine/Tween.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/UIObject.h"

namespace steplog {

float Lerp(float a, float b, float t) {
    return a + (b - a) * t;
}

float EaseValue(Ease ease, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    constexpr float kPi = 3.14159265358979f;
    switch (ease) {
        case Ease::Linear:
            return t;
        case Ease::InSine:
            return 1 - std::cos(t * kPi / 2);
        case Ease::OutSine:
            return std::sin(t * kPi / 2);
        case Ease::InOutSine:
            return -(std::cos(kPi * t) - 1) / 2;
        case Ease::InQuad:
            return t * t;
        case Ease::OutQuad:
            return 1 - (1 - t) * (1 - t);
        case Ease::InOutQuad:
            // The halves meet at 0.5: t = 0.25 gives 0.125 and t = 0.75 gives 1 - 0.25 / 2 =
            // 0.875.
            return t < 0.5f ? 2 * t * t : 1 - std::pow(-2 * t + 2, 2.0f) / 2;
        case Ease::OutCubic:
            return 1 - std::pow(1 - t, 3.0f);
    }
    return t;
}

namespace {
struct TweenEntry {
    TweenId id;
    uint64_t ownerId;
    float duration;
    float elapsed = 0;
    Ease ease;
    std::function<void(float)> apply;
    std::function<void()> onComplete;
    bool dead = false;
};
std::vector<TweenEntry>& All() {
    static auto* all = new std::vector<TweenEntry>;  // outlives every object, even static ones
    return *all;
}
TweenId g_lastTween = 0;

// Callers pass an entry held outside the list, because either callback may start tweens and
// reallocate it.
void Finish(TweenEntry& e) {
    e.dead = true;
    if (e.apply) e.apply(1);
    if (e.onComplete) e.onComplete();
}
}  // namespace

TweenId Tweens::Start(const UIObject* owner, float duration, Ease ease, std::function<void(float)> apply,
                      std::function<void()> onComplete) {
    TweenId id = ++g_lastTween;
    TweenEntry e{id, owner ? owner->Id() : 0, duration, 0, ease, std::move(apply), std::move(onComplete)};
    // Such tweens never enter the list, so Advance does not divide by a zero duration.
    if (duration <= 0) {
        Finish(e);
        return id;
    }
    if (e.apply) e.apply(EaseValue(ease, 0));
    All().push_back(std::move(e));
    return id;
}

void Tweens::Kill(TweenId id, bool complete) {
    for (size_t i = 0; i < All().size(); ++i) {
        if (All()[i].id != id || All()[i].dead) continue;
        if (complete) {
            TweenEntry e = std::move(All()[i]);
            // The moved-from slot keeps its id; marking it before the callbacks run makes a nested
            // Kill skip it.
            All()[i].dead = true;
            Finish(e);
        } else {
            All()[i].dead = true;
        }
        return;
    }
}

// Drops the owner's tweens without a final value or onComplete. A null owner matches the tweens
// started without one, which have owner id 0.
void Tweens::KillAll(const UIObject* owner) {
    uint64_t id = owner ? owner->Id() : 0;
    for (auto& e : All())
        if (e.ownerId == id) e.dead = true;
}

bool Tweens::IsRunning(TweenId id) {
    for (auto& e : All())
        if (e.id == id) return !e.dead;
    return false;
}

void Tweens::Advance(float deltaSeconds) {
    // Tweens started by callbacks lie past this count and wait for the next call.
    size_t count = All().size();
    for (size_t i = 0; i < count && i < All().size(); ++i) {
        if (All()[i].dead) continue;
        if (All()[i].ownerId && !UIObject::FindById(All()[i].ownerId)) {
            All()[i].dead = true;
            continue;
        }
        All()[i].elapsed += deltaSeconds;
        if (All()[i].elapsed >= All()[i].duration) {
            TweenEntry e = std::move(All()[i]);
            All()[i].dead = true;
            Finish(e);
        } else {
            // Copy the callback: it may start tweens (reallocating the list).
            auto apply = All()[i].apply;
            float v = EaseValue(All()[i].ease, All()[i].elapsed / All()[i].duration);
            if (apply) apply(v);
        }
    }
    std::erase_if(All(), [](const TweenEntry& e) { return e.dead; });
}

size_t Tweens::Count() {
    size_t n = 0;
    for (auto& e : All())
        if (!e.dead) ++n;
    return n;
}

}  // namespace steplog
