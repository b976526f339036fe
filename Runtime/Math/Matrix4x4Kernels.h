// Inline bodies of the 4x4 product and inverses (included by Matrix4x4.h).
#pragma once

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// result = a·b; result must be a third matrix.
inline void MultiplyMatrices4x4REF(const Matrix4x4f* a, const Matrix4x4f* b, Matrix4x4f* result)
{
    const float* lhs = a->m_Data;
    const float* rhs = b->m_Data;
    float* out = result->m_Data;
#if defined(__SSE2__)
    // Column j of the product is a's columns weighted by column j of b.
    const __m128 a0 = _mm_loadu_ps(lhs + 0);
    const __m128 a1 = _mm_loadu_ps(lhs + 4);
    const __m128 a2 = _mm_loadu_ps(lhs + 8);
    const __m128 a3 = _mm_loadu_ps(lhs + 12);
    for (int j = 0; j < 4; ++j)
    {
        const float* col = rhs + j * 4;
        __m128 r = _mm_mul_ps(a0, _mm_set1_ps(col[0]));
        r = _mm_add_ps(r, _mm_mul_ps(a1, _mm_set1_ps(col[1])));
        r = _mm_add_ps(r, _mm_mul_ps(a2, _mm_set1_ps(col[2])));
        r = _mm_add_ps(r, _mm_mul_ps(a3, _mm_set1_ps(col[3])));
        _mm_storeu_ps(out + j * 4, r);
    }
#else
    for (int j = 0; j < 4; ++j)
        for (int i = 0; i < 4; ++i)
            out[i + j * 4] = lhs[i] * rhs[j * 4] + lhs[i + 4] * rhs[j * 4 + 1] + lhs[i + 8] * rhs[j * 4 + 2] + lhs[i + 12] * rhs[j * 4 + 3];
#endif
}

#if defined(__SSE2__)
namespace MatrixKernels
{
// One row of the elimination: the matrix half and the identity half.
struct EliminationRow
{
    __m128 left;
    __m128 right;
};

template <int K> inline __m128 Broadcast(__m128 v)
{
    return _mm_shuffle_ps(v, v, _MM_SHUFFLE(K, K, K, K));
}

template <int K> inline float Lane(__m128 v)
{
    return _mm_cvtss_f32(Broadcast<K>(v));
}

// Step K: bubble the largest |pivot| up from the bottom (a tie keeps the
// upper row), scale the pivot row to 1 and clear column K in every other row.
template <int K> inline bool EliminateColumn(EliminationRow* rows)
{
    for (int i = 3; i > K; --i)
    {
        if (std::fabs(Lane<K>(rows[i].left)) > std::fabs(Lane<K>(rows[i - 1].left)))
            std::swap(rows[i], rows[i - 1]);
    }
    float pivot = Lane<K>(rows[K].left);
    if (pivot == 0.0f)
        return false;
    const __m128 inverse = _mm_set1_ps(1.0f / pivot);
    const EliminationRow pivotRow = rows[K];
    for (int i = 0; i < 4; ++i)
    {
        if (i == K)
            continue;
        const __m128 factor = _mm_mul_ps(Broadcast<K>(rows[i].left), inverse);
        rows[i].left = _mm_sub_ps(rows[i].left, _mm_mul_ps(factor, pivotRow.left));
        rows[i].right = _mm_sub_ps(rows[i].right, _mm_mul_ps(factor, pivotRow.right));
    }
    rows[K].left = _mm_mul_ps(pivotRow.left, inverse);
    rows[K].right = _mm_mul_ps(pivotRow.right, inverse);
    return true;
}
} // namespace MatrixKernels

