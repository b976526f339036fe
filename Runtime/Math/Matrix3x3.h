// 3x3 float matrix, column-major, acting on column vectors.
#pragma once

#include "Runtime/Math/Vector3.h"

// A declaration is enough, since only references to the 4x4 type appear here.
class Matrix4x4f;

// The setters and in-place operators return the matrix itself so that calls can be chained; Invert
// and InvertTranspose return success instead.
class Matrix3x3f
{
public:
    // Element (row, column) sits at row + 3 · column, so (0, 2) is entry 6. Code that uses GetPtr
    // or operator[] depends on this layout.
    float m_Data[9];

    // Leaves the elements uninitialised; write them all before reading.
    Matrix3x3f() {}
    // Arguments are given row by row, as a matrix is written on paper, while storage runs column
    // by column.
    Matrix3x3f(float m00, float m01, float m02, float m10, float m11, float m12, float m20, float m21, float m22)
    {
        Get(0, 0) = m00;
        Get(0, 1) = m01;
        Get(0, 2) = m02;
        Get(1, 0) = m10;
        Get(1, 1) = m11;
        Get(1, 2) = m12;
        Get(2, 0) = m20;
        Get(2, 1) = m21;
        Get(2, 2) = m22;
    }
    explicit Matrix3x3f(const Matrix4x4f& m);

    float& Get(int row, int column) { return m_Data[row + column * 3]; }
    const float& Get(int row, int column) const { return m_Data[row + column * 3]; }
    // A flat index, not a row: m[1] is row 1, column 0. It is not range checked.
    float& operator[](int index) { return m_Data[index]; }
    const float& operator[](int index) const { return m_Data[index]; }
    float* GetPtr() { return m_Data; }
    const float* GetPtr() const { return m_Data; }

    // A column is three adjacent floats, so it can be read straight from storage; a row has to be
    // gathered.
    Vector3f GetColumn(int c) const { return Vector3f(m_Data + c * 3); }
    Vector3f GetRow(int r) const { return Vector3f(Get(r, 0), Get(r, 1), Get(r, 2)); }

    Matrix3x3f& operator=(const Matrix4x4f& m);
    Matrix3x3f& operator*=(float f);
    Matrix3x3f& operator*=(const Matrix3x3f& b);
    Matrix3x3f& operator*=(const Matrix4x4f& b);

    Matrix3x3f& SetIdentity();
    Matrix3x3f& SetZero();
    Matrix3x3f& SetBasis(const Vector3f& x, const Vector3f& y, const Vector3f& z);
    Matrix3x3f& SetBasisTransposed(const Vector3f& x, const Vector3f& y, const Vector3f& z);
    Matrix3x3f& SetScale(const Vector3f& s);
    Matrix3x3f& Scale(const Vector3f& s);
    Matrix3x3f& SetAxisAngle(const Vector3f& axis, float angle);
    Matrix3x3f& SetFromToRotation(const Vector3f& from, const Vector3f& to);
    Matrix3x3f& Transpose();

    bool IsIdentity(float tolerance = Vector3f::epsilon) const;
    float GetDeterminant() const;
    bool Invert();
    bool InvertTranspose();

    Vector3f MultiplyVector3(const Vector3f& v) const
    {
        return Vector3f(m_Data[0] * v.x + m_Data[3] * v.y + m_Data[6] * v.z, m_Data[1] * v.x + m_Data[4] * v.y + m_Data[7] * v.z,
                        m_Data[2] * v.x + m_Data[5] * v.y + m_Data[8] * v.z);
    }
    // A 3x3 matrix holds no translation, so points and directions transform alike.
    Vector3f MultiplyPoint3(const Vector3f& v) const { return MultiplyVector3(v); }
    Vector3f MultiplyVector3Transpose(const Vector3f& v) const
    {
        // Dotting with the columns multiplies by the transpose without building it. For a pure
        // rotation this undoes MultiplyVector3.
        return Vector3f(Dot(GetColumn(0), v), Dot(GetColumn(1), v), Dot(GetColumn(2), v));
    }

    static const Matrix3x3f identity;
    static const Matrix3x3f zero;
};

Matrix3x3f operator*(const Matrix3x3f& a, const Matrix3x3f& b);

// Rotation about a unit axis, written column-major into nine floats.
void GetRotMatrixNormVec(float* out, const float* axis, float angle);
// The rotation turning the direction from into the direction to; out[row][column].
void fromToRotation(const float from[3], const float to[3], float out[3][3]);

// Euler angles (x, y, z) mean Ry(y)·Rx(x)·Rz(z), in radians.
void EulerToMatrix(const Vector3f& angles, Matrix3x3f& m);
// Returns false near x = ±90 degrees, where z is reported as 0 and y carries the combined turn.
bool MatrixToEuler(const Matrix3x3f& m, Vector3f& angles);

// Returns false when no rotation can be formed, so check the result before relying on *m.
bool LookRotationToMatrix(const Vector3f& view, const Vector3f& up, Matrix3x3f* m);
void OrthoNormalize(Matrix3x3f& m);
