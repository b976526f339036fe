/*
 * Keeps a stack of nested clip regions and rewrites the current event's mouse values for the
 * innermost one. BeginOnGUI stores the absolute mouse position and pushes a root entry; Push, Pop
 * and SetMatrix then change the stack or the matrix and go through Apply, which also loads the
 * device matrices on repaint. Local mouse values are derived anew from the stored absolute ones
 * each time, so nesting adds no drift. EndOnGUI removes an entry and puts the absolute values back
 * into the event.
 */
#include "Runtime/IMGUI/GUIClip.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/Input/InputEvent.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
// The root region starts at -10000 and is 40000 wide, so it spans -10000 to 30000. Its scroll
// offset of 10000 brings local (0, 0) back to absolute (0, 0).
const float kRootOffset = 10000.0f;

// Left and top edges are inside, right and bottom edges are not, so a rectangle of zero width or
// height contains no point.
bool Contains(const RectT<float>& r, const Vector2f& p)
{
    return p.x >= r.x && p.x < r.x + r.width && p.y >= r.y && p.y < r.y + r.height;
}

// Rounds to nearest only from zero upwards, because the cast cuts towards zero; Apply passes sizes
// already clamped at 0.
int RoundToInt(float v)
{
    return static_cast<int>(v + 0.5f);
}
} // namespace

Vector2f GUIClipMultiplyPoint(const Matrix4x4f& m, const Vector2f& p)
{
    const float x = m.Get(0, 0) * p.x + m.Get(0, 1) * p.y + m.Get(0, 3);
    const float y = m.Get(1, 0) * p.x + m.Get(1, 1) * p.y + m.Get(1, 3);
    const float w = m.Get(3, 0) * p.x + m.Get(3, 1) * p.y + m.Get(3, 3);
    if (std::fabs(w) <= 1e-7f)
        return Vector2f(0, 0);
    return Vector2f(x / w, y / w);
}

GUIClipState::GUIClipState() : m_GUIClips(kMemManager), m_VisibleRect(0, 0, 0, 0), m_Enabled(0)
{
    // Zero until the first BeginOnGUI.
    for (int i = 0; i < 16; ++i)
        m_Matrix[i] = m_InverseMatrix[i] = 0;
}

void GUIClipState::BeginOnGUI(InputEvent& e)
{
    // Must be read before Apply, which overwrites the event's mouse position and delta with local
    // values.
    m_AbsoluteMousePosition = e.mousePosition;
    m_AbsoluteLastMousePosition = e.mousePosition - e.delta;
    m_Matrix.SetIdentity();
    m_InverseMatrix.SetIdentity();
    m_GUIClips.clear();
    const RectT<float> root(-kRootOffset, -kRootOffset, 4 * kRootOffset, 4 * kRootOffset);
    m_GUIClips.push_back(GUIClip(root, root, Vector2f(kRootOffset, kRootOffset), Vector2f(0, 0), Vector2f(0, 0)));
    Apply(e, m_GUIClips.back(), Vector2f(1, 1));
}

void GUIClipState::EndOnGUI(InputEvent& e)
{
    // An unbalanced stack is reported except for ignored and used events. An empty stack ends here
    // with the event left as it is; with too many entries one is popped, and the next BeginOnGUI
    // clears the rest.
    if (m_GUIClips.size() != 1 && e.type != InputEvent::kIgnore && e.type != InputEvent::kUsed)
    {
        if (m_GUIClips.size() < 2)
        {
            ErrorString("GUI Error: You are popping more GUIClips than you are pushing. Make sure they are balanced)");
            return;
        }
        ErrorString("GUI Error: You are pushing more GUIClips than you are popping. Make sure they are balanced)");
    }
    if (!m_GUIClips.empty())
        m_GUIClips.pop_back();
    e.mousePosition = m_AbsoluteMousePosition;
    e.delta = m_AbsoluteMousePosition - m_AbsoluteLastMousePosition;
}

// Drops the root as well, without restoring the event. Until the next BeginOnGUI, Push and Pop
// only report errors and the conversions return zeros.
void GUIClipState::EndThroughException()
{
    m_GUIClips.clear();
}

