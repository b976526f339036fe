// 4x4 float matrix, column-major, acting on column vectors: translation sits at
// indices 12, 13 and 14, and in a product A·B the matrix B acts first.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Math/Vector4.h"

// Stores a transform as sixteen floats and declares the operations that build, combine, apply and
// invert it. The class members set up or read one matrix and apply it to a single vector; the free
// functions work across several matrices or arrays of points. The wrappers for product, transpose
// and copy pass their arguments unchanged to the REF functions, so the same aliasing rules hold
// for both. The kernels header is included last because its inline bodies read m_Data and need the
// complete class.
struct Quaternionf;

// Scale class of a transform; kTransformMirrored is added by the Transform code.
enum TransformType : uint8_t
{
    // The values are bits, so 2 | 4 = 6 is a mirrored transform with non-uniform scale. This one
    // is zero and must be compared, since a mask test can't match it.
    kTransformNoScale = 0,
    kTransformUniformScale = 1 << 0,
    kTransformNonUniformScale = 1 << 1,
    kTransformMirrored = 1 << 2,
};

class Matrix4x4f
{
public:
    // Element (row, column) sits at row + column * 4: row 1, column 3 is index 13, the y
    // translation. The inline kernels use unaligned loads, so they need no 16-byte alignment.
    float m_Data[16];

    // Serialized as "Matrix4x4f": "e00" ... "e33" (row, column), row by row,
    // which is not the storage order.
    static const char* GetTypeString() { return "Matrix4x4f"; }
    static constexpr bool MightContainPPtr() { return false; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        static const char* const kNames[16] = {"e00", "e01", "e02", "e03", "e10", "e11", "e12", "e13",
                                               "e20", "e21", "e22", "e23", "e30", "e31", "e32", "e33"};
        // The name index runs along rows while the data index runs down columns: "e03" goes with
        // m_Data[12]. Changing one formula alone would read existing data transposed.
        for (int row = 0; row < 4; ++row)
        {
            for (int column = 0; column < 4; ++column)
                transfer.Transfer(m_Data[row + column * 4], kNames[row * 4 + column]);
        }
    }

    // Leaves all sixteen elements uninitialised; fill the matrix before reading it.
    Matrix4x4f() {}
    explicit Matrix4x4f(const float data[16]);
    explicit Matrix4x4f(const Matrix3x3f& m);

    float& Get(int row, int column) { return m_Data[row + column * 4]; }
    const float& Get(int row, int column) const { return m_Data[row + column * 4]; }
    // Takes a storage index from 0 to 15, not a row: m[4] is row 0 of column 1.
    float& operator[](int index) { return m_Data[index]; }
    const float& operator[](int index) const { return m_Data[index]; }
    float* GetPtr() { return m_Data; }
    const float* GetPtr() const { return m_Data; }

    Matrix4x4f& operator=(const Matrix3x3f& m);
    Matrix4x4f& operator*=(const Matrix4x4f& b);

    static Matrix4x4f CreateIdentity();
    Matrix4x4f& SetIdentity();
    bool IsIdentity(float tolerance = Vector3f::epsilon) const;
    double GetDeterminant() const;

    Matrix4x4f& SetBasis(const Vector3f& x, const Vector3f& y, const Vector3f& z);
    Matrix4x4f& SetBasisTransposed(const Vector3f& x, const Vector3f& y, const Vector3f& z);
    Matrix4x4f& SetPositionAndOrthoNormalBasis(const Vector3f& position, const Vector3f& x, const Vector3f& y, const Vector3f& z);
    Matrix4x4f& SetScale(const Vector3f& s);
    Matrix4x4f& Scale(const Vector3f& s);
    Matrix4x4f& SetTranslate(const Vector3f& t);
    Matrix4x4f& Translate(const Vector3f& t);
    Matrix4x4f& SetTR(const Vector3f& position, const Quaternionf& rotation);
    Matrix4x4f& SetTRS(const Vector3f& position, const Quaternionf& rotation, const Vector3f& scale);
    Matrix4x4f& SetTRInverse(const Vector3f& position, const Quaternionf& rotation);
    Matrix4x4f& SetFromToRotation(const Vector3f& from, const Vector3f& to);

    // Projections map view space (looking down -Z) to the OpenGL clip cube, depth -1..1.
    Matrix4x4f& SetPerspective(float fovYDegrees, float aspect, float zNear, float zFar);
    // Top comes before bottom here, while SetOrtho and SetFrustum take bottom first. All
    // parameters are floats, so a swapped pair still compiles.
    Matrix4x4f& SetPerspective(float left, float right, float top, float bottom, float zNear, float zFar);
    Matrix4x4f& SetPerspectiveCotan(float cotangent, float zNear, float zFar);
    Matrix4x4f& SetOrtho(float left, float right, float bottom, float top, float zNear, float zFar);
    Matrix4x4f& SetFrustum(float left, float right, float bottom, float top, float zNear, float zFar);

    Matrix4x4f& Transpose();
    Matrix4x4f& Copy(const Matrix4x4f& other);

