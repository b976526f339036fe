// Meshes and the mesh components seen from the C# probes of MeshProbes.cs in
// the runtime the bindings tests start.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "Runtime/Mono/MonoManager.h"
#include "Runtime/GfxDevice/opengl/GfxDeviceGL.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Mono/Bindings/BindingsFrame.h"
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Runtime/Export/Tests/ScriptingTestFixtures.h"
#include "Testing/GLTestSupport.h"
#include "Testing/LogCapture.h"

namespace MeshScriptingTestsDetail
{
// Calls C# probe methods by name and compares the single text each returns, in which many results
// are packed and mostly split by bars. MeshProbeText covers the tests that need only that text.
// MakeProbeMesh also hands out the native mesh, so a test can change it directly and pass the same
// wrapper to a second probe; such a test destroys the mesh at its end. Log captures check that
// refusals are reported and that allowed calls raise no errors. Tests with renderers or filters
// use the fixture with the shared GL device, and one test compares the registered internal calls
// with fixed lists.
MonoObject* CallMeshProbe(const char* method, const char* text = nullptr, MonoObject* object = nullptr)
{
    ScriptingInvocation invocation("Assembly-CSharp.dll", "", "MeshProbes", method);
    // A null pointer means that the argument is left out, not that a managed null is passed. The
    // probe's parameter list must match what is given, with the text before the object.
    if (text != nullptr)
        invocation.Arguments().AddString(text);
    if (object != nullptr)
        invocation.Arguments().AddObject(object);
    return invocation.InvokeChecked();
}

std::string MeshProbeText(const char* method, MonoObject* object = nullptr)
{
    return MonoStringToCppChecked(CallMeshProbe(method, nullptr, object));
}

// A mesh a probe made, with its wrapper.
struct ProbeMesh
{
    // The managed side, passed back to later probes that work on the same mesh.
    MonoObject* wrapper;
    // Can be null if the wrapper has no native mesh, so the tests assert it before use.
    Mesh* mesh;
};

// The probe must take one string and return a mesh. The name matters where log messages quote it,
// as with 'locked'.
ProbeMesh MakeProbeMesh(const char* method, const char* name)
{
    MonoObject* wrapper = CallMeshProbe(method, name);
    return {wrapper, ReadOnlyScriptingObjectOfType<Mesh>(wrapper).GetPtr()};
}

class MeshScripting : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // One class pointer stands for the whole load: if it is null, no probe could be called.
        if (GetCommonScriptingClasses().mesh == nullptr)
            GTEST_SKIP() << "the managed runtime did not load";
    }
};

// Renderers need a device.
class MeshComponentScripting : public WithSharedGLDevice<MeshScripting>
{
};
} // namespace MeshScriptingTestsDetail

using namespace MeshScriptingTestsDetail;

TEST_F(MeshScripting, ChannelsComeBackAsWrittenReadThroughTheirStreams)
{
    LogCapture log;
    // Positions, normals, tangents, two uv sets, float and byte colours,
    // triangles and bounds; then bounds set, recalculated, and Optimize.
    EXPECT_EQ("4|0,0,0;1,0,0;1,1,0;0,1,0;|0,0,1;0,0,1;0,0,1;0,0,1;|4 1,-1|0,0;1,0;1,1;0,1;|2,0;2,1;2,2;2,3;|0,0,1 0,255,0,255|"
              "[0,1,2,0,2,3]|0.5,0.5,0.5,0|7 0 4[0,1,2,0,2,3]",
              MeshProbeText("ChannelsRoundTrip"));
    // Only errors fail here, while the test for absent channels accepts no log line of any kind.
    EXPECT_TRUE(log.Errors().empty()) << ::testing::PrintToString(log.Lines());
}

TEST_F(MeshScripting, AbsentChannelsReadEmptyWithoutAMessageBesidePositionsAlone)
{
    LogCapture log;
    // Eight empty reads come first, then the four positions, which shows that the missing channels
    // do not disturb the one that is there.
    EXPECT_EQ("0 0 0 0 0 0 0 0|0,0,0;1,0,0;1,1,0;0,1,0;", MeshProbeText("AbsentChannelsAreEmpty"));
    EXPECT_TRUE(log.Lines().empty()) << ::testing::PrintToString(log.Lines());
}

