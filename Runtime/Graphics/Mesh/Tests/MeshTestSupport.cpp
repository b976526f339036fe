/*
 * Sets up the engine classes once for the whole test program and gives the tests direct ways to
 * fill meshes and to see what reaches their users and the device. A global test environment
 * registers the classes and the message handlers before the first test; the handlers append to one
 * list that all tests share. The channel and index builders first give the mesh its own data, then
 * write the raw bytes, then mark what changed, so that uploads and messages follow as for an
 * ordinary edit. The capturing device stores a copy of each upload and draw under its mutex and
 * then passes the call on to the recording device.
 */
#include "Runtime/Graphics/Mesh/Tests/MeshTestSupport.h"

#include <algorithm>
#include <cstring>

#include "Runtime/BaseClasses/ClassRegistrationFunctions.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Mesh/VertexData/MeshVertexFormat.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"

namespace
{
// The message name is a template argument because a handler is registered as a plain function and
// can carry no state of its own. Each name thus makes a separate handler. A user labelled "u" adds
// "u modified Marked"; with a null mesh the entry ends after the message name.
template <const char* kName> void RecordMeshMessage(void* receiver, int, MessageData& data)
{
    MeshUser* user = static_cast<MeshUser*>(receiver);
    Mesh* mesh = data.GetData<Mesh*>();
    MeshMessages().push_back(user->label + " " + kName + (mesh != nullptr ? std::string(" ") + mesh->GetName() : ""));
    // The node leaves the list while the mesh is still telling its users, so the sender's walk has
    // to survive the removal of the user it is at.
    if (user->unlinkOnDelete && std::strcmp(kName, "deleted") == 0)
        user->node.RemoveFromList();
}

// Named arrays, since a string literal cannot be a template argument.
constexpr char kModified[] = "modified";
constexpr char kBounds[] = "bounds";
constexpr char kDeleted[] = "deleted";

void RegisterMeshUser()
{
    Object::RegisterClass(MeshUser::kClassID, CLASS_NamedObject, "MeshTestUser", sizeof(MeshUser), MeshUser::PRODUCE, false, false);
}

class MeshTestEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        // The order counts: the classes are registered before they are initialised, and the
        // message identifiers are set up before handlers are registered for them.
        // InitializeMessageHandlers comes last, when all three handlers are in place.
        RegisterRuntimeInitializeAndCleanup::ExecuteInitializations();
        RegisterObjectModelClasses();
        RegisterClass_Mesh();
        // A mesh renderer is among the classes the binding tests meet.
        RegisterClass_MeshRenderer();
        RegisterClass_SkinnedMeshRenderer();
        RegisterInitializeClassCallback(MeshUser::kClassID, RegisterMeshUser, nullptr, nullptr, nullptr);
        Object::InitializeAllClasses();
        Orvik::GameObject::InitializeMessageIdentifiers();
        Object::CallInitializeClass();
        // The change messages are declared without a parameter; the mesh
        // rides along all the same.
        Orvik::GameObject::RegisterMessageHandler(MeshUser::kClassID, kDidModifyMesh, RecordMeshMessage<kModified>, kMessageParamNone);
        Orvik::GameObject::RegisterMessageHandler(MeshUser::kClassID, kDidModifyBounds, RecordMeshMessage<kBounds>, kMessageParamNone);
        // Registered with CLASS_Mesh as its parameter, unlike the two above; the handler reads the
        // mesh from the message data in the same way for all three.
        Orvik::GameObject::RegisterMessageHandler(MeshUser::kClassID, kDidDeleteMesh, RecordMeshMessage<kDeleted>, CLASS_Mesh);
        Orvik::GameObject::InitializeMessageHandlers();
    }
};

::testing::Environment* const s_MeshTestEnvironment = ::testing::AddGlobalTestEnvironment(new MeshTestEnvironment);
} // namespace

std::vector<std::string>& MeshMessages()
{
    // Built on first use and kept until the program ends. Entries outlive a test, so a test that
    // compares the whole list has to clear it first.
    static std::vector<std::string> messages;
    return messages;
}

// Has to run while the device is still alive, since the device deletes its declarations when it
// goes. RecordingDeviceScope calls it in its destructor body, before its device member is
// destroyed. Without a format manager there is nothing to drop.
void ForgetCachedDeclarations()
{
    if (MeshVertexFormatManager* formats = GetMeshVertexFormatManagerPtr())
        formats->ReleaseAll();
}

Mesh& NewMesh(const char* name)
{
    // The mesh is produced but not woken, so its mesh ID is still 0. The caller must end it with
    // DestroyObject.
    Mesh* mesh = static_cast<Mesh*>(Object::Produce(CLASS_Mesh, 0, kMemBaseObject, kCreateRegistered));
    mesh->SetName(name);
    return *mesh;
}

MeshUser& NewMeshUser(const char* label)
{
    MeshUser* user = static_cast<MeshUser*>(Object::Produce(MeshUser::kClassID, 0, kMemBaseObject, kCreateRegistered));
    user->label = label;
    return *user;
}

