/*
 * Registers projectors with the render manager and, when the camera draws, renders the objects
 * inside each frustum once more with the projector's material. AddToManager picks the queue, and
 * the drawing itself happens in RenderRenderable. That method asks SetupProjectorSettings for
 * matrices running from world space into projector space, multiplies them by each renderer's world
 * matrix and hands the results to the shader as built-in parameters. CheckConsistency must have
 * run on loaded values first, since the matrices divide by the clip range and the view sizes.
 */
#include "Runtime/Camera/Projector.h"

#include <cmath>

#include "Runtime/BaseClasses/ClassRegistrationFunctions.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Geometry/Intersection.h"
#include "Runtime/Geometry/Plane.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Serialize/BitField.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Serialize/TransferFunctions/TransferNameConversions.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderImpl/IntShader.h"
#include "Runtime/Shaders/ShaderState/ShaderPropertySheet.h"
#include "Runtime/Transform/Transform.h"

namespace
{
const TransferMetaFlags kProjectorFieldFlags = static_cast<TransferMetaFlags>(0x800);

// A material's queue 2000 (the opaque geometry) draws just after the opaque
// geometry instead, as does a projector without a material.
const int kDefaultProjectorQueue = 2501;

// Gives a * b, so b acts on a vector first. The chains below therefore read from right to left,
// starting with the world-to-local matrix.
Matrix4x4f ProjectorMul(const Matrix4x4f& a, const Matrix4x4f& b)
{
    Matrix4x4f r;
    MultiplyMatrices4x4(&a, &b, &r);
    return r;
}

Matrix4x4f ProjectorScale(float x, float y, float z)
{
    Matrix4x4f m;
    m.SetScale(Vector3f(x, y, z));
    return m;
}

Matrix4x4f ProjectorTranslate(float x, float y, float z)
{
    Matrix4x4f m;
    m.SetTranslate(Vector3f(x, y, z));
    return m;
}

// Copies the projector-space depth into x.
Matrix4x4f ProjectorDepthToX()
{
    // Row 0 alone changes, to (0, 0, 1, 0); y, z and w pass through. The point (3, 4, 25, 1)
    // becomes (25, 4, 25, 1).
    Matrix4x4f r;
    r.SetIdentity();
    r.Get(0, 0) = 0.0f;
    r.Get(0, 1) = 0.0f;
    r.Get(0, 2) = 1.0f;
    r.Get(0, 3) = 0.0f;
    return r;
}

// Magnitudes below 1e-8 become 1e-8 with the value's sign.
float ProjectorAwayFromZero(float v)
{
    // These values end up as divisors when the projection is built, so none may be zero. Zero
    // itself counts as positive: 0 gives 1e-8, while -1e-9 gives -1e-8.
    if (std::fabs(v) < 1e-8f)
        return v < 0.0f ? -1e-8f : 1e-8f;
    return v;
}

bool ProjectorInMask(UInt32 mask, int layer)
{
    // The range test has to come first, because shifting a 32-bit value by a negative count or by
    // 32 and more is undefined. Layer 3 tests the bit with value 8.
    return layer >= 0 && layer < 32 && (mask & (1u << layer)) != 0;
}
} // namespace

Projector::Projector(MemLabelId label, ObjectCreationMode mode) : Behaviour(label, mode) {}

// A projector destroyed without being deactivated first must not stay in
// the render manager's renderables.
Projector::~Projector()
{
    // Uses the pointer form with a null test, so destruction also works when there is no render
    // manager, unlike the reference that AddToManager takes.
    if (RenderManager* manager = GetRenderManagerPtr())
        manager->RemoveCameraRenderable(this);
}

// Repeats the member initialisers of the header, so a reset projector and a new one start with the
// same values. The material reference is left as it is.
void Projector::Reset()
{
    Behaviour::Reset();
    m_NearClipPlane = 0.1f;
    m_FarClipPlane = 100.0f;
    m_FieldOfView = 60.0f;
    m_AspectRatio = 1.0f;
    m_Orthographic = false;
    m_OrthographicSize = 10.0f;
    m_IgnoreLayers = 0;
}

