// The stack of GUI clip regions and the GUI matrix: converts the current
// event's mouse position into the coordinates of the innermost region and,
// for repaint events, sets the device up so that region-local coordinates
// land on the right pixels. Main thread only.
#pragma once

#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Utilities/dynamic_array.h"

struct InputEvent;

struct GUIClip
{
    // The region in absolute GUI coordinates, already cut to its parent.
    RectT<float> physicalRect;
    // The rectangle as asked for, in the parent's coordinates.
    RectT<float> screenRect;
    // Local (0, 0) lies at the physical position plus this offset.
    Vector2f scrollOffset;
    // This entry's scroll offset plus those of every entry below it.
    Vector2f globalScrollOffset;
    // Subtracted from the region's position when setting up rendering.
    Vector2f renderOffset;

    GUIClip() = default;
    GUIClip(const RectT<float>& screenRect_, const RectT<float>& physicalRect_, const Vector2f& scrollOffset_,
            const Vector2f& renderOffset_, const Vector2f& globalScrollOffset_)
        : physicalRect(physicalRect_), screenRect(screenRect_), scrollOffset(scrollOffset_), globalScrollOffset(globalScrollOffset_),
          renderOffset(renderOffset_)
    {
    }
};

class GUIClipState
{
public:
    GUIClipState();

    void BeginOnGUI(InputEvent& e);
    void EndOnGUI(InputEvent& e);
    void EndThroughException();

    void Push(InputEvent& e, const RectT<float>& screenRect, Vector2f scrollOffset, const Vector2f& renderOffset, bool resetOffset);
    void Pop(InputEvent& e);
    void Reapply(InputEvent& e);
    void SetMatrix(InputEvent& e, const Matrix4x4f& m);
    const Matrix4x4f& GetMatrix() const { return m_Matrix; }

    Vector2f Unclip(const Vector2f& p) const;
    Vector2f Clip(const Vector2f& p) const;
    RectT<float> Unclip(const RectT<float>& r) const;
    RectT<float> Clip(const RectT<float>& r) const;
    RectT<float> GetTopRect() const;
    RectT<float> GetTopMostPhysicalRect() const;
    Vector2f GetOffset() const;
    const RectT<float>& GetVisibleRect() const { return m_VisibleRect; }
    bool GetEnabled() const { return m_Enabled != 0; }
    int GetCount() const { return static_cast<int>(m_GUIClips.size()); }
    const Vector2f& GetAbsoluteMousePosition() const { return m_AbsoluteMousePosition; }
    void SetAbsoluteMousePosition(const Vector2f& p) { m_AbsoluteMousePosition = p; }

    void CalculateMouseValues(InputEvent& e);
    void Apply(InputEvent& e, GUIClip& top, Vector2f scale);
    void LoadPixelMatrix(float left, float right, float top, float bottom, const Matrix4x4f& m);

private:
    dynamic_array<GUIClip> m_GUIClips;
    Matrix4x4f m_Matrix;
    Matrix4x4f m_InverseMatrix;
    Vector2f m_AbsoluteMousePosition;
    Vector2f m_AbsoluteLastMousePosition;
    RectT<float> m_VisibleRect;
    int m_Enabled;
};

// The point (x, y, 0, 1) through the matrix, divided by w; (0, 0) when |w|
// is at most 1e-7.
Vector2f GUIClipMultiplyPoint(const Matrix4x4f& m, const Vector2f& p);
