// Billboard assets and renderers from scripts in the real runtime: the
// probes of BillboardProbes.cs, on assets, meshes and materials made here.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Graphics/Billboard/BillboardAsset.h"
#include "Runtime/Graphics/Billboard/BillboardBatchManager.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Mono/Bindings/BindingsFrame.h"
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptingObjectServices.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Runtime/Shaders/ShaderState/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderState/MaterialPropertyBlock.h"
#include "Testing/LogCapture.h"

namespace
{
namespace billboardprobes
{
// Produces an object of the class and takes it through Reset and then AwakeFromLoad, so that tests
// get it with its defaults in place. The cast is unchecked: T has to be the type that classID
// stands for.
template <class T> T* Make(int classID)
{
    T* object = static_cast<T*>(Object::Produce(classID, 0, kMemBaseObject, kCreateRegistered));
    object->Reset();
    object->AwakeFromLoad(kDefaultAwakeFromLoad);
    return object;
}

// A unit quad as two triangles: 2 wide, 3 high, standing 0.5 above the origin.
BillboardAsset* MakeQuadAsset(const char* name)
{
    BillboardAsset* asset = Make<BillboardAsset>(CLASS_BillboardAsset);
    asset->SetName(name);
    // This is a reference to the asset's own data, so the assignments below change the asset
    // itself.
    Billboard& data = asset->GetDataForEditing();
    data.width = 2.0f;
    data.height = 3.0f;
    data.bottom = 0.5f;
    // The outline is in fractions of the billboard's size: (0, 0) is the bottom left corner and
    // (1, 1) the top right one.
    data.vertices = {Vector2f(0.0f, 0.0f), Vector2f(1.0f, 0.0f), Vector2f(0.0f, 1.0f), Vector2f(1.0f, 1.0f)};
    // Two triangles, 0-1-2 and 2-1-3, share the edge between corners 1 and 2 and wind the same
    // way.
    data.indices = {0, 1, 2, 2, 1, 3};
    // One image, and so one entry in the rotated list below.
    data.imageTexCoords = {Vector4f(0.0f, 0.0f, 1.0f, 1.0f)};
    data.rotated = {0};
    return asset;
}

// The fixture keeps no state. Its helpers are static: one calls a probe, the other two turn mesh
// data into standard vectors that can be compared and printed.
class BillboardScripting : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (GetCommonScriptingClasses().event_Internal_MakeMasterEventCurrent.IsNull())
            GTEST_SKIP() << "the managed runtime did not load";
    }
    // Passes the wrappers of the objects in list order and then the text, if there is one. The
    // result is cast to a string unchecked, so it suits only probes that return one.
    static std::string Call(const char* method, std::vector<Object*> objects, const char* text = nullptr)
    {
        ScriptingInvocation probe("Assembly-CSharp.dll", "", "BillboardProbes", method);
        for (Object* object : objects)
            probe.Arguments().AddObject(Scripting::ScriptingWrapperFor(object));
        if (text != nullptr)
            probe.Arguments().AddString(text);
        return MonoStringToCpp(reinterpret_cast<MonoString*>(probe.InvokeChecked()));
    }
    static std::vector<Vector3f> Positions(const Mesh& mesh)
    {
        // The extraction writes through a raw pointer, so the vector needs its full size
        // beforehand.
        std::vector<Vector3f> out(mesh.GetVertexCount());
        mesh.ExtractVertexArray(out.data());
        return out;
    }
    static std::vector<uint32_t> Indices(const Mesh& mesh)
    {
        dynamic_array<uint32_t> indices;
        // Reads submesh 0 only, with the indices widened to 32 bits whatever the mesh stores.
        mesh.GetIndices(indices, 0);
        return std::vector<uint32_t>(indices.begin(), indices.end());
    }
};

