// The demo game's meshes end to end: the builder writes them into the shared
// assets, the player core loads the first level (the preload table brings
// them in on the loading thread, woken there and then on the main thread,
// which uploads), and the OpenGL device draws every one of them; the frame
// matches a picture in the source tree, the compressed copies draw like the
// plain sphere, and the non-readable sphere comes back from its file when its
// device data is released and reloaded. Run in a child process: the engine
// starts once per process.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Misc/LevelLoading.h"
#include "Runtime/Misc/Player.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Misc/PlayerScreenSetup.h"
#include "Runtime/Shaders/ShaderState/ShaderPropertySheet.h"
#include "Runtime/Shaders/ShaderState/SubProgram.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Testing/ChildProcess.h"
#include "Testing/GLTestSupport.h"
#include "Testing/LogCapture.h"
#include "Testing/TestSupport.h"
#include "Tools/DemoGame/DemoGameWriter.h"
#include "Tools/DemoGame/Tests/DemoPlayerCore.h"
#include "Tools/DemoGame/DemoMeshes.h"

namespace
{
// Side of the square frame in pixels. The golden picture has to have the same size, so a change
// here needs a new golden.
const int kFrameSize = 96;
const int kChannelTolerance = 3;
// Out of 96 * 96 = 9216 pixels, 24 may differ from the golden, about a quarter of a percent. The
// comparisons between two frames further down set their own limits.
const int kMaxOffPixels = 24;

// Draws all the given meshes into one cleared frame and returns its RGBA pixels. Problems are
// appended to `report` instead of stopping, so one bad mesh does not hide the others.
std::vector<uint8_t> DrawFrame(GfxDevice& device, Kromel::SubProgram& program, const std::vector<Mesh*>& meshes, std::string& report)
{
    BeginClipSpaceFrame(device, kFrameSize);
    device.SetBlendState(device.CreateBlendState(GfxBlendState()), 0.0f);
    device.Clear(kGfxClearAll, ColorRGBAf(0.1f, 0.1f, 0.15f, 1.0f), 1.0f, 0);
    // The empty initializer leaves the other stages null; only the vertex slot gets the program.
    Kromel::SubProgram* subprograms[kShaderTypeCount] = {};
    subprograms[kShaderVertex] = &program;
    Kromel::PropertySheet sheet;
    device.SetShadersMainThread(subprograms, &sheet, Kromel::GetSharedPassContext());
    const ChannelAssigns& channels = program.GetChannels();
    for (Mesh* mesh : meshes)
    {
        // The buffers are asked for with the channels this program reads, and the same `channels`
        // go to DrawBuffers, so the vertex layout and the program's inputs agree.
        const MeshBuffers buffers = mesh->GetMeshBuffers(channels.GetTargetMap());
        // Without a declaration there is nothing to draw with: the mesh is named in the report and
        // skipped.
        if (buffers.declaration == nullptr)
        {
            report += std::string("no buffers for ") + mesh->GetName() + "\n";
            continue;
        }
        // The submeshes share the mesh's buffers and declaration; only the range changes from one
        // draw to the next.
        for (uint32_t i = 0; i < mesh->GetSubMeshCount(); ++i)
        {
            const DrawBuffersRange range = mesh->GetSubMeshDrawBuffersRange(int(i), false);
            device.DrawBuffers(buffers.indexBufferHandle, buffers.streams, buffers.streamCount, &range, 1, buffers.declaration, channels);
        }
    }
    // Four bytes per pixel, 96 * 96 * 4 = 36864 in all, read back before EndFrame closes the
    // frame.
    std::vector<uint8_t> pixels(kFrameSize * kFrameSize * 4);
    if (!device.CaptureScreenshot(0, 0, kFrameSize, kFrameSize, pixels.data()))
        report += "no screenshot\n";
    device.EndFrame();
    return pixels;
}

// Body of the child process. Checks gather their failures in the report and mostly carry on, so
// one run can show several; the returned text is empty when all of them hold.
std::string LoadAndDrawDemoMeshes(const std::string& root)
{
    ChildReport report;
    const std::string data = AppendPathName(root, "Data");
    // Capturing starts before the player does, so that errors logged while loading are seen too.
    LogCapture log;
    report.Check(StartDemoPlayerCore(data, root), "the engine and its graphics start");

    std::vector<Object*> found;
    Object::FindObjectsOfType(CLASS_Mesh, &found, false);
    std::map<std::string, Mesh*> byName;
    // The cast relies on the search being limited to CLASS_Mesh. If two meshes share a name, the
    // later one found replaces the earlier.
    for (Object* object : found)
        byName[static_cast<Mesh*>(object)->GetName()] = static_cast<Mesh*>(object);
    std::vector<Mesh*> meshes;
    // `meshes` follows the order of kNames, and the code below picks meshes by index: 0 is the
    // plain sphere, 1 and 2 its compressed copies, 3 the skinned one, 4 the two-stream one, 5 the
    // non-readable one. Reordering the names breaks those checks. A missing mesh ends the run
    // here, as the indexes would no longer fit.
    for (const char* name : DemoMeshes::kNames)
    {
        Mesh* mesh = byName.count(name) ? byName[name] : nullptr;
        report.Check(mesh != nullptr, std::string("loaded ") + name);
        if (mesh == nullptr)
            return report.Text();
        meshes.push_back(mesh);
    }
    // "esh" matches both "Mesh" and "mesh"; errors about other things are let through.
    for (const std::string& line : log.Errors())
        report.Check(line.find("esh") == std::string::npos, "a mesh error: " + line);
    report.Equal(int(meshes[1]->GetMeshCompression()), 1, "the first copy's level");
    report.Equal(int(meshes[2]->GetMeshCompression()), 3, "the second copy's level");
    report.Check(meshes[3]->HasBoneWeights() && meshes[3]->GetBlendShapeChannelCount() == 1, "the skinned sphere's skin and shape");
    report.Equal(meshes[4]->GetVertexData().GetActiveStreamCount(), 2, "the two-stream sphere's streams");
    Mesh& nonReadable = *meshes[5];
    report.Check(!nonReadable.GetIsReadable() && nonReadable.GetVertexData().GetDataPtr() == nullptr,
                 "the non-readable sphere freed its data after the upload");
    report.Check(!meshes[0]->IsVertexUploadPending(), "the plain sphere was uploaded when it woke");

    GfxDevice& device = GetGfxDevice();
    report.Equal(int(device.GetRenderer()), int(kGfxRendererOpenGL), "the device");
    Kromel::SubProgram* program = ORVIK_NEW(Kromel::SubProgram, kMemShader)(kNormalShadeProgram, nullptr);
    // Compiled up front so that a broken program is reported by itself, before any draw depends on
    // it.
    program->EnsureCompiled();
    report.Check(program->GetGpuProgram() != nullptr, "the program compiles");
    std::string drawReport;
    const std::vector<uint8_t> frame = DrawFrame(device, *program, meshes, drawReport);
    // Checked ahead of the golden, so a mesh without buffers is named as the cause and not seen
    // only as wrong pixels.
    report.Check(drawReport.empty(), drawReport);
    const ::testing::AssertionResult golden = MatchesGolden("Tools/DemoGame/Tests/Data/DemoMeshesGolden.png", frame.data(), kFrameSize,
                                                            kFrameSize, kChannelTolerance, kMaxOffPixels);
    report.Check(bool(golden), golden.message());

    // The compressed copies alone draw like the plain sphere alone.
    RGBAPicture plain;
    plain.width = plain.height = kFrameSize;
    plain.pixels = DrawFrame(device, *program, {meshes[0]}, drawReport);
    const int offLevel1 = CountPixelsOff(plain, DrawFrame(device, *program, {meshes[1]}, drawReport).data(), kFrameSize, kFrameSize, 3);
    // Level 3 gets a channel tolerance of 12 and 40 pixels, against 3 and 4 for level 1, because
    // stronger compression keeps less precision.
    const int offLevel3 = CountPixelsOff(plain, DrawFrame(device, *program, {meshes[2]}, drawReport).data(), kFrameSize, kFrameSize, 12);
    report.Check(offLevel1 <= 4, "level 1 differs in " + std::to_string(offLevel1) + " pixels");
    report.Check(offLevel3 <= 40, "level 3 differs in " + std::to_string(offLevel3) + " pixels");

    // Without its device data the non-readable sphere is read again from its file.
    nonReadable.UnloadFromGfxDevice();
    nonReadable.ReloadToGfxDevice();
    const std::vector<uint8_t> again = DrawFrame(device, *program, meshes, drawReport);
    RGBAPicture first;
    first.width = first.height = kFrameSize;
    first.pixels = frame;
    // No tolerance here: the same device draws the same meshes with the same program, so a single
    // changed pixel means the reload altered the data.
    report.Equal(CountPixelsOff(first, again.data(), kFrameSize, kFrameSize, 0), 0, "pixels off after the reload");
    report.Check(nonReadable.GetVertexData().GetDataPtr() == nullptr, "the reloaded sphere freed its data again");

    // With a different mesh as the second argument, the result must be a new object with the same
    // vertices and " Instance" added to the name.
    Mesh* instance = Mesh::GetInstantiatedMesh(meshes[0], *meshes[4]);
    report.Check(instance != meshes[0] && std::string(instance->GetName()) == "DemoSphere Instance", "the instance's name");
    report.Equal(instance->GetVertexCount(), meshes[0]->GetVertexCount(), "the instance's vertices");
    // Scanned a second time because the draws, the reload and the instancing all came after the
    // first scan.
    for (const std::string& line : log.Errors())
        report.Check(line.find("esh") == std::string::npos, "a mesh error: " + line);
    return report.Text();
}
} // namespace

TEST(DemoMeshes, TheSharedAssetsMeshesLoadAndDrawInThePlayerCore)
{
    const std::string root = AppendPathName(GetTestHome(), "demo-meshes");
    // The data is written to the "Data" folder under `root`, the same path the child builds from
    // `root` to load it.
    ASSERT_TRUE(WriteDemoGameInChild(AppendPathName(root, "Data")));

    const ChildResult result = RunInChild([&] { return LoadAndDrawDemoMeshes(root); });
    // Both results matter: a child that crashes may leave no report, and one that exits normally
    // may still report failed checks.
    EXPECT_EQ(0, result.exitCode);
    EXPECT_EQ("", result.report);
}
