// The camera's lazy matrices, its target and pixel rectangles and the
// conversions between world, camera, viewport and screen coordinates.
#include <cmath>

#include "PlatformDependent/Linux/GfxDeviceGL/DisplayManager.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/GfxDevice/GfxDeviceObjects.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Transform/Transform.h"

namespace
{
// The camera's target in pixels: its texture, its first colour surface
// when that is not the back buffer, its display, or the window.
Rectf GetCameraTargetRect(const Camera& camera, bool zeroOrigin)
{
    // The order of these tests sets precedence: a target texture wins over a colour surface, which
    // wins over a secondary display. The window is the last resort.
    if (RenderTexture* texture = camera.GetTargetTexture())
        return Rectf(0.0f, 0.0f, static_cast<float>(texture->GetWidth()), static_cast<float>(texture->GetHeight()));
    const RenderSurfaceBase* surface = static_cast<const RenderSurfaceBase*>(camera.GetTargetColorBuffer(0).object);
    if (surface != nullptr && !surface->backBuffer)
        return Rectf(0.0f, 0.0f, static_cast<float>(surface->width), static_cast<float>(surface->height));
    const UInt32 display = camera.GetTargetDisplay();
    // Display 0 skips this branch and uses the window. So does a secondary display for which no
    // device is found.
    if (display != 0 && display < static_cast<UInt32>(kMaxDisplayDevices))
    {
        if (const DisplayDevice* device = _OrvikDisplayManager_GetDisplayDeviceAt(static_cast<int>(display)))
            return Rectf(0.0f, 0.0f, static_cast<float>(device->renderingWidth), static_cast<float>(device->renderingHeight));
    }
    Rectf window = GetRenderManager().GetWindowRect();
    // Only the window can have an offset. The other targets already start at zero, so zeroOrigin
    // makes no difference to them.
    if (zeroOrigin)
        window.x = window.y = 0.0f;
    return window;
}
} // namespace

const Matrix4x4f& Camera::UpdateWorldToCameraMatrix() const
{
    // A matrix given through SetWorldToCameraMatrix clears the implicit flag, so it is returned as
    // it is and the transform is not consulted.
    if (m_DirtyWorldToCameraMatrix && m_ImplicitWorldToCameraMatrix)
    {
        // View space looks down negative Z while the transform's forward is positive Z, so Z is
        // negated after the world-to-local step. A point 5 units ahead of the camera gets z = -5.
        // Without a transform the flip alone remains, as for a camera at the origin.
        Matrix4x4f flip;
        flip.SetScale(Vector3f(1.0f, 1.0f, -1.0f));
        const Transform* transform = QueryTransform();
        m_WorldToCameraMatrix = transform != nullptr ? flip * transform->GetWorldToLocalMatrixNoScale() : flip;
        m_DirtyWorldToCameraMatrix = false;
        // The inverse is rebuilt lazily in UpdateCameraToWorldMatrix, so it must be marked stale
        // whenever this matrix changes.
        m_DirtyCameraToWorldMatrix = true;
    }
    return m_WorldToCameraMatrix;
}

const Matrix4x4f& Camera::UpdateCameraToWorldMatrix() const
{
    // This must come before the flag is tested, because rebuilding the view matrix is what raises
    // m_DirtyCameraToWorldMatrix. Tested first, the flag could let a stale inverse through.
    const Matrix4x4f& worldToCamera = GetWorldToCameraMatrix();
    if (m_DirtyCameraToWorldMatrix)
    {
        InvertMatrix4x4_Full(worldToCamera.GetPtr(), m_CameraToWorldMatrix.GetPtr());
        m_DirtyCameraToWorldMatrix = false;
    }
    return m_CameraToWorldMatrix;
}