TEST_F(BillboardScripting, FieldsReadAndWriteTheAssetsData)
{
    BillboardAsset* asset = MakeQuadAsset("fields");
    // The probe writes as well as reads: the width goes from 2 to 4 and the bottom from 0.5 to -1,
    // as the native getters confirm below. The last three numbers match the asset's one image,
    // four vertices and six indices.
    EXPECT_EQ("4 5 -1 1 4 6", Call("Fields", {asset}));
    EXPECT_EQ(4.0f, asset->GetWidth());
    EXPECT_EQ(-1.0f, asset->GetBottom());
}

TEST_F(BillboardScripting, APreviewMeshShowsTheBillboardFromBothSides)
{
    BillboardAsset* asset = MakeQuadAsset("preview");
    Mesh* mesh = Make<Mesh>(CLASS_Mesh);
    ASSERT_EQ("ok", Call("Preview", {asset, mesh}));
    // x from -1 to 1, y from 0.5 to 3.5; the back copies follow.
    const std::vector<Vector3f> corners = {Vector3f(-1.0f, 0.5f, 0.0f), Vector3f(1.0f, 0.5f, 0.0f), Vector3f(-1.0f, 3.5f, 0.0f),
                                           Vector3f(1.0f, 3.5f, 0.0f)};
    // Each corner appears twice at the same place, because the front and the back need normals of
    // their own.
    std::vector<Vector3f> expected = corners;
    expected.insert(expected.end(), corners.begin(), corners.end());
    EXPECT_EQ(expected, Positions(*mesh));
    std::vector<Vector3f> normals(mesh->GetVertexCount());
    ASSERT_EQ(8u, normals.size());
    mesh->ExtractNormalArray(normals.data());
    // Vertices 0 to 3 are the front and face +z, 4 to 7 are the back and face -z.
    for (size_t i = 0; i < normals.size(); ++i)
        EXPECT_EQ(Vector3f(0.0f, 0.0f, i < 4 ? 1.0f : -1.0f), normals[i]) << i;
    // The back triangles reversed on the back copies.
    EXPECT_EQ((std::vector<uint32_t>{0, 1, 2, 2, 1, 3, 6, 5, 4, 7, 5, 6}), Indices(*mesh));
}

// Back copies indexed c + N in 16 bits reach at most 32,767 front vertices.
TEST_F(BillboardScripting, APreviewOfTooManyVerticesIsRefusedAndLeavesTheMesh)
{
    Mesh* mesh = Make<Mesh>(CLASS_Mesh);
    ASSERT_EQ("ok", Call("Preview", {MakeQuadAsset("small"), mesh}));
    // Kept to show later that a refused preview leaves the small quad's triangles as they were.
    const std::vector<uint32_t> before = Indices(*mesh);
    // 32,768 vertices are refused although their last back copy, 65,535, would still fit in 16
    // bits; 32,767 are the most accepted. The accepted case has to come last, since it overwrites
    // the mesh that the refused ones are compared with.
    const struct
    {
        size_t vertices;
        bool refused;
    } cases[] = {{32768, true}, {40000, true}, {32767, false}};
    for (const auto& c : cases)
    {
        BillboardAsset* big = MakeQuadAsset("big");
        Billboard& data = big->GetDataForEditing();
        data.vertices.resize_initialized(c.vertices, Vector2f(0.5f, 0.5f));
        // One triangle that uses the last vertex, so that the highest index really occurs in the
        // mesh.
        data.indices = {0, 1, static_cast<UInt16>(c.vertices - 1)};
        // A new capture for each case, so the count starts from zero every time.
        LogCapture log;
        // A refusal is a logged error and not an exception: the probe reports "ok" either way.
        EXPECT_EQ("ok", Call("Preview", {big, mesh})) << c.vertices;
        EXPECT_EQ(c.refused ? 1 : 0, log.Count("Billboard asset 'big' has", LogType_Error)) << c.vertices;
        if (c.refused)
        {
            // Four front and four back vertices, still those of the small quad.
            EXPECT_EQ(8u, mesh->GetVertexCount()) << c.vertices;
            EXPECT_EQ(before, Indices(*mesh)) << c.vertices;
        }
        else
        {
            EXPECT_EQ(2 * c.vertices, mesh->GetVertexCount());
            // The back copy of the last vertex, 2N - 1, is reached exactly.
            EXPECT_EQ((std::vector<uint32_t>{0, 1, 32766, 65533, 32768, 32767}), Indices(*mesh));
        }
        DestroySingleObject(big);
    }
}

