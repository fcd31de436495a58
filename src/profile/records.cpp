/*
 * Builds the entries for the three kinds of result. The one-argument constructors pass the current
 * time to the two-argument ones, which turn it into local text at once, so an entry holds no time
 * value.
 */
#include "profile/records.h"

namespace Kestrel::Json {

ArcadeRecord::ArcadeRecord(float distance_) : ArcadeRecord(distance_, Engine::DateTime::Now()) {}
ArcadeRecord::ArcadeRecord(float distance_, Engine::DateTime d) : distance(distance_), dateTime(d.ToLocalText()) {}

RunForRecord::RunForRecord(float distance_) : RunForRecord(distance_, Engine::DateTime::Now()) {}
RunForRecord::RunForRecord(float distance_, Engine::DateTime d) : distance(distance_), dateTime(d.ToLocalText()) {}

RunDistanceRecord::RunDistanceRecord(float time_) : RunDistanceRecord(time_, Engine::DateTime::Now()) {}
RunDistanceRecord::RunDistanceRecord(float time_, Engine::DateTime d) : time(time_), dateTime(d.ToLocalText()) {}

}  // namespace Kestrel::Json
