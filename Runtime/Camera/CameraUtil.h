// Screen-space helpers every drawing path shares: pixel projections with the
// device's half-texel convention, rounding float rectangles to pixels,
// flipping a pixel rectangle to the device's origin, projecting points
// between world and screen. The full-screen projection, the clip planes and
// the scopes that save the device's matrices are the device helper's
// (GraphicsHelper.h, included here), as the shaders below use them too.
#pragma once

#include <cmath>

#include "Runtime/Geometry/Plane.h"
#include "Runtime/GfxDevice/GraphicsHelper.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Math/Vector4.h"

class GfxDevice;

// Rounds to whole pixels: x and y to nearest (negative values go down), the
// far edges truncated. Non-finite and out-of-range values saturate (NaN
// gives 0), as the rectangles come from data.
RectInt RectfToRectInt(const Rectf& rect);
Rectf RectIntToRectf(const RectInt& rect);

// Moves the rectangle to the device's origin (top-left devices, or an
// inverted projection) unless a render texture is bound.
void FlipScreenRectIfNeeded(const GfxDevice& device, RectInt& rect);
// Rounds, flips when needed and sets the device viewport.
void SetGLViewport(const Rectf& rect);

void CalcPixelMatrix(const Rectf& rect, Matrix4x4f& matrix);
void GetHalfTexelOffsets(float& x, float& y);
void ApplyTexelOffsetsToPixelMatrix(bool flipY, Matrix4x4f& matrix);
void LoadPixelMatrix(const Rectf& rect, GfxDevice& device, bool setIdentityView, bool flipY);
// Viewport and pixel projection of the render manager's window rectangle.
void SetupPixelCorrectCoordinates();

// World point to pixels in the viewport; z is the distance in front of the
// camera. False (and zero) for a point on the camera plane. Inline: the
// conversions call it per point.
inline bool CameraProject(const Vector3f& p, const Matrix4x4f& cameraToWorld, const Matrix4x4f& worldToClip, const RectInt& viewport,
                          Vector3f& out, bool)
{
    // Scripts convert points one call at a time and wait on this chain: the
    // clip position is summed as two independent pairs, the viewport's centre
    // and half size are ready early, and the scaled clip position waits only
    // for its division.
    const float* m = worldToClip.GetPtr();
    const float clipX = (m[0] * p.x + m[4] * p.y) + (m[8] * p.z + m[12]);
    const float clipY = (m[1] * p.x + m[5] * p.y) + (m[9] * p.z + m[13]);
    const float clipW = (m[3] * p.x + m[7] * p.y) + (m[11] * p.z + m[15]);
    if (std::fabs(clipW) <= 1e-7f)
    {
        out = Vector3f(0.0f, 0.0f, 0.0f);
        return false;
    }
    const float halfWidth = static_cast<float>(viewport.width) * 0.5f, halfHeight = static_cast<float>(viewport.height) * 0.5f;
    const float centreX = static_cast<float>(viewport.x) + halfWidth, centreY = static_cast<float>(viewport.y) + halfHeight;
    out.x = centreX + clipX * halfWidth / clipW;
    out.y = centreY + clipY * halfHeight / clipW;
    // The distance along the view direction, the negated third axis.
    out.z = -Dot(p - cameraToWorld.GetPosition(), cameraToWorld.GetAxisZ());
    return true;
}
// The inverse: a screen point whose z is the wanted distance in front of the camera.
bool CameraUnProject(const Vector3f& p, const Matrix4x4f& cameraToWorld, const Matrix4x4f& clipToWorld, const RectInt& viewport,
                     Vector3f& out, bool offscreen);

void ExtractProjectionNearPlane(const Matrix4x4f& m, Plane* out);

class Material;
// The hidden material of a built-in shader, made on first use and remembered by
// instance ID; made again when its shader went away (its scene unloaded). Null
// when the shader is not found.
Material* GetHiddenShaderMaterial(int& materialInstanceID, const char* shaderName);