TEST_F(BillboardScripting, ARenderMeshCarriesTheOutlineInItsFirstTextureCoordinates)
{
    BillboardAsset* asset = MakeQuadAsset("render");
    Mesh* mesh = Make<Mesh>(CLASS_Mesh);
    ASSERT_EQ("ok", Call("Render", {asset, mesh}));
    // The positions and colours are all zero: the shape travels only in the texture coordinates
    // checked below.
    EXPECT_EQ(std::vector<Vector3f>(4, Vector3f(0.0f, 0.0f, 0.0f)), Positions(*mesh));
    std::vector<ColorRGBA32> colors(4);
    mesh->ExtractColorArray(colors.data());
    for (const ColorRGBA32& color : colors)
        EXPECT_EQ(0u, color.AsUInt32());
    // Two floats for each of the four vertices.
    std::vector<float> uvs(8);
    mesh->ExtractUvArray(0, uvs.data(), 2);
    EXPECT_EQ((std::vector<float>{0, 0, 1, 0, 0, 1, 1, 1}), uvs);
    EXPECT_EQ((std::vector<uint32_t>{0, 1, 2, 2, 1, 3}), Indices(*mesh));
}

TEST_F(BillboardScripting, TheMaterialIsComparedWithTheOneItResolvesTo)
{
    BillboardAsset* asset = MakeQuadAsset("materials");
    Material* first = Make<Material>(CLASS_Material);
    Material* second = Make<Material>(CLASS_Material);
    // Taken before the call, because the probe destroys a material and the pointer may not be used
    // afterwards.
    const int secondID = second->GetInstanceID();
    // Set, set again, cleared by null; null for a destroyed material that
    // the reference still names resolves to the same nothing: kept.
    EXPECT_EQ("True True True True", Call("Materials", {asset, first, second}));
    // The reference goes on naming the second material by its number, even though the object is
    // gone.
    EXPECT_EQ(secondID, asset->GetMaterial().GetInstanceID());
}

TEST_F(BillboardScripting, MaterialPropertiesCheckTheBlockThenTheCamera)
{
    // The probes below need the batch manager, which not every set-up of the tests provides.
    if (GetBillboardBatchManager() == nullptr)
        GTEST_SKIP() << "no billboard batch manager";
    // A released block raises before the camera is looked at; a live one is
    // filled only with a camera.
    EXPECT_EQ("System.NullReferenceException:GetRef;System.NullReferenceException;ok;0.5 0.75 0.25 0",
              Call("MaterialProperties", {MakeQuadAsset("properties")}));
    EXPECT_EQ("ok 0", Call("MaterialPropertiesOfDestroyed", {MakeQuadAsset("gone")}));
}

TEST_F(BillboardScripting, ARenderersAssetIsNamedByInstanceID)
{
    EXPECT_EQ("True True System.NullReferenceException System.NullReferenceException", Call("Renderer", {MakeQuadAsset("rendered")}));
}

TEST_F(BillboardScripting, DestroyedAssetsRaiseTheEmptyNullReference)
{
    const std::string nullRef = "System.NullReferenceException;";
    std::string expected;
    // Seven members are tried, and each adds its exception and a semicolon, the last one included.
    for (int i = 0; i < 7; ++i)
        expected += nullRef;
    EXPECT_EQ(expected, Call("DestroyedMembers", {MakeQuadAsset("gone"), Make<Mesh>(CLASS_Mesh)}));
}
} // namespace billboardprobes
} // namespace
