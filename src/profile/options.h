// The user's options, stored in the profile. Field order is the order of the stored document.
#pragma once

#include <span>

namespace Kestrel {

class Options {
public:
    bool enableAntiAliasing = true;  // 2x multisampling
    bool enableShadows = true;       // hard shadows
    bool enableBGM = true;           // music group at 0 dB, else -80 dB
    bool enableSE = true;            // sound-effect group at 0 dB, else -80 dB
    bool sendToLeaderboards = true;  // stored only; nothing reads it
    bool enableAT = true;            // automatic transmission when a drive starts
    bool useMph = false;             // speed in mph instead of km/h
    bool subjectiveCamera = false;   // driver's-eye view instead of the chase camera
    bool hideEnv = false;            // scenery objects switched off
    bool swap = false;               // gas and brake buttons exchange places
    bool fog = true;                 // fog of the active scene

    // Applies the rendering, audio and fog options to the running game (defined with the
    // application object, which owns the runtime).
    void Reflect() const;

    bool operator==(const Options&) const = default;

    // Every option with its stored key, in the document's order.
    struct Field {
        const char* key;
        bool Options::*member;
    };
    static std::span<const Field> Fields();
};

}  // namespace Kestrel
