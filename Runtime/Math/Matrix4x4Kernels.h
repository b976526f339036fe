// Inline bodies of the 4x4 product and inverses (included by Matrix4x4.h).
#pragma once

#include <cmath>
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

#if defined(__SSE2__)
namespace MatrixKernels
{
// (a.y, a.z, a.x) and (a.z, a.x, a.y) rotations of the first three lanes.
inline __m128 YZX(__m128 a)
{
    return _mm_shuffle_ps(a, a, _MM_SHUFFLE(3, 0, 2, 1));
}
inline __m128 ZXY(__m128 a)
{
    return _mm_shuffle_ps(a, a, _MM_SHUFFLE(3, 1, 0, 2));
}
} // namespace MatrixKernels

inline bool InvertMatrix4x4_General3D(const float* in, float* out)
{
    using namespace MatrixKernels;
    // Everything is read before anything is written. Rows of the 3x3 block
    // (lane 3 holds the translation, which the products below mask out).
    const __m128 c0 = _mm_loadu_ps(in + 0);
    const __m128 c1 = _mm_loadu_ps(in + 4);
    const __m128 c2 = _mm_loadu_ps(in + 8);
    const __m128 t = _mm_loadu_ps(in + 12);
    const __m128 lo01 = _mm_unpacklo_ps(c0, c1); // m00 m01 m10 m11
    const __m128 lo2t = _mm_unpacklo_ps(c2, t);  // m02 t0  m12 t1
    const __m128 hi01 = _mm_unpackhi_ps(c0, c1); // m20 m21 .   .
    const __m128 hi2t = _mm_unpackhi_ps(c2, t);  // m22 t2  .   .
    const __m128 r0 = _mm_movelh_ps(lo01, lo2t);
    const __m128 r1 = _mm_movehl_ps(lo2t, lo01);
    const __m128 r2 = _mm_movelh_ps(hi01, hi2t);

    const __m128 r0yzx = YZX(r0), r0zxy = ZXY(r0);
    const __m128 r1yzx = YZX(r1), r1zxy = ZXY(r1);
    const __m128 r2yzx = YZX(r2), r2zxy = ZXY(r2);
    const __m128 r1r2Even = _mm_mul_ps(r1yzx, r2zxy);
    const __m128 r1r2Odd = _mm_mul_ps(r1zxy, r2yzx);

    // The six signed triple products r0_i·r1_j·r2_k, summed apart by sign to
    // limit cancellation.
    const __m128 keepXYZ = _mm_castsi128_ps(_mm_setr_epi32(-1, -1, -1, 0));
    const __m128 zero = _mm_setzero_ps();
    const __m128 even = _mm_and_ps(_mm_mul_ps(r0, r1r2Even), keepXYZ);
    const __m128 minusOdd = _mm_and_ps(_mm_sub_ps(zero, _mm_mul_ps(r0, r1r2Odd)), keepXYZ);
    const __m128 positive = _mm_add_ps(_mm_max_ps(even, zero), _mm_max_ps(minusOdd, zero));
    const __m128 negative = _mm_add_ps(_mm_min_ps(even, zero), _mm_min_ps(minusOdd, zero));
    // Both horizontal sums at once: lanes 0 and 1 end up holding pos and neg.
    __m128 sums = _mm_add_ps(_mm_unpacklo_ps(positive, negative), _mm_unpackhi_ps(positive, negative));
    sums = _mm_add_ps(sums, _mm_movehl_ps(sums, sums));
    const float pos = _mm_cvtss_f32(sums);
    const float neg = _mm_cvtss_f32(_mm_shuffle_ps(sums, sums, 1));
    const float det = pos + neg;

    if ((double)(det * det) < 1e-25)
    {
        std::memset(out, 0, sizeof(float) * 16);
        return false;
    }

    // Columns of the inverse are cross products of the rows, over det.
    const __m128 invDet = _mm_set1_ps(1.0f / det);
    const __m128 col0 = _mm_and_ps(_mm_mul_ps(_mm_sub_ps(r1r2Even, r1r2Odd), invDet), keepXYZ);
    const __m128 col1 = _mm_and_ps(_mm_mul_ps(_mm_sub_ps(_mm_mul_ps(r2yzx, r0zxy), _mm_mul_ps(r2zxy, r0yzx)), invDet), keepXYZ);
    const __m128 col2 = _mm_and_ps(_mm_mul_ps(_mm_sub_ps(_mm_mul_ps(r0yzx, r1zxy), _mm_mul_ps(r0zxy, r1yzx)), invDet), keepXYZ);
    // translation = -(inverse 3x3)·t, and the bottom row (0, 0, 0, 1) whatever the input's holds.
    __m128 translation = _mm_add_ps(_mm_add_ps(_mm_mul_ps(col0, _mm_shuffle_ps(t, t, 0x00)), _mm_mul_ps(col1, _mm_shuffle_ps(t, t, 0x55))),
                                    _mm_mul_ps(col2, _mm_shuffle_ps(t, t, 0xAA)));
    translation = _mm_or_ps(_mm_and_ps(_mm_sub_ps(zero, translation), keepXYZ), _mm_setr_ps(0.0f, 0.0f, 0.0f, 1.0f));
    _mm_storeu_ps(out + 0, col0);
    _mm_storeu_ps(out + 4, col1);
    _mm_storeu_ps(out + 8, col2);
    _mm_storeu_ps(out + 12, translation);
    return true;
}
#else
inline bool InvertMatrix4x4_General3D(const float* in, float* out)
{
    // The input is read whole first, so the compiler need not reload it after each store.
    const float m00 = in[0], m10 = in[1], m20 = in[2];
    const float m01 = in[4], m11 = in[5], m21 = in[6];
    const float m02 = in[8], m12 = in[9], m22 = in[10];
    const float t0 = in[12], t1 = in[13], t2 = in[14];

    // Positive and negative triple products summed apart to limit cancellation
    // (selects rather than branches: the signs follow no pattern).
    const float terms[6] = {m00 * m11 * m22, m10 * m21 * m02, m20 * m01 * m12, -m20 * m11 * m02, -m10 * m01 * m22, -m00 * m21 * m12};
    float pos = 0.0f;
    float neg = 0.0f;
    for (float t : terms)
    {
        pos += t >= 0.0f ? t : 0.0f;
        neg += t < 0.0f ? t : 0.0f;
    }
    const float det = pos + neg;

    if ((double)(det * det) < 1e-25)
    {
        std::memset(out, 0, sizeof(float) * 16);
        return false;
    }

    const float invDet = 1.0f / det;
    const float i00 = (m11 * m22 - m21 * m12) * invDet;
    const float i01 = -(m01 * m22 - m21 * m02) * invDet;
    const float i02 = (m01 * m12 - m11 * m02) * invDet;
    const float i10 = -(m10 * m22 - m20 * m12) * invDet;
    const float i11 = (m00 * m22 - m20 * m02) * invDet;
    const float i12 = -(m00 * m12 - m10 * m02) * invDet;
    const float i20 = (m10 * m21 - m20 * m11) * invDet;
    const float i21 = -(m00 * m21 - m20 * m01) * invDet;
    const float i22 = (m00 * m11 - m10 * m01) * invDet;

    out[0] = i00;
    out[1] = i10;
    out[2] = i20;
    out[3] = 0.0f;
    out[4] = i01;
    out[5] = i11;
    out[6] = i21;
    out[7] = 0.0f;
    out[8] = i02;
    out[9] = i12;
    out[10] = i22;
    out[11] = 0.0f;
    out[12] = -(t0 * i00 + t1 * i01 + t2 * i02);
    out[13] = -(t0 * i10 + t1 * i11 + t2 * i12);
    out[14] = -(t0 * i20 + t1 * i21 + t2 * i22);
    out[15] = 1.0f; // whatever the input's bottom row holds
    return true;
}
#endif
