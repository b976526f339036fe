/*
 * Records rendering commands as opcode-and-payload records in one byte stream and replays them
 * against the device. The Add functions write through Reserve, which starts each write on a
 * multiple of 4; ExecuteCommandBuffer walks the same bytes with a Replay, whose handlers read the
 * fields back in the order they were written. Records carry no length, so a recorder and its
 * handler must change together. Temporary textures taken by a replay are listed in m_TempRTs and
 * outlive it, until a release record, ReleaseTempRTs or the destructor gives them back. Target
 * lookups by name or built-in type go through GetAndCheckRT.
 */
#include "Runtime/Graphics/CommandBuffer/RenderingCommandBuffer.h"

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/ImageFilters.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/DrawUtil.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/Renderer.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Shaders/ShaderState/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderState/MaterialPropertyBlock.h"
#include "Runtime/Shaders/ShaderState/ShaderPropertySheet.h"
#include "Runtime/Shaders/ShaderState/ShaderSystem.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
const size_t kInitialBytes = 256;
const size_t kGrowBytes = 8192;
// Fixes the layout of the multi-target record as well as the limit: writer and reader both size
// their three slot arrays with it.
const int kMaxColorTargets = 8;

// Rounds up to a multiple of 4: 34 gives 37 & ~3 = 36, while 36 gives 39 & ~3 = 36 and stays.
size_t AlignUp4(size_t offset)
{
    return (offset + 3) & ~size_t(3);
}

// Copies the value out and moves the offset past it. There is no bounds check, so the caller must
// know that a T was recorded here.
template <class T> T Read(const uint8_t* data, size_t& offset)
{
    T value;
    std::memcpy(&value, data + offset, sizeof(T));
    offset += sizeof(T);
    return value;
}

// Reads the fields in WriteTarget's order, which is not the order RenderTextureParam declares them
// in.
RenderTextureParam ReadTarget(const uint8_t* data, size_t& offset)
{
    RenderTextureParam target;
    target.instanceID = Read<int32_t>(data, offset);
    target.type = Read<int32_t>(data, offset);
    target.nameID = Read<int32_t>(data, offset);
    return target;
}

template <class T> T* ResolveID(int instanceID)
{
    // ID 0 stands for no object. An ID that belongs to an object of another type also gives null,
    // through the dynamic_cast.
    if (instanceID == 0)
        return nullptr;
    return dynamic_cast<T*>(Object::IDToPointer(instanceID));
}

// Used for warning texts only; a negative index is not looked up and gives the placeholder.
std::string PropertyNameText(int nameID)
{
    const char* text = nameID >= 0 ? Kromel::FastPropertyName::FromIndex(nameID).GetName() : nullptr;
    return text != nullptr ? std::string(text) : std::string("<noname>");
}

// The passes a record names: every pass for -1, else the one pass when it is
// in range; false (nothing to draw) for any other.
bool PassRange(int pass, int passCount, int& first, int& end)
{
    // The range is half open. With 3 passes, -1 gives 0 to 3, 1 gives 1 to 2, and 3 or -2 is
    // refused. With no passes, -1 still succeeds, with an empty range.
    if (pass == -1)
    {
        first = 0;
        end = passCount;
        return true;
    }
    if (pass < 0 || pass >= passCount)
        return false;
    first = pass;
    end = pass + 1;
    return true;
}
} // namespace

RenderingCommandBuffer::RenderingCommandBuffer()
    : m_Buffer(kInitialBytes, kGrowBytes), m_TempRTs(kMemDynamicArray), m_Name("Unnamed command buffer"), m_RefCount(1)
{
}

// Private, so a buffer is destroyed through Release. Textures that replays took and nothing gave
// back go to the pool here.
RenderingCommandBuffer::~RenderingCommandBuffer()
{
    ReleaseTempRTs();
}

// Grows the stream to hold size more bytes from the next multiple of 4. When the storage cannot be
// enlarged it returns null and leaves the recorded size as it was. The pointer is meant for
// immediate use, before another Reserve.
uint8_t* RenderingCommandBuffer::Reserve(size_t size)
{
    const size_t start = AlignUp4(m_Buffer.GetSize());
    const size_t end = start + size;
    if (end > m_Buffer.GetCapacity() && !m_Buffer.EnlargeBuffer(start, end))
        return nullptr;
    m_Buffer.SetSize(end);
    return static_cast<uint8_t*>(m_Buffer.GetData()) + start;
}

