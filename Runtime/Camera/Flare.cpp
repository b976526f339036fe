/*
 * Draws lens flares and fades them in and out separately for each camera. A LensFlare component
 * holds a slot in the single FlareManager and pushes its state there, while a FlareLayer registers
 * the camera on its game object, which gives that camera one fade value per slot. RenderFlares
 * first lets Update move the current camera's fades towards a viewport and raycast test, then has
 * the Flare asset of each visible slot write one quad per element. A handle indexes both the slots
 * and every fade vector, so these must keep the same length, and freed slots are reused instead of
 * erased.
 */
#include "Runtime/Camera/Flare.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/ClassRegistrationFunctions.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Mesh/VertexData/DynamicVBO.h"
#include "Runtime/Graphics/Mesh/VertexData/MeshVertexFormat.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Settings/TimeManager.h"
#include "Runtime/Interfaces/IRaycast.h"
#include "Runtime/Math/ColorSpaceConversion.h"
#include "Runtime/Serialize/BitField.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Shaders/ShaderState/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderImpl/IntShader.h"
#include "Runtime/Shaders/ShaderState/ShaderPropertySheet.h"
#include "Runtime/Shaders/ShaderState/ShaderSystem.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
// Position, colour and one texture coordinate.
const UInt32 kFlareVertexChannels = (1u << 0) | (1u << 2) | (1u << 3);

int s_FlareMaterial = 0;
FlareManager* s_FlareManager = nullptr;

// A fraction as a byte: clamped to [0, 1] (NaN reads as 0), scaled and truncated after adding a half.
UInt8 QuantizeChannel(float value)
{
    // Written as a negation because every comparison with NaN is false; value <= 0 would let NaN
    // through to the integer cast.
    if (!(value > 0.0f))
        return 0;
    if (value >= 1.0f)
        return 255;
    // Only values strictly between 0 and 1 get here, so the cast stays in range. 0.5 gives 127.5 +
    // 0.5 = 128.
    return static_cast<UInt8>(value * 255.0f + 0.5f);
}

// The cast relies on InitializeClass registering this handler for CLASS_LensFlare.
void OnLensFlareTransformChanged(void* receiver, int, MessageData&)
{
    static_cast<LensFlare*>(receiver)->TransformChanged();
}

VertexDeclaration* FlareVertexDeclaration(const ChannelAssigns& channels)
{
    static MeshVertexFormatManager* s_Formats = nullptr;
    static MeshVertexFormat* s_Format = nullptr;
    MeshVertexFormatManager& formats = GetMeshVertexFormatManager();
    // The format is looked up again if the manager is a different object, since the cached pointer
    // belongs to the old one, or if no format was found before. The declaration is requested on
    // every call because it depends on the channels of the pass.
    if (s_Formats != &formats || s_Format == nullptr)
    {
        s_Formats = &formats;
        s_Format = formats.GetDefault(kFlareVertexChannels);
    }
    return s_Format != nullptr ? s_Format->GetVertexDeclaration(channels.GetTargetMap(), nullptr) : nullptr;
}

// Outside play mode each update counts as a full unit, so a fade speed of 3 completes a fade in at
// once. While playing, the speed is per second. Without a time manager the scale is 0 and fades
// stand still.
float FrameStepScale()
{
    if (!IsWorldPlaying())
        return 1.0f;
    const TimeManager* time = static_cast<const TimeManager*>(GetManagerPtrFromContext(ManagerContext::kTimeManager));
    return time != nullptr ? time->GetDeltaTime() : 0.0f;
}
} // namespace

// ---- Flare

Flare::Flare(MemLabelId label, ObjectCreationMode mode)
    : NamedObject(label, mode), m_TextureLayout(0), m_UseFog(true), m_HalfTexelSize(0.0f, 0.0f)
{
}

Flare::~Flare() {}

void Flare::Reset()
{
    NamedObject::Reset();
    // A reset flare keeps exactly one default element, so there is something to draw as soon as it
    // has a texture.
    m_Elements.assign(1, FlareElement());
    m_UseFog = true;
    m_TextureLayout = 0;
}

void Flare::AwakeFromLoad(AwakeFromLoadMode mode)
{
    NamedObject::AwakeFromLoad(mode);
    // A negative size marks the value as stale. BuildVertices computes it again on the next draw,
    // when the texture's dimensions are needed.
    m_HalfTexelSize = Vector2f(-1.0f, -1.0f);
}

