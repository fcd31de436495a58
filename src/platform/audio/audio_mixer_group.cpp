/*
 * Turns a group's decibel parameter into an amplitude factor, 1 when there is no parameter to
 * read.
 */
#include "platform/audio/audio_mixer_group.h"

#include <algorithm>
#include <cmath>

#include "platform/runtime/engine_settings.h"

namespace Kestrel::Engine {

float AudioMixerGroup::DecibelsToGain(float db) {
    if (!(db > kSilentDb)) return 0.0f;  // NaN counts as silence too
    // So -20 dB gives 0.1, and +40 dB is capped first.
    return std::pow(10.0f, std::min(db, kLoudestDb) / 20.0f);
}

float AudioMixerGroup::Gain(const AudioMixer& mixer) const {
    float db = 0.0f;
    if (volumeParameter_.empty() || !mixer.GetFloat(volumeParameter_, db)) return 1.0f;
    return DecibelsToGain(db);
}

}  // namespace Kestrel::Engine