void RenderingCommandBuffer::WriteOpcode(int opcode)
{
    Write<int32_t>(opcode);
}

void RenderingCommandBuffer::WriteBytes(const void* data, size_t size)
{
    uint8_t* at = Reserve(size);
    // The size test keeps memcpy from being called with a null source for an empty array.
    if (at != nullptr && size != 0)
        std::memcpy(at, data, size);
}

void RenderingCommandBuffer::WriteTarget(const RenderTextureParam& target)
{
    const int32_t fields[3] = {target.instanceID, target.type, target.nameID};
    WriteBytes(fields, sizeof(fields));
}

// The payload is 12 bytes without padding, so DrawRenderer can read it field by field. Submesh and
// pass must fit in 16 bits; a pass of -1 (every pass) survives the narrowing and is read back as
// -1.
void RenderingCommandBuffer::AddDrawRenderer(int rendererInstanceID, int materialInstanceID, int subMeshIndex, int pass)
{
    WriteOpcode(kRenderCommandDrawRenderer);
    struct
    {
        int32_t renderer, material;
        int16_t subMesh, pass;
    } record = {rendererInstanceID, materialInstanceID, static_cast<int16_t>(subMeshIndex), static_cast<int16_t>(pass)};
    Write(record);
}

// The fixed part is 64 + 8 + 4 + 8 = 84 bytes, followed by the property and value arrays when
// there are any. A null properties pointer records both counts as 0.
void RenderingCommandBuffer::AddDrawMesh(const Matrix4x4f& matrix, int meshInstanceID, int materialInstanceID, int subMeshIndex, int pass,
                                         const MaterialPropertyBlock* properties)
{
    WriteOpcode(kRenderCommandDrawMesh);
    struct
    {
        float matrix[16];
        int32_t mesh, material;
        int16_t subMesh, pass;
        int32_t propertyCount, valueCount;
    } record;
    std::memcpy(record.matrix, matrix.m_Data, sizeof(record.matrix));
    record.mesh = meshInstanceID;
    record.material = materialInstanceID;
    record.subMesh = static_cast<int16_t>(subMeshIndex);
    record.pass = static_cast<int16_t>(pass);
    record.propertyCount = properties != nullptr ? static_cast<int32_t>(properties->GetPropertyCount()) : 0;
    record.valueCount = properties != nullptr ? static_cast<int32_t>(properties->GetValueCount()) : 0;
    Write(record);
    // DrawMesh repeats this exact test to decide whether arrays follow. WriteBytes aligns the
    // start of the values while the replay steps by the plain array size, so the property array
    // must take a multiple of 4 bytes.
    if (record.propertyCount != 0 && record.valueCount != 0)
    {
        WriteBytes(properties->GetPropertiesBegin(), record.propertyCount * sizeof(MaterialPropertyBlock::Property));
        WriteBytes(properties->GetValuesBegin(), record.valueCount * sizeof(float));
    }
}

void RenderingCommandBuffer::AddSetRenderTarget(const RenderTextureParam& target)
{
    WriteOpcode(kRenderCommandSetRenderTarget);
    WriteTarget(target);
}

// The record has a fixed size whatever the count: 4 bytes of count, 96 of slots, then 12 for the
// depth target. The count is stored as given, and the replay ignores the record unless it is 1 to
// 8.
void RenderingCommandBuffer::AddSetRenderTarget(int count, const RenderTextureParam* colorTargets, const RenderTextureParam& depthTarget)
{
    WriteOpcode(kRenderCommandSetRenderTargetMulti);
    struct
    {
        int32_t count;
        int32_t ids[kMaxColorTargets], types[kMaxColorTargets], names[kMaxColorTargets];
    } record;
    record.count = count;
    for (int i = 0; i < kMaxColorTargets; ++i)
    {
        // Slots past the count get ID 0, type 0 and name -1, the values RenderTextureParam starts
        // with. With a null array every slot is filled this way.
        const bool used = i < count && colorTargets != nullptr;
        record.ids[i] = used ? colorTargets[i].instanceID : 0;
        record.types[i] = used ? colorTargets[i].type : 0;
        record.names[i] = used ? colorTargets[i].nameID : -1;
    }
    Write(record);
    WriteTarget(depthTarget);
}

