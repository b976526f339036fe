/*
 * Builds, combines and classifies 4x4 transforms and runs them over arrays of points. Matrices are
 * column-major and act on column vectors, with the translation in column 3. Scale and Translate
 * multiply on the right, so their effect reaches a point before the existing matrix; the Set
 * functions replace the whole matrix. Products and transposes that may overwrite their own input
 * go through a temporary. The TransformPoints functions share one strided template that handles
 * four points at a time where SSE2 is available.
 */
#include "Runtime/Math/Matrix4x4.h"

#include <cmath>
#include <cstring>

#include "Runtime/Math/Quaternion.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace
{
// Constant-initialised, so SetIdentity and CreateIdentity work even while other static objects are
// being constructed, when the identity object may not exist yet.
const float kIdentityData[16] = {1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f};
}

const Matrix4x4f Matrix4x4f::identity(kIdentityData);

Matrix4x4f::Matrix4x4f(const float data[16])
{
    // Expects the sixteen floats in column-major order, with the translation in entries 12 to 14.
    std::memcpy(m_Data, data, sizeof(m_Data));
}

Matrix4x4f::Matrix4x4f(const Matrix3x3f& m)
{
    *this = m;
}

Matrix4x4f& Matrix4x4f::operator=(const Matrix3x3f& m)
{
    for (int c = 0; c < 3; ++c)
    {
        for (int r = 0; r < 3; ++r)
            Get(r, c) = m.Get(r, c);
        // Completes the affine form: no translation, and a bottom row of 0 0 0 1 once the corner
        // is set.
        Get(3, c) = 0.0f;
        Get(c, 3) = 0.0f;
    }
    Get(3, 3) = 1.0f;
    return *this;
}

Matrix4x4f& Matrix4x4f::operator*=(const Matrix4x4f& b)
{
    // this is both operand and destination, so the product is collected separately before it
    // replaces the matrix.
    Matrix4x4f tmp;
    MultiplyMatrices4x4REF(this, &b, &tmp);
    *this = tmp;
    return *this;
}

Matrix4x4f operator*(const Matrix4x4f& a, const Matrix4x4f& b)
{
    Matrix4x4f r;
    MultiplyMatrices4x4REF(&a, &b, &r);
    return r;
}

Matrix4x4f Matrix4x4f::CreateIdentity()
{
    return Matrix4x4f(kIdentityData);
}

Matrix4x4f& Matrix4x4f::SetIdentity()
{
    std::memcpy(m_Data, kIdentityData, sizeof(m_Data));
    return *this;
}

bool Matrix4x4f::IsIdentity(float tolerance) const
{
    for (int i = 0; i < 16; ++i)
        if (!(std::fabs(m_Data[i] - kIdentityData[i]) <= tolerance))
            return false;
    return true;
}

double Matrix4x4f::GetDeterminant() const
{
    // Worked in double to keep rounding low where large products nearly cancel. The six minors s0
    // to s5 are shared by the four cofactors c0 to c3, whose signs alternate in the final sum.
    double m[4][4];
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            m[r][c] = Get(r, c);
    // Expansion along row 0 over 2x2 minors of rows 2 and 3.
    double s0 = m[2][0] * m[3][1] - m[2][1] * m[3][0];
    double s1 = m[2][0] * m[3][2] - m[2][2] * m[3][0];
    double s2 = m[2][0] * m[3][3] - m[2][3] * m[3][0];
    double s3 = m[2][1] * m[3][2] - m[2][2] * m[3][1];
    double s4 = m[2][1] * m[3][3] - m[2][3] * m[3][1];
    double s5 = m[2][2] * m[3][3] - m[2][3] * m[3][2];
    double c0 = m[1][1] * s5 - m[1][2] * s4 + m[1][3] * s3;
    double c1 = m[1][0] * s5 - m[1][2] * s2 + m[1][3] * s1;
    double c2 = m[1][0] * s4 - m[1][1] * s2 + m[1][3] * s0;
    double c3 = m[1][0] * s3 - m[1][1] * s1 + m[1][2] * s0;
    return m[0][0] * c0 - m[0][1] * c1 + m[0][2] * c2 - m[0][3] * c3;
}

