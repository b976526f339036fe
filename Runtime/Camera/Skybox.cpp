/*
 * Draws a sky material around a camera and supplies the sun values its shaders read.
 * FindSkyboxMaterial picks the material, and RenderSkybox then sets the matrices, calls SetupSun
 * and sends the material down one of two paths. A six-pass material without lit passes is drawn as
 * a cube, one pass per face; any other is drawn as a sphere, once per suitable pass. Both paths
 * take their vertex buffers and declarations from SkyboxGenerator and end in the local Draw. The
 * face and sphere methods set no matrices themselves, so they rely on what the device already
 * holds.
 */
#include "Runtime/Camera/Skybox.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/ClassRegistrationFunctions.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Camera/SkyboxGenerator.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderImpl/IntShader.h"
#include "Runtime/Shaders/ShaderImpl/Pass.h"
#include "Runtime/Shaders/ShaderState/ShaderPropertySheet.h"

// Shared by all cameras and compared with 0 only, so it can be raised and lowered as a count.
int Skybox::m_DisableSun = 0;

namespace
{
// Bytes per vertex, which must match the layouts in SkyboxGenerator: position 12 + colour 4 +
// texture coordinate 8 = 24 for the cube, and 12 + 4 + 12 = 28 for the sphere.
const int kSixFaceStride = 24;
const int kSphereStride = 28;

// The spherical-harmonics constants of the built-in vectors.
struct SHVectorIndices
{
    int indices[7];
    SHVectorIndices()
    {
        // The names have to be set up before the lookups below can find them.
        InitializeBuiltinShaderParamNames();
        static const char* const kNames[7] = {"orvik_SHAr", "orvik_SHAg", "orvik_SHAb", "orvik_SHBr",
                                              "orvik_SHBg", "orvik_SHBb", "orvik_SHC"};
        for (int i = 0; i < 7; ++i)
        {
            // A name without an index keeps a negative entry, which SetupSun skips.
            indices[i] = -1;
            IsVectorBuiltinParam(kNames[i], &indices[i]);
        }
    }
};

// A lit pass makes a six-pass material a sphere material.
bool IsLitLightMode(int mode)
{
    return mode == Kromel::kPassVertex || mode == Kromel::kPassForwardBase || mode == Kromel::kPassForwardAdd ||
           mode == Kromel::kPassPrePassBase || mode == Kromel::kPassPrePassFinal;
}

// Looks through every sub-shader, not just the active one that gets drawn, so a lit pass in an
// inactive sub-shader is enough to select the sphere.
bool ShaderHasLitPass(const Kromel::IntShader& shader)
{
    for (int s = 0; s < shader.GetSubShaderCount(); ++s)
    {
        const Kromel::SubShader& sub = shader.GetSubShader(s);
        for (int p = 0; p < sub.GetPassCount(); ++p)
        {
            if (IsLitLightMode(sub.GetPass(p)->GetLightMode()))
                return true;
        }
    }
    return false;
}

void Draw(VertexBuffer* buffer, int stride, int firstVertex, int vertexCount, VertexDeclaration* declaration,
          const ChannelAssigns& channels)
{
    // The generator returns null buffers and declarations when there is no device, and a vertex
    // count of 0 before the sphere is built; each of these ends here as a draw that does nothing.
    if (buffer == nullptr || declaration == nullptr || vertexCount <= 0)
        return;
    VertexStreamSource stream;
    stream.buffer = buffer;
    stream.stride = static_cast<uint32_t>(stride);
    DrawBuffersRange range;
    range.topology = kPrimitiveTriangles;
    range.firstVertex = static_cast<uint32_t>(firstVertex);
    range.vertexCount = static_cast<uint32_t>(vertexCount);
    GetGfxDevice().DrawBuffers(nullptr, &stream, 1, &range, 1, declaration, channels);
}
} // namespace

Skybox::Skybox(MemLabelId label, ObjectCreationMode mode) : Behaviour(label, mode) {}

Skybox::~Skybox() {}

Material* Skybox::GetMaterial() const
{
    // Instance ID 0 is the empty reference, so no object lookup is made for it.
    if (m_CustomSkybox.GetInstanceID() == 0)
        return nullptr;
    Object* object = m_CustomSkybox;
    // The field can refer to any Object, so the class is checked before the cast; an object of
    // another class counts as no material.
    return object != nullptr && object->IsDerivedFrom(CLASS_Material) ? static_cast<Material*>(object) : nullptr;
}

void Skybox::SetMaterial(Material* material)
{
    // Only the instance ID is stored: the component does not own the material, and null clears the
    // reference.
    m_CustomSkybox = PPtr<Object>(material != nullptr ? material->GetInstanceID() : 0);
}