void DestroyObject(Object& object)
{
    DestroySingleObject(&object);
}

// Saves the current values; the destructor puts the same five back. A test that changes another
// capability needs it added to the struct, here and in the destructor, or the change leaks into
// later tests.
KeepGraphicsCaps::KeepGraphicsCaps()
    : requiredShaderChannels(gGraphicsCaps.requiredShaderChannels), needsVertexColorSwizzle(gGraphicsCaps.needsVertexColorSwizzle),
      hasHalfFloatVertex(gGraphicsCaps.hasHalfFloatVertex), hasSignedByteVertex(gGraphicsCaps.hasSignedByteVertex),
      hasNativeQuad(gGraphicsCaps.hasNativeQuad)
{
}

KeepGraphicsCaps::~KeepGraphicsCaps()
{
    gGraphicsCaps.requiredShaderChannels = requiredShaderChannels;
    gGraphicsCaps.needsVertexColorSwizzle = needsVertexColorSwizzle;
    gGraphicsCaps.hasHalfFloatVertex = hasHalfFloatVertex;
    gGraphicsCaps.hasSignedByteVertex = hasSignedByteVertex;
    gGraphicsCaps.hasNativeQuad = hasNativeQuad;
}

void SetSubMeshes(Mesh& mesh, const std::vector<SubMeshIndices>& submeshes)
{
    // Gives the mesh its own data before the index buffer is cleared, so that whoever still holds
    // the old data keeps its indices.
    mesh.UnshareMeshData();
    dynamic_array<uint8_t, 16>& buffer = mesh.GetWritableSharedMeshData().m_IndexBuffer;
    buffer.clear();
    SubMeshContainer& out = mesh.GetWritableSubMeshes();
    out.clear();
    for (const SubMeshIndices& in : submeshes)
    {
        SubMesh submesh;
        submesh.topology = in.topology;
        // An offset in bytes, not in indices. Submeshes of 3 and 2 indices start at bytes 0 and 6,
        // and the buffer ends at 10. An empty index list still adds a submesh, with a count of 0.
        submesh.firstByte = static_cast<uint32_t>(buffer.size());
        submesh.indexCount = static_cast<uint32_t>(in.indices.size());
        const uint8_t* bytes = reinterpret_cast<const uint8_t*>(in.indices.data());
        buffer.insert(buffer.end(), bytes, bytes + in.indices.size() * 2);
        out.push_back(submesh);
    }
    // Runs once all indices are in place, as the vertex range follows from them: indices 0 to 299
    // give a vertexCount of 300.
    for (uint32_t i = 0; i < mesh.GetSubMeshCount(); ++i)
        mesh.UpdateSubMeshVertexRange(static_cast<int>(i));
    // No channel bit is set, so only the indices are marked for upload; the mesh's users are told
    // as well.
    mesh.SetChannelsDirty(0, true);
    mesh.RecalculateBoundsInternal();
}

void WriteFloatChannel(Mesh& mesh, ShaderChannel channel, const std::vector<float>& values)
{
    mesh.UnshareMeshData();
    VertexData& data = mesh.GetWritableVertexData();
    // Fetched after unsharing, which can replace the data this reference points into.
    const ChannelInfo& info = data.GetChannel(channel);
    ASSERT_EQ(kFormatFloat32, info.format);
    // One value per component and vertex: 3 vertices with 3 components need 9. On a mismatch the
    // helper returns with a test failure, before anything is written or marked dirty.
    ASSERT_EQ(values.size(), size_t(info.dimension) * data.GetVertexCount());
    uint8_t* out = data.GetChannelDataPtr(channel);
    // The values are packed, but the channel may share its stream with others, so the target moves
    // by the stride. With 3 components and a stride of 24, vertex 1 copies 12 bytes from values[3]
    // to byte 24 and leaves the bytes between alone.
    for (uint32_t v = 0; v < data.GetVertexCount(); ++v)
        std::memcpy(out + size_t(v) * data.GetChannelStride(channel), values.data() + size_t(v) * info.dimension, info.dimension * 4);
    mesh.SetChannelsDirty(1u << channel, false);
}

void WriteColorChannel(Mesh& mesh, const std::vector<ColorRGBA32>& colors)
{
    mesh.UnshareMeshData();
    VertexData& data = mesh.GetWritableVertexData();
    // The copy below moves 4 bytes per vertex as they are, so a channel in another format is
    // refused, not converted.
    ASSERT_EQ(kFormatColor8, data.GetChannel(kShaderChannelColor).format);
    ASSERT_EQ(colors.size(), data.GetVertexCount());
    uint8_t* out = data.GetChannelDataPtr(kShaderChannelColor);
    for (uint32_t v = 0; v < data.GetVertexCount(); ++v)
        std::memcpy(out + size_t(v) * data.GetChannelStride(kShaderChannelColor), &colors[v], 4);
    mesh.SetChannelsDirty(1u << kShaderChannelColor, false);
}

