/*
 * Replays recorded command buffers against a recording device and checks the calls, log lines and
 * shader properties that come out. CommandBufferScope installs a device with working surfaces, a
 * texture pool, a mesh and a two-pass material, and undoes this in its destructor. A typical test
 * declares the scope, then a BufferRef, records commands, executes them with a ShaderPassContext
 * and compares the results. Commands name meshes, materials and temporary textures by integer, so
 * objects are looked up at replay. Temporaries stay with their buffer between executions until
 * they are released, which the later tests depend on.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/ClassRegistrationFunctions.h"
#include "Runtime/Graphics/CommandBuffer/RenderEventsContext.h"
#include "Runtime/Graphics/CommandBuffer/RenderingCommandBuffer.h"
#include "Runtime/GfxDevice/GfxDeviceObjects.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Shaders/ShaderState/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderState/ShaderPropertySheet.h"
#include "Testing/LogCapture.h"
#include "Testing/RecordingGfxDevice.h"
#include "Testing/SceneTestSupport.h"
#include "Testing/ShaderTestClasses.h"

namespace
{
void RegisterCommandBufferTestClasses()
{
    RegisterClass_CGProgram();
    RegisterClass_ScriptMapper();
    RegisterClass_Mesh();
}
// The comma expression installs the callback during static initialisation; the constant is there
// only to carry that side effect.
const bool s_Classes = (gSceneTestRegisterMoreClasses = RegisterCommandBufferTestClasses, true);

// Two passes in one subshader, so pass indices 0 and 1 are the valid ones in the draw tests.
const char* const kTwoPassShader = "Shader \"Test/CommandBufferTwoPass\" { SubShader { "
                                   "Pass { Color (1,0,0,1) } Pass { Color (0,1,0,1) } } }";

// The recording device with surfaces that exist, so render textures can be
// made and bound.
class SurfaceDevice : public RecordingGfxDevice
{
public:
    SurfaceDevice()
    {
        backColor.backBuffer = backDepth.backBuffer = true;
        backDepth.colorSurface = false;
        SetBackBufferColorSurface(&backColor);
        SetBackBufferDepthSurface(&backDepth);
    }
    RenderSurfaceHandle CreateRenderColorSurface(TextureID textureID, int width, int height, int samples, int depth, TextureDimension dim,
                                                 RenderTextureFormat format, uint32_t createFlags) override
    {
        // The base version still runs, but its result is dropped: the handle returned points at a
        // surface that really exists.
        RecordingGfxDevice::CreateRenderColorSurface(textureID, width, height, samples, depth, dim, format, createFlags);
        return Make(textureID, width, height, true);
    }
    RenderSurfaceHandle CreateRenderDepthSurface(TextureID textureID, int width, int height, int samples, TextureDimension dim,
                                                 DepthBufferFormat depthFormat, uint32_t createFlags) override
    {
        RecordingGfxDevice::CreateRenderDepthSurface(textureID, width, height, samples, dim, depthFormat, createFlags);
        return Make(textureID, width, height, false);
    }
    RenderSurfaceBase backColor, backDepth;

private:
    // Builds a surface owned by the device and returns a handle to it. The sample count is 1
    // whatever the caller asked for.
    RenderSurfaceHandle Make(TextureID id, int width, int height, bool color)
    {
        // Handles keep the raw address of a surface. Each surface has its own heap allocation, so
        // the address stays good when the vector grows, and it lasts as long as the device.
        m_Surfaces.push_back(std::make_unique<RenderSurfaceBase>());
        RenderSurfaceBase& surface = *m_Surfaces.back();
        surface.textureID = id;
        surface.width = width;
        surface.height = height;
        surface.samples = 1;
        surface.colorSurface = color;
        return RenderSurfaceHandle(&surface);
    }
    std::vector<std::unique_ptr<RenderSurfaceBase>> m_Surfaces;
};

// The recording device current, the classes registered, a temporary-texture
// pool, a mesh and a two-pass material; all put back afterwards.
struct CommandBufferScope
{
    // The old devices and the capabilities are copied in the initialiser list, before the body
    // overwrites the globals.
    CommandBufferScope() : saved(GetUncheckedGfxDevice()), savedReal(GetUncheckedRealGfxDevice()), savedCaps(gGraphicsCaps)
    {
        gGraphicsCaps.hasRenderToTexture = true;
        gGraphicsCaps.supportsRenderTextureFormat[kRTFormatARGB32] = true;
        // The device goes in before the pool, mesh and material are made, so device calls made by
        // that setup land on it.
        SetGfxDevice(&device);
        SetRealGfxDevice(&device);
        ResetTestScene();
        // A pool that already exists is used as it is. ownsPool records whether this scope made
        // one, and the destructor cleans up only in that case.
        if (GetRenderBufferManagerPtr() == nullptr)
        {
            RenderBufferManager::InitRenderBufferManager();
            ownsPool = true;
        }
        mesh = static_cast<Mesh*>(Object::Produce(CLASS_Mesh, 0, kMemBaseObject, kCreateRegistered));
        // One triangle in submesh 0, the submesh index the draw tests record.
        const Vector3f positions[3] = {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 1, 0)};
        const uint16_t indices[3] = {0, 1, 2};
        mesh->SetVertices(positions, 3);
        mesh->SetIndices(indices, 3, 0, kPrimitiveTriangles);
        mesh->AwakeFromLoad(kAwakeCreatedFromCode);
        material = Material::CreateMaterial(kTwoPassShader, 0);
        // Drops the calls made during setup, so a test counts only what its own commands cause.
        device.ClearCalls();
    }
    ~CommandBufferScope()
    {
        // Null when a test has destroyed the mesh itself.
        if (mesh != nullptr)
            DestroySingleObject(mesh);
        // The shader has to be fetched while the material still exists; it is a separate object
        // and is destroyed separately.
        Shader* shader = material->GetShader();
        DestroySingleObject(material);
        if (shader != nullptr)
            DestroySingleObject(shader);
        if (ownsPool)
            RenderBufferManager::CleanupRenderBufferManager();
        // The globals go back last, so the objects and the pool above are torn down with the
        // recording device still current.
        gGraphicsCaps = savedCaps;
        SetGfxDevice(saved);
        SetRealGfxDevice(savedReal);
    }
    int MeshID() const { return mesh->GetInstanceID(); }
    int MaterialID() const { return material->GetInstanceID(); }

    SurfaceDevice device;
    GfxDevice* saved;
    GfxDevice* savedReal;
    GraphicsCaps savedCaps;
    bool ownsPool = false;
    Mesh* mesh = nullptr;
    Material* material = nullptr;
};

// Holds the creator's reference and releases it at the end of the test. Where a test also has a
// CommandBufferScope, the BufferRef is declared after it and so is destroyed first, while the
// device and the pool are still there.
struct BufferRef
{
    BufferRef() : buffer(new RenderingCommandBuffer()) {}
    ~BufferRef() { buffer->Release(); }
    RenderingCommandBuffer* operator->() { return buffer; }
    RenderingCommandBuffer* buffer;
};

int PropertyID(const char* name)
{
    return Kromel::FastPropertyName(name).index;
}

// Returns the fallback when the property was never set. The tests store only values of zero or
// more, so -1 means that no command wrote it.
float GlobalFloat(Kromel::ShaderPassContext& context, int nameID, float fallback = -1.0f)
{
    const float* value = context.properties.FindFloat(nameID);
    return value != nullptr ? *value : fallback;
}

// Type 0 selects a temporary texture by its property ID; the types passed to BuiltinTarget need no
// name.
RenderTextureParam TempTarget(int nameID)
{
    RenderTextureParam target;
    target.type = 0;
    target.nameID = nameID;
    return target;
}

RenderTextureParam BuiltinTarget(int type)
{
    RenderTextureParam target;
    target.type = type;
    return target;
}
} // namespace

TEST(RenderingCommandBuffer, EmptyBufferTouchesNoDeviceState)
{
    CommandBufferScope scope;
    BufferRef buffer;
    Kromel::ShaderPassContext context;
    buffer->ExecuteCommandBuffer(context);
    // The scope cleared the setup calls, so anything left in the record would come from the empty
    // buffer.
    EXPECT_TRUE(scope.device.GetCalls().empty());
}

// A mesh draw per pass: every pass for -1, the pass asked for when it is in
// range, none (and one error over any number of runs) when it is not.
TEST(RenderingCommandBuffer, DrawMeshPasses)
{
    // The material has two passes, so -1 draws twice per run and 0 or 1 draws once. 2 is the first
    // index past the end, and -2 shows that only -1 means every pass.
    struct Case
    {
        int pass;
        int drawsPerRun;
        bool error;
    } cases[] = {{-1, 2, false}, {0, 1, false}, {1, 1, false}, {2, 0, true}, {-2, 0, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pass);
        CommandBufferScope scope;
        BufferRef buffer;
        buffer->AddDrawMesh(Matrix4x4f::identity, scope.MeshID(), scope.MaterialID(), 0, c.pass, nullptr);
        LogCapture log;
        Kromel::ShaderPassContext context;
        for (int run = 0; run < 3; ++run)
            buffer->ExecuteCommandBuffer(context);
        // Each pass drawn shows up as one SetMaterialProperties call: three runs with pass -1 give
        // 3 * 2 = 6.
        EXPECT_EQ(3 * c.drawsPerRun, scope.device.CountCalls("SetMaterialProperties"));
        const std::vector<std::string> errors = log.Lines(LogType_Error);
        if (c.error)
        {
            ASSERT_EQ(1u, errors.size());
            EXPECT_EQ("RenderingCommandBuffer: invalid pass index " + std::to_string(c.pass) + " in DrawMesh", errors[0]);
        }
        else
            EXPECT_TRUE(errors.empty());
    }
}

TEST(RenderingCommandBuffer, DestroyedMeshIsSkippedAndLaterCommandsRun)
{
    CommandBufferScope scope;
    BufferRef buffer;
    const int name = PropertyID("_CommandBufferAfterDraw");
    buffer->AddDrawMesh(Matrix4x4f::identity, scope.MeshID(), scope.MaterialID(), 0, -1, nullptr);
    buffer->AddSetGlobalFloat(name, 7.0f);
    // The draw was recorded with the mesh's instance ID, not a pointer, so replay can find that
    // the mesh is gone.
    DestroySingleObject(scope.mesh);
    // Keeps the scope's destructor from destroying the mesh a second time.
    scope.mesh = nullptr;
    Kromel::ShaderPassContext context;
    LogCapture log;
    buffer->ExecuteCommandBuffer(context);
    EXPECT_EQ(0, scope.device.CountCalls("SetMaterialProperties"));
    EXPECT_EQ(7.0f, GlobalFloat(context, name));
    // No line of any type: a missing mesh is skipped silently, unlike a bad pass index.
    EXPECT_TRUE(log.Lines().empty());
}

TEST(RenderingCommandBuffer, GlobalPropertiesReachThePassContext)
{
    CommandBufferScope scope;
    BufferRef buffer;
    const int f = PropertyID("_CbFloat"), v = PropertyID("_CbVector"), m = PropertyID("_CbMatrix");
    Matrix4x4f matrix;
    matrix.SetTranslate(Vector3f(1, 2, 3));
    buffer->AddSetGlobalFloat(f, 0.5f);
    buffer->AddSetGlobalVector(v, Vector4f(1, 2, 3, 4));
    buffer->AddSetGlobalMatrix(m, matrix);
    Kromel::ShaderPassContext context;
    buffer->ExecuteCommandBuffer(context);
    EXPECT_EQ(0.5f, GlobalFloat(context, f));
    const Vector4f* vector = context.properties.FindVector(v);
    ASSERT_NE(nullptr, vector);
    EXPECT_EQ(3.0f, vector->z);
    const Matrix4x4f* stored = context.properties.FindMatrix(m);
    ASSERT_NE(nullptr, stored);
    // Row 1, column 3 holds the y part of the translation, which is 2 here.
    EXPECT_EQ(2.0f, stored->Get(1, 3));
}

TEST(RenderingCommandBuffer, UnknownOpcodeStopsTheReplay)
{
    CommandBufferScope scope;
    BufferRef buffer;
    buffer->SetName("corrupt");
    const int name = PropertyID("_CbAfterUnknown");
    // This record is there to be overwritten; the float after it must not be reached.
    buffer->AddReleaseTempRT(0);
    buffer->AddSetGlobalFloat(name, 1.0f);
    // The first record's opcode becomes 12.
    const int32_t unknown = 12;
    std::memcpy(const_cast<void*>(buffer->GetBufferData()), &unknown, sizeof(unknown));
    Kromel::ShaderPassContext context;
    // The capture starts after recording, so it holds only what the replay logs.
    LogCapture log;
    buffer->ExecuteCommandBuffer(context);
    EXPECT_EQ(std::vector<std::string>{"Unknown RenderingCommandBuffer command: 12 (previous command: 12) in corrupt"},
              log.Lines(LogType_Error));
    // The fallback comes back, so the replay stopped before the second record instead of stepping
    // over the bad one.
    EXPECT_EQ(-1.0f, GlobalFloat(context, name));
}

// Two temporaries may share one property ID. Lookup gives the one obtained first, and a release
// takes that one too: the 64 wide texture goes and the 32 wide one becomes visible.
TEST(RenderingCommandBuffer, TwoTemporariesUnderOneIdReleaseInOrder)
{
    CommandBufferScope scope;
    BufferRef buffer;
    const int name = PropertyID("_CbTemp");
    buffer->AddGetTempRT(name, 64, 64, kRTFormatARGB32, 0, 1, kRTReadWriteDefault, 1);
    buffer->AddGetTempRT(name, 32, 32, kRTFormatARGB32, 0, 1, kRTReadWriteDefault, 1);
    Kromel::ShaderPassContext context;
    buffer->ExecuteCommandBuffer(context);
    ASSERT_EQ(2u, buffer->GetTempRTCount());
    RenderTexture* first = buffer->FindTempRT(name);
    ASSERT_NE(nullptr, first);
    EXPECT_EQ(64, first->GetWidth());

    // Clears the recorded commands but not the temporaries already obtained, so the release below
    // still finds them.
    buffer->ClearCommands();
    buffer->AddReleaseTempRT(name);
    buffer->ExecuteCommandBuffer(context);
    ASSERT_EQ(1u, buffer->GetTempRTCount());
    EXPECT_EQ(32, buffer->FindTempRT(name)->GetWidth());
    // Gives back what no command released, here the 32 wide texture.
    buffer->ReleaseTempRTs();
    EXPECT_EQ(0u, buffer->GetTempRTCount());
}

// A target that cannot be found costs one warning, which names the property, the buffer and the
// command. The device gets no target change, so rendering goes on into whatever was bound.
TEST(RenderingCommandBuffer, NeverObtainedTemporaryKeepsTheTarget)
{
    CommandBufferScope scope;
    BufferRef buffer;
    buffer->SetName("targets");
    buffer->AddSetRenderTarget(TempTarget(PropertyID("_CbMissing")));
    Kromel::ShaderPassContext context;
    LogCapture log;
    buffer->ExecuteCommandBuffer(context);
    EXPECT_EQ(
        std::vector<std::string>{"CommandBuffer: temporary render texture _CbMissing not found while executing targets (SetRenderTarget)"},
        log.Lines(LogType_Warning));
    EXPECT_EQ(0, scope.device.CountCalls("SetRenderTargets"));
}

TEST(RenderingCommandBuffer, BuiltinTargets)
{
    CommandBufferScope scope;
    BufferRef buffer;
    buffer->SetName("builtin");
    buffer->AddSetRenderTarget(BuiltinTarget(2));
    buffer->AddSetRenderTarget(BuiltinTarget(3));
    Kromel::ShaderPassContext context;
    LogCapture log;
    buffer->ExecuteCommandBuffer(context);
    // Type 2 with no camera target is the back buffer, and it went through.
    EXPECT_EQ(std::vector<std::string>{"CommandBuffer: built-in render texture type 3 not found while executing builtin (SetRenderTarget)"},
              log.Lines(LogType_Warning));
    EXPECT_EQ(nullptr, RenderTexture::GetActive());
}

TEST(RenderingCommandBuffer, TargetsActiveBeforeAreActiveAfter)
{
    CommandBufferScope scope;
    // Plays the part of a target that was bound before the buffer runs.
    RenderTexture* before = GetRenderBufferManager().GetTempBuffer(16, 16, kDepthFormatNone, kRTFormatARGB32, 0);
    ASSERT_NE(nullptr, before);
    ASSERT_TRUE(RenderTexture::SetActive(before));
    ASSERT_EQ(before, RenderTexture::GetActive());
    BufferRef buffer;
    const int name = PropertyID("_CbSwitch");
    buffer->AddGetTempRT(name, 8, 8, kRTFormatARGB32, 0, 1, kRTReadWriteDefault, 1);
    buffer->AddSetRenderTarget(TempTarget(name));
    buffer->AddClearRenderTarget(1, ColorRGBAf(0, 0, 0, 1), 1.0f, 0);
    Kromel::ShaderPassContext context;
    // Drops the bind made by SetActive above, so the count below covers the replay alone.
    scope.device.ClearCalls();
    LogCapture log;
    buffer->ExecuteCommandBuffer(context);
    // The temporary was bound, then the earlier target came back.
    EXPECT_TRUE(log.Lines().empty());
    // One call binds the temporary and one brings back the earlier target. Obtaining the temporary
    // binds nothing.
    EXPECT_EQ(2, scope.device.CountCalls("SetRenderTargets"));
    EXPECT_EQ(before, RenderTexture::GetActive());
    EXPECT_EQ(1, scope.device.CountCalls("Clear"));
    buffer->ReleaseTempRTs();
    // The texture is made inactive before it goes back to the pool, so no pooled texture is left
    // as the active target.
    RenderTexture::SetActive(nullptr);
    GetRenderBufferManager().ReleaseTempBuffer(before);
}

// Needs no device, because it records without executing. Frame 0 may grow the storage; frames 1
// and 2 record the same amount and must get by with what is there.
TEST(RenderingCommandBuffer, ReRecordedBufferStopsAllocating)
{
    BufferRef buffer;
    const void* data = nullptr;
    size_t capacity = 0;
    for (int frame = 0; frame < 3; ++frame)
    {
        buffer->ClearCommands();
        // Three fields of 4 bytes make 12 bytes a record, so 2000 records take 24000 bytes.
        for (int i = 0; i < 2000; ++i)
            buffer->AddSetGlobalFloat(i, float(i));
        // Each record: opcode, property id, value.
        EXPECT_EQ(2000u * 12u, buffer->GetBufferSize());
        // The same address and capacity as in the frame before mean that ClearCommands kept the
        // memory.
        if (frame > 0)
        {
            EXPECT_EQ(data, buffer->GetBufferData());
            EXPECT_EQ(capacity, buffer->GetBufferCapacity());
        }
        data = buffer->GetBufferData();
        capacity = buffer->GetBufferCapacity();
    }
}

// Buffers at events 10 and 17 of one render share the temporaries got at 10;
// they are returned when the render's temporaries are released.
TEST(RenderEventsContext, TemporaryFromEarlierEventServesLaterOne)
{
    CommandBufferScope scope;
    RenderEventsContext events;
    const int name = PropertyID("_CbShared");
    RenderingCommandBuffer* buffer = new RenderingCommandBuffer();
    buffer->AddGetTempRT(name, 16, 16, kRTFormatARGB32, 0, 1, kRTReadWriteDefault, 1);
    events.AddCommandBuffer(10, buffer);
    events.AddCommandBuffer(17, buffer);
    // The two entries in the context now keep the buffer alive. The raw pointer stays good until
    // RemoveAllCommandBuffers at the end, and must not be used after it.
    buffer->Release();

    Kromel::ShaderPassContext context;
    events.ExecuteCommandBuffers(static_cast<RenderEventType>(10), context);
    RenderTexture* temp = buffer->FindTempRT(name);
    ASSERT_NE(nullptr, temp);
    // The same buffer at 17 records a target change to the temporary.
    buffer->ClearCommands();
    buffer->AddSetRenderTarget(TempTarget(name));
    LogCapture log;
    events.ExecuteCommandBuffers(static_cast<RenderEventType>(17), context);
    EXPECT_TRUE(log.Lines(LogType_Warning).empty());
    // Running event 17 neither released nor replaced the texture obtained at event 10.
    EXPECT_EQ(temp, buffer->FindTempRT(name));

    // The context passes the release on to its buffers, so the count read from the buffer drops to
    // zero.
    events.ReleaseTempRTs();
    EXPECT_EQ(0u, buffer->GetTempRTCount());
    // Back in the pool: the same request gets the same texture.
    RenderTexture* again = GetRenderBufferManager().GetTempBuffer(16, 16, kDepthFormatNone, kRTFormatARGB32, 0);
    EXPECT_EQ(temp, again);
    // The request above took the texture out again, so it has to be returned once more.
    GetRenderBufferManager().ReleaseTempBuffer(again);
    events.RemoveAllCommandBuffers();
}
