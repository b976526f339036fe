/*
 * Packs the tree prototypes into strips of one texture and renders each tree into its strip with a
 * private camera. The constructor fixes the strips and makes the texture and the camera; without
 * render texture support or a camera, UpdateImposters draws nothing and returns false. Otherwise
 * it compares the viewer's pitch and yaw with those of the last drawing, and on a turn it rotates
 * the private camera, clears the texture once and calls UpdateImposter per prototype. The current
 * camera and render target are swapped for the drawing and put back afterwards. GetBillboardParams
 * reads the stored pitch, so it needs a drawing first.
 */
#include "Runtime/Terrain/ImposterRenderTexture.h"

#include <algorithm>
#include <cmath>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/DrawUtil.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderState/ShaderPropertySheet.h"
#include "Runtime/Transform/Transform.h"

namespace
{
// Generated objects: hidden, not saved, not unloaded.
constexpr int kImposterHideFlags = 61;
constexpr float kTurnThreshold = 0.0017453292f; // 0.1 degrees
constexpr int kClearSolidColor = 2;
constexpr int kClearNothing = 4;

// The power of two nearest to n (the larger one on a tie).
int NearestPowerOfTwo(int n)
{
    if (n <= 1)
        return 1;
    int lower = 1;
    while (lower * 2 <= n)
        lower *= 2;
    if (lower == n)
        return n;
    const int upper = lower * 2;
    // For 386 the neighbours are 256 and 512, at distances 130 and 126, so the result is 512.
    return n - lower < upper - n ? lower : upper;
}

// Into (-pi, pi].
float WrapAngle(float a)
{
    // fmod leaves a value strictly between -2 pi and 2 pi, so one correction by a full turn is
    // enough. A yaw going from 359.95 to 0.02 degrees differs by -359.93, which wraps to 0.07 and
    // counts as no turn.
    a = std::fmod(a, 2.0f * kPI);
    if (a > kPI)
        a -= 2.0f * kPI;
    else if (a <= -kPI)
        a += 2.0f * kPI;
    return a;
}

// Pitch, yaw and roll in radians; a camera without a transform counts as unrotated.
Vector3f CameraAngles(const Camera& camera)
{
    const Transform* transform = camera.QueryComponent<Transform>();
    return transform != nullptr ? QuaternionToEuler(transform->GetRotation()) : Vector3f::zero;
}
} // namespace

ImposterRenderTexture::ImposterRenderTexture(const TreeDatabase& database) : m_Database(&database)
{
    if (!RenderTexture::IsEnabled())
        return;
    m_Supported = true;
    const dynamic_array<TreeDatabase::Prototype>& prototypes = database.GetPrototypes();
    float sum = 0.0f;
    // Each strip asks for up to 256 texels plus one spare. Aspects 0.5 and 1 give 129 + 257 = 386,
    // hence a 512 texel wide texture.
    for (const TreeDatabase::Prototype& prototype : prototypes)
        sum += std::min(prototype.treeAspectRatio, 1.0f) * 256.0f + 1.0f;
    const long rounded = std::lround(sum);
    // The clamp comes before the cast to int, and it also gives an empty prototype list a width of
    // 1 rather than 0.
    m_TextureWidth = std::min(NearestPowerOfTwo(static_cast<int>(std::clamp(rounded, 1L, 1L << 20))), m_MaxTextureWidth);
    const float texel = 1.0f / static_cast<float>(m_TextureWidth);
    float x = 0.0f;
    m_Areas.reserve(prototypes.size());
    for (const TreeDatabase::Prototype& prototype : prototypes)
    {
        const float width = sum > 0.0f ? std::min(prototype.treeAspectRatio, 1.0f) * 256.0f / sum : 0.0f;
        // The strip is inset by one texel on both sides, so that neighbouring trees do not touch.
        // The areas are normalised and follow the prototype order, which GetArea and
        // UpdateImposters index by.
        m_Areas.push_back(Rectf(x + texel, 0.0f, width - 2.0f * texel, 1.0f));
        x += width;
    }

    RenderTexture* texture = ORVIK_NEW(RenderTexture, kMemBaseObject)(kMemBaseObject, kCreateRegistered);
    Object::AllocateAndAssignInstanceID(texture);
    texture->Reset();
    texture->SetHideFlags(kImposterHideFlags);
    texture->SetName("Tree Imposter Texture");
    texture->SetWidth(m_TextureWidth);
    texture->SetHeight(m_TextureHeight);
    texture->SetColorFormat(static_cast<RenderTextureFormat>(0));
    texture->SetDepthFormat(static_cast<DepthBufferFormat>(1));
    texture->SetMipMap(true);
    texture->SetMipMapBias(-1.0f);
    texture->SetSRGBReadWrite(false);
    texture->AwakeFromLoad(kAwakeCreatedFromCode);
    m_MipmappedTexture = texture;

    Orvik::GameObject* go = ORVIK_NEW(Orvik::GameObject, kMemBaseObject)(kMemBaseObject, kCreateRegistered);
    Object::AllocateAndAssignInstanceID(go);
    go->Reset();
    go->SetName("Imposter Camera");
    go->AwakeFromLoad(kAwakeCreatedFromCode);
    go->SetHideFlags(kImposterHideFlags);
    std::string error;
    Orvik::ProduceAndAddComponent(*go, CLASS_Transform, &error);
    Orvik::Component* component = Orvik::ProduceAndAddComponent(*go, CLASS_Camera, &error);
    // On failure the texture stays for the destructor to release, and the null m_Camera keeps
    // UpdateImposters from drawing.
    if (component == nullptr)
    {
        ErrorString(Format("Tree imposters: cannot make the imposter camera (%s)", error.c_str()));
        DestroyObjectHighLevel(go, true);
        return;
    }
    m_Camera = static_cast<Camera*>(component);
    m_Camera->SetHideFlags(kImposterHideFlags);
    go->Activate();
    m_Camera->SetTargetTexture(m_MipmappedTexture);
    m_Camera->SetClearFlags(kClearSolidColor);
    // Zero alpha marks the texels that no tree covers.
    m_Camera->SetBackgroundColor(ColorRGBAf(0.2f, 0.2f, 0.2f, 0.0f));
    m_Camera->SetOrthographic(true);
    // An empty culling mask and a disabled camera keep the scene's own rendering out of the atlas;
    // UpdateImposters drives this camera by hand.
    m_Camera->SetCullingMask(0);
    m_Camera->SetEnabled(false);
}