Material* Skybox::FindSkyboxMaterial(const Camera& camera)
{
    if (Orvik::GameObject* go = camera.GetGameObjectPtr())
    {
        // Components are tried in their order on the game object. A disabled skybox, or one
        // without a usable material, does not end the search, so a later one can still supply the
        // sky.
        for (int i = 0; i < go->GetComponentCount(); ++i)
        {
            if (!Object::IsDerivedFromClassID(go->GetComponentClassIDAtIndex(i), CLASS_Skybox))
                continue;
            const Skybox* skybox = static_cast<const Skybox*>(go->GetComponentPtrAtIndex(i));
            if (skybox->GetEnabled())
            {
                if (Material* material = skybox->GetMaterial())
                    return material;
            }
        }
    }
    RenderSettings* settings = GetRenderSettingsPtr();
    return settings != nullptr ? settings->GetSkyboxMaterial() : nullptr;
}

void Skybox::SetupSun(const Camera& camera, GfxDevice& device)
{
    (void)camera;
    // Without render settings or a sun, shaders get this fixed direction and a black light, so
    // values from an earlier draw do not linger.
    Vector3f direction(0.0f, 0.0f, -1.0f);
    ColorRGBAf color(0.0f, 0.0f, 0.0f, 0.0f);
    RenderSettings* settings = GetRenderSettingsPtr();
    if (Light* sun = settings != nullptr ? settings->GetSun() : nullptr)
    {
        // The transform's -z: the direction towards the light.
        direction = -sun->GetWorldForward();
        // Disabling the sun blackens only its colour; the direction stays that of the real light.
        color = sun->GetFinalColor();
        if (m_DisableSun != 0)
            color = ColorRGBAf(0.0f, 0.0f, 0.0f, 0.0f);
    }
    BuiltinShaderParamValues& values = device.GetBuiltinParamValues();
    // The w of 0 marks a direction rather than a position, as is usual for directional lights.
    values.SetVectorParam(kShaderVecWorldSpaceLightPos0, Vector4f(direction.x, direction.y, direction.z, 0.0f));
    values.SetVectorParam(kShaderVecLightColor0, Vector4f(color.r, color.g, color.b, color.a));
    device.DisableLights(0);
    // Built on the first call and then reused, so the seven name lookups happen once.
    static const SHVectorIndices s_SH;
    for (int index : s_SH.indices)
    {
        if (index >= 0)
            values.SetVectorParam(index, Vector4f(0.0f, 0.0f, 0.0f, 0.0f));
    }
}

// Uses the face number twice, as the pass index and as the position in the cube buffer. It returns
// without drawing if the active sub-shader lacks that pass or the pass is not a normal one.
void Skybox::RenderSingleFace(Material* material, int face)
{
    if (material == nullptr || face < 0 || face >= 6)
        return;
    Shader* shader = material->GetShader();
    if (shader == nullptr || shader->GetShader() == nullptr)
        return;
    const Kromel::IntShader& intShader = *shader->GetShader();
    const int subShaderIndex = intShader.GetActiveSubShaderIndex();
    const Kromel::SubShader& sub = intShader.GetSubShader(subShaderIndex);
    if (face >= sub.GetPassCount() || sub.GetPass(face)->GetType() != Kromel::Pass::kPassNormal)
        return;
    const ChannelAssigns* channels = material->SetPassWithShader(face, shader, Kromel::GetSharedPassContext(), subShaderIndex);
    if (channels == nullptr)
        return;
    VertexBuffer* buffer = SkyboxGenerator::GetSixFaceSkyboxVBO();
    // Each face owns six consecutive vertices, so face 2 draws vertices 12 to 17. The declaration
    // depends on the channels the pass reads, so it can only be fetched after the pass is set.
    Draw(buffer, kSixFaceStride, face * 6, 6, SkyboxGenerator::GetSixFaceSkyboxVertexDeclaration(channels->GetTargetMap()), *channels);
}