void Camera::GetImplicitProjectionMatrix(float nearPlane, float farPlane, Matrix4x4f& out) const
{
    // The orthographic size is half the visible height. With size 5 and aspect 1.6 the volume
    // spans -8 to 8 across and -5 to 5 upwards.
    if (m_Orthographic)
        out.SetOrtho(-m_Aspect * m_OrthographicSize, m_Aspect * m_OrthographicSize, -m_OrthographicSize, m_OrthographicSize, nearPlane,
                     farPlane);
    else
        out.SetPerspective(m_FieldOfView, m_Aspect, nearPlane, farPlane);
}

void Camera::GetImplicitProjectionMatrix(float nearPlane, Matrix4x4f& out) const
{
    GetImplicitProjectionMatrix(nearPlane, m_FarClip, out);
}

const Matrix4x4f& Camera::GetProjectionMatrix() const
{
    // A custom projection is not overwritten here even when the dirty flag is set, since both
    // flags must hold.
    if (m_DirtyProjectionMatrix && m_ImplicitProjectionMatrix)
    {
        GetImplicitProjectionMatrix(m_NearClip, m_FarClip, m_ProjectionMatrix);
        m_DirtyProjectionMatrix = false;
    }
    return m_ProjectionMatrix;
}

const Matrix4x4f& Camera::UpdateWorldToClipMatrix() const
{
    if (m_DirtyWorldToClipMatrix)
    {
        // The view matrix stands on the right because it is applied to the point first. Anything
        // that changes either factor has to raise m_DirtyWorldToClipMatrix, or this product goes
        // stale.
        m_WorldToClipMatrix = GetProjectionMatrix() * GetWorldToCameraMatrix();
        m_DirtyWorldToClipMatrix = false;
    }
    return m_WorldToClipMatrix;
}

void Camera::GetClipToWorldMatrix(Matrix4x4f& out) const
{
    // This inverse is not cached, so each call pays for a full inversion. Callers that need
    // several points should fetch it once, as ScreenPointToRay does.
    InvertMatrix4x4_Full(GetWorldToClipMatrix().GetPtr(), out.GetPtr());
}

void Camera::SetWorldToCameraMatrix(const Matrix4x4f& matrix)
{
    m_WorldToCameraMatrix = matrix;
    // Clearing this flag stops the transform from overwriting the matrix until
    // ResetWorldToCameraMatrix is called. The two matrices derived from it still need their dirty
    // marks.
    m_ImplicitWorldToCameraMatrix = false;
    m_DirtyCameraToWorldMatrix = true;
    m_DirtyWorldToClipMatrix = true;
}

void Camera::ResetWorldToCameraMatrix()
{
    m_ImplicitWorldToCameraMatrix = true;
    SetDirtyWorldToCameraMatrix();
}

void Camera::SetProjectionMatrix(const Matrix4x4f& matrix)
{
    m_ProjectionMatrix = matrix;
    m_ImplicitProjectionMatrix = false;
    m_DirtyWorldToClipMatrix = true;
    // An oblique near plane keeps the last plain projection for the skybox.
    if (matrix[2] == 0.0f && matrix[6] == 0.0f)
    {
        // From here GetSkyboxProjectionMatrix derives its result from this matrix instead of the
        // field of view, until ResetProjectionMatrix sets the implicit flag again.
        m_SkyboxProjectionMatrix = matrix;
        m_ImplicitSkyboxProjectionMatrix = false;
    }
}

void Camera::ResetProjectionMatrix()
{
    m_ImplicitProjectionMatrix = true;
    m_ImplicitSkyboxProjectionMatrix = true;
    SetDirtyProjection();
}

