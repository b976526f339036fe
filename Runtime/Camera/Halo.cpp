/*
 * Keeps one record per glow and turns the records into camera-space triangle strips that go out in
 * a single draw. A Halo component takes a handle in AddToManager and pushes its position, colour,
 * size and layer through UpdateHalo whenever its transform or data changes. The manager copies
 * these into the matching slot and reads nothing back from the component. While a camera renders,
 * RenderRenderable reserves vertex memory, BuildVertices fills it from the slots, and the hidden
 * halo shader draws it with an identity view matrix. Handle 0 means "no slot" throughout.
 */
#include <algorithm>
#include <cmath>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/ClassRegistrationFunctions.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/HaloManager.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Mesh/VertexData/DynamicVBO.h"
#include "Runtime/Graphics/Mesh/VertexData/MeshVertexFormat.h"
#include "Runtime/Math/ColorSpaceConversion.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderImpl/IntShader.h"
#include "Runtime/Shaders/ShaderState/ShaderSystem.h"
#include "Runtime/Transform/Transform.h"

namespace
{
// Position, colour and one texture coordinate.
const UInt32 kHaloVertexChannels = (1u << 0) | (1u << 2) | (1u << 3);

int s_HaloMaterial = 0;

// The cast is unchecked: InitializeClass registers this handler for CLASS_Halo, so the receiver
// has to be a Halo component.
void OnHaloTransformChanged(void* receiver, int, MessageData&)
{
    static_cast<Halo*>(receiver)->TransformChanged();
}

// Caches the default vertex format and looks it up again when the format manager is another object
// or the last lookup gave null. The declaration itself is requested on every call because it
// depends on the target map of the pass's channels.
VertexDeclaration* HaloVertexDeclaration(const ChannelAssigns& channels)
{
    static MeshVertexFormatManager* s_Formats = nullptr;
    static MeshVertexFormat* s_Format = nullptr;
    MeshVertexFormatManager& formats = GetMeshVertexFormatManager();
    if (s_Formats != &formats || s_Format == nullptr)
    {
        s_Formats = &formats;
        s_Format = formats.GetDefault(kHaloVertexChannels);
    }
    return s_Format != nullptr ? s_Format->GetVertexDeclaration(channels.GetTargetMap(), nullptr) : nullptr;
}

// Converts one colour channel from gamma to linear with rounding: a linear value of 0.5 becomes
// 127.5 + 0.5 = 128. Values of 1 and above give 255; the negated test below sends NaN to 0 along
// with zero and negatives, so the cast never sees a value outside a byte.
UInt8 LinearByte(UInt8 byte)
{
    const float linear = GammaToLinearSpace(byte / 255.0f);
    if (!(linear > 0.0f))
        return 0;
    if (linear >= 1.0f)
        return 255;
    return static_cast<UInt8>(linear * 255.0f + 0.5f);
}
} // namespace

// ---- Halo

Halo::Halo(MemLabelId label, ObjectCreationMode mode) : Behaviour(label, mode), m_Color(128, 128, 128, 255), m_Size(5.0f), m_Handle(0) {}

Halo::~Halo() {}

// Restores the constructor's defaults in the fields alone; the slot receives them with the next
// UpdateHalo.
void Halo::Reset()
{
    Behaviour::Reset();
    m_Color = ColorRGBA32(128, 128, 128, 255);
    m_Size = 5.0f;
}

void Halo::UpdateHalo()
{
    // Without a slot there is nothing to update, which lets the callers below run this at any
    // time, before AddToManager or after RemoveFromManager.
    if (m_Handle == 0)
        return;
    HaloManager* manager = GetHaloManagerPtr();
    if (manager == nullptr)
        return;
    const Transform* transform = QueryTransform();
    const Orvik::GameObject* go = GetGameObjectPtr();
    // The layer travels as a bit so that BuildVertices can test it directly against a culling
    // mask: layer 8 becomes 1 << 8 = 256. A missing transform puts the halo at the origin, and a
    // missing game object counts as layer 0.
    manager->UpdateHalo(m_Handle, transform != nullptr ? transform->GetPosition() : Vector3f(0.0f, 0.0f, 0.0f), m_Color, m_Size,
                        go != nullptr ? 1u << go->GetLayer() : 1u);
}

// Takes a slot and fills it at once, since a new slot holds default values. With no manager the
// handle stays 0 and the update does nothing. m_Handle is overwritten, so calls must alternate
// with RemoveFromManager.
void Halo::AddToManager()
{
    HaloManager* manager = GetHaloManagerPtr();
    m_Handle = manager != nullptr ? manager->AddHalo() : 0;
    UpdateHalo();
}