void RenderingCommandBuffer::AddBlitRenderTarget(const RenderTextureParam& source, const RenderTextureParam& destination,
                                                 int materialInstanceID, int pass)
{
    WriteOpcode(kRenderCommandBlit);
    WriteTarget(source);
    WriteTarget(destination);
    Write<int32_t>(materialInstanceID);
    // This record ends on a 16-bit field: 4 + 12 + 12 + 4 + 2 = 34 bytes at the start of a stream.
    // The next opcode therefore goes to offset 36, and the replay has to skip the same 2 bytes.
    Write<int16_t>(static_cast<int16_t>(pass));
}

void RenderingCommandBuffer::AddClearRenderTarget(uint32_t clearFlags, const ColorRGBAf& color, float depth, uint32_t stencil)
{
    WriteOpcode(kRenderCommandClear);
    struct
    {
        float color[4];
        uint32_t flags;
        float depth;
        uint32_t stencil;
    } record = {{color.r, color.g, color.b, color.a}, clearFlags, depth, stencil};
    Write(record);
}

void RenderingCommandBuffer::AddGetTempRT(int nameID, int width, int height, int format, int depthFormat, int filter, int readWrite,
                                          int antiAliasing)
{
    WriteOpcode(kRenderCommandGetTempRT);
    // Only the request is recorded; the texture is taken at replay. GetTempRT picks the values out
    // by index, so their positions here are part of the format.
    const int32_t record[8] = {nameID, width, height, format, depthFormat, filter, readWrite, antiAliasing};
    WriteBytes(record, sizeof(record));
}

void RenderingCommandBuffer::AddReleaseTempRT(int nameID)
{
    WriteOpcode(kRenderCommandReleaseTempRT);
    Write<int32_t>(nameID);
}

void RenderingCommandBuffer::AddSetGlobalFloat(int nameID, float value)
{
    WriteOpcode(kRenderCommandSetGlobalFloat);
    struct
    {
        int32_t name;
        float value;
    } record = {nameID, value};
    Write(record);
}

void RenderingCommandBuffer::AddSetGlobalVector(int nameID, const Vector4f& value)
{
    WriteOpcode(kRenderCommandSetGlobalVector);
    struct
    {
        int32_t name;
        float value[4];
    } record = {nameID, {value.x, value.y, value.z, value.w}};
    Write(record);
}

void RenderingCommandBuffer::AddSetGlobalMatrix(int nameID, const Matrix4x4f& value)
{
    WriteOpcode(kRenderCommandSetGlobalMatrix);
    struct
    {
        int32_t name;
        float value[16];
    } record;
    record.name = nameID;
    std::memcpy(record.value, value.m_Data, sizeof(record.value));
    Write(record);
}

void RenderingCommandBuffer::AddSetGlobalTexture(int nameID, const RenderTextureParam& target)
{
    WriteOpcode(kRenderCommandSetGlobalTexture);
    Write<int32_t>(nameID);
    WriteTarget(target);
}

// Null can mean two things: no entry has this name, or the entry was stored after the pool gave no
// texture. FindTempRTIndex tells them apart.
RenderTexture* RenderingCommandBuffer::FindTempRT(int nameID) const
{
    const int index = FindTempRTIndex(nameID);
    return index >= 0 ? m_TempRTs[index].second : nullptr;
}

// Finds the first match. A name taken twice without a release has two entries, and this returns
// the one nearer the front.
int RenderingCommandBuffer::FindTempRTIndex(int nameID) const
{
    for (size_t i = 0; i < m_TempRTs.size(); ++i)
        if (m_TempRTs[i].first == nameID)
            return static_cast<int>(i);
    return -1;
}

// Without a manager the entries are simply dropped. The list is emptied at the end, so a second
// call releases nothing twice.
void RenderingCommandBuffer::ReleaseTempRTs()
{
    RenderBufferManager* manager = GetRenderBufferManagerPtr();
    for (size_t i = 0; i < m_TempRTs.size(); ++i)
        if (manager != nullptr)
            manager->ReleaseTempBuffer(m_TempRTs[i].second);
    m_TempRTs.clear_dealloc();
}