void Camera::GetSkyboxProjectionMatrix(float nearPlane, Matrix4x4f& out) const
{
    if (m_ImplicitSkyboxProjectionMatrix)
    {
        if (m_DirtySkyboxProjectionMatrix)
        {
            GetImplicitProjectionMatrix(m_NearClip, m_FarClip, m_SkyboxProjectionMatrix);
            m_DirtySkyboxProjectionMatrix = false;
        }
        // The cached matrix above is built with the camera's own near plane, while the caller gets
        // one for the near plane it asked for.
        GetImplicitProjectionMatrix(nearPlane, out);
        return;
    }
    // The custom frustum rescaled to the new near plane.
    const Matrix4x4f& m = m_SkyboxProjectionMatrix;
    // Recovers the frustum edges from the matrix. Elements 0 and 5 give the full width and height
    // at the near plane, 8 and 9 the off-centre shift. With n = 1, m[0] = 1 and c = 0.5, e is 2,
    // so left is -0.5 and right is 1.5. Asking for near plane 2 makes s = 2 and the edges -1 and
    // 3, which keeps the same angles.
    const float n = m_NearClip;
    const float s = nearPlane / n;
    const float e = 2.0f * n / m[0];
    const float d = 2.0f * n / m[5];
    const float c = m[8];
    const float a = m[9];
    const float left = e * ((1.0f + c) * 0.5f - 1.0f) * s;
    const float right = e * (1.0f + c) * 0.5f * s;
    const float top = d * (1.0f + a) * 0.5f * s;
    const float bottom = d * ((1.0f + a) * 0.5f - 1.0f) * s;
    out.SetPerspective(left, right, top, bottom, nearPlane, m_FarClip);
}

float Camera::GetProjectionNear() const
{
    if (m_ImplicitProjectionMatrix)
        return m_NearClip;
    const Matrix4x4f& m = m_ProjectionMatrix;
    // The plane is read from the matrix only when these terms are zero. A skewed or off-centre
    // matrix falls back to the near clip setting.
    if (m[1] != 0.0f || m[2] != 0.0f || m[4] != 0.0f || m[6] != 0.0f || m[8] != 0.0f || m[9] != 0.0f)
        return m_NearClip;
    // The near plane is the sum of the last two rows, and its distance is the w term over the
    // length of the normal. For near 1 and far 3, row 2 holds z = -2, w = -3 and row 3 holds z =
    // -1, w = 0. The sums are both -3, giving 3 / 3 = 1.
    const Vector4f r2 = m.GetRow(2), r3 = m.GetRow(3);
    const Vector3f sum(r3.x + r2.x, r3.y + r2.y, r3.z + r2.z);
    return -(r3.w + r2.w) / Magnitude(sum);
}

float Camera::GetProjectionFar() const
{
    if (m_ImplicitProjectionMatrix)
        return m_FarClip;
    const Matrix4x4f& m = m_ProjectionMatrix;
    if (m[1] != 0.0f || m[2] != 0.0f || m[4] != 0.0f || m[6] != 0.0f || m[8] != 0.0f || m[9] != 0.0f)
        return m_FarClip;
    // The far plane is row 3 minus row 2. With the same near 1 and far 3, z is -1 + 2 = 1 and w is
    // 0 + 3 = 3, giving 3.
    const Vector4f r2 = m.GetRow(2), r3 = m.GetRow(3);
    const Vector3f difference(r3.x - r2.x, r3.y - r2.y, r3.z - r2.z);
    return (r3.w - r2.w) / Magnitude(difference);
}

Vector3f Camera::GetPosition() const
{
    const Transform* transform = QueryTransform();
    return transform != nullptr ? transform->GetPosition() : Vector3f(0.0f, 0.0f, 0.0f);
}

Rectf Camera::GetCameraRect(bool zeroOrigin) const
{
    const Rectf target = GetCameraTargetRect(*this, zeroOrigin);
    const Rectf& v = m_NormalizedViewPortRect;
    // The edges are computed unclipped first and then cut to the target, so a viewport hanging
    // over the side loses only its outer part. On an 800 wide target, x = 0.5 with width 0.75 runs
    // from 400 to 1000 and is cut to 400 wide. A viewport wholly outside ends with zero size, not
    // a negative one.
    const float x0 = target.x + v.x * target.width;
    const float y0 = target.y + v.y * target.height;
    const float x1 = x0 + v.width * target.width;
    const float y1 = y0 + v.height * target.height;
    Rectf out;
    out.x = std::max(target.x, x0);
    out.y = std::max(target.y, y0);
    out.width = std::max(0.0f, std::min(target.x + target.width, x1) - out.x);
    out.height = std::max(0.0f, std::min(target.y + target.height, y1) - out.y);
    return out;
}