Matrix4x4f& Matrix4x4f::SetBasis(const Vector3f& x, const Vector3f& y, const Vector3f& z)
{
    return SetPositionAndOrthoNormalBasis(Vector3f::zero, x, y, z);
}

Matrix4x4f& Matrix4x4f::SetBasisTransposed(const Vector3f& x, const Vector3f& y, const Vector3f& z)
{
    SetPositionAndOrthoNormalBasis(Vector3f::zero, x, y, z);
    // Only the upper-left block is flipped; the translation is zero and the bottom row stays 0 0 0
    // 1.
    for (int r = 0; r < 3; ++r)
        for (int c = r + 1; c < 3; ++c)
            std::swap(Get(r, c), Get(c, r));
    return *this;
}

Matrix4x4f& Matrix4x4f::SetPositionAndOrthoNormalBasis(const Vector3f& position, const Vector3f& x, const Vector3f& y, const Vector3f& z)
{
    for (int r = 0; r < 3; ++r)
    {
        // The axes are stored as given. Nothing checks or enforces that they are orthonormal, so
        // code that depends on it must pass suitable vectors.
        Get(r, 0) = x[r];
        Get(r, 1) = y[r];
        Get(r, 2) = z[r];
        Get(r, 3) = position[r];
    }
    Get(3, 0) = 0.0f;
    Get(3, 1) = 0.0f;
    Get(3, 2) = 0.0f;
    Get(3, 3) = 1.0f;
    return *this;
}

Matrix4x4f& Matrix4x4f::SetScale(const Vector3f& s)
{
    SetIdentity();
    Get(0, 0) = s.x;
    Get(1, 1) = s.y;
    Get(2, 2) = s.z;
    return *this;
}

Matrix4x4f& Matrix4x4f::Scale(const Vector3f& s)
{
    // All four rows are scaled, so the result is still this · S when the bottom row is that of a
    // projection. The translation column is unaffected.
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 4; ++r)
            Get(r, c) *= s[c];
    return *this;
}

Matrix4x4f& Matrix4x4f::SetTranslate(const Vector3f& t)
{
    SetIdentity();
    SetPosition(t);
    return *this;
}

Matrix4x4f& Matrix4x4f::Translate(const Vector3f& t)
{
    // Computes this · T, so t is measured in the matrix's own space: after a scale of 2,
    // translating by (1, 0, 0) moves the result by 2. Only column 3 is written and columns 0 to 2
    // are read, so the update works in place.
    for (int r = 0; r < 4; ++r)
        Get(r, 3) += Get(r, 0) * t.x + Get(r, 1) * t.y + Get(r, 2) * t.z;
    return *this;
}

Matrix4x4f& Matrix4x4f::SetTR(const Vector3f& position, const Quaternionf& rotation)
{
    QuaternionToMatrix(rotation, *this);
    SetPosition(position);
    return *this;
}

Matrix4x4f& Matrix4x4f::SetTRS(const Vector3f& position, const Quaternionf& rotation, const Vector3f& scale)
{
    QuaternionToMatrix(rotation, *this);
    // Scaling the rotation's columns gives T · R · S: a point is scaled first, then rotated, then
    // moved. Column 3 is not scaled, so the position is applied at full size.
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r)
            Get(r, c) *= scale[c];
    SetPosition(position);
    return *this;
}

Matrix4x4f& Matrix4x4f::SetTRInverse(const Vector3f& position, const Quaternionf& rotation)
{
    // The inverse of T · R is R⁻¹ · T⁻¹. The conjugate is the inverse rotation only for a unit
    // quaternion. Translate then multiplies on the right, which sends the negated position through
    // the inverse rotation and maps position to the origin.
    QuaternionToMatrix(Conjugate(rotation), *this);
    Translate(-position);
    return *this;
}

