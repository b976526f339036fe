// The skinning kernels: one template over the influences per vertex (1, 2 or
// 4) and the channels written (position; position and normal; position,
// normal and tangent), so the per-vertex loop has no branch on either.
// Weights are used as stored (no normalisation), normals and tangents are
// not renormalised, the tangent's w is copied, and every other byte of the
// destination vertex keeps what it held.
#pragma once

#include <cstring>
#if defined(__SSE2__)
#include <xmmintrin.h>
#endif

#include "Runtime/Filters/Deformation/SkinMeshInfo.h"
#include "Runtime/Graphics/Mesh/VertexData/SharedMeshData.h"

namespace SkinningDetail
{
// The upper 3x4 part of a matrix, columns x, y, z, translation.
struct Matrix3x4
{
    float m[12];
};

inline void LoadMatrix(const Matrix4x4f& src, float weight, Matrix3x4& out)
{
    const float* s = src.m_Data;
    out.m[0] = s[0] * weight;
    out.m[1] = s[1] * weight;
    out.m[2] = s[2] * weight;
    out.m[3] = s[4] * weight;
    out.m[4] = s[5] * weight;
    out.m[5] = s[6] * weight;
    out.m[6] = s[8] * weight;
    out.m[7] = s[9] * weight;
    out.m[8] = s[10] * weight;
    out.m[9] = s[12] * weight;
    out.m[10] = s[13] * weight;
    out.m[11] = s[14] * weight;
}

inline void AddMatrix(const Matrix4x4f& src, float weight, Matrix3x4& out)
{
    const float* s = src.m_Data;
    out.m[0] += s[0] * weight;
    out.m[1] += s[1] * weight;
    out.m[2] += s[2] * weight;
    out.m[3] += s[4] * weight;
    out.m[4] += s[5] * weight;
    out.m[5] += s[6] * weight;
    out.m[6] += s[8] * weight;
    out.m[7] += s[9] * weight;
    out.m[8] += s[10] * weight;
    out.m[9] += s[12] * weight;
    out.m[10] += s[13] * weight;
    out.m[11] += s[14] * weight;
}

inline void LoadMatrixUnweighted(const Matrix4x4f& src, Matrix3x4& out)
{
    const float* s = src.m_Data;
    out.m[0] = s[0];
    out.m[1] = s[1];
    out.m[2] = s[2];
    out.m[3] = s[4];
    out.m[4] = s[5];
    out.m[5] = s[6];
    out.m[6] = s[8];
    out.m[7] = s[9];
    out.m[8] = s[10];
    out.m[9] = s[12];
    out.m[10] = s[13];
    out.m[11] = s[14];
}

inline void Rotate(const Matrix3x4& m, const float* v, float* out)
{
    const float x = v[0], y = v[1], z = v[2];
    out[0] = m.m[0] * x + m.m[3] * y + m.m[6] * z;
    out[1] = m.m[1] * x + m.m[4] * y + m.m[7] * z;
    out[2] = m.m[2] * x + m.m[5] * y + m.m[8] * z;
}

template <int kBones> struct InfluenceOf;
template <> struct InfluenceOf<1>
{
    typedef int32_t Type;
    static void Blend(const Type& in, const Matrix4x4f* bones, Matrix3x4& out) { LoadMatrixUnweighted(bones[in], out); }
};
template <> struct InfluenceOf<2>
{
    typedef TwoBoneInfluence Type;
    static void Blend(const Type& in, const Matrix4x4f* bones, Matrix3x4& out)
    {
        LoadMatrix(bones[in.boneIndex[0]], in.weight[0], out);
        AddMatrix(bones[in.boneIndex[1]], in.weight[1], out);
    }
};
template <> struct InfluenceOf<4>
{
    typedef BoneInfluence Type;
    static void Blend(const Type& in, const Matrix4x4f* bones, Matrix3x4& out)
    {
        LoadMatrix(bones[in.boneIndex[0]], in.weight[0], out);
        AddMatrix(bones[in.boneIndex[1]], in.weight[1], out);
        AddMatrix(bones[in.boneIndex[2]], in.weight[2], out);
        AddMatrix(bones[in.boneIndex[3]], in.weight[3], out);
    }
};
} // namespace SkinningDetail