RectInt Camera::UpdateScreenViewportRectInt() const
{
    const RenderSurfaceBase* surface = static_cast<const RenderSurfaceBase*>(m_TargetColorBuffers[0].object);
    // Only a rectangle on the main window is cached. For the other targets the cache is marked
    // invalid and the rectangle is computed afresh.
    if (m_TargetTexture.GetInstanceID() != 0 || m_TargetDisplay != 0 || (surface != nullptr && !surface->backBuffer))
    {
        m_CachedScreenRectValid = false;
        return RectfToRectInt(GetCameraRect(true));
    }
    m_CachedScreenRect = RectfToRectInt(GetCameraRect(true));
    // The window rectangle and normalized viewport are kept beside the result because they are the
    // inputs it was computed from.
    m_CachedScreenRectWindow = GetRenderManager().GetWindowRect();
    m_CachedScreenRectViewport = m_NormalizedViewPortRect;
    m_CachedScreenRectValid = true;
    return m_CachedScreenRect;
}

Rectf GetCameraOrWindowRect(const Camera* camera)
{
    if (camera != nullptr)
        return camera->GetCameraRect(true);
    const Rectf& window = GetRenderManager().GetWindowRect();
    return Rectf(0.0f, 0.0f, window.width, window.height);
}

bool Camera::IsValidToRender() const
{
    // Written so that NaN fails every test.
    const Rectf& v = m_NormalizedViewPortRect;
    if (!(v.width > 0.00001f) || !(v.height > 0.00001f))
        return false;
    // Rejects a viewport that lies wholly outside the target. Touching an edge counts as outside:
    // x = -0.5 with width 0.5 ends at exactly 0 and fails.
    if (!(v.x < 1.0f) || !(v.x + v.width > 0.0f) || !(v.y < 1.0f) || !(v.y + v.height > 0.0f))
        return false;
    // Infinity can pass the comparisons above, for example as a width, so it is caught here.
    if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.width) || !std::isfinite(v.height))
        return false;
    if (!(m_NearClip < m_FarClip))
        return false;
    // An orthographic camera may have a zero or negative near plane. A perspective one may not,
    // since its projection divides by depth.
    if (m_Orthographic)
        return std::fabs(m_OrthographicSize) >= 0.000001f;
    return m_NearClip > 0.0f && std::fabs(m_FieldOfView) >= 0.000001f;
}

void Camera::SetScreenViewportRect(const Rectf& pixelRect)
{
    // Turns pixels into target fractions: on an 800 by 600 target, (200, 150, 400, 300) becomes
    // (0.25, 0.25, 0.5, 0.5). An empty target yields an all-zero rectangle instead of a division
    // by zero.
    const Rectf target = GetCameraTargetRect(*this, true);
    Rectf normalized(0.0f, 0.0f, 0.0f, 0.0f);
    if (target.width > 0.0f && target.height > 0.0f)
        normalized = Rectf((pixelRect.x - target.x) / target.width, (pixelRect.y - target.y) / target.height,
                           pixelRect.width / target.width, pixelRect.height / target.height);
    SetNormalizedViewportRect(normalized);
}

Vector3f Camera::ScreenToWorldPoint(const Vector3f& p) const
{
    Matrix4x4f clipToWorld;
    GetClipToWorldMatrix(clipToWorld);
    Vector3f out;
    CameraUnProject(p, GetCameraToWorldMatrix(), clipToWorld, GetScreenViewportRectInt(), out, m_TargetTexture.GetInstanceID() != 0);
    return out;
}

Vector3f Camera::WorldToViewportPoint(const Vector3f& p) const
{
    // Viewport coordinates span the clipped rectangle. If 400 to 800 is visible, screen x = 600
    // maps to 0.5 even when the normalized viewport reaches past the edge. Depth passes through
    // unchanged.
    const Rectf r = GetCameraRect(true);
    const Vector3f s = WorldToScreenPoint(p);
    return Vector3f((s.x - r.x) / r.width, (s.y - r.y) / r.height, s.z);
}