Texture* Flare::GetTexture() const
{
    if (m_FlareTexture.GetInstanceID() == 0)
        return nullptr;
    // The reference is stored as a plain Object, so the type is checked before the cast. An object
    // of another class reads as no texture.
    Object* object = m_FlareTexture;
    return object != nullptr && object->IsDerivedFrom(CLASS_Texture) ? static_cast<Texture*>(object) : nullptr;
}

void Flare::SetTexture(Texture* texture)
{
    m_FlareTexture = PPtr<Object>(texture != nullptr ? texture->GetInstanceID() : 0);
    m_HalfTexelSize = Vector2f(-1.0f, -1.0f);
}

Flare::ImageRect Flare::GetImageRect(int layout, UInt32 imageIndex, float hx, float hy)
{
    // A stored layout is data: below 0 it would make a grid of n - 1 < 0
    // images per row (and INT_MIN - 1 overflows), so it reads as layout 0.
    if (layout < 0)
        layout = 0;
    // Widened so that the index arithmetic below is done in 64 bits. The subtractions cannot wrap,
    // because the smaller indices have already returned.
    const UInt64 k = imageIndex;
    // Layout 0 has one image across the top half and below it two columns of quarter-height
    // images. Index 4 gives j = 3, column 1, row 1, so u runs from 0.5 to 1 and v from 0.75 to 1,
    // before the half-texel inset.
    if (layout == 0)
    {
        if (k == 0)
            return {hx, hy, 1.0f - hx, 0.5f - hy};
        const UInt64 j = k - 1;
        const float col = static_cast<float>(j % 2);
        const float row = static_cast<float>(j / 2);
        return {col * 0.5f + hx, 0.5f + row * 0.25f + hy, (col + 1.0f) * 0.5f - hx, 0.5f + (row + 1.0f) * 0.25f - hy};
    }
    // Layout 1 has the top half as image 0, two images stacked in the lower left, and small ones
    // in two columns in the lower right. Index 6 gives j = 3, column 1, row 1: u from 0.75 to 1
    // and v from 0.625 to 0.75, less the inset.
    if (layout == 1)
    {
        if (k == 0)
            return {0.0f, 0.0f, 1.0f - hx, 0.5f - hy};
        if (k == 1)
            return {0.0f, 0.5f, 0.5f - hx, 0.75f - hy};
        if (k == 2)
            return {0.0f, 0.75f, 0.5f - hx, 1.0f - hy};
        const UInt64 j = k - 3;
        const float col = static_cast<float>(j % 2);
        const float row = static_cast<float>(j / 2);
        return {0.5f + col * 0.25f + hx, 0.5f + row * 0.125f + hy, 0.5f + (col + 1.0f) * 0.25f - hx, 0.5f + (row + 1.0f) * 0.125f - hy};
    }
    // From layout 2 on, the texture is a regular grid with layout - 1 images per row, so m is at
    // least 1 and the modulo is defined. Layout 5 has m = 4; index 6 is column 2, row 1, with u
    // from 0.5 to 0.75 and v from 0.25 to 0.5, less the inset.
    const UInt64 m = static_cast<UInt64>(layout) - 1;
    const float fm = static_cast<float>(m);
    const float col = static_cast<float>(k % m);
    const float row = static_cast<float>(k / m);
    return {col / fm + hx, row / fm + hy, (col + 1.0f) / fm - hx, (row + 1.0f) / fm - hy};
}

