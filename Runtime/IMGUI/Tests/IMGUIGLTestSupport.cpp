/*
 * Lets GUI tests draw and read back real frames. The GUI shaders are built from source into a
 * resource file mapped onto the built-in path, once per process. Each test then takes the shared
 * GL device and puts a screen of the frame's size in place, and tear-down undoes this in reverse.
 * In between, BeginFrame and EndFrame must be paired: they enclose one repaint call in one device
 * frame.
 */
#include "Runtime/IMGUI/Tests/IMGUIGLTestSupport.h"

#include "Runtime/GfxDevice/opengl/GfxDeviceGL.h"
#include "Runtime/Graphics/Mesh/VertexData/MeshVertexFormat.h"
#include "Runtime/BaseClasses/BuiltinResourceManager.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderImpl/IntShader.h"
#include "Runtime/Shaders/ShaderState/ShaderSystem.h"
#include "Runtime/VirtualFileSystem/FileVFS.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"
#include "Testing/TestFiles.h"
#include "Testing/TestSupport.h"
#include "Tools/SerializedFileWriter/SerializedFileWriter.h"

extern ScreenManager* gScreenManager;

namespace IMGUITests
{
namespace
{
// The ID each shader is written under, and the name that both finds its source and is set on the
// object.
const struct
{
    SInt64 fileID;
    const char* name;
} kGUIShaders[] = {
    {9000, "Internal-GUITextureClip"},
    {9001, "Internal-GUITextureClipText"},
    {9002, "Internal-GUITexture"},
    {9003, "Internal-GUITextureBlit"},
    // What a shader that cannot be used falls back to.
    {17, "Internal-ErrorShader"},
};
} // namespace

bool SetUpGUIBuiltinResources()
{
    static int s_State = 0; // 0 not tried, 1 ready, 2 failed
    if (s_State != 0)
        return s_State == 1;
    // Set to failed before the work starts, so each early return below is remembered and later
    // calls do not try again.
    s_State = 2;
    RegisterIMGUITestClasses();
    RegisterRuntimeInitializeAndCleanup::ExecuteInitializations();
    Material::InitializeClass();
    Kromel::InitKromel();
    if (SharedTestGLDevice() == nullptr)
        return false;
    Kromel::ShaderPassContextStaticInitialize();
    const std::string folder = AppendPathName(GetTestHome(), "gui-builtin");
    if (!CreateDirectoryRecursive(folder))
        return false;
    const std::string path = AppendPathName(folder, "orvik default resources");
    SerializedFileWriter writer;
    std::vector<Object*> made;
    for (const auto& s : kGUIShaders)
    {
        const std::string source =
            ReadFileContent(SourceTreePath(std::string("Runtime/Shaders/Kromel/Tests/Data/Corpus/Builtin/") + s.name + ".shader"));
        EXPECT_FALSE(source.empty()) << s.name;
        Shader* shader = static_cast<Shader*>(Object::Produce(CLASS_Shader, 0, kMemBaseObject, kCreateRegistered));
        shader->SetScriptDontDirty(source);
        shader->NamedObject::SetName(s.name);
        writer.AddObject(s.fileID, *shader);
        made.push_back(shader);
    }
    std::string error;
    const bool written = writer.WriteToFile(path, &error);
    EXPECT_TRUE(written) << error;
    // The shaders had to live until the file was written; they are destroyed whether or not that
    // worked.
    for (Object* object : made)
        DestroySingleObject(object);
    if (!written)
        return false;
    if (GetPersistentManagerPtr() == nullptr)
        InitPathNamePersistentManager();
    // The remap comes before the table is built, so the built-in path already leads to the new
    // file.
    GetPersistentManager().SetPathRemap(kResourcePath, path);
    BuiltinResourceManager::InitializeAllResources();
    s_State = 1;
    return true;
}

// Replaces the global screen manager until destruction, so nested screens must end in reverse
// order.
TestScreen::TestScreen(int width, int height) : m_Saved(gScreenManager)
{
    SetupScreenManagerEditor(float(width), float(height));
    gScreenManager = this;
}

TestScreen::~TestScreen()
{
    gScreenManager = m_Saved;
}

void GUIDrawTest::SetUp()
{
    GUIStateTest::SetUp();
    if (!SetUpGUIBuiltinResources())
        GTEST_SKIP() << "no GL device or no GUI shaders";
    m_KeepDevices = new KeepGfxDevices();
    m_Device = &UseSharedTestGLDevice();
    m_Screen = new TestScreen(m_Size, m_Size);
}

void GUIDrawTest::TearDown()
{
    delete m_Screen;
    m_Screen = nullptr;
    // Google Test runs TearDown after a skipped SetUp too; the device is still null then, and
    // nothing here touches GL.
    if (m_Device != nullptr)
    {
        GetMeshVertexFormatManager().ReleaseAll();
        UseSharedTestGLDevice().InvalidateState();
    }
    delete m_KeepDevices;
    m_KeepDevices = nullptr;
    GUIStateTest::TearDown();
}

void GUIDrawTest::BeginFrame(Vector2f mouse)
{
    GfxDevice& device = GetGfxDevice();
    BeginClipSpaceFrame(device, m_Size);
    // In bytes this is (26, 26, 38): 0.1 x 255 = 25.5 and 0.15 x 255 = 38.25, rounded.
    device.Clear(kGfxClearAll, ColorRGBAf(0.1f, 0.1f, 0.15f, 1.0f), 1.0f, 0);
    BeginCall(InputEvent::kRepaint, mouse);
}

std::vector<uint8_t> GUIDrawTest::EndFrame()
{
    // The GUI call is ended first, and the pixels are read while the device frame is still open.
    EndCall();
    GfxDevice& device = GetGfxDevice();
    std::vector<uint8_t> pixels(size_t(m_Size) * m_Size * 4);
    EXPECT_TRUE(device.CaptureScreenshot(0, 0, m_Size, m_Size, pixels.data()));
    device.EndFrame();
    return pixels;
}
} // namespace IMGUITests