void Projector::CheckConsistency()
{
    Behaviour::CheckConsistency();
    // An orthographic projector may have a negative near plane, or a far plane in front of the
    // near one; the two must just not coincide. Far moves to 0.01 from near on the side it already
    // lies: near 5 and far 4.995 give far 4.99.
    if (m_Orthographic)
    {
        const float d = m_FarClipPlane - m_NearClipPlane;
        if (std::fabs(d) < 0.01f)
            m_FarClipPlane = d < 0.0f ? m_NearClipPlane - 0.01f : m_NearClipPlane + 0.01f;
    }
    else
    {
        // A perspective needs a positive near plane with far behind it. Near is corrected first
        // because the bound for far is built on it: 0 and 0 become 0.01 and 0.02.
        if (m_NearClipPlane < 0.01f)
            m_NearClipPlane = 0.01f;
        if (m_FarClipPlane < m_NearClipPlane + 0.01f)
            m_FarClipPlane = m_NearClipPlane + 0.01f;
    }
    m_FieldOfView = ProjectorAwayFromZero(m_FieldOfView);
    m_AspectRatio = ProjectorAwayFromZero(m_AspectRatio);
    m_OrthographicSize = ProjectorAwayFromZero(m_OrthographicSize);
}

// The reference is a PPtr<Object>, so it can name an object of any class; the class is tested
// before the cast. Callers must be ready for null.
Material* Projector::GetMaterial() const
{
    if (m_Material.GetInstanceID() == 0)
        return nullptr;
    Object* object = m_Material;
    return object != nullptr && object->IsDerivedFrom(CLASS_Material) ? static_cast<Material*>(object) : nullptr;
}

void Projector::SetMaterial(Material* material)
{
    m_Material = PPtr<Object>(material != nullptr ? material->GetInstanceID() : 0);
}

void Projector::AddToManager()
{
    RenderManager& manager = GetRenderManager();
    // Removing first keeps one entry per projector when it is added again, and lets it move to
    // another queue if the material's queue has changed since.
    manager.RemoveCameraRenderable(this);
    int queue = kDefaultProjectorQueue;
    if (const Material* material = GetMaterial())
    {
        queue = material->GetActualRenderQueue();
        if (queue == 2000)
            queue = kDefaultProjectorQueue;
    }
    manager.AddCameraRenderable(this, queue);
}

void Projector::RemoveFromManager()
{
    GetRenderManager().RemoveCameraRenderable(this);
}

Matrix4x4f Projector::CalculateProjectionMatrix() const
{
    Matrix4x4f p;
    if (m_Orthographic)
    {
        // The size is half the height of the view: size 10 with aspect 1.5 covers -15 to 15 across
        // and -10 to 10 up.
        const float s = m_OrthographicSize, a = m_AspectRatio;
        p.SetOrtho(-s * a, s * a, -s, s, m_NearClipPlane, m_FarClipPlane);
    }
    else
        p.SetPerspective(m_FieldOfView, m_AspectRatio, m_NearClipPlane, m_FarClipPlane);
    return p;
}

Matrix4x4f Projector::GetProjectorToPerspectiveMatrix() const
{
    // The z flip turns the transform's forward axis, +z, into the -z direction that the projection
    // looks along. The transform's scale is left out, so scaling the object does not stretch the
    // frustum.
    return ProjectorMul(ProjectorMul(CalculateProjectionMatrix(), ProjectorScale(1.0f, 1.0f, -1.0f)),
                        GetTransform().GetWorldToLocalMatrixNoScale());
}

