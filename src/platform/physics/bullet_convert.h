// Conversions between the runtime's math types and Bullet's. Both use the same axes and the same
// quaternion convention, so these are plain copies.
#pragma once

#include <LinearMath/btTransform.h>

#include "platform/base/math.h"

namespace Kestrel::Engine {

inline btVector3 ToBt(Vec3 v) { return {v.x, v.y, v.z}; }
inline Vec3 FromBt(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline btQuaternion ToBt(Quat q) { return {q.x, q.y, q.z, q.w}; }
inline Quat FromBt(const btQuaternion& q) { return {q.x(), q.y(), q.z(), q.w()}; }
inline btTransform ToBt(Vec3 p, Quat r) { return btTransform(ToBt(r.Normalized()), ToBt(p)); }

}  // namespace Kestrel::Engine