// Takes p in view space and returns the number of vertices written. The caller must provide room
// for four per drawn element, with the count capped at kMaxDrawnElements.
int Flare::BuildVertices(const Vector3f& p, float brightness, const ColorRGBAf& color, FlareVertex* out)
{
    // Half a texel is worked out once and kept until the texture changes. It keeps filtering from
    // reaching into the neighbouring image; a width of 256 gives 0.5 / 256, about 0.00195. Without
    // a texture or size the inset is 0.
    if (m_HalfTexelSize.x < 0.0f || m_HalfTexelSize.y < 0.0f)
    {
        m_HalfTexelSize = Vector2f(0.0f, 0.0f);
        if (Texture* texture = GetTexture())
        {
            const int width = texture->GetGLWidth();
            const int height = texture->GetGLHeight();
            m_HalfTexelSize = Vector2f(width > 0 ? 0.5f / width : 0.0f, height > 0 ? 0.5f / height : 0.0f);
        }
    }
    const float hx = m_HalfTexelSize.x;
    const float hy = m_HalfTexelSize.y;

    // The direction from the view axis to the flare, used by rotating elements. Very close to the
    // axis it is not defined well enough to normalise, so it stays at +x, which also avoids a
    // division by zero.
    float dx = 1.0f;
    float dy = 0.0f;
    const float lengthSqr = p.x * p.x + p.y * p.y;
    if (lengthSqr > 0.00001f)
    {
        const float inv = 1.0f / std::sqrt(lengthSqr);
        dx = p.x * inv;
        dy = p.y * inv;
    }

    float b = brightness;
    if (m_UseFog)
    {
        // A fog factor of 1 hides the flare completely. Without render settings there is no fog.
        const RenderSettings* settings = GetRenderSettingsPtr();
        const float fog = settings != nullptr ? settings->CalcFogFactor(p.z) : 0.0f;
        b = brightness * (1.0f - fog);
    }
    // Colours are scaled by the gamma-space brightness g, while the size of zooming elements below
    // uses b itself.
    const float g = LinearToGammaSpace(b);
    const bool linear = Kromel::GetShaderColorSpace() == kLinearColorSpace;
    const bool swizzle = gGraphicsCaps.needsVertexColorSwizzle;

    const int count = static_cast<int>(std::min<size_t>(m_Elements.size(), kMaxDrawnElements));
    for (int i = 0; i < count; ++i)
    {
        const FlareElement& element = m_Elements[i];
        const ImageRect r = GetImageRect(m_TextureLayout, element.m_ImageIndex, hx, hy);
        // Scaling by depth cancels the perspective divide, so an element keeps its size on screen
        // at any distance. s takes the sign of p.z; a negative one turns the quad by half a turn.
        float s = element.m_Size * p.z * 0.01f;
        if (element.m_Zoom)
            s *= b;
        float ex = s;
        float ey = s;
        // Without rotation the corners lie at (±s, ±s), about 1.414 s from the centre. With it,
        // one diagonal follows the flare's direction and each corner is 1.4 s away, so the quad
        // keeps nearly the same size.
        if (element.m_Rotate)
        {
            ex = 1.4f * s * dx;
            ey = 1.4f * s * dy;
        }
        // Places the element on the line through the flare and the screen centre: 0 is at the
        // flare, 1 at the centre, and more lies on the far side. With p = (4, 2) and position 1.5
        // the centre is (-2, -1). Depth is unchanged.
        const float t = element.m_Position;
        const Vector3f c(p.x * (1.0f - t), p.y * (1.0f - t), p.z);

        ColorRGBAf tint = element.m_Color;
        // With the light colour, the brightness dims the element only if m_Fade is set. Without
        // it, the brightness is applied in any case, whatever m_Fade says.
        if (element.m_UseLightColor)
        {
            tint = ColorRGBAf(tint.r * color.r, tint.g * color.g, tint.b * color.b, tint.a * color.a);
            if (element.m_Fade)
                tint = ColorRGBAf(tint.r * g, tint.g * g, tint.b * g, tint.a * g);
        }
        else
            tint = ColorRGBAf(tint.r * g, tint.g * g, tint.b * g, tint.a * g);
        float channels[4] = {tint.r, tint.g, tint.b, tint.a};
        // The tint is clamped and rounded to 8 bits while still in gamma space, and only then
        // converted for linear rendering. Alpha is not a colour and is never converted.
        for (int ch = 0; ch < 4; ++ch)
        {
            channels[ch] = QuantizeChannel(channels[ch]) / 255.0f;
            if (linear && ch < 3)
                channels[ch] = GammaToLinearSpace(channels[ch]);
        }
        ColorRGBA32 packed(QuantizeChannel(channels[0]), QuantizeChannel(channels[1]), QuantizeChannel(channels[2]),
                           QuantizeChannel(channels[3]));
        // Some devices expect red and blue exchanged in vertex colours.
        if (swizzle)
            std::swap(packed.r, packed.b);

        // Each corner offset is the previous one turned by a quarter turn, which gives a square
        // for any (ex, ey). Image rectangles count rows from the top, so the vertical coordinate
        // is flipped with 1 - t.
        FlareVertex* v = out + 4 * i;
        v[0] = {Vector3f(c.x - ex, c.y - ey, c.z), packed, Vector2f(r.u1, 1.0f - r.t0)};
        v[1] = {Vector3f(c.x + ey, c.y - ex, c.z), packed, Vector2f(r.u0, 1.0f - r.t0)};
        v[2] = {Vector3f(c.x + ex, c.y + ey, c.z), packed, Vector2f(r.u0, 1.0f - r.t1)};
        v[3] = {Vector3f(c.x - ey, c.y + ex, c.z), packed, Vector2f(r.u1, 1.0f - r.t1)};
    }
    return 4 * count;
}