// A handle of 0 matches no slot, so removing twice is harmless. Clearing m_Handle matters because
// AddHalo can hand the same number to another owner later, and a stale handle would then write
// into that owner's slot.
void Halo::RemoveFromManager()
{
    if (HaloManager* manager = GetHaloManagerPtr())
        manager->DeleteHalo(m_Handle);
    m_Handle = 0;
}

void Halo::TransformChanged()
{
    UpdateHalo();
}

void Halo::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Behaviour::AwakeFromLoad(mode);
    // An object loaded from disk is not pushed here; AddToManager pushes the values when it takes
    // the slot. In the other modes the fields may have changed under an existing slot, so it is
    // refreshed.
    if ((mode & kAwakeLoadedFromDisk) == 0)
        UpdateHalo();
    // The result is dropped: the call makes the material lookup happen on awake instead of waiting
    // for the first draw.
    HaloManager::GetHaloMaterial();
}

// The names are the keys of the stored data and must stay as they are. m_Handle is left out
// because it has a meaning only inside the running manager.
template <class TransferFunction> void Halo::Transfer(TransferFunction& transfer)
{
    Behaviour::Transfer(transfer);
    transfer.Transfer(m_Color, "m_Color");
    transfer.Transfer(m_Size, "m_Size");
}

IMPLEMENT_OBJECT_SERIALIZE(Halo)

Object* Halo::PRODUCE(MemLabelId label, ObjectCreationMode mode)
{
    return ORVIK_NEW(Halo, label)(label, mode);
}

// The base class is registered first if it is still missing, because Halo's own registration
// refers to it by class ID.
void Halo::RegisterClass()
{
    if (Object::ClassIDToRTTI(CLASS_Behaviour) == nullptr)
        Behaviour::RegisterClass();
    Object::RegisterClass(CLASS_Halo, CLASS_Behaviour, "Halo", sizeof(Halo), PRODUCE, false, false);
}

void Halo::InitializeClass()
{
    Orvik::GameObject::RegisterMessageHandler(CLASS_Halo, kTransformChanged, OnHaloTransformChanged, kMessageParamInt);
}

void RegisterClass_Halo()
{
    RegisterInitializeClassCallback(CLASS_Halo, Halo::RegisterClass, Halo::InitializeClass, nullptr, Halo::CleanupClass);
}

// ---- HaloLayer

HaloLayer::HaloLayer(MemLabelId label, ObjectCreationMode mode) : Behaviour(label, mode) {}

HaloLayer::~HaloLayer() {}

template <class TransferFunction> void HaloLayer::Transfer(TransferFunction& transfer)
{
    Behaviour::Transfer(transfer);
}

IMPLEMENT_OBJECT_SERIALIZE(HaloLayer)

Object* HaloLayer::PRODUCE(MemLabelId label, ObjectCreationMode mode)
{
    return ORVIK_NEW(HaloLayer, label)(label, mode);
}

void HaloLayer::RegisterClass()
{
    if (Object::ClassIDToRTTI(CLASS_Behaviour) == nullptr)
        Behaviour::RegisterClass();
    Object::RegisterClass(CLASS_HaloLayer, CLASS_Behaviour, "HaloLayer", sizeof(HaloLayer), PRODUCE, false, false);
}

void RegisterClass_HaloLayer()
{
    RegisterInitializeClassCallback(CLASS_HaloLayer, HaloLayer::RegisterClass, nullptr, nullptr, nullptr);
}

// ---- HaloManager

HaloManager::HaloManager(MemLabelId label, ObjectCreationMode mode) : LevelGameManager(label, mode), m_Registered(false) {}

HaloManager::~HaloManager() {}

// Numbers the new slot from the last one, not from the largest free number: after slots 1, 2, 5
// comes 6, but once 5 is deleted the next is 3. Numbers are therefore reused, and owners must
// forget a handle after deleting it.
int HaloManager::AddHalo()
{
    int handle = 1;
    if (!m_Halos.empty())
    {
        // Wraps past the largest int to 1, never to 0 (the refusal).
        const unsigned next = static_cast<unsigned>(m_Halos.back().handle) + 1u;
        handle = next > 0x7FFFFFFFu ? 1 : static_cast<int>(next);
    }
    m_Halos.push_back(Halo(handle));
    return handle;
}

// Finds the slot by a linear search and ignores an unknown handle.
void HaloManager::UpdateHalo(int handle, const Vector3f& position, const ColorRGBA32& color, float size, UInt32 layers)
{
    for (Halo& halo : m_Halos)
    {
        if (halo.handle != handle)
            continue;
        halo.position = position;
        halo.color = color;
        halo.size = size;
        halo.layers = layers;
        return;
    }
}