ImposterRenderTexture::~ImposterRenderTexture()
{
    // The camera goes first, while the texture it targets still exists.
    if (m_Camera != nullptr)
        DestroyObjectHighLevel(m_Camera->GetGameObjectPtr(), true);
    if (m_Texture != nullptr)
        DestroySingleObject(m_Texture);
    if (m_MipmappedTexture != nullptr)
        DestroySingleObject(m_MipmappedTexture);
}

bool ImposterRenderTexture::SetUseMipmap(bool useMipmap)
{
    if (useMipmap == m_UseMipmap)
        return false;
    m_UseMipmap = useMipmap;
    // The camera must follow the switch, or it would go on drawing into the texture that
    // GetTexture no longer returns.
    if (m_Camera != nullptr)
        m_Camera->SetTargetTexture(GetTexture());
    return true;
}

void ImposterRenderTexture::GetBillboardParams(float& first, float& second) const
{
    // Euler pitch may come as 0 to 360 degrees, so looking up by 30 arrives as 330 and becomes
    // -30. The first value is then 1 - cos(30), about 0.134.
    float a = Rad2Deg(m_LastPitch);
    if (a > 90.0f)
        a -= 360.0f;
    first = 1.0f - std::cos(Deg2Rad(a));
    if (std::fabs(a) < 40.0f)
        second = 0.1f;
    else
    {
        // A smoothstep from 40 to 90 degrees with a floor of 0.1: at 65 degrees e is 0.5 and the
        // result 0.5.
        const float e = std::clamp((std::fabs(a) - 40.0f) / 50.0f, 0.0f, 1.0f);
        second = std::max(0.1f, 3.0f * e * e - 2.0f * e * e * e);
    }
}