void Flare::Render(const Vector3f& p, float brightness, const ColorRGBAf& color, const ChannelAssigns& channels)
{
    if (m_Elements.size() > static_cast<size_t>(kMaxDrawnElements))
    {
        // The flag is shared by all flares, so the warning appears once per run and not on every
        // frame.
        static bool s_Reported = false;
        if (!s_Reported)
            WarningString(
                Format("Flare \"%s\" has %zu elements; only the first %d are drawn", GetName(), m_Elements.size(), kMaxDrawnElements));
        s_Reported = true;
    }
    // Must use the same cap as BuildVertices, which writes this many vertices straight into the
    // chunk without checking its size.
    const UInt32 vertexCount = static_cast<UInt32>(4 * std::min<size_t>(m_Elements.size(), kMaxDrawnElements));
    if (vertexCount == 0)
        return;
    DynamicVBO& vbo = GetGfxDevice().GetDynamicVBO();
    void* memory = nullptr;
    // If no chunk is available, the flare is left out of this draw and nothing has to be released.
    if (!vbo.GetChunk(sizeof(FlareVertex), vertexCount, 0, kPrimitiveQuads, &memory, nullptr))
        return;
    const int written = BuildVertices(p, brightness, color, static_cast<FlareVertex*>(memory));
    // The chunk has to be released with the number of vertices written before it can be drawn.
    vbo.ReleaseChunk(static_cast<UInt32>(written), 0);
    vbo.DrawChunk(channels, FlareVertexDeclaration(channels));
}

// The order and names of these calls define the stored layout. The flags at the end are single
// bytes, so Align pads the stream before the next element.
template <class TransferFunction> void Flare::FlareElement::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_ImageIndex, "m_ImageIndex");
    transfer.Transfer(m_Position, "m_Position");
    transfer.Transfer(m_Size, "m_Size");
    transfer.Transfer(m_Color, "m_Color");
    transfer.Transfer(m_UseLightColor, "m_UseLightColor");
    transfer.Transfer(m_Rotate, "m_Rotate");
    transfer.Transfer(m_Zoom, "m_Zoom");
    transfer.Transfer(m_Fade, "m_Fade");
    transfer.Align();
}

template <class TransferFunction> void Flare::Transfer(TransferFunction& transfer)
{
    NamedObject::Transfer(transfer);
    // The member is a plain Object reference, but it is stored under the type name of a texture
    // reference. The half-texel size is not stored, because AwakeFromLoad marks it stale.
    transfer.TransferWithTypeString(m_FlareTexture, "m_FlareTexture", "PPtr<Texture>");
    transfer.Transfer(m_TextureLayout, "m_TextureLayout");
    transfer.Transfer(m_Elements, "m_Elements");
    transfer.Transfer(m_UseFog, "m_UseFog");
    transfer.Align();
}

IMPLEMENT_OBJECT_SERIALIZE(Flare)

Object* Flare::PRODUCE(MemLabelId label, ObjectCreationMode mode)
{
    return ORVIK_NEW(Flare, label)(label, mode);
}

void Flare::RegisterClass()
{
    // The base class has to be known before a derived class is registered; the test avoids
    // registering it twice.
    if (Object::ClassIDToRTTI(CLASS_NamedObject) == nullptr)
        NamedObject::RegisterClass();
    Object::RegisterClass(CLASS_Flare, CLASS_NamedObject, "Flare", sizeof(Flare), PRODUCE, false, false);
}

void RegisterClass_Flare()
{
    RegisterInitializeClassCallback(CLASS_Flare, Flare::RegisterClass, nullptr, nullptr, nullptr);
}

// ---- LensFlare