// Erases in place so that the remaining slots keep their order, which AddHalo depends on. Moving
// the last slot into the gap would turn 1, 2, 3 into 3, 2 after deleting 1, and the next handle
// would be a second 3.
void HaloManager::DeleteHalo(int handle)
{
    for (auto it = m_Halos.begin(); it != m_Halos.end(); ++it)
    {
        if (it->handle == handle)
        {
            m_Halos.erase(it);
            return;
        }
    }
}

void HaloManager::AwakeFromLoad(AwakeFromLoadMode mode)
{
    LevelGameManager::AwakeFromLoad(mode);
    // Awake can run more than once for the same object; the flag keeps the manager from being
    // added as a renderable twice.
    if (!m_Registered)
    {
        GetRenderManager().AddCameraRenderable(this, 3000);
        m_Registered = true;
    }
}

// Leaves the render manager's list before the base cleanup, so that no camera calls into a manager
// being torn down. The render manager itself may already be gone, in which case just the flag is
// cleared.
void HaloManager::MainThreadCleanup()
{
    if (m_Registered)
    {
        if (RenderManager* manager = GetRenderManagerPtr())
            manager->RemoveCameraRenderable(this);
        m_Registered = false;
    }
    LevelGameManager::MainThreadCleanup();
}

Material* HaloManager::GetHaloMaterial()
{
    return GetHiddenShaderMaterial(s_HaloMaterial, "Hidden/Internal-Halo");
}

// Writes visible halos back to back, so skipped slots leave no gap and the count returned can be
// smaller than the slot count. The slot limit is applied before visibility: slot 3121 is not drawn
// even if earlier ones are hidden.
int HaloManager::BuildVertices(const Matrix4x4f& worldToCamera, UInt32 cullingMask, HaloVertex* out) const
{
    const bool linear = Kromel::GetShaderColorSpace() == kLinearColorSpace;
    const bool swizzle = gGraphicsCaps.needsVertexColorSwizzle;
    const size_t count = std::min<size_t>(m_Halos.size(), kMaxHalosPerDraw);
    // A copy the vertex writes below cannot alias, so the loop keeps it in
    // registers instead of reading it again for every halo.
    const Matrix4x4f m = worldToCamera;
    const Halo* halos = m_Halos.data();
    HaloVertex* v = out;
    for (size_t i = 0; i < count; ++i)
    {
        const Halo& halo = halos[i];
        const Vector3f c = m.MultiplyPoint3(halo.position);
        const float s = halo.size;
        // Stored sizes and positions may be NaN or infinite: the fade below
        // would convert NaN to an integer, and such a halo has no place to draw.
        if (!std::isfinite(s) || !std::isfinite(c.x) || !std::isfinite(c.y) || !std::isfinite(c.z))
            continue;
        // The camera looks along negative z, so this drops halos whose centre is behind the camera
        // or less than one size in front of it. With size 5, a centre at z = -4 is skipped.
        if (c.z > -s || (halo.layers & cullingMask) == 0)
            continue;
        ColorRGBA32 color = halo.color;
        // Between one and two sizes away the halo fades, to avoid popping at the cut-off. A size
        // of 0 never gets to the division, because any z it still has here is 0 or below and
        // counts as far enough.
        if (!(c.z <= -2.0f * s))
        {
            // Gives a factor k from 1 at distance s to 256 at 2s, where the shift by 8 leaves the
            // colour unchanged. For s = 2 and z = -3: 382.5 - 255 + 0.5 = 128, plus 1 is 129, so a
            // channel of 200 becomes 200 * 129 >> 8 = 100.
            const float kf = std::floor(-255.0f * c.z / s - 255.0f + 0.5f) + 1.0f;
            const int k = static_cast<int>(std::clamp(kf, 0.0f, 256.0f));
            color = ColorRGBA32(static_cast<UInt8>((color.r * k) >> 8), static_cast<UInt8>((color.g * k) >> 8),
                                static_cast<UInt8>((color.b * k) >> 8), static_cast<UInt8>((color.a * k) >> 8));
        }
        // Runs after the fade, which works on the stored gamma values; the conversion is not
        // linear, so swapping the two steps would change the result. Alpha is not a colour and
        // stays as it is.
        if (linear)
            color = ColorRGBA32(LinearByte(color.r), LinearByte(color.g), LinearByte(color.b), color.a);
        if (swizzle)
            std::swap(color.r, color.b);

        // C, C, then (ring point, C) for W, SW, S, SE, E, NE, N, NW and W
        // again, then C: a fan inside one strip, joined to its neighbours by
        // degenerate triangles. Each vertex is stored once, in place.
        const HaloVertex center = {Vector3f(c.x, c.y, c.z + 0.333f * s), color, Vector2f(0.5f, 0.5f)};
        const float left = c.x - s, right = c.x + s, down = c.y - s, up = c.y + s;
        const auto ring = [&](HaloVertex* pair, float x, float y, float u, float w)
        {
            pair[0].position = Vector3f(x, y, c.z);
            pair[0].color = color;
            pair[0].uv = Vector2f(u, w);
            pair[1] = center;
        };
        // The doubled first vertex and the single last one make 2 + 9 * 2 + 1 = 21 vertices, which
        // has to equal kVerticesPerHalo.
        v[0] = center;
        v[1] = center;
        ring(v + 2, left, c.y, 0.0f, 0.5f);   // W
        ring(v + 4, left, down, 0.0f, 0.0f);  // SW
        ring(v + 6, c.x, down, 0.5f, 0.0f);   // S
        ring(v + 8, right, down, 1.0f, 0.0f); // SE
        ring(v + 10, right, c.y, 1.0f, 0.5f); // E
        ring(v + 12, right, up, 1.0f, 1.0f);  // NE
        ring(v + 14, c.x, up, 0.5f, 1.0f);    // N
        ring(v + 16, left, up, 0.0f, 1.0f);   // NW
        ring(v + 18, left, c.y, 0.0f, 0.5f);  // W again
        v[20] = center;
        v += kVerticesPerHalo;
    }
    return static_cast<int>((v - out) / kVerticesPerHalo);
}