void Projector::SetupProjectorSettings(Material* material, ProjectorRenderSettings& settings)
{
    const float n = m_NearClipPlane, f = m_FarClipPlane;
    const Matrix4x4f P = CalculateProjectionMatrix();
    const Matrix4x4f PZ = ProjectorMul(P, ProjectorScale(1.0f, 1.0f, -1.0f));
    const Matrix4x4f W = GetTransform().GetWorldToLocalMatrixNoScale();
    // Maps the frustum's cross-section to texture coordinates 0 to 1. Scaling x and y by 0.5
    // halves the clip coordinates, and the translation, applied before the divide by w, adds 0.5 *
    // w. A clip x of -w thus ends at 0, and one of +w at 1.
    settings.projectorMatrix =
        ProjectorMul(ProjectorMul(ProjectorMul(ProjectorTranslate(0.5f, 0.5f, 0.0f), PZ), ProjectorScale(0.5f, 0.5f, 1.0f)), W);
    const Matrix4x4f R = ProjectorDepthToX();
    // Leaves depth / far in x: with far 100, a point 25 units ahead gives 0.25.
    settings.distanceMatrix = ProjectorMul(ProjectorMul(R, ProjectorScale(1.0f / f, 1.0f / f, 1.0f / f)), W);
    const float range = 1.0f / (f - n);
    // Leaves (depth - near) / (far - near) in x, so 0 at the near plane and 1 at the far plane.
    // With near 1 and far 101, depth 26 gives 0.25.
    settings.clipMatrix =
        ProjectorMul(ProjectorMul(ProjectorMul(R, ProjectorScale(range, range, range)), ProjectorTranslate(-n, -n, -n)), W);
    settings.frustumMatrix = ProjectorMul(PZ, W);
    settings.material = material;
    settings.shader = material != nullptr ? material->GetShader() : nullptr;
    settings.subShaderIndex = 0;
    settings.passCount = 0;
    // Passes are counted in the first subshader alone. When the shader or its inner data is
    // missing the count stays 0, and RenderRenderable's pass loop then draws nothing.
    if (settings.shader != nullptr && settings.shader->GetShader() != nullptr && settings.shader->GetShader()->GetSubShaderCount() > 0)
        settings.passCount = settings.shader->GetShader()->GetSubShader(0).GetPassCount();
}

void Projector::RenderRenderable(const CullResults& cullResults, Kromel::ShaderPassContext& passContext)
{
    (void)passContext;
    Material* material = GetMaterial();
    // A camera rendering with a replacement shader gets no projectors, since their effect depends
    // on their own material.
    if (material == nullptr || cullResults.replacementShader != nullptr)
        return;
    // The mask is tested against the projector's own layer, not the layers of the objects it falls
    // on. Without a current camera the test is skipped.
    const Camera* camera = GetRenderManager().GetCurrentCameraPtr();
    if (camera != nullptr && !ProjectorInMask(camera->GetCullingMask(), GetGameObject().GetLayer()))
        return;
    GfxDevice& device = GetGfxDevice();
    // Saved because SetupObjectMatrix changes the device's matrices for each renderer; both are
    // put back after the loop for whatever draws next.
    const Matrix4x4f savedView = device.GetViewMatrix();
    const Matrix4x4f savedWorld = device.GetWorldMatrix();

    ProjectorRenderSettings settings;
    SetupProjectorSettings(material, settings);
    Plane planes[6];
    // The frustum matrix starts from world space, so the planes come out in world space too and
    // can be tested against the nodes' world bounds directly.
    ExtractProjectionPlanes(settings.frustumMatrix, planes);
    BuiltinShaderParamValues& params = device.GetBuiltinParamValues();
    Kromel::ShaderPassContext& context = Kromel::GetSharedPassContext();
    for (const VisibleNode& node : cullResults.nodes)
    {
        BaseRenderer* renderer = node.renderer;
        if (renderer == nullptr || !IntersectAABBFrustumFull(node.transformInfo.worldAABB, planes))
            continue;
        if (ProjectorInMask(m_IgnoreLayers, renderer->GetLayer()))
            continue;
        renderer->RefreshTransformInfo();
        const TransformInfo& info = renderer->GetTransformInfo();
        const Matrix4x4f& M = info.worldMatrix;
        // The settings hold world-to-projector matrices. Multiplying by M on the right lets the
        // shader feed in object-space vertices, so all three must be set again for each renderer.
        params.SetMatrixParam(kShaderMatProjector, ProjectorMul(settings.projectorMatrix, M));
        params.SetMatrixParam(kShaderMatProjectorDistance, ProjectorMul(settings.distanceMatrix, M));
        params.SetMatrixParam(kShaderMatProjectorClip, ProjectorMul(settings.clipMatrix, M));
        SetupObjectMatrix(M, info.transformType);
        const int slots = renderer->GetMaterialCount();
        for (int pass = 0; pass < settings.passCount; ++pass)
        {
            // The pass is set once and then shared by all material slots of the renderer. A null
            // result means the pass can't be drawn, and the remaining passes are still tried.
            const ChannelAssigns* channels = material->SetPassWithShader(pass, settings.shader, context, 0);
            if (channels == nullptr)
                continue;
            for (int slot = 0; slot < slots; ++slot)
            {
                // A slot is left out when its material's shader asks to ignore projectors. A slot
                // with no material, or one without a shader, is still drawn.
                Object* slotObject = PPtr<Object>(renderer->GetMaterial(slot).GetInstanceID());
                if (slotObject != nullptr && slotObject->IsDerivedFrom(CLASS_Material))
                {
                    Shader* slotShader = static_cast<Material*>(slotObject)->GetShader();
                    if (slotShader != nullptr && slotShader->GetShader() != nullptr && slotShader->GetShader()->GetIgnoreProjector())
                        continue;
                }
                renderer->Render(renderer->GetSubsetIndex(slot), *channels);
            }
        }
    }
    device.SetViewMatrix(savedView);
    device.SetWorldMatrix(savedWorld);
}