LensFlare::LensFlare(MemLabelId label, ObjectCreationMode mode)
    : Behaviour(label, mode), m_Color(1.0f, 1.0f, 1.0f, 0.0f), m_Brightness(1.0f), m_FadeSpeed(3.0f), m_IgnoreLayers(6u), m_Handle(-1),
      m_Directional(false)
{
}

LensFlare::~LensFlare() {}

// The handle is left alone, so a component that is in the manager keeps its slot. The ignore mask
// 6 is binary 110, which stands for layers 1 and 2.
void LensFlare::Reset()
{
    Behaviour::Reset();
    m_Brightness = 1.0f;
    m_Color = ColorRGBAf(1.0f, 1.0f, 1.0f, 0.0f);
    m_Directional = false;
    m_FadeSpeed = 3.0f;
    m_IgnoreLayers = 6u;
}

Flare* LensFlare::GetFlare() const
{
    if (m_Flare.GetInstanceID() == 0)
        return nullptr;
    Object* object = m_Flare;
    return object != nullptr && object->IsDerivedFrom(CLASS_Flare) ? static_cast<Flare*>(object) : nullptr;
}

void LensFlare::SetFlare(Flare* flare)
{
    m_Flare = PPtr<Object>(flare != nullptr ? flare->GetInstanceID() : 0);
    // A handle of -1 means the component has no slot. The setters then only store the value, and
    // AddToManager passes everything on later.
    if (m_Handle != -1)
        UpdateFlare();
}

void LensFlare::SetColor(const ColorRGBAf& color)
{
    m_Color = color;
    if (m_Handle != -1)
        UpdateFlare();
}

void LensFlare::SetBrightness(float brightness)
{
    m_Brightness = brightness;
    if (m_Handle != -1)
        UpdateFlare();
}

void LensFlare::SetFadeSpeed(float speed)
{
    m_FadeSpeed = speed;
    if (m_Handle != -1)
        UpdateFlare();
}

void LensFlare::AddToManager()
{
    // The handle must be stored first, since UpdateFlare writes to the slot it names. A reused
    // slot still holds the previous flare's data until that call.
    m_Handle = FlareManager::Get().AddFlare();
    UpdateFlare();
}

void LensFlare::RemoveFromManager()
{
    FlareManager::Get().DeleteFlare(m_Handle);
    // Clearing the handle keeps later setters and transform messages from writing into a slot that
    // may already belong to another flare.
    m_Handle = -1;
}

void LensFlare::UpdateFlare()
{
    const Transform* transform = QueryTransform();
    Vector3f position(0.0f, 0.0f, 0.0f);
    // A directional flare passes its world-space forward axis in place of a position; the manager
    // reads the vector according to the directional flag.
    if (transform != nullptr)
        position = m_Directional ? transform->TransformDirection(Vector3f(0.0f, 0.0f, 1.0f)) : transform->GetPosition();
    const Orvik::GameObject* go = GetGameObjectPtr();
    // The layer is passed on as a bit mask: layer 5 becomes 32. Without a game object it counts as
    // layer 0, so the mask is 1.
    const UInt32 layers = go != nullptr ? 1u << go->GetLayer() : 1u;
    FlareManager::Get().UpdateFlare(m_Handle, GetFlare(), position, m_Directional, m_Brightness, m_Color, m_FadeSpeed, layers,
                                    m_IgnoreLayers);
}

void LensFlare::TransformChanged()
{
    if (m_Handle != -1)
        UpdateFlare();
}

void LensFlare::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Behaviour::AwakeFromLoad(mode);
    // Takes over values changed other than through the setters. After a load from disk this is
    // skipped, and AddToManager pushes the values.
    if ((mode & kAwakeLoadedFromDisk) == 0 && m_Handle != -1)
        UpdateFlare();
}

template <class TransferFunction> void LensFlare::Transfer(TransferFunction& transfer)
{
    Behaviour::Transfer(transfer);
    transfer.TransferWithTypeString(m_Flare, "m_Flare", "PPtr<Flare>");
    transfer.Transfer(m_Color, "m_Color");
    transfer.Transfer(m_Brightness, "m_Brightness");
    transfer.Transfer(m_FadeSpeed, "m_FadeSpeed");
    // The mask goes through a BitField so that it is stored as that type. Copying it back makes a
    // read take effect; on a write the value is unchanged.
    BitField ignore;
    ignore.m_Bits = m_IgnoreLayers;
    transfer.Transfer(ignore, "m_IgnoreLayers");
    m_IgnoreLayers = ignore.m_Bits;
    transfer.Transfer(m_Directional, "m_Directional");
    transfer.Align();
}

