// A fixed-depth stack of 4x4 matrices; the scripting API keeps one each for
// the view, world and projection matrices around immediate-mode drawing.
#pragma once

#include "Runtime/Math/Matrix4x4.h"

class MatrixStack
{
public:
    enum
    {
        kStackDepth = 16
    };

    MatrixStack() { Reset(); }

    // Depth 1 with the identity on top.
    void Reset();
    // Duplicates the top.
    void Push();
    // Stores matrix in the current top slot and grows by one; the new top
    // keeps what it held, so a later Pop brings matrix back on top.
    void Push(const Matrix4x4f& matrix);
    void Pop();
    void SetMatrix(const Matrix4x4f& matrix);
    void SetCurrentIdentity();
    // top = top * matrix
    void MultMatrix(const Matrix4x4f& matrix);
    const Matrix4x4f& GetMatrix() const { return m_Matrices[m_Depth - 1]; }
    const Matrix4x4f& GetMatrix4x4f(int index) const { return m_Matrices[index]; }
    int GetCurrentDepth() const { return m_Depth; }

private:
    Matrix4x4f m_Matrices[kStackDepth];
    int m_Depth;
};