// A type of 1 to 13 decides first, then a name other than -1, and only then the texture the caller
// resolved from the instance ID. On success the texture can still be null, so callers must handle
// that case.
bool RenderingCommandBuffer::GetAndCheckRT(int type, int nameID, const char* operation, Texture*& texture)
{
    if (type >= 1 && type <= 13)
    {
        RenderTexture* result = nullptr;
        if (type == 1)
            result = RenderTexture::GetActive();
        else if (type == 2)
        {
            Camera* camera = GetRenderManager().GetCurrentCameraPtr();
            result = camera != nullptr ? camera->GetCurrentTargetTexture() : nullptr;
        }
        // Types 3 to 13 are render-loop slots that no loop fills here.
        texture = result;
        // Types 1 and 2 succeed even with a null result, which the multi-target command turns into
        // the back buffer. Types 3 to 13 always end in the warning, with texture set to null.
        if (result != nullptr || type == 1 || type == 2)
            return true;
        LogRepeatingStringWithFlags(
            Format("CommandBuffer: built-in render texture type %i not found while executing %s (%s)", type, m_Name.c_str(), operation),
            kScriptingWarning);
        return false;
    }
    // No name was given, so the caller's texture stays untouched, null or not.
    if (nameID == -1)
        return true;
    const int index = FindTempRTIndex(nameID);
    texture = index >= 0 ? m_TempRTs[index].second : nullptr;
    if (texture != nullptr)
        return true;
    LogRepeatingStringWithFlags(Format("CommandBuffer: temporary render texture %s not found while executing %s (%s)",
                                       PropertyNameText(nameID).c_str(), m_Name.c_str(), operation),
                                kScriptingWarning);
    return false;
}

namespace
{
// The device state a replay may change, saved before it and put back after:
// the active render texture, colour surfaces, depth surface and cube face,
// and whether shaders may use the stencil (a replay allows it).
struct SavedReplayTargets
{
    // Must run before the first record changes anything. Nothing restores the state by itself, so
    // a path that builds this object must also reach Restore.
    explicit SavedReplayTargets(GfxDevice& device)
    {
        rt = RenderTexture::GetActive();
        // Stops at the first invalid surface, so colorCount is the number of leading valid slots:
        // with slots 0 and 1 bound it ends at 2.
        for (; colorCount < kMaxColorTargets; ++colorCount)
        {
            colors[colorCount] = device.GetActiveRenderColorSurface(colorCount);
            if (!colors[colorCount].IsValid())
                break;
        }
        depth = device.GetActiveRenderDepthSurface();
        face = device.GetCurrentCubemapFace();
        stencil = Kromel::g_GlobalAllowShaderStencil;
        Kromel::g_GlobalAllowShaderStencil = true;
    }
    // The targets only when a command changed them; the stencil rule always.
    void Restore(bool targetsChanged)
    {
        if (targetsChanged)
        {
            // Saved surfaces are bound again one by one, together with depth and face; with none
            // saved, the render texture alone describes the target.
            if (colorCount > 0)
                RenderTexture::SetActive(colorCount, colors, depth, rt, 0, face);
            else
                RenderTexture::SetActive(rt, 0, face);
        }
        Kromel::g_GlobalAllowShaderStencil = stencil;
    }

    RenderTexture* rt = nullptr;
    RenderSurfaceHandle colors[kMaxColorTargets];
    int colorCount = 0;
    RenderSurfaceHandle depth;
    CubemapFace face = kCubeFaceUnknown;
    bool stencil = false;
};
} // namespace

// One replay of the stream: where it reads, the lookups it keeps between
// records, and one function per command, each reading its record's payload.
struct RenderingCommandBuffer::Replay
{
    // Takes the stream's address once, so nothing may be recorded into the buffer while it is
    // being replayed.
    Replay(RenderingCommandBuffer& buffer, Kromel::ShaderPassContext& context, GfxDevice& device)
        : buffer(buffer), context(context), device(device), data(static_cast<const uint8_t*>(buffer.m_Buffer.GetData()))
    {
    }

    template <class T> T Next() { return Read<T>(data, offset); }
    void Run(int opcode);
    void DrawRenderer();
    void DrawMesh();
    void SetRenderTarget();
    void SetRenderTargets();
    void Blit();
    void Clear();
    void GetTempRT();
    void ReleaseTempRT();
    void SetGlobalVector();
    void SetGlobalMatrix();
    void SetGlobalTexture();

