// Conversions between the engine's vectors, matrices, hashes, instance IDs
// and strings and the GI kit's.
#pragma once

#include <cstdint>
#include <string>
#include <utility>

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
// A system GUID's two words, the key of the manager's sorted GUID sets and
// maps, and back.
inline std::pair<uint64_t, uint64_t> GuidKey(const Geo::GeoGuid& guid)
{
    return {guid.A, guid.B};
}
inline Geo::GeoGuid GuidFromKey(const std::pair<uint64_t, uint64_t>& key)
{
    Geo::GeoGuid guid;
    guid.A = key.first;
    guid.B = key.second;
    return guid;
}

// The first word is 0; the second holds |id| in its low half and 0 (id >= 0)
// or 0xFFFFFFFF (id < 0) in its high half.
Geo::GeoGuid InstanceIdToGuid(int id);
int GuidToInstanceId(const Geo::GeoGuid& guid);

// The kit matrix's i-th vector becomes the i-th column.
Matrix4x4f EnlightenToOrvikMatrix(const Geo::Matrix& m);

Geo::GeoString<wchar_t> StringToWideString(const std::string& text);