IMPLEMENT_OBJECT_SERIALIZE(LensFlare)

Object* LensFlare::PRODUCE(MemLabelId label, ObjectCreationMode mode)
{
    return ORVIK_NEW(LensFlare, label)(label, mode);
}

void LensFlare::RegisterClass()
{
    if (Object::ClassIDToRTTI(CLASS_Behaviour) == nullptr)
        Behaviour::RegisterClass();
    Object::RegisterClass(CLASS_LensFlare, CLASS_Behaviour, "LensFlare", sizeof(LensFlare), PRODUCE, false, false);
}

void LensFlare::InitializeClass()
{
    // Without this registration a moving object would leave its old position in the manager, since
    // nothing there polls the transform.
    Orvik::GameObject::RegisterMessageHandler(CLASS_LensFlare, kTransformChanged, OnLensFlareTransformChanged, kMessageParamInt);
}

void RegisterClass_LensFlare()
{
    RegisterInitializeClassCallback(CLASS_LensFlare, LensFlare::RegisterClass, LensFlare::InitializeClass, nullptr,
                                    LensFlare::CleanupClass);
}

// ---- FlareLayer

FlareLayer::FlareLayer(MemLabelId label, ObjectCreationMode mode) : Behaviour(label, mode), m_RegisteredCamera(0) {}

FlareLayer::~FlareLayer() {}

void FlareLayer::AddToManager()
{
    const Orvik::GameObject* go = GetGameObjectPtr();
    // A layer on an object without a camera registers nothing, and its ID stays 0, which turns
    // RemoveFromManager into a no-op.
    Component* component = go != nullptr ? go->QueryComponentExactTypeImplementation(CLASS_Camera) : nullptr;
    if (component == nullptr)
        return;
    Camera& camera = static_cast<Camera&>(*component);
    FlareManager::Get().AddCamera(camera);
    // The ID is kept instead of a pointer because the camera may be destroyed before this
    // component. RemoveFromManager resolves it again and skips the call if nothing is found.
    m_RegisteredCamera = camera.GetInstanceID();
}

void FlareLayer::RemoveFromManager()
{
    if (m_RegisteredCamera == 0)
        return;
    if (Camera* camera = dynamic_pptr_cast<Camera*>(PPtr<Camera>(m_RegisteredCamera)))
        FlareManager::Get().RemoveCamera(*camera);
    m_RegisteredCamera = 0;
}

template <class TransferFunction> void FlareLayer::Transfer(TransferFunction& transfer)
{
    // There is nothing of its own to store: the registered camera is runtime state, set by
    // AddToManager.
    Behaviour::Transfer(transfer);
}

IMPLEMENT_OBJECT_SERIALIZE(FlareLayer)

Object* FlareLayer::PRODUCE(MemLabelId label, ObjectCreationMode mode)
{
    return ORVIK_NEW(FlareLayer, label)(label, mode);
}

void FlareLayer::RegisterClass()
{
    if (Object::ClassIDToRTTI(CLASS_Behaviour) == nullptr)
        Behaviour::RegisterClass();
    Object::RegisterClass(CLASS_FlareLayer, CLASS_Behaviour, "FlareLayer", sizeof(FlareLayer), PRODUCE, false, false);
}

void RegisterClass_FlareLayer()
{
    RegisterInitializeClassCallback(CLASS_FlareLayer, FlareLayer::RegisterClass, nullptr, nullptr, nullptr);
}

// ---- FlareManager

Material* FlareManager::GetFlareMaterial()
{
    return GetHiddenShaderMaterial(s_FlareMaterial, "Hidden/Internal-Flare");
}

FlareManager& FlareManager::Get()
{
    GetFlareMaterial();
    // The manager is created on first use, so components can call this without any set-up order.
    if (s_FlareManager == nullptr)
        s_FlareManager = new FlareManager();
    return *s_FlareManager;
}