Vector3f Camera::ScreenToViewportPoint(const Vector3f& p) const
{
    const Rectf r = GetCameraRect(true);
    return Vector3f((p.x - r.x) / r.width, (p.y - r.y) / r.height, p.z);
}

Vector3f Camera::ViewportToScreenPoint(const Vector3f& p) const
{
    const Rectf r = GetCameraRect(true);
    return Vector3f(r.x + p.x * r.width, r.y + p.y * r.height, p.z);
}

Vector3f Camera::ViewportToWorldPoint(const Vector3f& p) const
{
    return ScreenToWorldPoint(ViewportToScreenPoint(p));
}

Vector3f Camera::ViewportToCameraPoint(const Vector3f& p) const
{
    Matrix4x4f inverse;
    // Only the projection is inverted, so the result stays in camera space and ignores where the
    // camera stands.
    InvertMatrix4x4_Full(GetProjectionMatrix().GetPtr(), inverse.GetPtr());
    const Vector4f v(p.x * 2.0f - 1.0f, p.y * 2.0f - 1.0f, 2.0f * (p.z - m_NearClip) / m_FarClip - 1.0f, 1.0f);
    const Vector4f r = inverse.MultiplyVector4(v);
    // A w near zero has no finite point, so the origin is returned instead of dividing.
    if (std::fabs(r.w) <= 0.0000001f)
        return Vector3f(0.0f, 0.0f, 0.0f);
    return Vector3f(r.x / r.w, r.y / r.w, r.z / r.w);
}

Ray Camera::ScreenPointToRay(const Vector2f& p) const
{
    const RectInt viewport = GetScreenViewportRectInt();
    const Matrix4x4f& cameraToWorld = GetCameraToWorldMatrix();
    Matrix4x4f clipToWorld;
    GetClipToWorldMatrix(clipToWorld);
    // Returned when a point cannot be unprojected: it starts at the camera and points along world
    // Z, whatever way the camera faces.
    const Ray fallback(GetPosition(), Vector3f(0.0f, 0.0f, 1.0f));
    Vector3f first;
    if (!CameraUnProject(Vector3f(p.x, p.y, m_NearClip), cameraToWorld, clipToWorld, viewport, first, false))
        return fallback;
    // Orthographic rays are parallel, so one unprojected point is enough. The direction is minus
    // the Z axis because view space looks down negative Z.
    if (m_Orthographic)
        return Ray(first, Normalize(-cameraToWorld.GetAxisZ()));
    Vector3f second;
    // In perspective the direction comes from a second point under the same pixel, 1000 units
    // deeper. The ray still starts at near clip depth, not at the camera's position.
    if (!CameraUnProject(Vector3f(p.x, p.y, m_NearClip + 1000.0f), cameraToWorld, clipToWorld, viewport, second, false))
        return fallback;
    return Ray(first, Normalize(second - first));
}

Ray Camera::ViewportPointToRay(const Vector2f& p) const
{
    const Rectf r = GetCameraRect(true);
    return ScreenPointToRay(Vector2f(r.x + p.x * r.width, r.y + p.y * r.height));
}

float Camera::CalculateNearPlaneWorldSpaceLength() const
{
    const Rectf r = GetCameraRect(true);
    // Measures between the two corners at r.y, so the result is the world width of the visible
    // part of the plane, not its height.
    return Magnitude(ScreenToWorldPoint(Vector3f(r.x + r.width, r.y, m_NearClip)) - ScreenToWorldPoint(Vector3f(r.x, r.y, m_NearClip)));
}

float Camera::CalculateFarPlaneWorldSpaceLength() const
{
    const Rectf r = GetCameraRect(true);
    return Magnitude(ScreenToWorldPoint(Vector3f(r.x + r.width, r.y, m_FarClip)) - ScreenToWorldPoint(Vector3f(r.x, r.y, m_FarClip)));
}