template <class TransferFunction> void Projector::Transfer(TransferFunction& transfer)
{
    Behaviour::Transfer(transfer);
    transfer.SetVersion(2);
    transfer.Transfer(m_NearClipPlane, "m_NearClipPlane", kProjectorFieldFlags);
    transfer.Transfer(m_FarClipPlane, "m_FarClipPlane", kProjectorFieldFlags);
    transfer.Transfer(m_FieldOfView, "m_FieldOfView", kProjectorFieldFlags);
    transfer.Transfer(m_AspectRatio, "m_AspectRatio");
    transfer.Transfer(m_Orthographic, "m_Orthographic");
    // The bool takes one byte; aligning here puts the following float back on its boundary. The
    // order of these calls is the stored layout.
    transfer.Align();
    transfer.Transfer(m_OrthographicSize, "m_OrthographicSize");
    // The member is a PPtr<Object>, so the type name is given by hand to have the data describe it
    // as a material reference.
    transfer.TransferWithTypeString(m_Material, "m_Material", "PPtr<Material>", kProjectorFieldFlags);
    // The mask goes through a BitField so that it is stored as that type. Copying it back
    // afterwards matters when reading and changes nothing when writing.
    BitField ignore;
    ignore.m_Bits = m_IgnoreLayers;
    transfer.Transfer(ignore, "m_IgnoreLayers");
    m_IgnoreLayers = ignore.m_Bits;
}

IMPLEMENT_OBJECT_SERIALIZE(Projector)

Object* Projector::PRODUCE(MemLabelId label, ObjectCreationMode mode)
{
    return ORVIK_NEW(Projector, label)(label, mode);
}

void Projector::RegisterClass()
{
    // The base class has to be known before a class derived from it is registered, whatever order
    // the registrations run in.
    if (Object::ClassIDToRTTI(CLASS_Behaviour) == nullptr)
        Behaviour::RegisterClass();
    Object::RegisterClass(CLASS_Projector, CLASS_Behaviour, "Projector", sizeof(Projector), PRODUCE, false, false);
}

void Projector::InitializeClass()
{
    // Lets data stored under the differently capitalised names load into the present fields.
    RegisterAllowNameConversion("Projector", "m_IsOrthoGraphic", "m_Orthographic");
    RegisterAllowNameConversion("Projector", "m_OrthoGraphicSize", "m_OrthographicSize");
}

void RegisterClass_Projector()
{
    RegisterInitializeClassCallback(CLASS_Projector, Projector::RegisterClass, Projector::InitializeClass, nullptr, nullptr);
}