#if defined(__SSE2__)
namespace SkinningDetail
{
// The same blend with a whole matrix column per register: every lane is
// summed in the same order as the scalar form, so the results are the same
// bits. Lane 3 carries the matrices' bottom row and is never stored. The
// columns are four named registers (not an array) so that they stay in
// registers through the vertex loop.
struct Columns
{
    __m128 c0, c1, c2, c3;
};

inline void LoadColumns(const Matrix4x4f& src, __m128 w, Columns& out)
{
    const float* m = src.m_Data;
    out.c0 = _mm_mul_ps(_mm_loadu_ps(m), w);
    out.c1 = _mm_mul_ps(_mm_loadu_ps(m + 4), w);
    out.c2 = _mm_mul_ps(_mm_loadu_ps(m + 8), w);
    out.c3 = _mm_mul_ps(_mm_loadu_ps(m + 12), w);
}

inline void AddColumns(const Matrix4x4f& src, __m128 w, Columns& out)
{
    const float* m = src.m_Data;
    out.c0 = _mm_add_ps(out.c0, _mm_mul_ps(_mm_loadu_ps(m), w));
    out.c1 = _mm_add_ps(out.c1, _mm_mul_ps(_mm_loadu_ps(m + 4), w));
    out.c2 = _mm_add_ps(out.c2, _mm_mul_ps(_mm_loadu_ps(m + 8), w));
    out.c3 = _mm_add_ps(out.c3, _mm_mul_ps(_mm_loadu_ps(m + 12), w));
}

inline void BlendColumns(const int32_t& in, const Matrix4x4f* bones, Columns& out)
{
    const float* m = bones[in].m_Data;
    out.c0 = _mm_loadu_ps(m);
    out.c1 = _mm_loadu_ps(m + 4);
    out.c2 = _mm_loadu_ps(m + 8);
    out.c3 = _mm_loadu_ps(m + 12);
}

inline void BlendColumns(const TwoBoneInfluence& in, const Matrix4x4f* bones, Columns& out)
{
    LoadColumns(bones[in.boneIndex[0]], _mm_set1_ps(in.weight[0]), out);
    AddColumns(bones[in.boneIndex[1]], _mm_set1_ps(in.weight[1]), out);
}

inline void BlendColumns(const BoneInfluence& in, const Matrix4x4f* bones, Columns& out)
{
    LoadColumns(bones[in.boneIndex[0]], _mm_set1_ps(in.weight[0]), out);
    AddColumns(bones[in.boneIndex[1]], _mm_set1_ps(in.weight[1]), out);
    AddColumns(bones[in.boneIndex[2]], _mm_set1_ps(in.weight[2]), out);
    AddColumns(bones[in.boneIndex[3]], _mm_set1_ps(in.weight[3]), out);
}

// x c0 + y c1 + z c2 for the three floats at p (read one by one: nothing
// past them is touched).
inline __m128 RotateColumns(const Columns& m, const uint8_t* p)
{
    float vx, vy, vz;
    std::memcpy(&vx, p, 4);
    std::memcpy(&vy, p + 4, 4);
    std::memcpy(&vz, p + 8, 4);
    const __m128 x = _mm_mul_ps(m.c0, _mm_set1_ps(vx));
    const __m128 y = _mm_mul_ps(m.c1, _mm_set1_ps(vy));
    const __m128 z = _mm_mul_ps(m.c2, _mm_set1_ps(vz));
    return _mm_add_ps(_mm_add_ps(x, y), z);
}

// Lanes 0..2 to the 12 bytes at dst.
inline void Store3(uint8_t* dst, __m128 v)
{
    _mm_storel_pi(reinterpret_cast<__m64*>(dst), v);
    _mm_store_ss(reinterpret_cast<float*>(dst + 8), _mm_movehl_ps(v, v));
}
} // namespace SkinningDetail
#endif

template <int kBones, bool kNormals, bool kTangents> void SkinGeneric(const SkinMeshInfo& info)
{
    using namespace SkinningDetail;
    typedef typename InfluenceOf<kBones>::Type Influence;
    const int count = info.vertexCount;
    if (count < 1)
        return;
    const Influence* influence = static_cast<const Influence*>(info.influences);
    const Matrix4x4f* bones = info.skinMatrices;
    const uint8_t* src = info.source;
    uint8_t* dst = info.target;
    const size_t srcStride = static_cast<size_t>(info.sourceStride);
    const size_t dstStride = static_cast<size_t>(info.targetStride);
    const size_t normalOffset = static_cast<size_t>(info.normalByteOffset);
    const size_t tangentOffset = static_cast<size_t>(info.tangentByteOffset);
#if defined(__SSE2__)
    for (int i = 0; i < count; ++i, src += srcStride, dst += dstStride, ++influence)
    {
        Columns m;
        BlendColumns(*influence, bones, m);
        const __m128 position = _mm_add_ps(RotateColumns(m, src), m.c3);
        if constexpr (kNormals)
        {
            const __m128 normal = RotateColumns(m, src + normalOffset);
            if constexpr (kTangents)
            {
                const __m128 tangent = RotateColumns(m, src + tangentOffset);
                uint32_t w;
                std::memcpy(&w, src + tangentOffset + 12, 4);
                // Every channel is read before any is written.
                Store3(dst, position);
                Store3(dst + normalOffset, normal);
                Store3(dst + tangentOffset, tangent);
                std::memcpy(dst + tangentOffset + 12, &w, 4);
            }
            else
            {
                Store3(dst, position);
                Store3(dst + normalOffset, normal);
            }
        }
        else
            Store3(dst, position);
    }
#else
    for (int i = 0; i < count; ++i, src += srcStride, dst += dstStride, ++influence)
    {
        Matrix3x4 m;
        InfluenceOf<kBones>::Blend(*influence, bones, m);
        float in[4];
        float out[4];
        std::memcpy(in, src, 12);
        Rotate(m, in, out);
        out[0] += m.m[9];
        out[1] += m.m[10];
        out[2] += m.m[11];
        std::memcpy(dst, out, 12);
        if constexpr (kNormals)
        {
            std::memcpy(in, src + normalOffset, 12);
            Rotate(m, in, out);
            std::memcpy(dst + normalOffset, out, 12);
        }
        if constexpr (kNormals && kTangents)
        {
            std::memcpy(in, src + tangentOffset, 16);
            Rotate(m, in, out);
            out[3] = in[3];
            std::memcpy(dst + tangentOffset, out, 16);
        }
    }
#endif
}
