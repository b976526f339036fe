// The camera (class 20). The camera and render pipeline is not built yet:
// the class is a row of the placeholder class table, and only the
// projection and viewport state that screenshots jitter and restore is here.
#pragma once

#include <cmath>

#include "Runtime/Camera/RenderManager.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Math/Matrix4x4.h"

class Camera : public Behaviour
{
public:
    Camera(MemLabelId label, ObjectCreationMode mode) : Behaviour(label, mode) {}

    static int GetClassIDStatic() { return CLASS_Camera; }
    int GetClassIDVirtualInternal() const override { return CLASS_Camera; }
    void AddToManager() override {}
    void RemoveFromManager() override {}

    const Rectf& GetNormalizedViewportRect() const { return m_NormalizedViewPortRect; }
    void SetNormalizedViewportRect(const Rectf& rect)
    {
        m_NormalizedViewPortRect = rect;
        SetDirtyProjectionMatrices();
    }

    // The viewport in pixels of the render manager's window; from the window
    // origin when zeroOrigin is set.
    Rectf GetCameraRect(bool zeroOrigin) const
    {
        const Rectf& window = GetRenderManager().GetWindowRect();
        const Rectf& n = m_NormalizedViewPortRect;
        return Rectf((zeroOrigin ? 0.0f : window.x) + n.x * window.width, (zeroOrigin ? 0.0f : window.y) + n.y * window.height,
                     n.width * window.width, n.height * window.height);
    }

    // The camera's pixel viewport on the screen, rounded to whole pixels.
    RectT<int> GetScreenViewportRectInt() const
    {
        const Rectf rect = GetCameraRect(false);
        const int x = static_cast<int>(std::lround(rect.x)), y = static_cast<int>(std::lround(rect.y));
        return RectT<int>(x, y, static_cast<int>(std::lround(rect.x + rect.width)) - x,
                          static_cast<int>(std::lround(rect.y + rect.height)) - y);
    }
    // Set while the camera draws.
    bool IsCurrentlyRendering() const { return m_IsRendering; }
    void SetCurrentlyRendering(bool rendering) { m_IsRendering = rendering; }

    bool GetOrthographic() const { return m_Orthographic; }
    void SetOrthographic(bool orthographic)
    {
        m_Orthographic = orthographic;
        SetDirtyProjectionMatrices();
    }

    // Derived again from field of view or orthographic size, clip planes and
    // aspect while it is implicit and stale.
    const Matrix4x4f& GetProjectionMatrix() const
    {
        if (m_ImplicitProjectionMatrix && m_DirtyProjectionMatrix)
        {
            const Rectf rect = GetCameraRect(true);
            const float aspect = rect.height > 0.0f ? rect.width / rect.height : 1.0f;
            if (m_Orthographic)
                m_ProjectionMatrix.SetOrtho(-m_OrthographicSize * aspect, m_OrthographicSize * aspect, -m_OrthographicSize,
                                            m_OrthographicSize, m_NearClip, m_FarClip);
            else
                m_ProjectionMatrix.SetPerspective(m_FieldOfView, aspect, m_NearClip, m_FarClip);
            m_DirtyProjectionMatrix = false;
        }
        return m_ProjectionMatrix;
    }
    // A custom projection: no longer derived from the camera's parameters.
    void SetProjectionMatrix(const Matrix4x4f& matrix)
    {
        m_ProjectionMatrix = matrix;
        m_ImplicitProjectionMatrix = false;
        m_DirtyProjectionMatrix = false;
        m_DirtyWorldToClipMatrix = true;
    }
    // Projection and skybox projection derived from the camera's parameters
    // again, with the cached matrices stale.
    void ResetProjectionMatrix()
    {
        m_ImplicitProjectionMatrix = true;
        m_ImplicitSkyboxProjectionMatrix = true;
        SetDirtyProjectionMatrices();
    }
    bool IsImplicitProjectionMatrix() const { return m_ImplicitProjectionMatrix; }

private:
    void SetDirtyProjectionMatrices()
    {
        m_DirtyProjectionMatrix = true;
        m_DirtySkyboxProjectionMatrix = true;
        m_DirtyWorldToClipMatrix = true;
    }

    Rectf m_NormalizedViewPortRect;
    float m_FieldOfView = 60.0f;
    float m_OrthographicSize = 5.0f;
    float m_NearClip = 0.3f;
    float m_FarClip = 1000.0f;
    bool m_Orthographic = false;
    bool m_IsRendering = false;
    bool m_ImplicitProjectionMatrix = true;
    bool m_ImplicitSkyboxProjectionMatrix = true;
    mutable bool m_DirtyProjectionMatrix = true;
    bool m_DirtySkyboxProjectionMatrix = true;
    bool m_DirtyWorldToClipMatrix = true;
    mutable Matrix4x4f m_ProjectionMatrix;
};
