/*
 * Translates values between the engine's types and the GI kit's by copying components, bytes or
 * words, with no state kept between calls; the hash pair and the instance ID pair each undo one
 * another.
 */
#include "Runtime/GI/Enlighten/GIKitConversions.h"

#include <cstring>

Geo::v128 Vector3fToV128(const Vector3f& v, const float& w)
{
    Geo::v128 out;
    out.x = v.x;
    out.y = v.y;
    out.z = v.z;
    out.w = w;
    return out;
}

Vector3f V128ToVector3f(const Geo::v128& v)
{
    return Vector3f(v.x, v.y, v.z);
}

Vector4f V128ToVector4f(const Geo::v128& v)
{
    return Vector4f(v.x, v.y, v.z, v.w);
}

Hash128 GuidToHash128(const Geo::GeoGuid& guid)
{
    static_assert(sizeof(Geo::GeoGuid) == 16, "a GUID is 16 bytes");
    return Hash128(&guid, sizeof(guid));
}

Geo::GeoGuid Hash128ToGuid(const Hash128& hash)
{
    Geo::GeoGuid guid;
    std::memcpy(&guid, hash.hashData.bytes, sizeof(guid));
    return guid;
}

Geo::GeoGuid InstanceIdToGuid(int id)
{
    Geo::GeoGuid guid;
    // Widening to 64 bits first lets INT_MIN be negated without overflow. For id = -5 the
    // magnitude is 5 and the second word becomes 0xFFFFFFFF00000005; GuidToInstanceId sees a
    // nonzero high half, takes the low half 5 and returns 0u - 5, which is -5 again.
    const int64_t wide = id;
    const uint64_t magnitude = static_cast<uint64_t>(wide < 0 ? -wide : wide) & 0xFFFFFFFFull;
    guid.A = 0;
    guid.B = magnitude | (id < 0 ? 0xFFFFFFFF00000000ull : 0ull);
    return guid;
}

int GuidToInstanceId(const Geo::GeoGuid& guid)
{
    const uint32_t low = static_cast<uint32_t>(guid.B);
    // Negated in unsigned arithmetic: the magnitude of INT_MIN fits only there.
    return (guid.B >> 32) == 0 ? static_cast<int>(low) : static_cast<int>(0u - low);
}

Matrix4x4f EnlightenToOrvikMatrix(const Geo::Matrix& m)
{
    Matrix4x4f out;
    for (int c = 0; c < 4; ++c)
    {
        out.Get(0, c) = m.v[c].x;
        out.Get(1, c) = m.v[c].y;
        out.Get(2, c) = m.v[c].z;
        out.Get(3, c) = m.v[c].w;
    }
    return out;
}

Geo::GeoString<wchar_t> StringToWideString(const std::string& text)
{
    return Geo::GeoString<wchar_t>::FromUtf8(text.c_str());
}
