#include "profile/records.h"

namespace Kestrel::Json {

ArcadeRecord::ArcadeRecord(float distance) : ArcadeRecord(distance, Engine::DateTime::Now()) {}
ArcadeRecord::ArcadeRecord(float distance, Engine::DateTime d) : distance(distance), dateTime(d.ToLocalText()) {}

RunForRecord::RunForRecord(float distance) : RunForRecord(distance, Engine::DateTime::Now()) {}
RunForRecord::RunForRecord(float distance, Engine::DateTime d) : distance(distance), dateTime(d.ToLocalText()) {}

RunDistanceRecord::RunDistanceRecord(float time) : RunDistanceRecord(time, Engine::DateTime::Now()) {}
RunDistanceRecord::RunDistanceRecord(float time, Engine::DateTime d) : time(time), dateTime(d.ToLocalText()) {}

}  // namespace Kestrel::Json