int FlareManager::AddFlare()
{
    // The first free slot is taken: with slots used, free, used the result is 1.
    for (size_t i = 0; i < m_Flares.size(); ++i)
    {
        if (m_Flares[i].used)
            continue;
        m_Flares[i].used = true;
        // The slot's old fade is cleared for every camera, or the new flare would start with the
        // visibility of the one that was there before.
        for (auto& fades : m_Fades)
            fades.second[i] = 0.0f;
        return static_cast<int>(i);
    }
    m_Flares.push_back(FlareEntry());
    // Every camera's vector grows together with the slot array, so the new handle is valid in all
    // of them.
    for (auto& fades : m_Fades)
        fades.second.push_back(0.0f);
    return static_cast<int>(m_Flares.size() - 1);
}

void FlareManager::UpdateFlare(int handle, Object* flare, const Vector3f& position, bool directional, float brightness,
                               const ColorRGBAf& color, float fadeSpeed, UInt32 layers, UInt32 ignoreLayers)
{
    // Handles out of range, including -1, are ignored.
    if (handle < 0 || static_cast<size_t>(handle) >= m_Flares.size())
        return;
    FlareEntry& entry = m_Flares[handle];
    entry.flare = PPtr<Object>(flare != nullptr ? flare->GetInstanceID() : 0);
    entry.position = position;
    entry.directional = directional;
    entry.brightness = brightness;
    entry.color = color;
    entry.fadeSpeed = fadeSpeed;
    entry.layers = layers;
    entry.ignoreLayers = ignoreLayers;
}

void FlareManager::DeleteFlare(int handle)
{
    // The entry stays in the array, because erasing it would shift the handles that other
    // components hold. Update and RenderFlares skip it until AddFlare hands it out again.
    if (handle >= 0 && static_cast<size_t>(handle) < m_Flares.size())
        m_Flares[handle].used = false;
}

void FlareManager::AddCamera(Camera& camera)
{
    // All fades start at 0, so flares fade in on a new camera. Registering a camera again also
    // resets them.
    m_Fades[camera.GetInstanceID()].assign(m_Flares.size(), 0.0f);
}

void FlareManager::RemoveCamera(Camera& camera)
{
    m_Fades.erase(camera.GetInstanceID());
}

const std::vector<float>* FlareManager::GetFades(const Camera& camera) const
{
    auto found = m_Fades.find(camera.GetInstanceID());
    // Null means the camera is not registered; a registered camera without flares gives an empty
    // vector.
    return found != m_Fades.end() ? &found->second : nullptr;
}

// Returns 1 if the camera can see the flare and 0 if not; Update does the smoothing in between.
float FlareManager::VisibilityTarget(const Camera& camera, const FlareEntry& entry) const
{
    const Vector3f cameraPosition = camera.GetPosition();
    Vector3f w;
    if (!entry.directional)
    {
        w = camera.WorldToViewportPoint(entry.position);
        // A flare at or beyond the far plane is hidden. The negated form also rejects a NaN depth.
        if (!(camera.GetFar() > w.z))
            return 0.0f;
    }
    else
        w = camera.WorldToViewportPoint(cameraPosition - entry.position);
    // The flare's centre alone decides: once it reaches the viewport border the target is 0, even
    // if parts of the quads would still be on screen.
    if (!(w.x > 0.0f && w.x < 1.0f && w.y > 0.0f && w.y < 1.0f))
        return 0.0f;
    // Without a raycast interface nothing can block the flare, so being inside the viewport is
    // enough.
    const IRaycast* raycast = GetRaycastInterface();
    if (raycast == nullptr)
        return 1.0f;
    Vector3f direction;
    float length;
    // For a positioned flare the ray ends at the flare, so objects behind it do not hide it. A
    // directional one has no position, so the ray runs 10000 units against its direction.
    if (!entry.directional)
    {
        direction = entry.position - cameraPosition;
        length = Magnitude(direction);
    }
    else
    {
        direction = -entry.position;
        length = 10000.0f;
    }
    const float magnitude = Magnitude(direction);
    // A flare exactly at the camera position has length 0, and the test avoids dividing by it.
    if (magnitude > 0.0f)
        direction = direction / magnitude;
    RaycastHit hit;
    // The ray tests every layer except the ignored ones. With the default mask 6, objects in
    // layers 1 and 2 do not block the flare.
    return raycast->Raycast(Ray(cameraPosition, direction), length, ~entry.ignoreLayers, hit) ? 0.0f : 1.0f;
}