    // The axes are the basis columns as stored and still carry the scale: under a uniform scale of
    // 2 each has length 2.
    Vector3f GetAxisX() const { return Vector3f(m_Data + 0); }
    Vector3f GetAxisY() const { return Vector3f(m_Data + 4); }
    Vector3f GetAxisZ() const { return Vector3f(m_Data + 8); }
    Vector3f GetPosition() const { return Vector3f(m_Data + 12); }
    Vector4f GetRow(int r) const { return Vector4f(Get(r, 0), Get(r, 1), Get(r, 2), Get(r, 3)); }
    Vector4f GetColumn(int c) const { return Vector4f(m_Data[c * 4], m_Data[c * 4 + 1], m_Data[c * 4 + 2], m_Data[c * 4 + 3]); }
    void SetPosition(const Vector3f& p)
    {
        // Only the translation changes; the basis and the bottom row keep their values.
        m_Data[12] = p.x;
        m_Data[13] = p.y;
        m_Data[14] = p.z;
    }

    // Rows 0-2 applied to a point (no division by w) or to a direction.
    Vector3f MultiplyPoint3(const Vector3f& v) const
    {
        return Vector3f(m_Data[0] * v.x + m_Data[4] * v.y + m_Data[8] * v.z + m_Data[12],
                        m_Data[1] * v.x + m_Data[5] * v.y + m_Data[9] * v.z + m_Data[13],
                        m_Data[2] * v.x + m_Data[6] * v.y + m_Data[10] * v.z + m_Data[14]);
    }
    // Leaves out indices 12 to 14, so translation has no effect: with an identity basis and
    // translation (5, 0, 0), the vector (1, 2, 3) stays the same, while MultiplyPoint3 gives (6,
    // 2, 3).
    Vector3f MultiplyVector3(const Vector3f& v) const
    {
        return Vector3f(m_Data[0] * v.x + m_Data[4] * v.y + m_Data[8] * v.z, m_Data[1] * v.x + m_Data[5] * v.y + m_Data[9] * v.z,
                        m_Data[2] * v.x + m_Data[6] * v.y + m_Data[10] * v.z);
    }
    Vector4f MultiplyVector4(const Vector4f& v) const
    {
        // The result is built in a local, so the caller may assign it back to the vector passed
        // in. The bottom row counts here; w = 1 adds the translation and w = 0 drops it.
        Vector4f r;
        for (int i = 0; i < 4; ++i)
            r[i] = m_Data[i] * v.x + m_Data[i + 4] * v.y + m_Data[i + 8] * v.z + m_Data[i + 12] * v.w;
        return r;
    }
    // The point with division by w; false (and zero) when |w| is at most 1e-7.
    bool PerspectiveMultiplyPoint3(const Vector3f& v, Vector3f& output) const;

    static const Matrix4x4f identity;
};

Matrix4x4f operator*(const Matrix4x4f& a, const Matrix4x4f& b);

// The scalar path of the body writes out[0] and then reads lhs[0] and rhs[0] again for later
// elements, which is why result must not be a or b.
inline void MultiplyMatrices4x4REF(const Matrix4x4f* a, const Matrix4x4f* b, Matrix4x4f* result);
void MultiplyMatrices3x4(const Matrix4x4f& a, const Matrix4x4f& b, Matrix4x4f& result);
void MultiplyMatrixArray4x4REF(const Matrix4x4f* a, const Matrix4x4f* b, Matrix4x4f* result, size_t count);
void MultiplyMatrixArrayWithBase4x4REF(const Matrix4x4f* base, const Matrix4x4f* a, const Matrix4x4f* b, Matrix4x4f* result, size_t count);
void TransposeMatrix4x4REF(const Matrix4x4f* source, Matrix4x4f* destination);
void CopyMatrixREF(const float* source, float* destination);

inline void MultiplyMatrices4x4(const Matrix4x4f* a, const Matrix4x4f* b, Matrix4x4f* result)
{
    MultiplyMatrices4x4REF(a, b, result);
}
inline void TransposeMatrix4x4(const Matrix4x4f* source, Matrix4x4f* destination)
{
    TransposeMatrix4x4REF(source, destination);
}
inline void CopyMatrix(const float* source, float* destination)
{
    CopyMatrixREF(source, destination);
}

// General inverse by Gauss-Jordan elimination; source and destination may be the same.
inline bool InvertMatrix4x4_Full(const float* source, float* destination);
// Inverse of an affine transform; source and destination must differ.
inline bool InvertMatrix4x4_General3D(const float* source, float* destination);

TransformType ComputeTransformType(const Matrix4x4f& m, float tolerance = Vector3f::epsilon);
float ComputeUniformScale(const Matrix4x4f& m);
bool CompareApproximately(const Matrix4x4f& a, const Matrix4x4f& b, float tolerance = Vector3f::epsilon);

void TransformPoints3x3(const Matrix4x4f& m, const Vector3f* in, Vector3f* out, size_t count);
void TransformPoints3x4(const Matrix4x4f& m, const Vector3f* in, Vector3f* out, size_t count);
void TransformPoints3x3(const Matrix4x4f& m, const Vector3f* in, size_t inStride, Vector3f* out, size_t outStride, size_t count);
void TransformPoints3x4(const Matrix4x4f& m, const Vector3f* in, size_t inStride, Vector3f* out, size_t outStride, size_t count);

// The hot kernels are inline so that loops over many matrices pipeline.
#include "Runtime/Math/Matrix4x4Kernels.h"