Matrix4x4f& Matrix4x4f::SetFromToRotation(const Vector3f& from, const Vector3f& to)
{
    Matrix3x3f m;
    m.SetFromToRotation(from, to);
    *this = m;
    return *this;
}

Matrix4x4f& Matrix4x4f::SetPerspective(float fovYDegrees, float aspect, float zNear, float zFar)
{
    // Half the vertical field of view sets the scale. For 90 degrees the cotangent is 1, and an
    // aspect of 2 makes the x scale 0.5.
    float radians = Deg2Rad(fovYDegrees * 0.5f);
    float cotangent = std::cos(radians) / std::sin(radians);
    SetPerspectiveCotan(cotangent, zNear, zFar);
    // Has to follow SetPerspectiveCotan, which clears the matrix and stores the same cotangent for
    // x and y.
    Get(0, 0) = cotangent / aspect;
    return *this;
}

Matrix4x4f& Matrix4x4f::SetPerspectiveCotan(float cotangent, float zNear, float zFar)
{
    std::memset(m_Data, 0, sizeof(m_Data));
    // Negative for zFar > zNear, and zero when the planes coincide, so they must differ. The view
    // looks down -z and depth runs from -1 to 1: with zNear = 1 and zFar = 3 the two depth terms
    // are -2 and -3, so z = -1 gives -1 / 1 and z = -3 gives 3 / 3.
    float deltaZ = zNear - zFar;
    Get(0, 0) = cotangent;
    Get(1, 1) = cotangent;
    Get(2, 2) = (zNear + zFar) / deltaZ;
    Get(2, 3) = 2.0f * zNear * zFar / deltaZ;
    Get(3, 2) = -1.0f;
    return *this;
}

Matrix4x4f& Matrix4x4f::SetPerspective(float left, float right, float top, float bottom, float zNear, float zFar)
{
    // This overload takes top before bottom, the reverse of SetFrustum, hence the swapped
    // arguments.
    return SetFrustum(left, right, bottom, top, zNear, zFar);
}

Matrix4x4f& Matrix4x4f::SetFrustum(float left, float right, float bottom, float top, float zNear, float zFar)
{
    std::memset(m_Data, 0, sizeof(m_Data));
    Get(0, 0) = 2.0f * zNear / (right - left);
    // Shifts an off-centre window into the middle; it is zero when left and right are symmetric,
    // as the matching y term is for top and bottom. Opposite edges must differ, or the divisions
    // fail.
    Get(0, 2) = (right + left) / (right - left);
    Get(1, 1) = 2.0f * zNear / (top - bottom);
    Get(1, 2) = (top + bottom) / (top - bottom);
    Get(2, 2) = -(zFar + zNear) / (zFar - zNear);
    Get(2, 3) = -(2.0f * zFar * zNear) / (zFar - zNear);
    Get(3, 2) = -1.0f;
    return *this;
}

Matrix4x4f& Matrix4x4f::SetOrtho(float left, float right, float bottom, float top, float zNear, float zFar)
{
    std::memset(m_Data, 0, sizeof(m_Data));
    Get(0, 0) = 2.0f / (right - left);
    // Together with the scale this maps left to -1 and right to 1. For 0 and 4 the scale is 0.5
    // and the offset -1, so x = 4 gives 1. The bottom row leaves w at 1, so nothing shrinks with
    // distance.
    Get(0, 3) = -(right + left) / (right - left);
    Get(1, 1) = 2.0f / (top - bottom);
    Get(1, 3) = -(top + bottom) / (top - bottom);
    Get(2, 2) = -2.0f / (zFar - zNear);
    Get(2, 3) = -(zFar + zNear) / (zFar - zNear);
    Get(3, 3) = 1.0f;
    return *this;
}