void GUIClipState::Push(InputEvent& e, const RectT<float>& screenRect, Vector2f scrollOffset, const Vector2f& renderOffset,
                        bool resetOffset)
{
    if (m_GUIClips.empty())
    {
        ErrorString("GUIClip pushing empty stack not allowed.");
        return;
    }
    const GUIClip parent = m_GUIClips.back();
    const RectT<float>& pr = parent.physicalRect;
    // From the parent's local coordinates to absolute ones. If the corner falls outside the
    // parent, it moves to the parent's edge and the scroll offset takes up the difference, so
    // local (0, 0) stays put. With a parent at 0, 100 wide and unscrolled, x = -20 and width 50
    // give x = 0, scroll offset -20 and width 30.
    float x = screenRect.x + pr.x + parent.scrollOffset.x;
    float y = screenRect.y + pr.y + parent.scrollOffset.y;
    if (x < pr.x)
    {
        scrollOffset.x += x - pr.x;
        x = pr.x;
    }
    if (y < pr.y)
    {
        scrollOffset.y += y - pr.y;
        y = pr.y;
    }
    const float right = std::min(screenRect.x + screenRect.width + pr.x + parent.scrollOffset.x, pr.x + pr.width);
    const float bottom = std::min(screenRect.y + screenRect.height + pr.y + parent.scrollOffset.y, pr.y + pr.height);
    // A region wholly outside its parent gets size 0 instead of a negative one. It is still
    // pushed, so the matching Pop stays balanced.
    const float width = std::max(0.0f, right - x);
    const float height = std::max(0.0f, bottom - y);
    Vector2f newRenderOffset;
    // Makes rendering relative to the region itself: with x = 200 and no other offsets this is
    // 200, and Apply then draws from 0. Without the reset, offsets add up from parent to child.
    if (resetOffset)
        newRenderOffset = Vector2f(x + scrollOffset.x + renderOffset.x, y + scrollOffset.y + renderOffset.y);
    else
        newRenderOffset = parent.renderOffset + renderOffset;
    m_GUIClips.push_back(
        GUIClip(screenRect, RectT<float>(x, y, width, height), scrollOffset, newRenderOffset, parent.globalScrollOffset + scrollOffset));
    Apply(e, m_GUIClips.back(), Vector2f(1, 1));
}

void GUIClipState::Pop(InputEvent& e)
{
    // The root entry cannot be popped here; only EndOnGUI takes it off.
    if (m_GUIClips.size() < 2)
    {
        ErrorString("Invalid GUIClip stack popping");
        return;
    }
    m_GUIClips.pop_back();
    Apply(e, m_GUIClips.back(), Vector2f(1, 1));
}

void GUIClipState::Reapply(InputEvent& e)
{
    if (!m_GUIClips.empty())
        Apply(e, m_GUIClips.back(), Vector2f(1, 1));
}

void GUIClipState::SetMatrix(InputEvent& e, const Matrix4x4f& m)
{
    // Inverted into a local first, so a singular matrix leaves both members unchanged and still a
    // matching pair.
    Matrix4x4f inverse;
    if (!InvertMatrix4x4_Full(m.GetPtr(), inverse.GetPtr()))
    {
        ErrorString("Ignoring invalid matrix assinged to GUI.matrix - the matrix needs to be invertible. Did you scale by 0 on Z-axis?");
        return;
    }
    m_Matrix = m;
    m_InverseMatrix = inverse;
    Reapply(e);
}

Vector2f GUIClipState::Unclip(const Vector2f& p) const
{
    if (m_GUIClips.empty())
        return Vector2f(0, 0);
    const GUIClip& top = m_GUIClips.back();
    return GUIClipMultiplyPoint(m_Matrix, p) + Vector2f(top.physicalRect.x, top.physicalRect.y) + top.scrollOffset;
}

Vector2f GUIClipState::Clip(const Vector2f& p) const
{
    if (m_GUIClips.empty())
        return Vector2f(0, 0);
    // With an identity matrix, a region at (100, 50) and a scroll offset of (0, -20), absolute
    // (130, 90) becomes local (30, 60).
    const GUIClip& top = m_GUIClips.back();
    return GUIClipMultiplyPoint(m_InverseMatrix, p) - top.scrollOffset - Vector2f(top.physicalRect.x, top.physicalRect.y);
}

RectT<float> GUIClipState::Unclip(const RectT<float>& r) const
{
    if (m_GUIClips.empty())
        return RectT<float>(0, 0, 0, 0);
    const GUIClip& top = m_GUIClips.back();
    // Offsets only; unlike the point overload, this does not apply the GUI matrix.
    return RectT<float>(r.x + top.scrollOffset.x + top.physicalRect.x, r.y + top.scrollOffset.y + top.physicalRect.y, r.width, r.height);
}

RectT<float> GUIClipState::Clip(const RectT<float>& r) const
{
    if (m_GUIClips.empty())
        return RectT<float>(0, 0, 0, 0);
    const GUIClip& top = m_GUIClips.back();
    return RectT<float>(r.x - (top.globalScrollOffset.x + top.physicalRect.x), r.y - (top.globalScrollOffset.y + top.physicalRect.y),
                        r.width, r.height);
}

RectT<float> GUIClipState::GetTopRect() const
{
    return m_GUIClips.empty() ? RectT<float>(0, 0, 0, 0) : m_GUIClips.back().screenRect;
}

RectT<float> GUIClipState::GetTopMostPhysicalRect() const
{
    return m_GUIClips.empty() ? RectT<float>(0, 0, 0, 0) : m_GUIClips.back().physicalRect;
}