    RenderingCommandBuffer& buffer;
    Kromel::ShaderPassContext& context;
    GfxDevice& device;
    const uint8_t* data;
    size_t offset = 0;
    // Consecutive draws usually name the same material and mesh: the last
    // lookups are kept for this replay (nothing the replay runs deletes assets).
    int lastMaterialID = 0, lastMeshID = 0;
    Material* lastMaterial = nullptr;
    Mesh* lastMesh = nullptr;
    // With the material: whether it has a shader and its pass count (neither
    // changes during a replay).
    bool lastHasShader = false;
    int lastPassCount = 0;
    // Draws without properties share one empty block.
    MaterialPropertyBlock noProperties{nullptr, 0, nullptr, 0};
    // Set by the two target commands and by Blit, once they have got as far as changing targets; a
    // command that gives up early leaves it alone.
    bool targetsChanged = false;
};

void RenderingCommandBuffer::ExecuteCommandBuffer(Kromel::ShaderPassContext& context)
{
    const size_t size = m_Buffer.GetSize();
    // An empty buffer returns before any device state is read or saved.
    if (size == 0)
        return;
    GfxDevice& device = GetGfxDevice();
    // Built before the first record because the draw commands overwrite the object matrix.
    DeviceMVPMatricesState savedMatrices(device);
    SavedReplayTargets saved(device);
    Replay replay(*this, context, device);
    // The count, 12, is no valid opcode, so in the error text it means that no command ran before
    // the bad one.
    int previous = kRenderCommandCount;
    while (replay.offset < size)
    {
        // Skips the padding Reserve put in front of the opcode, such as bytes 34 and 35 after a
        // leading blit.
        replay.offset = AlignUp4(replay.offset);
        // Fewer than 4 bytes left cannot hold an opcode, so the replay ends quietly.
        if (replay.offset + sizeof(int32_t) > size)
            break;
        const int opcode = replay.Next<int32_t>();
        // The length of an unknown record cannot be known, so the next one cannot be found and the
        // replay stops. Leaving by break rather than return lets Restore run below.
        if (opcode < 0 || opcode >= kRenderCommandCount)
        {
            LogRepeatingStringWithFlags(
                Format("Unknown RenderingCommandBuffer command: %d (previous command: %d) in %s", opcode, previous, m_Name.c_str()),
                kError);
            break;
        }
        replay.offset = AlignUp4(replay.offset);
        replay.Run(opcode);
        previous = opcode;
    }
    // Temporary textures are not released here: those without a release record stay listed, and a
    // later replay of this buffer can still find them by name.
    saved.Restore(replay.targetsChanged);
}

// Each handler must consume its whole payload, even when it draws nothing, or the next opcode
// would be read from the middle of a record.
void RenderingCommandBuffer::Replay::Run(int opcode)
{
    switch (opcode)
    {
    case kRenderCommandDrawRenderer:
        DrawRenderer();
        break;
    case kRenderCommandDrawMesh:
        DrawMesh();
        break;
    case kRenderCommandSetRenderTarget:
        SetRenderTarget();
        break;
    case kRenderCommandSetRenderTargetMulti:
        SetRenderTargets();
        break;
    case kRenderCommandBlit:
        Blit();
        break;
    case kRenderCommandClear:
        Clear();
        break;
    case kRenderCommandGetTempRT:
        GetTempRT();
        break;
    case kRenderCommandReleaseTempRT:
        ReleaseTempRT();
        break;
    case kRenderCommandSetGlobalFloat:
    {
        // Read in its own statement because C++ leaves the evaluation order of function arguments
        // open; two Next calls in one argument list could swap name and value.
        const int nameID = Next<int32_t>();
        context.properties.SetFloat(nameID, Next<float>());
        break;
    }
    case kRenderCommandSetGlobalVector:
        SetGlobalVector();
        break;
    case kRenderCommandSetGlobalMatrix:
        SetGlobalMatrix();
        break;
    case kRenderCommandSetGlobalTexture:
        SetGlobalTexture();
        break;
    default:
        break;
    }
}