Matrix4x4f& Matrix4x4f::Transpose()
{
    TransposeMatrix4x4REF(this, this);
    return *this;
}

Matrix4x4f& Matrix4x4f::Copy(const Matrix4x4f& other)
{
    CopyMatrixREF(other.m_Data, m_Data);
    return *this;
}

bool Matrix4x4f::PerspectiveMultiplyPoint3(const Vector3f& v, Vector3f& output) const
{
    // The bottom row gives the homogeneous w. Its absolute value is tested, so points with
    // negative w are projected too. A w near zero, or NaN, yields the zero vector and false.
    float w = m_Data[3] * v.x + m_Data[7] * v.y + m_Data[11] * v.z + m_Data[15];
    if (std::fabs(w) > 1.0e-7f)
    {
        output = MultiplyPoint3(v) / w;
        return true;
    }
    output = Vector3f::zero;
    return false;
}

void MultiplyMatrices3x4(const Matrix4x4f& a, const Matrix4x4f& b, Matrix4x4f& result)
{
    for (int j = 0; j < 4; ++j)
    {
        for (int i = 0; i < 3; ++i)
        {
            // The bottom rows of a and b are taken as 0 0 0 1 and not read, so this suits affine
            // matrices only. Elements go straight into result, which therefore must not be a or b.
            float v = a.Get(i, 0) * b.Get(0, j) + a.Get(i, 1) * b.Get(1, j) + a.Get(i, 2) * b.Get(2, j);
            if (j == 3)
                v += a.Get(i, 3);
            result.Get(i, j) = v;
        }
    }
    result.Get(3, 0) = 0.0f;
    result.Get(3, 1) = 0.0f;
    result.Get(3, 2) = 0.0f;
    result.Get(3, 3) = 1.0f;
}

void MultiplyMatrixArray4x4REF(const Matrix4x4f* a, const Matrix4x4f* b, Matrix4x4f* result, size_t count)
{
    for (size_t i = 0; i < count; ++i)
        MultiplyMatrices4x4REF(a + i, b + i, result + i);
}

void MultiplyMatrixArrayWithBase4x4REF(const Matrix4x4f* base, const Matrix4x4f* a, const Matrix4x4f* b, Matrix4x4f* result, size_t count)
{
    for (size_t i = 0; i < count; ++i)
    {
        // Computes base · a[i] · b[i]. The first product needs a temporary of its own, since b[i]
        // still has to be applied to it.
        Matrix4x4f tmp;
        MultiplyMatrices4x4REF(base, a + i, &tmp);
        MultiplyMatrices4x4REF(&tmp, b + i, result + i);
    }
}

void TransposeMatrix4x4REF(const Matrix4x4f* source, Matrix4x4f* destination)
{
    // The temporary allows source and destination to be the same matrix, as Transpose uses it.
    Matrix4x4f tmp;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            tmp.Get(r, c) = source->Get(c, r);
    *destination = tmp;
}

void CopyMatrixREF(const float* source, float* destination)
{
    // memmove permits overlapping buffers, so copying a matrix onto itself is fine.
    std::memmove(destination, source, sizeof(float) * 16);
}

TransformType ComputeTransformType(const Matrix4x4f& m, float tolerance)
{
    // Axis lengths carry no sign, so a mirrored axis counts by its size alone, and skew between
    // the axes is not detected.
    float lx = Magnitude(m.GetAxisX());
    float ly = Magnitude(m.GetAxisY());
    float lz = Magnitude(m.GetAxisZ());
    float minScale = std::min(lx, std::min(ly, lz));
    float maxScale = std::max(lx, std::max(ly, lz));
    if (minScale >= 1.0 - (double)tolerance && maxScale <= 1.0 + (double)tolerance)
        return kTransformNoScale;
    // The zero check guards the division; a matrix with a collapsed axis is classed as
    // non-uniform. Lengths 2, 2, 2 have a ratio of 1 and count as uniform, while 1, 1, 2 have a
    // ratio of 2 and do not, given a small tolerance.
    if (minScale != 0.0f && maxScale / minScale < 1.0f + tolerance)
        return kTransformUniformScale;
    return kTransformNonUniformScale;
}