void FlareManager::Update()
{
    Camera* camera = GetRenderManager().GetCurrentCameraPtr();
    if (camera == nullptr)
        return;
    auto found = m_Fades.find(camera->GetInstanceID());
    // A camera without a registered FlareLayer has no fades to move.
    if (found == m_Fades.end() || m_Flares.empty())
        return;
    std::vector<float>& fades = found->second;
    // A vector that missed a slot change (never expected) is brought to length.
    fades.resize(m_Flares.size(), 0.0f);
    const float scale = FrameStepScale();
    for (size_t i = 0; i < m_Flares.size(); ++i)
    {
        const FlareEntry& entry = m_Flares[i];
        if (!entry.used)
            continue;
        float& f = fades[i];
        // Fading out runs at half the speed of fading in. At speed 3 and 0.02 seconds per frame, a
        // fade rises by 0.06 and falls by 0.03, so it takes 17 updates to appear and 34 to vanish.
        // The limits 0 and 1 stop it from overshooting.
        const float step = entry.fadeSpeed * scale;
        const float v = VisibilityTarget(*camera, entry);
        if (v > f)
            f = std::min(f + step, 1.0f);
        if (v < f)
            f = std::max(f - 0.5f * step, 0.0f);
    }
}

void FlareManager::RenderFlares()
{
    Material* material = GetFlareMaterial();
    Shader* shader = material != nullptr ? material->GetShader() : nullptr;
    // All early returns come before the device matrices are changed, so no path leaves them
    // altered.
    if (shader == nullptr || shader->GetShader() == nullptr)
        return;
    const int subShaderIndex = shader->GetShader()->GetActiveSubShaderIndex();
    Camera* camera = GetRenderManager().GetCurrentCameraPtr();
    if (camera == nullptr)
        return;
    const float nearClip = camera->GetNear();
    // Fades advance here, once per call for the current camera, so the loop below draws with this
    // call's values.
    Update();

    GfxDevice& device = GetGfxDevice();
    const Matrix4x4f savedView = device.GetViewMatrix();
    const Matrix4x4f savedWorld = device.GetWorldMatrix();
    // BuildVertices puts out view-space positions, so the view transform must not be applied a
    // second time.
    device.SetViewMatrix(Matrix4x4f::identity);

    auto found = m_Fades.find(camera->GetInstanceID());
    if (found != m_Fades.end())
    {
        const std::vector<float>& fades = found->second;
        const Matrix4x4f& worldToCamera = camera->GetWorldToCameraMatrix();
        static const Kromel::FastPropertyName s_FlareTexture("_FlareTexture");
        const Texture* lastTexture = nullptr;
        const ChannelAssigns* channels = nullptr;
        const size_t count = std::min(fades.size(), m_Flares.size());
        for (size_t i = 0; i < count; ++i)
        {
            const FlareEntry& entry = m_Flares[i];
            const float f = fades[i];
            // Freed slots and fully faded flares cost neither a pass change nor a vertex chunk.
            if (!entry.used || !(f > 0.0f))
                continue;
            Flare* flare = entry.flare.GetInstanceID() != 0 ? dynamic_pptr_cast<Flare*>(PPtr<Flare>(entry.flare.GetInstanceID())) : nullptr;
            Texture* texture = flare != nullptr ? flare->GetTexture() : nullptr;
            if (texture == nullptr)
                continue;
            // A directional flare is placed at twice the near distance against its direction, 0.6
            // units for a near plane of 0.3. MultiplyVector3 ignores the camera's translation, so
            // the flare does not shift as the camera moves.
            const Vector3f p = entry.directional ? worldToCamera.MultiplyVector3(-entry.position * (2.0f * nearClip))
                                                 : worldToCamera.MultiplyPoint3(entry.position);
            // The pass is set again only when the texture changes, so neighbouring slots with the
            // same texture share it. The channels stay valid for the flares that follow.
            if (texture != lastTexture)
            {
                Kromel::ShaderPassContext& context = Kromel::GetSharedPassContext();
                context.properties.SetTexture(s_FlareTexture.index, texture);
                channels = material->SetPassWithShader(0, shader, context, subShaderIndex);
                lastTexture = texture;
            }
            // The fade scales the brightness before fog is applied. If the pass could not be set
            // there are no channels, and the flare is skipped.
            if (channels != nullptr)
                flare->Render(p, f * entry.brightness, entry.color, *channels);
        }
    }

    // Puts back the matrices saved above, so whatever is drawn next does not inherit the identity
    // view.
    device.SetViewMatrix(savedView);
    device.SetWorldMatrix(savedWorld);
}
