/*
 * Edits the top matrix at m_Matrices[m_Depth - 1] in place, with m_Depth held between 1 and
 * kStackDepth so that no setter needs a bounds check.
 */
#include "Runtime/GfxDevice/MatrixStack.h"

#include "Runtime/Utilities/LogAssert.h"

void MatrixStack::Reset()
{
    m_Depth = 1;
    m_Matrices[0].SetIdentity();
}

void MatrixStack::Push()
{
    if (m_Depth >= kStackDepth)
    {
        ErrorString("Matrix stack full depth reached");
        return;
    }
    m_Matrices[m_Depth] = m_Matrices[m_Depth - 1];
    ++m_Depth;
}

void MatrixStack::Push(const Matrix4x4f& matrix)
{
    if (m_Depth >= kStackDepth)
    {
        ErrorString("Matrix stack full depth reached");
        return;
    }
    m_Matrices[m_Depth - 1] = matrix;
    ++m_Depth;
}

void MatrixStack::Pop()
{
    // The bottom matrix stays, so GetMatrix has a valid slot even after one Pop too many.
    if (m_Depth <= 1)
    {
        ErrorString("Matrix stack empty");
        return;
    }
    --m_Depth;
}

void MatrixStack::SetMatrix(const Matrix4x4f& matrix)
{
    m_Matrices[m_Depth - 1] = matrix;
}

void MatrixStack::SetCurrentIdentity()
{
    m_Matrices[m_Depth - 1].SetIdentity();
}

void MatrixStack::MultMatrix(const Matrix4x4f& matrix)
{
    m_Matrices[m_Depth - 1] *= matrix;
}
