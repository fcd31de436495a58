// The achievements of the local social screen, worked out from the profile alone: mileage
// milestones, a finish of each competitive mode, and thresholds of the arcade, timed and distance
// modes. Nothing is stored of them: they follow the profile, so they can never disagree with it.
#pragma once

#include <string>
#include <vector>

#include "profile/json_save_data.h"

namespace Kestrel {

struct Achievement {
    std::string title;
    std::string condition;  // what it takes, as the screen shows it
    bool unlocked = false;
    std::string progress;   // how far along ("412 of 1000 km"); empty when there is nothing to count
};

std::vector<Achievement> Achievements(const Json::JsonSaveData& profile);

}  // namespace Kestrel