TEST_F(MeshScripting, TheThirdAndFourthUvPropertiesAreSetsTwoAndThree)
{
    ProbeMesh probe = MakeProbeMesh("UvSets", "uv sets");
    ASSERT_NE(nullptr, probe.mesh);
    const VertexData& data = probe.mesh->GetVertexData();
    // The sets count from 0, so uv3 and uv4 land in sets 2 and 3. Set 1 must stay absent, or the
    // values would have slipped into the wrong channel.
    EXPECT_FALSE(data.HasChannel(kShaderChannelTexCoord1));
    EXPECT_TRUE(data.HasChannel(kShaderChannelTexCoord2));
    EXPECT_TRUE(data.HasChannel(kShaderChannelTexCoord3));
    // Four vertices with two floats each make eight values. The last vertex is 3,3 and fills
    // places 6 and 7, so checking the first and last places covers both ends of the copy.
    float set2[8] = {};
    probe.mesh->ExtractUvArray(2, set2, 2);
    EXPECT_EQ(3.0f, set2[0]);
    EXPECT_EQ(3.0f, set2[7]);
    EXPECT_EQ("3,0;3,1;3,2;3,3;|4,0;4,1;4,2;4,3;|0", MeshProbeText("ReadUv3", probe.wrapper));
    DestroySingleObject(probe.mesh);
}

TEST_F(MeshScripting, AnUnreadableMeshRefusesItsDataByNameButSkinAndTopologyStillAnswer)
{
    ProbeMesh probe = MakeProbeMesh("FullQuad", "locked");
    ASSERT_NE(nullptr, probe.mesh);
    // Locked only after the probe has filled it, so there is real data that the reads must hold
    // back.
    probe.mesh->SetIsReadable(false);
    LogCapture log;
    // Every channel read empty, every write refused; vertex count, submesh
    // count, skin, bind poses, topology and bounds still read.
    EXPECT_EQ("False 000000000000|4 1 4 3 Triangles 0.5", MeshProbeText("UnreadableMeshRefuses", probe.wrapper));
    struct Expected
    {
        const char* message;
        // A property counts 2, one refused read and one refused write. The two colour forms share
        // one message and make 4, and a plain method call counts 1.
        int count;
    };
    const Expected expected[] = {
        {"Not allowed to access vertices on mesh 'locked'", 2},
        {"Not allowed to access normals on mesh 'locked'", 2},
        {"Not allowed to access tangents on mesh 'locked'", 2},
        {"Not allowed to access uv on mesh 'locked'", 2},
        {"Not allowed to access uv2 on mesh 'locked'", 2},
        {"Not allowed to access uv3 on mesh 'locked'", 2},
        {"Not allowed to access uv4 on mesh 'locked'", 2},
        // Both colour forms, read and written.
        {"Not allowed to access colors on mesh 'locked'", 4},
        {"Not allowed to access triangles on mesh 'locked'", 2},
        {"Not allowed to call GetTriangles() on mesh 'locked'", 1},
        {"Not allowed to call SetTriangles() on mesh 'locked'", 1},
        {"Not allowed to call GetIndices() on mesh 'locked'", 1},
        {"Not allowed to call SetIndices() on mesh 'locked'", 1},
        {"Not allowed to call RecalculateBounds() on mesh 'locked'", 1},
        {"Not allowed to call RecalculateNormals() on mesh 'locked'", 1},
    };
    int total = 0;
    for (const Expected& line : expected)
    {
        EXPECT_EQ(line.count, log.Count(line.message, LogType_Error)) << line.message;
        total += line.count;
    }
    // MarkDynamic and UploadMeshData stay silent.
    EXPECT_EQ(total, int(log.Lines().size())) << ::testing::PrintToString(log.Lines());
    // Read natively, past the access check: the refused writes left the four vertices and six
    // indices as they were.
    EXPECT_EQ(4u, probe.mesh->GetVertexCount());
    EXPECT_EQ(6u, probe.mesh->GetTotalIndexCount());
    EXPECT_FALSE(probe.mesh->GetIsReadable());
    DestroySingleObject(probe.mesh);
}

TEST_F(MeshScripting, IndexWritesKeepOrReplaceSubmeshesAndTopologyIsCheckedUnsigned)
{
    LogCapture log;
    EXPECT_EQ("3 [0,1,2] [0,1,2,0,2,3]|"
              // Lines take an odd count; their triangles cannot be read.
              "Lines [0,1,2] []|"
              // Seven triangle indices are refused and leave the lines.
              "Lines [0,1,2]|"
              "0 0|"
              // A topology no mesh can hold is refused and leaves the lines.
              "ArgumentException:SetIndices: 6 is not a mesh topology ArgumentException:SetIndices: -1 is not a mesh topology Lines|"
              // The whole-mesh write leaves one submesh.
              "1 [3,2,1] [3,2,1]",
              MeshProbeText("SubmeshesAndTopology"));
    // Reading the topology of a submesh that is not there is logged and does not raise, unlike
    // setting an unknown topology.
    EXPECT_EQ(2, log.Count("Failed getting topology. Submesh index is out of bounds.", LogType_Error));
    // Seven indices are two triangles and one left over, so the whole write is dropped.
    EXPECT_EQ(1, log.Count("Failed setting triangles. The number of supplied triangle indices must be a multiple of 3.", LogType_Error));
    EXPECT_EQ(1, log.Count("Failed getting triangles. Submesh topology is lines or points.", LogType_Error));
}