// Resolves its objects afresh for every record, without the lookups DrawMesh keeps. All four
// fields are read before the first return, so a skipped draw still leaves the offset past its
// record.
void RenderingCommandBuffer::Replay::DrawRenderer()
{
    const int rendererID = Next<int32_t>();
    const int materialID = Next<int32_t>();
    const int subMesh = Next<int16_t>();
    const int pass = Next<int16_t>();
    Material* material = ResolveID<Material>(materialID);
    Renderer* renderer = material != nullptr ? ResolveID<Renderer>(rendererID) : nullptr;
    if (renderer == nullptr || material->GetShader() == nullptr)
        return;
    int first = 0, end = 0;
    if (!PassRange(pass, material->GetPassCount(), first, end))
    {
        LogRepeatingStringWithFlags(Format("RenderingCommandBuffer: invalid pass index %i in DrawRenderer", pass), kError);
        return;
    }
    // Refreshed before the matrix is fetched, so the draw uses the renderer's transform at replay,
    // not at recording.
    renderer->RefreshTransformInfo();
    const TransformInfo& info = renderer->GetTransformInfo();
    SetupObjectMatrix(info.worldMatrix, info.transformType);
    for (int p = first; p < end; ++p)
        if (const ChannelAssigns* channels = material->SetPass(p, context))
            renderer->Render(renderer->GetSubsetIndex(subMesh), *channels);
}

void RenderingCommandBuffer::Replay::DrawMesh()
{
    Matrix4x4f matrix;
    std::memcpy(matrix.m_Data, data + offset, sizeof(matrix.m_Data));
    offset += sizeof(matrix.m_Data);
    const int meshID = Next<int32_t>();
    const int materialID = Next<int32_t>();
    const int subMesh = Next<int16_t>();
    const int pass = Next<int16_t>();
    const int propertyCount = Next<int32_t>();
    const int valueCount = Next<int32_t>();
    MaterialPropertyBlock::Property* properties = nullptr;
    float* values = nullptr;
    if (propertyCount != 0 && valueCount != 0)
    {
        // The arrays are used in place in the stream rather than copied, so they depend on its
        // storage staying where it is during the draw.
        properties = reinterpret_cast<MaterialPropertyBlock::Property*>(const_cast<uint8_t*>(data + offset));
        offset += propertyCount * sizeof(MaterialPropertyBlock::Property);
        values = reinterpret_cast<float*>(const_cast<uint8_t*>(data + offset));
        offset += valueCount * sizeof(float);
    }
    // For material IDs 5, 5, 7 the lookup runs twice, provided 5 resolves. A failed lookup is not
    // kept: the null test makes the next record try again, and also covers the first draw of a
    // replay.
    if (materialID != lastMaterialID || lastMaterial == nullptr)
    {
        lastMaterial = ResolveID<Material>(materialID);
        lastMaterialID = materialID;
        lastHasShader = lastMaterial != nullptr && lastMaterial->GetShader() != nullptr;
        lastPassCount = lastHasShader ? lastMaterial->GetPassCount() : 0;
    }
    Material* material = lastMaterial;
    // Without a material nothing will be drawn, so the mesh is not looked up and the previous mesh
    // stays remembered with its ID.
    if (material != nullptr && (meshID != lastMeshID || lastMesh == nullptr))
    {
        lastMesh = ResolveID<Mesh>(meshID);
        lastMeshID = meshID;
    }
    Mesh* mesh = material != nullptr ? lastMesh : nullptr;
    if (mesh == nullptr || !lastHasShader)
        return;
    int first = 0, end = 0;
    if (!PassRange(pass, lastPassCount, first, end))
    {
        LogRepeatingStringWithFlags(Format("RenderingCommandBuffer: invalid pass index %i in DrawMesh", pass), kError);
        return;
    }
    SetupObjectMatrix(matrix, kTransformUniformScale);
    if (properties == nullptr)
    {
        // Same order as with properties: SetPass, then the property block, then the draw.
        for (int p = first; p < end; ++p)
        {
            if (const ChannelAssigns* channels = material->SetPass(p, context))
            {
                device.SetMaterialProperties(noProperties);
                DrawUtil::DrawMeshRaw(*channels, *mesh, subMesh, meshID);
            }
        }
        return;
    }
    // One block over the recorded arrays serves every pass of this draw.
    MaterialPropertyBlock block(properties, propertyCount, values, valueCount);
    for (int p = first; p < end; ++p)
    {
        if (const ChannelAssigns* channels = material->SetPass(p, context))
        {
            device.SetMaterialProperties(block);
            DrawUtil::DrawMeshRaw(*channels, *mesh, subMesh, meshID);
        }
    }
}

