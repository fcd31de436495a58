// The listener belongs to the audio service; this name stays for the code that has always found it here.
#pragma once

#include "platform/audio/audio_listener.h"
