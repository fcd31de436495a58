// A widget's animation: a clip that scales the widget (and its children) about its pivot and
// fades it in. The default clip is a short pop: from 60 % size and transparent to full size and
// opaque in a quarter of a second, easing out with a slight overshoot. Play() restarts it;
// activating the object plays it when playOnEnable is set.
//
// HUD animations run on game time, so a pause (time scale 0) freezes them mid-way; menu
// animations run on unscaled time and play while the game is paused.
#pragma once

#include "platform/runtime/component.h"

namespace Kestrel::Engine {

struct AnimationClip {
    float duration = 0.25f;   // s: quick enough to read as a reaction to the moment
    float fromScale = 0.6f;
    float toScale = 1.0f;
    float fromAlpha = 0.0f;
    float toAlpha = 1.0f;
    float overshoot = 1.2f;   // "back" easing strength of the scale; 0: plain ease-out
};

class WidgetAnimation : public Component {
public:
    AnimationClip clip;
    bool useUnscaledTime = false;  // false: game time (the HUD); true: unscaled (menus)
    bool playOnEnable = true;

    void Play() { time_ = 0; playing_ = true; }
    void Stop() { time_ = clip.duration; playing_ = false; }
    bool isPlaying() const { return playing_; }
    float time() const { return time_; }  // s into the clip
    // The clip's values now (the end values once it has finished).
    float scale() const;
    float alpha() const;

protected:
    void OnEnable() override {
        if (playOnEnable) Play();
    }
    void OnFrame() override;

private:
    float time_ = 1e9f;
    bool playing_ = false;
};

}  // namespace Kestrel::Engine