void RenderingCommandBuffer::Replay::SetRenderTarget()
{
    const RenderTextureParam target = ReadTarget(data, offset);
    Texture* texture = ResolveID<Texture>(target.instanceID);
    if (!buffer.GetAndCheckRT(target.type, target.nameID, "SetRenderTarget", texture))
        return;
    RenderTexture* rt = dynamic_cast<RenderTexture*>(texture);
    // A null texture is accepted and passed on to SetActive; only an existing texture that is no
    // render texture is refused, leaving the current target bound.
    if (texture != nullptr && rt == nullptr)
    {
        LogRepeatingStringWithFlags(
            Format("CommandBuffer: render target is not a render texture while executing %s (SetRenderTarget)", buffer.m_Name.c_str()),
            kScriptingWarning);
        return;
    }
    RenderTexture::SetActive(rt, 0, kCubeFaceUnknown);
    targetsChanged = true;
}

// Resolves every colour target and the depth target before binding any, so a single failure leaves
// the current targets in place.
void RenderingCommandBuffer::Replay::SetRenderTargets()
{
    int count = Next<int32_t>();
    int32_t ids[kMaxColorTargets], types[kMaxColorTargets], names[kMaxColorTargets];
    std::memcpy(ids, data + offset, sizeof(ids));
    offset += sizeof(ids);
    std::memcpy(types, data + offset, sizeof(types));
    offset += sizeof(types);
    std::memcpy(names, data + offset, sizeof(names));
    offset += sizeof(names);
    // Read before the count is tested, so that a refused record is still consumed whole.
    const RenderTextureParam depthTarget = ReadTarget(data, offset);
    // The stream is this buffer's own, but a count outside 1..8 would
    // read past the slots: such a record does nothing.
    if (count < 1 || count > kMaxColorTargets)
        return;
    RenderSurfaceHandle colors[kMaxColorTargets];
    RenderTexture* firstRT = nullptr;
    bool ok = true;
    // Ends at the first target that fails, so one record gives at most one warning from
    // GetAndCheckRT.
    for (int i = 0; i < count && ok; ++i)
    {
        Texture* texture = ResolveID<Texture>(ids[i]);
        ok = buffer.GetAndCheckRT(types[i], names[i], "SetRenderTarget color buffer", texture);
        RenderTexture* rt = EnsureRenderTextureIsCreated(dynamic_cast<RenderTexture*>(texture));
        // The first slot's texture is handed to SetActive as the active render texture; it is null
        // when slot 0 is the back buffer.
        if (i == 0)
            firstRT = rt;
        // A slot without a render texture uses the back buffer's colour surface, so the two kinds
        // can be named in one record.
        colors[i] = rt != nullptr ? rt->GetColorSurfaceHandle() : RenderSurfaceHandle(device.GetBackBufferColorSurface());
    }
    Texture* depthTexture = ResolveID<Texture>(depthTarget.instanceID);
    // The depth target is not checked once a colour target has failed.
    ok = ok && buffer.GetAndCheckRT(depthTarget.type, depthTarget.nameID, "SetRenderTarget depth buffer", depthTexture);
    if (!ok)
        return;
    RenderTexture* depthRT = EnsureRenderTextureIsCreated(dynamic_cast<RenderTexture*>(depthTexture));
    RenderSurfaceHandle depth =
        depthRT != nullptr ? depthRT->GetDepthSurfaceHandle() : RenderSurfaceHandle(device.GetBackBufferDepthSurface());
    RenderTexture::SetActive(count, colors, depth, firstRT, 0, kCubeFaceUnknown);
    targetsChanged = true;
}