std::vector<Vector3f> ReadPositions(const Mesh& mesh)
{
    // Sized beforehand, because the extraction writes through the bare pointer and cannot grow the
    // vector.
    std::vector<Vector3f> positions(mesh.GetVertexCount());
    mesh.ExtractVertexArray(positions.data());
    return positions;
}

CapturingGfxDevice::~CapturingGfxDevice()
{
    // The device owns the declarations it handed out; every pointer to one is dead after this.
    for (auto& entry : m_Declarations)
        delete entry.second;
}

void CapturingGfxDevice::UpdateVertexBuffer(VertexBuffer* buffer, GfxBufferMode mode, GfxBufferLabel label, size_t size, const void* data,
                                            uint32_t flags)
{
    {
        // The lock covers only the list and is released before the base class is called, so the
        // base never runs under this mutex.
        std::lock_guard<std::mutex> lock(m_Mutex);
        // The bytes are copied now, because the caller may reuse its memory after the call. An
        // upload with null data is still recorded, with empty bytes.
        Upload upload{buffer, false, mode, flags, {}};
        if (data != nullptr)
            upload.bytes.assign(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size);
        m_Uploads.push_back(std::move(upload));
    }
    RecordingGfxDevice::UpdateVertexBuffer(buffer, mode, label, size, data, flags);
}

void CapturingGfxDevice::UpdateIndexBuffer(IndexBuffer* buffer, GfxBufferMode mode, GfxBufferLabel label, size_t size, const void* data,
                                           uint32_t flags)
{
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        // Goes into the same list as the vertex uploads, marked by the flag, so the order between
        // the two kinds is kept.
        Upload upload{buffer, true, mode, flags, {}};
        if (data != nullptr)
            upload.bytes.assign(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size);
        m_Uploads.push_back(std::move(upload));
    }
    RecordingGfxDevice::UpdateIndexBuffer(buffer, mode, label, size, data, flags);
}

void CapturingGfxDevice::DrawBuffers(IndexBuffer* indexBuf, const VertexStreamSource* vertexStreams, int vertexStreamCount,
                                     const DrawBuffersRange* drawRanges, int drawRangeCount, VertexDeclaration* vertexDecl,
                                     const ChannelAssigns& channels)
{
    // The stream and range arrays belong to the caller, so they are copied whole.
    Draw draw{indexBuf,
              std::vector<VertexStreamSource>(vertexStreams, vertexStreams + vertexStreamCount),
              std::vector<DrawBuffersRange>(drawRanges, drawRanges + drawRangeCount),
              vertexDecl,
              {}};
    if (indexBuf != nullptr && drawRangeCount > 0)
    {
        const DrawBuffersRange& range = drawRanges[0];
        // Used here to read the indices already stored in the buffer. Naming GfxDeviceNull
        // bypasses virtual dispatch, so no override of this call runs. The range is given in
        // bytes, two per index; a null result leaves the list empty.
        if (const uint16_t* indices = static_cast<const uint16_t*>(
                GfxDeviceNull::BeginWriteIndices(indexBuf, range.firstIndexByte, size_t(range.indexCount) * 2)))
            draw.indices.assign(indices, indices + range.indexCount);
    }
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Draws.push_back(std::move(draw));
    }
    RecordingGfxDevice::DrawBuffers(indexBuf, vertexStreams, vertexStreamCount, drawRanges, drawRangeCount, vertexDecl, channels);
}

VertexDeclaration* CapturingGfxDevice::GetVertexDeclaration(const VertexChannelsInfo& key)
{
    // Called for its recording only; the result is ignored. Equal layouts get the same pointer and
    // different layouts different ones, which lets GetDeclarationLayout find the layout again from
    // the pointer.
    RecordingGfxDevice::GetVertexDeclaration(key);
    std::lock_guard<std::mutex> lock(m_Mutex);
    for (auto& entry : m_Declarations)
        if (entry.first == key)
            return entry.second;
    m_Declarations.emplace_back(key, new VertexDeclaration());
    return m_Declarations.back().second;
}

std::vector<CapturingGfxDevice::Upload> CapturingGfxDevice::TakeUploads()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    std::vector<Upload> uploads;
    // The swap empties the member under the lock, so an upload is handed out once and the next
    // call returns only what came later.
    uploads.swap(m_Uploads);
    return uploads;
}

std::vector<CapturingGfxDevice::Draw> CapturingGfxDevice::TakeDraws()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    std::vector<Draw> draws;
    draws.swap(m_Draws);
    return draws;
}

VertexChannelsInfo CapturingGfxDevice::GetDeclarationLayout(VertexDeclaration* declaration)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    for (auto& entry : m_Declarations)
        if (entry.second == declaration)
            return entry.first;
    // A pointer this device did not give out yields a default layout, not an error.
    return VertexChannelsInfo();
}