void Skybox::RenderAllFaces(Material* material)
{
    if (material == nullptr)
        return;
    Shader* shader = material->GetShader();
    if (shader == nullptr || shader->GetShader() == nullptr)
        return;
    // Fetch the buffer before the count: building the buffer is what sets the count. In the other
    // order the first call would read 0 and draw nothing.
    VertexBuffer* buffer = SkyboxGenerator::GetCubemapSkyboxVBO();
    const int vertexCount = SkyboxGenerator::GetCubemapSkyboxVertexCount();
    const Kromel::IntShader& intShader = *shader->GetShader();
    const int subShaderIndex = intShader.GetActiveSubShaderIndex();
    const Kromel::SubShader& sub = intShader.GetSubShader(subShaderIndex);
    for (int pass = 0; pass < sub.GetPassCount(); ++pass)
    {
        const Kromel::Pass& p = *sub.GetPass(pass);
        const int mode = p.GetLightMode();
        // Other light modes, such as the additive forward pass, are skipped, since the sky is
        // drawn once and not per light.
        if (mode != Kromel::kPassAlways && mode != Kromel::kPassVertex && mode != Kromel::kPassForwardBase)
            continue;
        if (p.GetType() != Kromel::Pass::kPassNormal)
            continue;
        const ChannelAssigns* channels = material->SetPassWithShader(pass, shader, Kromel::GetSharedPassContext(), subShaderIndex);
        if (channels == nullptr)
            continue;
        Draw(buffer, kSphereStride, 0, vertexCount, SkyboxGenerator::GetCubemapSkyboxVertexDeclaration(channels->GetTargetMap()),
             *channels);
    }
}

void Skybox::RenderSkybox(Material* material, const Camera& camera)
{
    if (material == nullptr)
        return;
    GfxDevice& device = GetGfxDevice();
    DeviceMVPMatricesState savedMatrices(device);
    Matrix4x4f world;
    if (camera.GetStereoEnabled())
    {
        // In stereo the projection is left alone and the sky is scaled to fit inside the far
        // plane. The factor 0.57735026 is 1/sqrt(3), because a cube corner lies sqrt(3) from the
        // centre: with far = 1000 the scale is about 571.6 and the corners are 990 away.
        const float scale = camera.GetFar() * 0.99f * 0.57735026f;
        world.SetScale(Vector3f(scale, scale, scale));
        world.SetPosition(camera.GetPosition());
        device.SetWorldMatrix(world);
    }
    else
    {
        const float nearPlane = camera.GetNear() * 0.01f;
        const float farPlane = camera.GetFar() * 10.0f;
        Matrix4x4f projection;
        if (camera.GetOrthographic())
            projection.SetIdentity();
        else
            camera.GetSkyboxProjectionMatrix(nearPlane, projection);
        // Everything lands just inside the far plane, however near the camera's far plane is.
        projection.Get(2, 2) = -0.99999899f;
        // This row makes w grow with distance, even for the identity matrix of an orthographic
        // camera, so the sky still appears in perspective. At distance d, depth is about 0.999999
        // - 2 * nearPlane / d. With a camera near of 0.3 and far of 1000, nearPlane is 0.003 and d
        // about 10000, giving roughly 0.9999984.
        projection.Get(3, 2) = -1.0f;
        projection.Get(2, 3) = -1.99999905f * nearPlane;
        world.SetScale(Vector3f(farPlane, farPlane, farPlane));
        // Centring the sky on the camera keeps it from shifting as the camera moves.
        world.SetPosition(camera.GetPosition());
        device.SetWorldMatrix(world);
        device.SetProjectionMatrix(projection);
    }
    // Has to come before the draws below, so that the passes are set with the sun's values in
    // place.
    SetupSun(camera, device);
    Shader* shader = material->GetShader();
    const bool sixSided =
        material->GetPassCount() == 6 && shader != nullptr && shader->GetShader() != nullptr && !ShaderHasLitPass(*shader->GetShader());
    if (sixSided)
    {
        for (int face = 0; face < 6; ++face)
            RenderSingleFace(material, face);
    }
    else
        RenderAllFaces(material);
}

// The field is written as a material reference although it is a plain Object reference in code,
// which is why GetMaterial checks the class. The name and type string belong to the serialized
// form, so changing them affects stored data.
template <class TransferFunction> void Skybox::Transfer(TransferFunction& transfer)
{
    Behaviour::Transfer(transfer);
    transfer.TransferWithTypeString(m_CustomSkybox, "m_CustomSkybox", "PPtr<Material>", kMetaReferenceDisplay);
}

IMPLEMENT_OBJECT_SERIALIZE(Skybox)

Object* Skybox::PRODUCE(MemLabelId label, ObjectCreationMode mode)
{
    return ORVIK_NEW(Skybox, label)(label, mode);
}

void Skybox::RegisterClass()
{
    // The base class must be known before a class derived from it is registered.
    if (Object::ClassIDToRTTI(CLASS_Behaviour) == nullptr)
        Behaviour::RegisterClass();
    Object::RegisterClass(CLASS_Skybox, CLASS_Behaviour, "Skybox", sizeof(Skybox), PRODUCE, false, false);
}

void RegisterClass_Skybox()
{
    RegisterInitializeClassCallback(CLASS_Skybox, Skybox::RegisterClass, nullptr, nullptr, nullptr);
}