float ComputeUniformScale(const Matrix4x4f& m)
{
    // Reads the x axis only, so the answer describes the whole matrix only when its scale is
    // uniform.
    return Magnitude(m.GetAxisX());
}

bool CompareApproximately(const Matrix4x4f& a, const Matrix4x4f& b, float tolerance)
{
    for (int i = 0; i < 16; ++i)
        if (!(std::fabs(a.m_Data[i] - b.m_Data[i]) <= tolerance))
            return false;
    return true;
}

namespace
{
#if defined(__SSE2__)
inline __m128 LoadXY(const char* p)
{
    // Moves exactly eight bytes, x and y, with no alignment requirement. Together with the
    // separate four-byte loads of z, a point at the very end of a buffer is read without going
    // past it.
    return _mm_castpd_ps(_mm_load_sd(reinterpret_cast<const double*>(p)));
}
#endif

// Points are taken four at a time into x, y and z vectors, so the matrix
// elements are broadcast once for the whole run rather than the coordinates
// once per point. A block is read whole before it is written, so in and out
// may be the same array.
template <bool kTranslate>
inline void TransformPointsStrided(const Matrix4x4f& m, const Vector3f* in, size_t inStride, Vector3f* out, size_t outStride, size_t count)
{
    // Strides count bytes, not elements, so the pointers advance as char.
    const char* src = reinterpret_cast<const char*>(in);
    char* dst = reinterpret_cast<char*>(out);
    size_t i = 0;
#if defined(__SSE2__)
    const float* e = m.m_Data;
    const __m128 m00 = _mm_set1_ps(e[0]), m10 = _mm_set1_ps(e[1]), m20 = _mm_set1_ps(e[2]);
    const __m128 m01 = _mm_set1_ps(e[4]), m11 = _mm_set1_ps(e[5]), m21 = _mm_set1_ps(e[6]);
    const __m128 m02 = _mm_set1_ps(e[8]), m12 = _mm_set1_ps(e[9]), m22 = _mm_set1_ps(e[10]);
    // Without translation the last column becomes zero, which lets directions and points share the
    // same arithmetic.
    const __m128 m03 = _mm_set1_ps(kTranslate ? e[12] : 0.0f);
    const __m128 m13 = _mm_set1_ps(kTranslate ? e[13] : 0.0f);
    const __m128 m23 = _mm_set1_ps(kTranslate ? e[14] : 0.0f);
    // Six points make one block here and leave two for the scalar loop. In-place use needs equal
    // strides: a larger outStride would overwrite points not yet read.
    for (; i + 4 <= count; i += 4, src += 4 * inStride, dst += 4 * outStride)
    {
        const char* p0 = src;
        const char* p1 = src + inStride;
        const char* p2 = src + 2 * inStride;
        const char* p3 = src + 3 * inStride;
        const __m128 xy01 = _mm_unpacklo_ps(LoadXY(p0), LoadXY(p1)); // x0 x1 y0 y1
        const __m128 xy23 = _mm_unpacklo_ps(LoadXY(p2), LoadXY(p3)); // x2 x3 y2 y3
        const __m128 x = _mm_movelh_ps(xy01, xy23);
        // The operands are reversed because movehl puts the upper half of its second argument
        // first; this yields y0 y1 y2 y3.
        const __m128 y = _mm_movehl_ps(xy23, xy01);
        const __m128 z01 =
            _mm_unpacklo_ps(_mm_load_ss(reinterpret_cast<const float*>(p0 + 8)), _mm_load_ss(reinterpret_cast<const float*>(p1 + 8)));
        const __m128 z23 =
            _mm_unpacklo_ps(_mm_load_ss(reinterpret_cast<const float*>(p2 + 8)), _mm_load_ss(reinterpret_cast<const float*>(p3 + 8)));
        const __m128 z = _mm_movelh_ps(z01, z23);

        __m128 rx = _mm_add_ps(_mm_add_ps(_mm_mul_ps(m00, x), _mm_mul_ps(m01, y)), _mm_add_ps(_mm_mul_ps(m02, z), m03));
        __m128 ry = _mm_add_ps(_mm_add_ps(_mm_mul_ps(m10, x), _mm_mul_ps(m11, y)), _mm_add_ps(_mm_mul_ps(m12, z), m13));
        __m128 rz = _mm_add_ps(_mm_add_ps(_mm_mul_ps(m20, x), _mm_mul_ps(m21, y)), _mm_add_ps(_mm_mul_ps(m22, z), m23));

        float* o0 = reinterpret_cast<float*>(dst);
        float* o1 = reinterpret_cast<float*>(dst + outStride);
        float* o2 = reinterpret_cast<float*>(dst + 2 * outStride);
        float* o3 = reinterpret_cast<float*>(dst + 3 * outStride);
        const __m128 lo = _mm_unpacklo_ps(rx, ry); // x0 y0 x1 y1
        const __m128 hi = _mm_unpackhi_ps(rx, ry); // x2 y2 x3 y3
        // Each point is written as eight bytes plus four, so other data lying between strided
        // points is preserved.
        _mm_storel_pi(reinterpret_cast<__m64*>(o0), lo);
        _mm_storeh_pi(reinterpret_cast<__m64*>(o1), lo);
        _mm_storel_pi(reinterpret_cast<__m64*>(o2), hi);
        _mm_storeh_pi(reinterpret_cast<__m64*>(o3), hi);
        _mm_store_ss(o0 + 2, rz);
        // store_ss writes only the lowest lane, so z1, z2 and z3 are each moved down there first.
        _mm_store_ss(o1 + 2, _mm_shuffle_ps(rz, rz, _MM_SHUFFLE(1, 1, 1, 1)));
        _mm_store_ss(o2 + 2, _mm_movehl_ps(rz, rz));
        _mm_store_ss(o3 + 2, _mm_shuffle_ps(rz, rz, _MM_SHUFFLE(3, 3, 3, 3)));
    }
#endif
    for (; i < count; ++i, src += inStride, dst += outStride)
    {
        // Copied before the write, since src and dst may be the same point. This loop takes the
        // last zero to three points, or all of them without SSE2.
        const Vector3f p = *reinterpret_cast<const Vector3f*>(src);
        *reinterpret_cast<Vector3f*>(dst) = kTranslate ? m.MultiplyPoint3(p) : m.MultiplyVector3(p);
    }
}
} // namespace

void TransformPoints3x3(const Matrix4x4f& m, const Vector3f* in, Vector3f* out, size_t count)
{
    // Ignores the translation, as directions and offsets require; the points are tightly packed.
    TransformPointsStrided<false>(m, in, sizeof(Vector3f), out, sizeof(Vector3f), count);
}

void TransformPoints3x4(const Matrix4x4f& m, const Vector3f* in, Vector3f* out, size_t count)
{
    TransformPointsStrided<true>(m, in, sizeof(Vector3f), out, sizeof(Vector3f), count);
}

void TransformPoints3x3(const Matrix4x4f& m, const Vector3f* in, size_t inStride, Vector3f* out, size_t outStride, size_t count)
{
    TransformPointsStrided<false>(m, in, inStride, out, outStride, count);
}

void TransformPoints3x4(const Matrix4x4f& m, const Vector3f* in, size_t inStride, Vector3f* out, size_t outStride, size_t count)
{
    // Separate byte strides let positions be read from and written to interleaved vertex data;
    // each stride has to leave room for a Vector3f.
    TransformPointsStrided<true>(m, in, inStride, out, outStride, count);
}