inline bool InvertMatrix4x4_Full(const float* m, float* out)
{
    using namespace MatrixKernels;
    // Columns in, transposed into rows; everything is read before anything is written.
    __m128 c0 = _mm_loadu_ps(m + 0);
    __m128 c1 = _mm_loadu_ps(m + 4);
    __m128 c2 = _mm_loadu_ps(m + 8);
    __m128 c3 = _mm_loadu_ps(m + 12);
    _MM_TRANSPOSE4_PS(c0, c1, c2, c3);
    EliminationRow rows[4] = {{c0, _mm_setr_ps(1.0f, 0.0f, 0.0f, 0.0f)},
                              {c1, _mm_setr_ps(0.0f, 1.0f, 0.0f, 0.0f)},
                              {c2, _mm_setr_ps(0.0f, 0.0f, 1.0f, 0.0f)},
                              {c3, _mm_setr_ps(0.0f, 0.0f, 0.0f, 1.0f)}};

    if (!EliminateColumn<0>(rows) || !EliminateColumn<1>(rows) || !EliminateColumn<2>(rows) || !EliminateColumn<3>(rows))
    {
        std::memset(out, 0, sizeof(float) * 16);
        return false;
    }
    __m128 r0 = rows[0].right, r1 = rows[1].right, r2 = rows[2].right, r3 = rows[3].right;
    _MM_TRANSPOSE4_PS(r0, r1, r2, r3);
    _mm_storeu_ps(out + 0, r0);
    _mm_storeu_ps(out + 4, r1);
    _mm_storeu_ps(out + 8, r2);
    _mm_storeu_ps(out + 12, r3);
    return true;
}
#else
inline bool InvertMatrix4x4_Full(const float* m, float* out)
{
    float rows[4][8];
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
        {
            rows[r][c] = m[r + c * 4];
            rows[r][c + 4] = r == c ? 1.0f : 0.0f;
        }
    float* p[4] = {rows[0], rows[1], rows[2], rows[3]};
    for (int k = 0; k < 4; ++k)
    {
        for (int i = 3; i > k; --i)
            if (std::fabs(p[i][k]) > std::fabs(p[i - 1][k]))
                std::swap(p[i], p[i - 1]);
        float pivot = p[k][k];
        if (pivot == 0.0f)
        {
            std::memset(out, 0, sizeof(float) * 16);
            return false;
        }
        float inverse = 1.0f / pivot;
        for (int i = 0; i < 4; ++i)
        {
            if (i == k)
                continue;
            float f = p[i][k] * inverse;
            for (int j = 0; j < 8; ++j)
                p[i][j] -= f * p[k][j];
        }
        for (int j = 0; j < 8; ++j)
            p[k][j] *= inverse;
    }
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            out[r + c * 4] = p[r][c + 4];
    return true;
}
#endif

namespace MatrixKernels
{
// The split of the determinant's terms by sign, as selects rather than
// branches: the signs follow no pattern.
inline float NonNegativePart(float t)
{
    return t >= 0.0f ? t : 0.0f;
}
inline float NegativePart(float t)
{
    return t < 0.0f ? t : 0.0f;
}
} // namespace MatrixKernels

// Plain cofactors with no branch and no early exit, so that a loop over many
// matrices vectorises across them: the inverse is computed whatever the
// determinant and masked to zero when it is singular.
inline bool InvertMatrix4x4_General3D(const float* in, float* out)
{
    using namespace MatrixKernels;
    // The input is read whole first (the output may not alias it anyway).
    const float m00 = in[0], m10 = in[1], m20 = in[2];
    const float m01 = in[4], m11 = in[5], m21 = in[6];
    const float m02 = in[8], m12 = in[9], m22 = in[10];
    const float t0 = in[12], t1 = in[13], t2 = in[14];

    // Positive and negative triple products summed apart to limit cancellation.
    const float c00 = m11 * m22, c00n = m21 * m12;
    const float c01 = m21 * m02, c01n = m01 * m22;
    const float c02 = m01 * m12, c02n = m11 * m02;
    const float p0 = m00 * c00, p1 = m10 * c01, p2 = m20 * c02;
    const float n0 = -m20 * c02n, n1 = -m10 * c01n, n2 = -m00 * c00n;
    const float pos =
        NonNegativePart(p0) + NonNegativePart(p1) + NonNegativePart(p2) + NonNegativePart(n0) + NonNegativePart(n1) + NonNegativePart(n2);
    const float neg = NegativePart(p0) + NegativePart(p1) + NegativePart(p2) + NegativePart(n0) + NegativePart(n1) + NegativePart(n2);
    const float det = pos + neg;
    // 1e-25f is the smallest float not below 1e-25: the same test as comparing
    // the single-precision square with 1e-25 in double precision.
    const bool invertible = !(det * det < 1e-25f);

    const float invDet = 1.0f / det;
    const float i00 = (c00 - c00n) * invDet;
    const float i01 = (c01 - c01n) * invDet;
    const float i02 = (c02 - c02n) * invDet;
    const float i10 = (m20 * m12 - m10 * m22) * invDet;
    const float i11 = (m00 * m22 - m20 * m02) * invDet;
    const float i12 = (m10 * m02 - m00 * m12) * invDet;
    const float i20 = (m10 * m21 - m20 * m11) * invDet;
    const float i21 = (m20 * m01 - m00 * m21) * invDet;
    const float i22 = (m00 * m11 - m10 * m01) * invDet;
    const float x = -t0 * i00 - t1 * i01 - t2 * i02;
    const float y = -t0 * i10 - t1 * i11 - t2 * i12;
    const float z = -t0 * i20 - t1 * i21 - t2 * i22;
    // The bottom row is (0, 0, 0, 1) whatever the input's holds.
    const float result[16] = {i00, i10, i20, 0.0f, i01, i11, i21, 0.0f, i02, i12, i22, 0.0f, x, y, z, 1.0f};
    // All zero when singular; a mask, not a select, keeps the loop free of branches.
    const uint32_t keep = 0u - (uint32_t)invertible;
    for (int i = 0; i < 16; ++i)
        out[i] = std::bit_cast<float>(std::bit_cast<uint32_t>(result[i]) & keep);
    return invertible;
}