TEST_F(MeshScripting, ANegativeSubmeshCountIsRefusedBeforeTheMeshIsResolved)
{
    LogCapture log;
    // The count stays 1 after the refused write. On the destroyed mesh the negative value still
    // returns "ok", and only an acceptable value gets as far as the exception.
    EXPECT_EQ("1 ok NullReferenceException", MeshProbeText("NegativeSubmeshCount"));
    // One error from the live mesh and one from the destroyed one, which proves that the sign is
    // checked first.
    EXPECT_EQ(2, log.Count("subMeshCount can't be set to negative value", LogType_Error));
}

TEST_F(MeshScripting, BlendShapeNamesOutOfRangeRaiseANegativeIndexEvenOnADestroyedMesh)
{
    const std::string outOfRange = "ArgumentException:Blend shape data index out of range.";
    // The second of the two equal range errors comes from the destroyed mesh. An index that is not
    // negative gets the null reference there instead.
    EXPECT_EQ("0 -1 -1|" + outOfRange + "|" + outOfRange + "|NullReferenceException", MeshProbeText("BlendShapeNames"));
}

TEST_F(MeshScripting, CombiningReportsARecordWithoutAMeshByItsIndex)
{
    LogCapture log;
    // Two quads moved by 10 into one submesh; a destroyed target raises.
    EXPECT_EQ("8 1 12 10|True True|NullReferenceException", MeshProbeText("Combine"));
    EXPECT_EQ(1, log.Count("Combine mesh instance 1 is null."));
    // Record 0 has its mesh, so a report for it would mean that the index in the message is wrong.
    EXPECT_EQ(0, log.Count("Combine mesh instance 0 is null."));
}

TEST_F(MeshScripting, BoneWeightsAndBindPosesNeverCopyMoreThanTheMeshHolds)
{
    ProbeMesh probe = MakeProbeMesh("FullQuad", "short skin");
    ASSERT_NE(nullptr, probe.mesh);
    EXPECT_EQ("4 3 0,1;1,1;2,1;0,1;", MeshProbeText("SkinAndBindPoses", probe.wrapper));
    // A skin shorter than the vertices (the two entries cut off stay behind
    // in its storage): only what it holds is handed out.
    probe.mesh->UnshareMeshData();
    probe.mesh->GetWritableSharedMeshData().m_Skinning.m_Skin.resize_uninitialized(2);
    // Two skin entries for four vertices. A copy sized by the vertex count would bring back the
    // two stale ones; the three bind poses do not depend on the skin's length.
    EXPECT_EQ("2 3 0,1;1,1;", MeshProbeText("SkinAndBindPoses", probe.wrapper));
    DestroySingleObject(probe.mesh);
}

TEST_F(MeshComponentScripting, NullAndDestroyedMeshesAndComponentsRaiseTheNullReference)
{
    // Each case adds its own exception name, so one that passed quietly would change the text.
    EXPECT_EQ("NullReferenceException NullReferenceException NullReferenceException NullReferenceException NullReferenceException",
              MeshProbeText("NullObjectsRaise"));
}

TEST_F(MeshComponentScripting, FilterMeshesAndAdditionalStreams)
{
    // Captures the whole probe, so clearing with a null or destroyed mesh must also pass without
    // an error.
    LogCapture log;
    // The filter's own mesh is a copy that becomes its shared mesh; a null
    // or destroyed mesh clears.
    EXPECT_EQ("True True True True True 4 shared quad|True True|True True True", MeshProbeText("FilterAndRenderer"));
    EXPECT_TRUE(log.Errors().empty()) << ::testing::PrintToString(log.Lines());
}

TEST_F(MeshComponentScripting, SkinnedRendererBonesRootAndSettings)
{
    LogCapture log;
    // Null bones stay empty places; a null root clears; a destroyed mesh
    // passes null; weights past the held ones read 0.
    EXPECT_EQ("3 True True True|0|True True|Bone2 True|True True|2,6|0 0", MeshProbeText("SkinnedRenderer"));
    // The weights read past the held ones are covered too: they give 0 and log no error.
    EXPECT_TRUE(log.Errors().empty()) << ::testing::PrintToString(log.Lines());
}