void RenderingCommandBuffer::Replay::Blit()
{
    const RenderTextureParam source = ReadTarget(data, offset);
    const RenderTextureParam destination = ReadTarget(data, offset);
    const int materialID = Next<int32_t>();
    const int pass = Next<int16_t>();
    Texture* sourceTexture = ResolveID<Texture>(source.instanceID);
    // Checked through a separate variable because built-in types 1 and 2 can succeed with null;
    // the texture resolved from the instance ID is then kept as the source.
    Texture* sourceRT = sourceTexture;
    if (!buffer.GetAndCheckRT(source.type, source.nameID, "Blit source", sourceRT))
        return;
    if (sourceRT != nullptr)
        sourceTexture = sourceRT;
    Texture* destTexture = ResolveID<Texture>(destination.instanceID);
    if (!buffer.GetAndCheckRT(destination.type, destination.nameID, "Blit destination", destTexture))
        return;
    RenderTexture* dest = dynamic_cast<RenderTexture*>(destTexture);
    // With material ID 0, or an ID that no longer resolves to a material, the blit runs without
    // material and the recorded pass is unused.
    if (Material* material = ResolveID<Material>(materialID))
        ImageFilters::Blit(sourceTexture, dest, material, pass, true, kCubeFaceUnknown);
    else
        ImageFilters::Blit(sourceTexture, dest);
    targetsChanged = true;
}

// Acts on whatever targets are bound at this point of the stream. It changes their contents and
// not the binding, so targetsChanged stays as it is.
void RenderingCommandBuffer::Replay::Clear()
{
    ColorRGBAf color;
    color.r = Next<float>();
    color.g = Next<float>();
    color.b = Next<float>();
    color.a = Next<float>();
    const uint32_t flags = Next<uint32_t>();
    const float depth = Next<float>();
    const uint32_t stencil = Next<uint32_t>();
    device.Clear(flags, color, depth, stencil);
}

void RenderingCommandBuffer::Replay::GetTempRT()
{
    int32_t f[8];
    std::memcpy(f, data + offset, sizeof(f));
    offset += sizeof(f);
    RenderBufferManager* manager = GetRenderBufferManagerPtr();
    // The pool takes the depth format (slot 4) before the colour format (slot 3), the reverse of
    // the recorded order.
    RenderTexture* rt = manager != nullptr ? manager->GetTempBuffer(f[1], f[2], static_cast<DepthBufferFormat>(f[4]), f[3], 0,
                                                                    static_cast<RenderTextureReadWrite>(f[6]), f[7])
                                           : nullptr;
    if (rt != nullptr)
        rt->SetFilterMode(f[5]);
    // Also published as a shader property under the same name, so later commands can sample it
    // without a set-texture record.
    context.properties.SetTexture(f[0], rt);
    // Stored even when null; GetAndCheckRT then warns that the texture was not found. Taking a
    // name again adds a second entry and does not replace the first.
    buffer.m_TempRTs.push_back(std::make_pair(f[0], rt));
}

void RenderingCommandBuffer::Replay::ReleaseTempRT()
{
    const int nameID = Next<int32_t>();
    const int index = buffer.FindTempRTIndex(nameID);
    // Releasing a name that is not held does nothing and gives no warning.
    if (index < 0)
        return;
    if (RenderBufferManager* manager = GetRenderBufferManagerPtr())
        manager->ReleaseTempBuffer(buffer.m_TempRTs[index].second);
    // The last entry fills the gap, so order is not kept: releasing A from A, B, C leaves C, B.
    // When the entry is itself the last, it is copied onto itself and then removed.
    buffer.m_TempRTs[index] = buffer.m_TempRTs.back();
    buffer.m_TempRTs.pop_back();
}

void RenderingCommandBuffer::Replay::SetGlobalVector()
{
    const int nameID = Next<int32_t>();
    Vector4f v;
    v.x = Next<float>();
    v.y = Next<float>();
    v.z = Next<float>();
    v.w = Next<float>();
    context.properties.SetVector(nameID, v);
}

void RenderingCommandBuffer::Replay::SetGlobalMatrix()
{
    const int nameID = Next<int32_t>();
    Matrix4x4f m;
    std::memcpy(m.m_Data, data + offset, sizeof(m.m_Data));
    offset += sizeof(m.m_Data);
    context.properties.SetMatrix(nameID, m);
}

void RenderingCommandBuffer::Replay::SetGlobalTexture()
{
    const int nameID = Next<int32_t>();
    const RenderTextureParam target = ReadTarget(data, offset);
    Texture* texture = ResolveID<Texture>(target.instanceID);
    // A target that fails the check leaves the property at its earlier value. One with no type, no
    // name and no resolvable object passes the check and sets the property to null.
    if (buffer.GetAndCheckRT(target.type, target.nameID, "SetGlobalTexture", texture))
        context.properties.SetTexture(nameID, texture);
}