Vector2f GUIClipState::GetOffset() const
{
    // Entry 0 is the root and entry 1 the first pushed region, so with fewer than three entries
    // there is no distance to measure.
    if (m_GUIClips.size() < 3)
        return Vector2f(0, 0);
    const RectT<float>& top = m_GUIClips.back().physicalRect;
    const RectT<float>& first = m_GUIClips[1].physicalRect;
    return Vector2f(top.x - first.x, top.y - first.y);
}

void GUIClipState::CalculateMouseValues(InputEvent& e)
{
    if (m_GUIClips.empty())
        return;
    e.mousePosition = Clip(m_AbsoluteMousePosition);
    // Tested in absolute coordinates against the cut rectangle, so a point in a part hidden by the
    // parent does not enable the region.
    m_Enabled = Contains(m_GUIClips.back().physicalRect, GUIClipMultiplyPoint(m_InverseMatrix, m_AbsoluteMousePosition)) ? 1 : 0;
    // As a difference of two converted points, the offsets cancel and only the matrix matters: at
    // scale 2, a move of 10 becomes 5. Scroll wheel events keep the delta they came with.
    if (e.type != InputEvent::kScrollWheel)
        e.delta = Clip(m_AbsoluteMousePosition) - Clip(m_AbsoluteLastMousePosition);
}

// The mouse values come from the last stack entry, so top must be that entry.
void GUIClipState::Apply(InputEvent& e, GUIClip& top, Vector2f scale)
{
    CalculateMouseValues(e);
    // The visible part in local coordinates: a scroll offset of -20 and a width of 30 show local x
    // from 20 to 50.
    m_VisibleRect = RectT<float>(-top.scrollOffset.x, -top.scrollOffset.y, top.physicalRect.width, top.physicalRect.height);
    if (e.type != InputEvent::kRepaint)
        return;
    GfxDevice* device = GetUncheckedGfxDevice();
    if (device == nullptr)
        return;
    const float W = std::max(0.0f, top.physicalRect.width);
    const float H = std::max(0.0f, top.physicalRect.height);
    // Snaps to whole pixels with floor, which also rounds negative origins correctly.
    const Vector2f origin(std::floor(top.physicalRect.x - top.renderOffset.x + 0.5f),
                          std::floor(top.physicalRect.y - top.renderOffset.y + 0.5f));
    float TW = 0, TH = 0;
    if (RenderTexture* active = RenderTexture::GetActive())
    {
        TW = static_cast<float>(active->GetWidth());
        TH = static_cast<float>(active->GetHeight());
    }
    else if (ScreenManager* screen = GetScreenManagerPtr())
    {
        TW = static_cast<float>(screen->GetWidth());
        TH = static_cast<float>(screen->GetHeight());
    }
    // No target to draw into (a minimised window, no screen): dividing by its
    // size would write infinite or NaN matrices.
    if (!(TW > 0) || !(TH > 0))
    {
        GUIStyle::SetGUIClipRect(m_VisibleRect);
        return;
    }
    // The region's share of the target, 0.25 for 200 of 800 pixels. The pixel matrix below spans
    // only the region's size, so the two cancel and one GUI unit covers one pixel at scale 1.
    const Vector3f s(RoundToInt(W) / TW * scale.x, RoundToInt(H) / TH * scale.y, 1);
    const Vector2f to = GUIClipMultiplyPoint(m_Matrix, origin);
    Matrix4x4f model;
    model.SetTranslate(Vector3f(to.x * s.x, to.y * s.y, 0));
    model.Scale(s);
    SetGLViewport(Rectf(0, 0, TW, TH));
    // Starting the pixel range at the visible corner places that corner on the region's origin.
    const Vector2f u = GUIClipMultiplyPoint(m_Matrix, Vector2f(-top.scrollOffset.x, -top.scrollOffset.y));
    const float Wr = std::floor(W + 0.5f), Hr = std::floor(H + 0.5f);
    Matrix4x4f modelGUI;
    MultiplyMatrices4x4(&model, &m_Matrix, &modelGUI);
    // The larger y goes in as top, which gives the rectangle in LoadPixelMatrix a negative height.
    LoadPixelMatrix(u.x * s.x, u.x * s.x + Wr, u.y * s.y + Hr, u.y * s.y, modelGUI);
    // The viewport covers the whole target, so the cut to the region comes from this rectangle,
    // handed to the shaders as a matrix.
    GUIStyle::SetGUIClipRect(m_VisibleRect);
}

void GUIClipState::LoadPixelMatrix(float left, float right, float top, float bottom, const Matrix4x4f& m)
{
    Matrix4x4f pixel;
    CalcPixelMatrix(Rectf(left, top, right - left, bottom - top), pixel);
    Matrix4x4f projection;
    MultiplyMatrices4x4(&pixel, &m, &projection);
    ApplyTexelOffsetsToPixelMatrix(true, projection);
    GfxDevice& device = GetGfxDevice();
    device.SetProjectionMatrix(projection);
    // The model matrix is already part of the projection, so the view must add nothing.
    device.SetViewMatrix(Matrix4x4f::CreateIdentity());
}
