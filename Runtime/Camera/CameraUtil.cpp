/*
 * Converts between float rectangles, device pixels, clip space and world space for code that draws
 * or picks in screen coordinates. Viewport setup rounds a rectangle first and flips it second,
 * because the flip works on whole pixels and depends on the render texture bound at that moment.
 * Pixel projections are built as plain orthographic matrices and then shifted by the device's
 * half-texel offset, which also depends on the bound target. Bind the target before calling either
 * kind of helper.
 */
#include "Runtime/Camera/CameraUtil.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "Runtime/Camera/RenderManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"

namespace
{
// A value truncated toward zero into int range; NaN gives 0.
inline int SaturateToInt(float v)
{
    // Casting a float outside int range is undefined behaviour in C++, so the limits are tested
    // first. Both bounds are powers of two and exact as floats. NaN fails both comparisons and
    // reaches the last line.
    if (v >= 2147483648.0f)
        return std::numeric_limits<int>::max();
    if (v > -2147483648.0f)
        return static_cast<int>(v);
    return v != v ? 0 : std::numeric_limits<int>::min();
}

inline int SaturateToInt(int64_t v)
{
    return static_cast<int>(std::clamp<int64_t>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

inline int RoundToPixel(float v)
{
    // The cast truncates toward zero, so negative sums are first pushed down by almost one. For
    // -0.7 the sum is -0.2, which becomes about -1.2 and truncates to -1.
    float t = v + 0.5f;
    if (t < 0.0f)
        t += -0.99999994f;
    return SaturateToInt(t);
}

// The flip rule with the screen height h; a negative height is normalised.
void FlipRect(RectInt& rect, int h)
{
    // Computed in 64 bits so extreme rectangles cannot overflow. With h 600, y 100 and height 200,
    // the edges are 500 and 300, giving y 300 and height 200. A part below zero is cut off: y 500
    // and height 200 give y 0 and height 100.
    const int64_t a = static_cast<int64_t>(h) - rect.y;
    const int64_t b = a - rect.height;
    const int64_t y = std::max<int64_t>(0, std::min(a, b));
    rect.y = SaturateToInt(y);
    rect.height = SaturateToInt(std::max<int64_t>(0, std::max(a, b) - y));
}

bool NeedsFlip(const GfxDevice& device)
{
    if (device.UsesOpenGLTextureCoords() && !device.GetInvertProjectionMatrix())
        return false;
    return device.GetActiveRenderTexture() == nullptr;
}

Vector3f CameraForward(const Matrix4x4f& cameraToWorld)
{
    // The camera looks down its negative Z axis.
    return -cameraToWorld.GetAxisZ();
}
} // namespace

RectInt RectfToRectInt(const Rectf& rect)
{
    // Values well inside int range (NaN fails these tests) convert directly.
    const float x = rect.x + 0.5f, y = rect.y + 0.5f;
    const float right = rect.x + rect.width + 0.5f, top = rect.y + rect.height + 0.5f;
    const float kDirect = 1.0e9f;
    // Below this bound the difference of two edges stays under 2e9 and fits an int, so the casts
    // and subtractions need no saturation.
    if (std::fabs(x) < kDirect && std::fabs(y) < kDirect && std::fabs(right) < kDirect && std::fabs(top) < kDirect)
    {
        const int ix = static_cast<int>(x < 0.0f ? x + -0.99999994f : x);
        const int iy = static_cast<int>(y < 0.0f ? y + -0.99999994f : y);
        // The size is the distance between converted edges, not a rounded width. For x 10.6 and
        // width 20 the edges are 11 and 31, so the width is 20.
        return RectInt(ix, iy, static_cast<int>(right) - ix, static_cast<int>(top) - iy);
    }
    RectInt out;
    out.x = RoundToPixel(rect.x);
    out.y = RoundToPixel(rect.y);
    // Saturated edges can lie almost 2^32 apart, hence the 64-bit subtraction.
    out.width = SaturateToInt(static_cast<int64_t>(SaturateToInt(right)) - out.x);
    out.height = SaturateToInt(static_cast<int64_t>(SaturateToInt(top)) - out.y);
    return out;
}

Rectf RectIntToRectf(const RectInt& rect)
{
    return Rectf(static_cast<float>(rect.x), static_cast<float>(rect.y), static_cast<float>(rect.width), static_cast<float>(rect.height));
}

void FlipScreenRectIfNeeded(const GfxDevice& device, RectInt& rect)
{
    if (!NeedsFlip(device))
        return;
    // Without a screen manager (tools, tests) the window's height stands in.
    ScreenManager* screen = GetScreenManagerPtr();
    FlipRect(rect, screen != nullptr ? screen->GetHeight() : static_cast<int>(GetRenderManager().GetWindowRect().height));
}

void SetGLViewport(const Rectf& rect)
{
    GfxDevice& device = GetGfxDevice();
    RectInt r = RectfToRectInt(rect);
    FlipScreenRectIfNeeded(device, r);
    device.SetViewport(r);
}

void CalcPixelMatrix(const Rectf& rect, Matrix4x4f& matrix)
{
    matrix.SetOrtho(rect.x, rect.x + rect.width, rect.y, rect.y + rect.height, -1.0f, 100.0f);
}

void GetHalfTexelOffsets(float& x, float& y)
{
    x = y = 0.0f;
    GfxDevice& device = GetGfxDevice();
    if (!device.UsesHalfTexelOffset())
        return;
    x = 0.5f;
    // The vertical offset changes sign between a bound render texture and the screen.
    y = device.GetActiveRenderTexture() != nullptr ? 0.5f : -0.5f;
}

void ApplyTexelOffsetsToPixelMatrix(bool flipY, Matrix4x4f& matrix)
{
    float dx, dy;
    GetHalfTexelOffsets(dx, dy);
    if (flipY)
        dy = -dy;
    // Scaling the offset by the matrix's own scale turns pixels into clip units. At a width of 800
    // matrix[0] is 0.0025, so half a pixel moves the image by 0.00125. This holds for matrices
    // without rotation or perspective.
    matrix[12] -= dx * matrix[0];
    matrix[13] -= dy * matrix[5];
}

void LoadPixelMatrix(const Rectf& rect, GfxDevice& device, bool setIdentityView, bool flipY)
{
    Matrix4x4f matrix;
    CalcPixelMatrix(rect, matrix);
    ApplyTexelOffsetsToPixelMatrix(flipY, matrix);
    device.SetProjectionMatrix(matrix);
    if (setIdentityView)
        device.SetViewMatrix(Matrix4x4f::CreateIdentity());
}

void SetupPixelCorrectCoordinates()
{
    GfxDevice& device = GetGfxDevice();
    const Rectf window = GetRenderManager().GetWindowRect();
    RectInt viewport = RectfToRectInt(window);
    FlipScreenRectIfNeeded(device, viewport);
    device.SetViewport(viewport);
    Matrix4x4f matrix;
    CalcPixelMatrix(window, matrix);
    ApplyTexelOffsetsToPixelMatrix(false, matrix);
    device.SetProjectionMatrix(matrix);
    device.SetViewMatrix(Matrix4x4f::CreateIdentity());
}

// Unprojects the pixel at an arbitrary depth to find a point on its view ray, then slides that
// point to the requested distance. The viewport must have nonzero width and height.
bool CameraUnProject(const Vector3f& p, const Matrix4x4f& cameraToWorld, const Matrix4x4f& clipToWorld, const RectInt& viewport,
                     Vector3f& out, bool)
{
    const float nx = (p.x - static_cast<float>(viewport.x)) * 2.0f / static_cast<float>(viewport.width) - 1.0f;
    const float ny = (p.y - static_cast<float>(viewport.y)) * 2.0f / static_cast<float>(viewport.height) - 1.0f;
    const Vector4f h = clipToWorld.MultiplyVector4(Vector4f(nx, ny, 0.95f, 1.0f));
    if (std::fabs(h.w) <= 1e-7f)
    {
        out = Vector3f(0.0f, 0.0f, 0.0f);
        return false;
    }
    const Vector3f q(h.x / h.w, h.y / h.w, h.z / h.w);
    const Vector3f position = cameraToWorld.GetPosition();
    const Vector3f v = q - position;
    const Vector3f forward = CameraForward(cameraToWorld);
    const float dist = Dot(v, forward);
    if (std::fabs(dist) < 1e-6f)
    {
        out = Vector3f(0.0f, 0.0f, 0.0f);
        return false;
    }
    // A last row of 0, 0, 0, 1 means no perspective: rays are parallel, so the point moves along
    // the view direction. Otherwise rays meet at the camera and the offset is scaled. With dist 10
    // and p.z 5, the point ends half way to the camera.
    if (clipToWorld.Get(3, 0) == 0.0f && clipToWorld.Get(3, 1) == 0.0f && clipToWorld.Get(3, 2) == 0.0f && clipToWorld.Get(3, 3) == 1.0f)
        out = q - forward * (dist - p.z);
    else
        out = position + v * (p.z / dist);
    return true;
}

void ExtractProjectionNearPlane(const Matrix4x4f& m, Plane* out)
{
    // A point is inside the near plane when its clip z is at least -w, which is this row sum
    // applied to the point being nonnegative. The normal thus faces the visible side.
    const Vector4f sum = m.GetRow(3) + m.GetRow(2);
    out->SetABCD(sum.x, sum.y, sum.z, sum.w);
    out->NormalizeUnsafe();
}

Material* GetHiddenShaderMaterial(int& materialInstanceID, const char* shaderName)
{
    if (materialInstanceID != 0)
    {
        Material* material = dynamic_pptr_cast<Material*>(PPtr<Material>(materialInstanceID));
        if (material != nullptr && material->GetShader() != nullptr)
            return material;
        // A material whose shader is gone is destroyed before the ID is cleared, or it would leak.
        // While no shader is found the ID stays 0 and the next call searches again.
        if (material != nullptr)
            DestroySingleObject(material);
        materialInstanceID = 0;
    }
    ScriptMapper* mapper = GetScriptMapperPtr();
    Shader* shader = mapper != nullptr ? mapper->FindShader(shaderName) : nullptr;
    if (shader == nullptr)
        return nullptr;
    Material* material = Material::CreateMaterial(*shader, kHideAndDontSaveEngineFlags);
    materialInstanceID = material != nullptr ? material->GetInstanceID() : 0;
    return material;
}