void HaloManager::RenderRenderable(const CullResults& results, Kromel::ShaderPassContext& context)
{
    // Replacement-shader rendering skips halos, which can be drawn with their own shader only.
    if (m_Halos.empty() || results.replacementShader != nullptr)
        return;
    Material* material = GetHaloMaterial();
    Shader* shader = material != nullptr ? material->GetShader() : nullptr;
    if (shader == nullptr || shader->GetShader() == nullptr)
        return;
    const int subShaderIndex = shader->GetShader()->GetActiveSubShaderIndex();
    Camera* camera = GetRenderManager().GetCurrentCameraPtr();
    if (camera == nullptr)
        return;
    // Reserves room for the worst case, every slot visible, because visibility is not known until
    // BuildVertices has run.
    const int count = static_cast<int>(std::min<size_t>(m_Halos.size(), kMaxHalosPerDraw));
    GfxDevice& device = GetGfxDevice();
    DynamicVBO& vbo = device.GetDynamicVBO();
    void* memory = nullptr;
    if (!vbo.GetChunk(sizeof(HaloVertex), static_cast<UInt32>(kVerticesPerHalo * count), 0, kPrimitiveTriangleStrip, &memory, nullptr))
        return;
    const int written = BuildVertices(camera->GetWorldToCameraMatrix(), camera->GetCullingMask(), static_cast<HaloVertex*>(memory));
    // The chunk is given back with the number of vertices really written, and this happens before
    // the early return, so a reserved chunk is released even when no halo is visible.
    vbo.ReleaseChunk(static_cast<UInt32>(kVerticesPerHalo * written), 0);
    if (written == 0)
        return;

    const Matrix4x4f savedView = device.GetViewMatrix();
    const Matrix4x4f savedWorld = device.GetWorldMatrix();
    // The vertices are already in camera space; the camera's view matrix would transform them a
    // second time.
    device.SetViewMatrix(Matrix4x4f::identity);
    // If the pass cannot be set there is no draw, but the saved matrices below are still put back
    // for whatever renders next.
    if (const ChannelAssigns* channels = material->SetPassWithShader(0, shader, context, subShaderIndex))
        vbo.DrawChunk(*channels, HaloVertexDeclaration(*channels));
    device.SetViewMatrix(savedView);
    device.SetWorldMatrix(savedWorld);
}

template <class TransferFunction> void HaloManager::Transfer(TransferFunction& transfer)
{
    LevelGameManager::Transfer(transfer);
}

IMPLEMENT_OBJECT_SERIALIZE(HaloManager)

Object* HaloManager::PRODUCE(MemLabelId label, ObjectCreationMode mode)
{
    return ORVIK_NEW(HaloManager, label)(label, mode);
}

void HaloManager::RegisterClass()
{
    if (Object::ClassIDToRTTI(CLASS_LevelGameManager) == nullptr)
        LevelGameManager::RegisterClass();
    Object::RegisterClass(CLASS_HaloManager, CLASS_LevelGameManager, "HaloManager", sizeof(HaloManager), PRODUCE, false, false);
}

void RegisterClass_HaloManager()
{
    RegisterInitializeClassCallback(CLASS_HaloManager, HaloManager::RegisterClass, nullptr, nullptr, nullptr);
}

// Checks the class of the object in the context slot before casting, so an object of another class
// reads as no manager.
HaloManager* GetHaloManagerPtr()
{
    Object* object = GetManagerPtrFromContext(ManagerContext::kHaloManager);
    return object != nullptr && object->IsDerivedFrom(CLASS_HaloManager) ? static_cast<HaloManager*>(object) : nullptr;
}
