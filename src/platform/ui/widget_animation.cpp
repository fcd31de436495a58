/*
 * Runs a clip's clock once a frame and derives scale and alpha from it on request, so a finished
 * or never played clip reads its end values.
 */
#include "platform/ui/widget_animation.h"

#include "platform/runtime/runtime.h"

namespace Kestrel::Engine {

namespace {
float Progress(const AnimationClip& c, float t) { return c.duration > 0 ? Clamp01(t / c.duration) : 1.0f; }
}  // namespace

void WidgetAnimation::OnFrame() {
    if (!playing_) return;
    const Time& t = runtime().time();
    time_ += useUnscaledTime ? t.unscaledDeltaTime : t.deltaTime;
    if (time_ >= clip.duration) playing_ = false;
}

float WidgetAnimation::scale() const {
    // Ease-out "back": 1 + (k + 1)(u - 1)^3 + k (u - 1)^2 rises past 1 and settles at 1.
    const float u = Progress(clip, time_) - 1;
    const float k = clip.overshoot;
    // Half way through the default clip u is -0.5 and e is 1 - 0.275 + 0.3 = 1.025, already just
    // past full size.
    const float e = 1 + (k + 1) * u * u * u + k * u * u;
    return clip.fromScale + (clip.toScale - clip.fromScale) * e;
}

float WidgetAnimation::alpha() const {
    const float u = 1 - Progress(clip, time_);
    const float e = 1 - u * u;  // ease-out
    return clip.fromAlpha + (clip.toAlpha - clip.fromAlpha) * e;
}

}  // namespace Kestrel::Engine