bool ImposterRenderTexture::UpdateImposters(const Camera& camera)
{
    if (!m_Supported || m_Camera == nullptr)
        return false;
    GfxDevice& device = GetGfxDevice();
    if (!device.IsInsideFrame())
        device.BeginFrame();
    bool changed = false;
    if (m_StableFrames >= kStableFramesForMipmap && !m_UseMipmap)
        changed = SetUseMipmap(true);

    const Vector3f angles = CameraAngles(camera);
    const float pitch = angles.x, yaw = angles.y;
    if (!changed)
    {
        // The last angles start as infinity, which forces the first drawing. A texture that is not
        // created is drawn again even if the camera stood still.
        RenderTexture* current = GetTexture();
        if (current != nullptr && current->IsCreated() && std::isfinite(m_LastPitch) && std::isfinite(m_LastYaw) &&
            std::fabs(WrapAngle(pitch - m_LastPitch)) < kTurnThreshold && std::fabs(WrapAngle(yaw - m_LastYaw)) < kTurnThreshold)
        {
            ++m_StableFrames;
            return false;
        }
    }
    m_LastPitch = pitch;
    m_LastYaw = yaw;
    Transform& transform = m_Camera->GetComponent<Transform>();
    transform.SetLocalEulerAngles(Vector3f(Rad2Deg(pitch), Rad2Deg(yaw), 0.0f));
    // Taken after the rotation is set, so that the matrix has the orientation the atlas is drawn
    // with.
    m_CameraToWorld = m_Camera->GetCameraToWorldMatrix();

    RenderManager& renderManager = GetRenderManager();
    Camera* previous = renderManager.GetCurrentCameraPtr();
    Kromel::ShaderPassContext& context = Kromel::GetSharedPassContext();
    m_Camera->SetNormalizedViewportRect(Rectf(0.0f, 0.0f, 1.0f, 1.0f));
    m_Camera->SetClearFlags(kClearSolidColor);
    renderManager.SetCurrentCamera(m_Camera);
    EnsureRenderTextureIsCreated(GetTexture());
    m_Camera->SetupRender(context, kRenderFlagSetRenderTarget);
    m_Camera->ClearNoSkybox(false);
    if (const RenderSettings* settings = GetRenderSettingsPtr())
        settings->SetupAmbient();
    const dynamic_array<TreeDatabase::Prototype>& prototypes = m_Database->GetPrototypes();
    // The areas were fixed at construction, so a prototype added later has none and is not drawn.
    for (size_t i = 0; i < prototypes.size() && i < m_Areas.size(); ++i)
        UpdateImposter(m_Areas[i], prototypes[i]);
    ++m_RenderCount;
    // The drawing camera's target (else the screen) is active again.
    renderManager.SetCurrentCamera(previous);
    if (previous != nullptr)
        previous->SetupRender(context, kRenderFlagSetRenderTarget);
    else
        RenderTexture::SetActive(nullptr);
    return changed;
}

void ImposterRenderTexture::UpdateImposter(const Rectf& area, const TreeDatabase::Prototype& prototype)
{
    if (prototype.imposterMaterials.empty())
        return;
    Mesh* mesh = prototype.mesh;
    if (mesh == nullptr)
        return;
    Transform& transform = m_Camera->GetComponent<Transform>();
    const float height = prototype.treeHeight, width = prototype.treeWidth;
    // The camera looks at the point half a tree height below the visible top and backs off along
    // its own view axis. With height 10, visible height 9 and width 6 that is y = 4 and a distance
    // of 32; the orthographic view keeps the tree's size independent of that distance.
    const Vector3f position = Vector3f(0.0f, prototype.treeVisibleHeight - height * 0.5f, 0.0f) +
                              RotateVectorByQuat(transform.GetRotation(), Vector3f(0.0f, 0.0f, -2.0f * (height + width)));
    transform.SetPosition(position);
    // The whole texture was cleared before the first tree, and clearing here could wipe trees
    // already drawn.
    m_Camera->SetClearFlags(kClearNothing);
    m_Camera->SetNormalizedViewportRect(area);
    m_Camera->SetAspect(std::min(prototype.treeAspectRatio, 1.0f));
    // The orthographic size is half the view's height, so a tree 10 high and 6 wide gets 5.
    m_Camera->SetOrthographicSize(std::max(width, height) * 0.5f);
    Kromel::ShaderPassContext& context = Kromel::GetSharedPassContext();
    m_Camera->SetupRender(context, kRenderFlagSetRenderTarget);
    for (size_t i = 0; i < prototype.imposterMaterials.size(); ++i)
    {
        Material* material = prototype.imposterMaterials[i];
        if (material == nullptr)
            continue;
        for (int pass = 0; pass < material->GetPassCount(); ++pass)
        {
            if (!CheckShouldRenderPass(pass, *material))
                continue;
            // The material's index selects the part of the mesh to draw, so null materials are
            // skipped without shifting the others.
            if (const ChannelAssigns* channels = material->SetPass(pass, context))
                DrawUtil::DrawMesh(*channels, *mesh, Vector3f::zero, Quaternionf(), static_cast<int>(i));
        }
    }
}
