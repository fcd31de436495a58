// The input state of one frame, filled by an input source: the device (a later service) or a script
// (tests and the built-in driver). Game code only reads it.
#pragma once

#include <map>
#include <set>
#include <string>
#include <string_view>

#include "platform/base/math.h"

namespace Kestrel::Engine {

enum class Key { Space, LeftShift, LeftControl, Escape, Return, Up, Down, Left, Right, W, A, S, D, R, C };

class Input {
public:
    // Named axes in -1..1 ("Horizontal", "Vertical").
    float GetAxis(std::string_view name) const {
        auto it = axes_.find(std::string(name));
        return it == axes_.end() ? 0.0f : it->second;
    }
    bool GetKey(Key k) const { return held_.contains(k); }
    bool GetKeyDown(Key k) const { return pressed_.contains(k); }  // went down this frame
    bool GetKeyUp(Key k) const { return released_.contains(k); }
    // Device acceleration in g, in the device frame (x right, y up the screen, z out of it).
    Vec3 acceleration() const { return acceleration_; }
    // Primary pointer (mouse or first touch), in pixels from the bottom-left corner.
    bool pointerHeld() const { return pointerHeld_; }
    bool pointerDown() const { return pointerDown_; }
    bool pointerUp() const { return pointerUp_; }
    Vec3 pointerPosition() const { return pointerPosition_; }
    int screenWidth() const { return screenWidth_; }
    int screenHeight() const { return screenHeight_; }

    // For input sources: per-frame edges are cleared by BeginFrame().
    void BeginFrame() {
        pressed_.clear();
        released_.clear();
        pointerDown_ = pointerUp_ = false;
    }
    void SetAxis(std::string name, float v) { axes_[std::move(name)] = Clamp(v, -1.0f, 1.0f); }
    void SetKey(Key k, bool down) {
        if (down && !held_.contains(k)) { held_.insert(k); pressed_.insert(k); }
        if (!down && held_.contains(k)) { held_.erase(k); released_.insert(k); }
    }
    void SetAcceleration(Vec3 a) { acceleration_ = a; }
    void SetPointer(bool held, Vec3 position) {
        if (held && !pointerHeld_) pointerDown_ = true;
        if (!held && pointerHeld_) pointerUp_ = true;
        pointerHeld_ = held;
        pointerPosition_ = position;
    }
    void SetScreenSize(int w, int h) { screenWidth_ = w; screenHeight_ = h; }

private:
    std::map<std::string, float, std::less<>> axes_;
    std::set<Key> held_, pressed_, released_;
    Vec3 acceleration_{0, 0, -1};  // lying flat, screen up
    bool pointerHeld_ = false, pointerDown_ = false, pointerUp_ = false;
    Vec3 pointerPosition_;
    int screenWidth_ = 1280, screenHeight_ = 720;
};

// Something that writes the input state once per frame, before anything reads it.
class InputSource {
public:
    virtual ~InputSource() = default;
    virtual void Poll(Input& input) = 0;
};

}  // namespace Kestrel::Engine
