// Conversions between the engine's vectors, matrices, hashes, instance IDs
// and strings and the GI kit's.
#pragma once

#include <string>

#include "External/Enlighten/EnlightenSystems.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Utilities/Hash128.h"

Geo::v128 Vector3fToV128(const Vector3f& v, const float& w);
Vector3f V128ToVector3f(const Geo::v128& v);
Vector4f V128ToVector4f(const Geo::v128& v);

// The same 16 bytes in the same order.
Hash128 GuidToHash128(const Geo::GeoGuid& guid);
Geo::GeoGuid Hash128ToGuid(const Hash128& hash);

// The first word is 0; the second holds |id| in its low half and 0 (id >= 0)
// or 0xFFFFFFFF (id < 0) in its high half.
Geo::GeoGuid InstanceIdToGuid(int id);
int GuidToInstanceId(const Geo::GeoGuid& guid);

// The kit matrix's i-th vector becomes the i-th column.
Matrix4x4f EnlightenToOrvikMatrix(const Geo::Matrix& m);

Geo::GeoString<wchar_t> StringToWideString(const std::string& text);