TEST_F(MeshScripting, EachClassRegistersItsMembersInItsOrder)
{
    // Each list starts with the class name, followed by its calls in the order they must be
    // registered. The lists themselves must also stand in registration order.
    const std::vector<std::vector<std::string>> classes = {
        {"MeshFilter", "get_mesh", "set_mesh", "get_sharedMesh", "set_sharedMesh"},
        {"CombineInstance", "InternalGetMesh"},
        {"Mesh",
         "Internal_Create",
         "Clear",
         "get_isReadable",
         "get_canAccess",
         "get_vertices",
         "set_vertices",
         "get_normals",
         "set_normals",
         "get_tangents",
         "set_tangents",
         "get_uv",
         "set_uv",
         "get_uv2",
         "set_uv2",
         "get_uv3",
         "set_uv3",
         "get_uv4",
         "set_uv4",
         "INTERNAL_get_bounds",
         "INTERNAL_set_bounds",
         "get_colors",
         "set_colors",
         "get_colors32",
         "set_colors32",
         "RecalculateBounds",
         "RecalculateNormals",
         "Optimize",
         "get_triangles",
         "set_triangles",
         "GetTriangles",
         "SetTriangles",
         "GetIndices",
         "SetIndices",
         "GetTopology",
         "get_vertexCount",
         "get_subMeshCount",
         "set_subMeshCount",
         "CombineMeshes",
         "get_boneWeights",
         "set_boneWeights",
         "get_bindposes",
         "set_bindposes",
         "MarkDynamic",
         "UploadMeshData",
         "get_blendShapeCount",
         "GetBlendShapeName",
         "GetBlendShapeIndex"},
        {"SkinnedMeshRenderer", "get_bones", "set_bones", "get_rootBone", "set_rootBone", "get_quality", "set_quality", "get_sharedMesh",
         "set_sharedMesh", "get_updateWhenOffscreen", "set_updateWhenOffscreen", "INTERNAL_get_localBounds", "INTERNAL_set_localBounds",
         "BakeMesh", "GetBlendShapeWeight", "SetBlendShapeWeight"},
        {"MeshRenderer", "get_additionalVertexStreams", "set_additionalVertexStreams"},
    };
    const std::vector<std::string>& names = Scripting::GetRegisteredInternalCallNames();
    // Below every valid index, so the first class may start at 0.
    long previousClassStart = -1;
    for (const std::vector<std::string>& members : classes)
    {
        const std::string prefix = "OrvikEngine." + members[0] + "::";
        // If the first call is not registered, find returns the end and start equals the list's
        // size, which the next assertion stops on.
        const long start = std::find(names.begin(), names.end(), prefix + members[1]) - names.begin();
        ASSERT_LT(size_t(start), names.size()) << members[0];
        // Classes only have to follow one another, so other names may lie between them. Within a
        // class the calls must be adjacent.
        EXPECT_GT(start, previousClassStart) << members[0] << " comes after the class before it";
        previousClassStart = start;
        // Member i belongs at start + i - 1, because place 0 holds the class name. For MeshFilter,
        // get_mesh is at start and set_sharedMesh at start + 3.
        for (size_t i = 1; i < members.size(); ++i)
        {
            // Checked for each member, since a class near the end of the list could otherwise read
            // past it.
            ASSERT_LT(size_t(start) + i - 1, names.size());
            EXPECT_EQ(prefix + members[i], names[size_t(start) + i - 1]);
        }
    }
}

TEST_F(MeshComponentScripting, BlendShapeChannelsByNameAndTheirWeightsOnASkinnedRenderer)
{
    ProbeMesh probe = MakeProbeMesh("Quad", "shaped");
    ASSERT_NE(nullptr, probe.mesh);
    BlendShapeData& shapes = probe.mesh->GetWritableBlendShapeData();
    // Both channels must exist before they are filled by reference below. Index 0 is "smile" and
    // index 1 is "blink".
    shapes.channels.resize_initialized(2);
    InitializeChannel("smile", 0, 0, shapes.channels[0]);
    InitializeChannel("blink", 0, 0, shapes.channels[1]);
    // Starts after the channels are set up, so the counts belong to the probe alone.
    LogCapture log;
    // Indices pass unsigned: -1 is past the two channels like 2.
    EXPECT_EQ("2 blink 0 1 ArgumentException|0 50 0", MeshProbeText("NamedBlendShapes", probe.wrapper));
    EXPECT_EQ(1, log.Count("Array index (2) is out of bounds", LogType_Error));
    // The message prints the index as the script gave it, -1, even though the range check takes it
    // as unsigned.
    EXPECT_EQ(1, log.Count("Array index (-1) is out of bounds", LogType_Error));
    DestroySingleObject(probe.mesh);
}
