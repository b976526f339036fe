/*
 * Feeds hand-made UI instructions to the batch generator and checks the meshes, materials,
 * property blocks and nested-canvas marks that come out. The fixture owns one set of outputs that
 * successive Generate calls in a test reuse, so regeneration is tested along with first
 * generation. Early tests cover merging, splitting and the 65535-vertex limit, later ones colours,
 * directions and textures. The last group compares whole meshes, by value or byte for byte, to
 * show that reused storage and the in-place path do not alter the result.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/VertexData/SharedMeshData.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Shaders/ShaderState/MaterialPropertyBlock.h"
#include "Runtime/Shaders/ShaderState/ShaderSystem.h"
#include "Runtime/UI/BatchGeneration.h"
#include "Runtime/UI/BatchSorting.h"
#include "Runtime/UI/Tests/UITestSupport.h"
#include "Testing/LogCapture.h"
#include "Testing/SettingsTestSupport.h"

using UITest::Element;
using UITest::R;

namespace
{
// Each test gets its own fixture object, so outputs starts empty and grows only through that
// test's own Generate calls.
class UIBatchGeneration : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetUpUITests();
        // Gamma space leaves vertex colours as written, so expected values can be read directly;
        // the linear case switches the space itself.
        m_ColorSpace.Set(kGammaColorSpace);
        // This flag is global, so it is set here rather than taken from whatever ran before.
        gGraphicsCaps.needsVertexColorSwizzle = false;
    }
    // Some tests destroy the outputs themselves, so this call also has to cope with outputs that
    // are already destroyed.
    void TearDown() override { UI::DestroyBatchOutput(outputs); }

    // Every call writes into the same outputs. References obtained from MeshOf before a second
    // call must not be used after it, because the old mesh is replaced.
    void Generate(const std::vector<UI::UIInstruction>& list, float alpha = 1.0f)
    {
        UI::CreateBatchOutput(list.data(), static_cast<unsigned>(list.size()), alpha, outputs);
    }
    // Dereferences the mesh without a check, so output k must exist and hold one.
    const Mesh& MeshOf(unsigned k) { return *outputs.at(k).mesh; }
    std::vector<ColorRGBA32> Colors(unsigned k)
    {
        // The extract call writes through a bare pointer, so the vector needs its full size
        // beforehand.
        std::vector<ColorRGBA32> out(MeshOf(k).GetVertexCount());
        MeshOf(k).ExtractColorArray(out.data());
        return out;
    }
    std::vector<Vector3f> Normals(unsigned k)
    {
        std::vector<Vector3f> out(MeshOf(k).GetVertexCount());
        MeshOf(k).ExtractNormalArray(out.data());
        return out;
    }

    UI::BatchOutputs outputs;
    ScopedColorSpace m_ColorSpace;
};

// Builds vertices in groups of four, each group covering the same unit square: (0, 0), (0, 1), (1,
// 1), (1, 0). A count that is not a multiple of four leaves a partial last group, which the tests
// on left-over vertices use.
std::vector<UI::UIVertex> Quads(int vertices)
{
    std::vector<UI::UIVertex> out(static_cast<size_t>(vertices));
    for (int i = 0; i < vertices; ++i)
        out[i].position = Vector3f(float(i % 4 == 2 || i % 4 == 3), float(i % 4 == 1 || i % 4 == 2), 0.0f);
    return out;
}
} // namespace

TEST_F(UIBatchGeneration, NothingKeptLeavesAnEmptyFreshMeshInOutputZero)
{
    Generate({});
    ASSERT_EQ(1u, outputs.size());
    ASSERT_NE(nullptr, outputs[0].mesh);
    EXPECT_STREQ("BatchedMesh", outputs[0].mesh->GetName());
    EXPECT_EQ(61, outputs[0].mesh->GetHideFlags());
    EXPECT_EQ(0u, MeshOf(0).GetVertexCount());
    EXPECT_TRUE(outputs[0].materials.empty());
    EXPECT_TRUE(outputs[0].propertyBlocks.empty());
    // Every regeneration makes a new mesh.
    const int first = outputs[0].mesh->GetInstanceID();
    // The identifier was saved as a number first, since the old mesh may not be read after this
    // call.
    Generate({});
    EXPECT_NE(first, outputs[0].mesh->GetInstanceID());
}

TEST_F(UIBatchGeneration, RunsOfEqualMaterialMergeAndOverlapsSplit)
{
    // The three elements share these vertices; only the rectangles given to Element differ, so
    // those decide what overlaps.
    const std::vector<UI::UIVertex> quad = UITest::Quad(0, 0, 10, 10);
    struct Case
    {
        const char* name;
        RectT<float> c;
        std::vector<int> materials; // per batch
        std::vector<int> counts;    // vertices per sub-mesh
    };
    // A spans x 0 to 10 and B 8 to 18. In the first case C spans 15 to 25, touches B and must be
    // drawn after it, so it cannot join A. In the second C spans -5 to 1, misses B and merges with
    // A into one batch of 8 vertices.
    const Case cases[] = {
        {"C over B", R(15, 0, 10, 10), {1, 2, 1}, {4, 4, 4}},
        {"C over A only", R(-5, 0, 6, 10), {1, 2}, {8, 4}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Generate({Element(1, 0, R(0, 0, 10, 10), quad, 0), Element(2, 0, R(8, 0, 10, 10), quad, 1), Element(1, 0, c.c, quad, 2)});
        // The sizes are asserted first, because the loop below indexes sub-meshes by the expected
        // count.
        ASSERT_EQ(c.materials.size(), outputs[0].materials.size());
        EXPECT_EQ(c.materials, std::vector<int>(outputs[0].materials.begin(), outputs[0].materials.end()));
        ASSERT_EQ(c.counts.size(), MeshOf(0).GetSubMeshCount());
        for (size_t i = 0; i < c.counts.size(); ++i)
        {
            EXPECT_EQ(uint32_t(c.counts[i]), MeshOf(0).GetSubMesh(uint32_t(i)).vertexCount) << i;
            // Four vertices make two triangles, hence 6 indices: 8 vertices give 12.
            EXPECT_EQ(uint32_t(c.counts[i] / 4 * 6), MeshOf(0).GetSubMesh(uint32_t(i)).indexCount) << i;
        }
    }
}

// The two outer elements have the same material and would otherwise be candidates for one batch;
// the nested canvas between them has to keep them apart.
TEST_F(UIBatchGeneration, NestedCanvasSplitsTwoEqualElements)
{
    const std::vector<UI::UIVertex> quad = UITest::Quad(0, 0, 1, 1);
    std::vector<UI::UIInstruction> list = {Element(1, 0, R(0, 0, 1, 1), quad, 0), Element(0, 0, R(0, 0, 1, 1), {}, 1),
                                           Element(1, 0, R(0, 0, 1, 1), quad, 2)};
    // The mark, not the material, is what makes this entry a placeholder.
    list[1].isNestedCanvas = true;
    Generate(list);
    // The placeholder (material 0) sorts first at depth 0, then A; B lands
    // deeper over the placeholder: three batches, the nested one apart.
    ASSERT_EQ(3u, outputs[0].nestedCanvas.size());
    int nested = 0;
    for (bool n : outputs[0].nestedCanvas)
        nested += n;
    EXPECT_EQ(1, nested);
    EXPECT_EQ(3u, MeshOf(0).GetSubMeshCount());
    // Two quads of 4 vertices; the placeholder takes a sub-mesh but adds no vertices.
    EXPECT_EQ(8u, MeshOf(0).GetVertexCount());
}

TEST_F(UIBatchGeneration, BatchesSplitIntoOutputsBelowTheVertexLimit)
{
    // Three batches of 20000 make 60000. The fourth would bring the mesh to 70000, past 65535, so
    // it has to open a second output.
    std::vector<UI::UIVertex> big = Quads(20000), small = Quads(10000);
    std::vector<UI::UIInstruction> list;
    // Distinct materials and rectangles 10 apart but 1 wide keep four separate batches in list
    // order.
    for (int i = 0; i < 4; ++i)
        list.push_back(Element(10 + i, 0, R(float(i) * 10.0f, 0, 1, 1), i == 3 ? small : big, i));
    Generate(list);
    ASSERT_EQ(2u, outputs.size());
    EXPECT_EQ(60000u, MeshOf(0).GetVertexCount());
    EXPECT_EQ(3u, MeshOf(0).GetSubMeshCount());
    EXPECT_EQ(10000u, MeshOf(1).GetVertexCount());
    EXPECT_EQ(1u, MeshOf(1).GetSubMeshCount());
    // Material 10 + 3 shows that the last element, not an earlier one, moved to output 1.
    EXPECT_EQ(13, outputs[1].materials[0]);
    // A later regeneration with fewer batches leaves output 1 without mesh.
    Generate({list[0]});
    EXPECT_EQ(nullptr, outputs[1].mesh);
    EXPECT_TRUE(outputs[1].materials.empty());
}

TEST_F(UIBatchGeneration, VertexLimitOfOneBatch)
{
    // 65532 is a whole number of quads, 65535 is the largest count accepted and leaves three
    // vertices over, and 65536 is the first one refused.
    for (int count : {65532, 65535, 65536})
    {
        SCOPED_TRACE(count);
        const std::vector<UI::UIVertex> vertices = Quads(count);
        // Created inside the loop so that each count is judged on its own messages.
        LogCapture log;
        Generate({Element(1, 0, R(0, 0, 1, 1), vertices, 0)});
        const bool refused = count > 65535;
        EXPECT_EQ(refused ? 1 : 0, log.Count("Canvas element contains more than 65535 vertices. This is not supported", LogType_Error));
        // A refused batch is generated into the next output, left empty.
        const Mesh& mesh = MeshOf(refused ? 1 : 0);
        EXPECT_EQ(refused ? 0u : uint32_t(count), mesh.GetVertexCount());
        // Integer division comes first: 65532 and 65535 both give 16383 quads and 98298 indices.
        // The sub-mesh count is tested before sub-mesh 0 is read, as the refused mesh may have
        // none.
        EXPECT_EQ(refused ? 0u : uint32_t(count / 4 * 6), mesh.GetSubMeshCount() ? mesh.GetSubMesh(0).indexCount : 0u);
        // Even the refused batch leaves its material entry, so materials and mesh contents can
        // disagree here.
        ASSERT_EQ(1u, outputs[refused ? 1 : 0].materials.size());
    }
}

TEST_F(UIBatchGeneration, SixVerticesGiveOneQuad)
{
    const std::vector<UI::UIVertex> vertices = Quads(6);
    Generate({Element(1, 0, R(0, 0, 1, 1), vertices, 0)});
    // 6 / 4 is one quad. Vertices 4 and 5 stay in the mesh, but no index refers to them.
    EXPECT_EQ(6u, MeshOf(0).GetVertexCount());
    dynamic_array<uint32_t> indices;
    ASSERT_TRUE(MeshOf(0).GetIndices(indices, 0));
    // The two triangles share the diagonal from 0 to 2, and the order of the indices is checked as
    // well as their set.
    EXPECT_EQ((std::vector<uint32_t>{0, 1, 2, 2, 3, 0}), std::vector<uint32_t>(indices.begin(), indices.end()));
}

// Runs one quad per case through the colour rules. Vertex, element, inherited and canvas alpha
// multiply, and the product is rounded: 255 * 0.5 = 127.5 gives 128, 255 * 0.25 = 63.75 gives 64.
// In linear space the colour channels are converted (128 becomes 55) while alpha stays 128.
TEST_F(UIBatchGeneration, AlphaAndColourRules)
{
    struct Case
    {
        const char* name;
        ColorSpace space;
        float canvasAlpha;
        ColorRGBA32 vertex;
        ColorRGBAf element;
        float inherited;
        ColorRGBA32 expected;
    };
    // Not a number has to end as alpha 0, unlike too large values, which end at 255.
    const float nan = std::nanf("");
    const Case cases[] = {
        {"canvas alpha 1", kGammaColorSpace, 1.0f, ColorRGBA32(255, 255, 255, 255), ColorRGBAf(1, 1, 1, 1), 1.0f,
         ColorRGBA32(255, 255, 255, 255)},
        {"canvas alpha 0.5", kGammaColorSpace, 0.5f, ColorRGBA32(255, 255, 255, 255), ColorRGBAf(1, 1, 1, 1), 1.0f,
         ColorRGBA32(255, 255, 255, 128)},
        {"element alpha 0.5", kGammaColorSpace, 1.0f, ColorRGBA32(255, 255, 255, 255), ColorRGBAf(1, 1, 1, 0.5f), 1.0f,
         ColorRGBA32(255, 255, 255, 128)},
        {"inherited 0.25", kGammaColorSpace, 1.0f, ColorRGBA32(255, 255, 255, 255), ColorRGBAf(1, 1, 1, 1), 0.25f,
         ColorRGBA32(255, 255, 255, 64)},
        {"tint", kGammaColorSpace, 1.0f, ColorRGBA32(200, 100, 50, 255), ColorRGBAf(0.5f, 1, 0, 1), 1.0f, ColorRGBA32(100, 100, 0, 255)},
        {"linear 128", kLinearColorSpace, 1.0f, ColorRGBA32(128, 128, 128, 128), ColorRGBAf(1, 1, 1, 1), 1.0f,
         ColorRGBA32(55, 55, 55, 128)},
        // Alphas above 1 from scripts are clamped, never wrapped.
        {"canvas alpha 1.5", kGammaColorSpace, 1.5f, ColorRGBA32(255, 255, 255, 255), ColorRGBAf(1, 1, 1, 1), 1.0f,
         ColorRGBA32(255, 255, 255, 255)},
        {"canvas alpha huge", kGammaColorSpace, 3e9f, ColorRGBA32(255, 255, 255, 255), ColorRGBAf(1, 1, 1, 1), 1.0f,
         ColorRGBA32(255, 255, 255, 255)},
        {"canvas alpha NaN", kGammaColorSpace, nan, ColorRGBA32(255, 255, 255, 255), ColorRGBAf(1, 1, 1, 1), 1.0f,
         ColorRGBA32(255, 255, 255, 0)},
        {"element over 1", kGammaColorSpace, 1.0f, ColorRGBA32(255, 255, 255, 255), ColorRGBAf(4, 1, 1, 1), 1.5f,
         ColorRGBA32(255, 255, 255, 255)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Set on every pass, because the linear case sits between gamma cases and would otherwise
        // affect those after it.
        m_ColorSpace.Set(c.space);
        std::vector<UI::UIVertex> quad = UITest::Quad(0, 0, 1, 1);
        for (UI::UIVertex& v : quad)
            v.color = c.vertex;
        UI::UIInstruction element = Element(1, 0, R(0, 0, 1, 1), quad, 0);
        element.color = c.element;
        element.inheritedAlpha = c.inherited;
        Generate({element}, c.canvasAlpha);
        // The four vertices were given one colour, so the first speaks for the quad.
        const ColorRGBA32 got = Colors(0)[0];
        // Cast to int so that a failure prints numbers; gtest would show a uint8_t as a character.
        EXPECT_EQ(int(c.expected.r), int(got.r));
        EXPECT_EQ(int(c.expected.g), int(got.g));
        EXPECT_EQ(int(c.expected.b), int(got.b));
        EXPECT_EQ(int(c.expected.a), int(got.a));
    }
}

// Red and blue trade places in the stored colour, while green and alpha keep theirs.
TEST_F(UIBatchGeneration, SwizzledDevicesGetBlueFirst)
{
    gGraphicsCaps.needsVertexColorSwizzle = true;
    std::vector<UI::UIVertex> quad = UITest::Quad(0, 0, 1, 1);
    for (UI::UIVertex& v : quad)
        v.color = ColorRGBA32(10, 20, 30, 40);
    Generate({Element(1, 0, R(0, 0, 1, 1), quad, 0)});
    // Put back before the checks, so the global flag does not outlast the part that needs it.
    gGraphicsCaps.needsVertexColorSwizzle = false;
    // Reads the channel's bytes as they lie in memory, since byte order is what is being tested.
    const uint8_t* bytes = MeshOf(0).GetVertexData().GetChannelDataPtr(kShaderChannelColor);
    EXPECT_EQ((std::vector<int>{30, 20, 10, 40}), (std::vector<int>{bytes[0], bytes[1], bytes[2], bytes[3]}));
}

// Checks positions, normals, bounds and tangents under a turn, scale and move. For scale (2, 3, 1)
// the corner (1, 1) becomes (2, 3), turns to (-3, 2) and lands on (2, 8), which is what 5 -
// scale.y and 6 + scale.x express.
TEST_F(UIBatchGeneration, PositionsAndNormalsGoToCanvasSpace)
{
    std::vector<UI::UIVertex> quad = UITest::Quad(0, 0, 1, 1);
    for (UI::UIVertex& v : quad)
        v.normal = Vector3f(1, 0, 0);
    struct Case
    {
        const char* name;
        Vector3f scale;
        Vector3f normal;
    };
    const Case cases[] = {
        {"uniform 2", Vector3f(2, 2, 2), Vector3f(0, 1, 0)},
        // Only the first column's length divides: x by 2 stays 1, y by 3 would be 1.5.
        {"non-uniform", Vector3f(2, 3, 1), Vector3f(0, 1, 0)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        UI::UIInstruction element = Element(1, 0, R(0, 0, 1, 1), quad, 0);
        // Turned 90 degrees about z, then scaled, then moved by (5, 6, 0).
        element.transform.SetTRS(Vector3f(5, 6, 0), AxisAngleToQuaternion(Vector3f(0, 0, 1), float(M_PI) / 2), c.scale);
        Generate({element});
        const std::vector<Vector3f> normals = Normals(0);
        // The normal (1, 0, 0) is scaled to length 2, turned onto y and divided by 2, so it comes
        // out with length 1 and ignores the move.
        EXPECT_NEAR(c.normal.x, normals[0].x, 1e-5f);
        EXPECT_NEAR(c.normal.y, normals[0].y, 1e-5f);
        std::vector<Vector3f> positions(4);
        MeshOf(0).ExtractVertexArray(positions.data());
        // Vertex 2 is (1, 1) in element space.
        EXPECT_NEAR(5 - c.scale.y, positions[2].x, 1e-4f);
        EXPECT_NEAR(6 + c.scale.x, positions[2].y, 1e-4f);
        const AABB bounds = outputs[0].GetMeshBounds();
        // The turned quad runs from x = 5 down to 5 - scale.y, so its centre is half that distance
        // from 5.
        EXPECT_NEAR(5 - c.scale.y / 2, bounds.GetCenter().x, 1e-4f);
    }
    // A tangent turns like the normal, its w passes through.
    quad[0].tangent = Vector4f(1, 0, 0, -1);
    UI::UIInstruction element = Element(1, 0, R(0, 0, 1, 1), quad, 0);
    element.transform.SetTRS(Vector3f(0, 0, 0), AxisAngleToQuaternion(Vector3f(0, 0, 1), float(M_PI) / 2), Vector3f(2, 2, 2));
    Generate({element});
    std::vector<Vector4f> tangents(4);
    MeshOf(0).ExtractTangentArray(tangents.data());
    EXPECT_NEAR(1.0f, tangents[0].y, 1e-5f);
    // Compared exactly, because w takes no part in the turn or the division.
    EXPECT_EQ(-1.0f, tangents[0].w);
}

// Guards the cases where nothing needs converting: output must equal input exactly, and a tint or
// an unusual direction must still get the full treatment.
TEST_F(UIBatchGeneration, UntintedUnturnedElementsKeepTheirVertices)
{
    // Every byte value goes through the conversion unchanged when nothing
    // tints or fades the element; under any tint the rule still applies.
    std::vector<UI::UIVertex> vertices(256);
    // Red, blue and alpha rise while green falls, so a swap of green with another channel would
    // show. Low alphas also prove that colour is not multiplied by alpha.
    for (int i = 0; i < 256; ++i)
        vertices[size_t(i)].color = ColorRGBA32(uint8_t(i), uint8_t(255 - i), uint8_t(i), uint8_t(i));
    UI::UIInstruction element = Element(1, 0, R(0, 0, 1, 1), vertices, 0);
    Generate({element});
    std::vector<ColorRGBA32> colors = Colors(0);
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ((std::vector<int>{i, 255 - i, i, i}), (std::vector<int>{colors[i].r, colors[i].g, colors[i].b, colors[i].a}));
    // The same vertices again with only the element's alpha changed: 255 * 0.5 rounds to 128, so
    // the unchanged path must not be taken for them.
    element.color = ColorRGBAf(1, 1, 1, 0.5f);
    Generate({element});
    EXPECT_EQ(128, int(Colors(0)[255].a));

    // Directions under a move only: finite ones pass as they are; an
    // infinite or NaN component spreads through the product as it would
    // under any other matrix.
    const float inf = std::numeric_limits<float>::infinity();
    std::vector<UI::UIVertex> quad = UITest::Quad(0, 0, 1, 1);
    quad[0].normal = Vector3f(0.25f, -0.5f, 2.0f);
    // In the matrix product infinity times 0 is NaN. So x stays infinite, while y and z, whose
    // matrix entries for x are 0, become NaN.
    quad[1].normal = Vector3f(inf, 0, 0);
    // NaN times 0 is NaN too, so the one bad y also reaches x and z, but not w.
    quad[2].tangent = Vector4f(0, std::nanf(""), 0, 1);
    UI::UIInstruction moved = Element(1, 0, R(0, 0, 1, 1), quad, 0);
    moved.transform.SetTranslate(Vector3f(3, 4, 0));
    Generate({moved});
    const std::vector<Vector3f> normals = Normals(0);
    // Exact comparison is intended: these values must pass through a plain move without any
    // rounding.
    EXPECT_EQ(0.25f, normals[0].x);
    EXPECT_EQ(-0.5f, normals[0].y);
    EXPECT_EQ(2.0f, normals[0].z);
    EXPECT_EQ(inf, normals[1].x);
    EXPECT_TRUE(std::isnan(normals[1].y) && std::isnan(normals[1].z));
    std::vector<Vector4f> tangents(4);
    MeshOf(0).ExtractTangentArray(tangents.data());
    EXPECT_TRUE(std::isnan(tangents[2].x) && std::isnan(tangents[2].z));
    EXPECT_EQ(1.0f, tangents[2].w);
}

// Covers three kinds of texture identifier: a real texture, 0, and a number that belongs to no
// texture. Only the first may produce a property block.
TEST_F(UIBatchGeneration, TexturesGetMainTexBlocks)
{
    Texture2D* texture = static_cast<Texture2D*>(Object::Produce(CLASS_Texture2D, 0, kMemBaseObject, kCreateRegistered));
    texture->Reset();
    const std::vector<UI::UIVertex> quad = UITest::Quad(0, 0, 1, 1);
    // Different materials and separate rectangles keep three batches, so the index of a block
    // equals the index of its element.
    Generate({Element(1, texture->GetInstanceID(), R(0, 0, 1, 1), quad, 0), Element(2, 0, R(5, 0, 1, 1), quad, 1),
              Element(3, 999999, R(10, 0, 1, 1), quad, 2)});
    ASSERT_EQ(3u, outputs[0].propertyBlocks.size());
    ASSERT_NE(nullptr, outputs[0].propertyBlocks[0]);
    // An index of 0 or more means that the property was found in the block.
    EXPECT_GE(outputs[0].propertyBlocks[0]->GetPropertyIndex(Kromel::FastPropertyName("_MainTex")), 0);
    EXPECT_EQ(nullptr, outputs[0].propertyBlocks[1]);
    EXPECT_EQ(nullptr, outputs[0].propertyBlocks[2]); // not a texture
    // The outputs go before the texture they were generated from. Entry 0 is read afterwards, so
    // destroying has to clear its contents.
    UI::DestroyBatchOutput(outputs);
    EXPECT_TRUE(outputs[0].propertyBlocks.empty());
    DestroySingleObject(texture);
}

namespace
{
// What a generated output's mesh holds, as callers read it.
struct MeshContents
{
    std::vector<Vector3f> positions;
    std::vector<ColorRGBA32> colors;
    std::vector<std::vector<uint32_t>> indices;
    std::vector<uint32_t> ranges; // first vertex and vertex count of each sub-mesh
    Vector3f centre, extent;
    // Floats are compared exactly, so equal results must agree to the last bit of rounding, and
    // contents with a NaN never compare equal.
    bool operator==(const MeshContents& o) const
    {
        return positions == o.positions && colors == o.colors && indices == o.indices && ranges == o.ranges && centre == o.centre &&
               extent == o.extent;
    }
};

// Copies everything out of the mesh, so the result stays valid after a later Generate has
// destroyed that mesh.
MeshContents ContentsOf(const Mesh& mesh)
{
    MeshContents c;
    c.positions.resize(mesh.GetVertexCount());
    mesh.ExtractVertexArray(c.positions.data());
    c.colors.resize(mesh.GetVertexCount());
    mesh.ExtractColorArray(c.colors.data());
    for (uint32_t s = 0; s < mesh.GetSubMeshCount(); ++s)
    {
        dynamic_array<uint32_t> indices;
        // EXPECT rather than ASSERT, because a fatal assertion can only be used in a function
        // returning void.
        EXPECT_TRUE(mesh.GetIndices(indices, s));
        c.indices.emplace_back(indices.begin(), indices.end());
        c.ranges.push_back(mesh.GetSubMesh(s).firstVertex);
        c.ranges.push_back(mesh.GetSubMesh(s).vertexCount);
    }
    c.centre = mesh.GetLocalAABB().GetCenter();
    c.extent = mesh.GetLocalAABB().GetExtent();
    return c;
}
} // namespace

// Regenerations lend the storage of the meshes they destroyed to the fresh
// meshes they fill: a list generated into a mesh that borrowed a larger,
// fuller block holds exactly what it holds when generated from nothing.
TEST_F(UIBatchGeneration, MeshesFilledFromKeptStorageHoldWhatFreshMeshesHold)
{
    // The large list fills 8000 vertices and the small one only 14, so a borrowed block would have
    // plenty of old data beyond and beneath the new.
    std::vector<UI::UIVertex> large = Quads(4000), small = Quads(8), six = Quads(6);
    // A distinctive colour makes vertices left over from the large list recognisable in the
    // comparison.
    for (UI::UIVertex& v : large)
        v.color = ColorRGBA32(9, 8, 7, 6);
    const std::vector<UI::UIInstruction> big = {Element(1, 0, R(0, 0, 1, 1), large, 0), Element(2, 0, R(0, 0, 1, 1), large, 1)};
    std::vector<UI::UIInstruction> little = {Element(3, 0, R(0, 0, 1, 1), small, 0), Element(4, 0, R(5, 0, 1, 1), six, 1)};
    little[1].color = ColorRGBAf(1.0f, 0.5f, 1.0f, 1.0f);

    UI::DestroyBatchOutput(outputs);
    // Comes after the destroy so that it also drops storage kept by that call or by earlier tests.
    // Otherwise the reference mesh might itself be filled from a borrowed block.
    UI::ReleaseSpareBatchMeshStorage();
    Generate(little);
    const MeshContents fresh = ContentsOf(MeshOf(0));
    // 8 + 6 vertices in two batches. Asserting this keeps the final comparison from passing on two
    // empty meshes.
    ASSERT_EQ(14u, fresh.positions.size());
    ASSERT_EQ(2u, fresh.indices.size());

    Generate(big);
    // Kept as a number, since the mesh is gone after the next Generate.
    const int bigMesh = MeshOf(0).GetInstanceID();
    // The same list as for the reference, now generated right after the large mesh was given up.
    Generate(little);
    EXPECT_NE(bigMesh, MeshOf(0).GetInstanceID()) << "every regeneration makes a new mesh";
    EXPECT_TRUE(ContentsOf(MeshOf(0)) == fresh);
}

// Storage that someone still reads (a device between recording and
// replaying a draw holds the mesh's shared data) is not taken from the
// destroyed mesh.
TEST_F(UIBatchGeneration, StorageStillHeldIsNotLent)
{
    std::vector<UI::UIVertex> vertices = Quads(8);
    for (UI::UIVertex& v : vertices)
        v.color = ColorRGBA32(200, 100, 50, 255);
    Generate({Element(1, 0, R(0, 0, 1, 1), vertices, 0)});
    // Takes a reference that outlives the mesh, playing the part of the device; it has to be
    // matched by the Release at the end.
    SharedMeshData* held = MeshOf(0).AcquireSharedMeshData();
    const uint8_t* block = held->m_VertexData.GetDataPtr();
    ASSERT_NE(nullptr, block);
    // A copy of the bytes, because the pointer alone would not reveal that the block had been
    // overwritten.
    std::vector<uint8_t> before(block, block + held->m_VertexData.GetDataSize());

    std::vector<UI::UIVertex> other = Quads(8);
    // This call destroys the mesh whose data is held. The second one follows so that storage put
    // aside by the first would also be picked up. The equal vertex count makes the held block a
    // fitting size to borrow.
    Generate({Element(2, 0, R(0, 0, 1, 1), other, 0)});
    Generate({Element(3, 0, R(0, 0, 1, 1), other, 0)});
    // The same address, count and bytes together show that the block was neither moved, resized
    // nor written to.
    EXPECT_EQ(block, held->m_VertexData.GetDataPtr());
    EXPECT_EQ(8u, held->m_VertexData.GetVertexCount());
    EXPECT_TRUE(std::vector<uint8_t>(block, block + held->m_VertexData.GetDataSize()) == before);
    // 8 vertices are two quads, so 12 indices must still be there.
    EXPECT_EQ(12u, held->GetIndexCount());
    held->Release(kMemVertexData);
}

namespace
{
// Every byte a regeneration leaves: each output's vertex block, index
// buffer, sub-meshes with their ranges and bounds, the mesh's bounds, the
// materials and the nested-canvas marks.
std::vector<uint8_t> OutputBytes(const UI::BatchOutputs& outputs)
{
    std::vector<uint8_t> out;
    const auto Add = [&out](const void* data, size_t bytes)
    {
        const uint8_t* p = static_cast<const uint8_t*>(data);
        out.insert(out.end(), p, p + bytes);
    };
    for (const auto& entry : outputs)
    {
        const UI::BatchOutput& output = entry.second;
        // The output's number goes in as well, so a batch that lands in another output changes the
        // result.
        Add(&entry.first, sizeof(entry.first));
        // An output left without a mesh by an earlier case adds just its number.
        if (output.mesh == nullptr)
            continue;
        const Mesh& mesh = *output.mesh;
        const VertexData& data = mesh.GetVertexData();
        const uint32_t vertices = mesh.GetVertexCount();
        Add(&vertices, sizeof(vertices));
        // Without a vertex block there is nothing to append, and the count written above already
        // records that.
        if (data.GetDataPtr() != nullptr)
            Add(data.GetDataPtr(), data.GetDataSize());
        const dynamic_array<uint8_t, 16>& indices = mesh.GetSharedMeshData().m_IndexBuffer;
        Add(indices.data(), indices.size());
        for (uint32_t s = 0; s < mesh.GetSubMeshCount(); ++s)
        {
            const SubMesh& sm = mesh.GetSubMesh(s);
            const uint32_t fields[4] = {sm.firstByte, sm.indexCount, sm.firstVertex, sm.vertexCount};
            Add(fields, sizeof(fields));
            Add(&sm.localAABB, sizeof(sm.localAABB));
        }
        const AABB bounds = mesh.GetLocalAABB();
        Add(&bounds, sizeof(bounds));
        Add(output.materials.data(), output.materials.size() * sizeof(int32_t));
        for (bool nested : output.nestedCanvas)
            out.push_back(nested ? 1 : 0);
    }
    return out;
}
} // namespace

// A list already in batch order is batched where it lies, any other through
// a sorted copy: the same sorted list gives the same bytes either way.
TEST_F(UIBatchGeneration, AListInBatchOrderGivesWhatItsSortedCopyGives)
{
    // Both vertex lists stay alive for the whole test, while the cases built from them are
    // generated further down.
    const std::vector<UI::UIVertex> quads = Quads(8), big = Quads(20000);
    std::vector<UI::UIVertex> odd = Quads(8);
    for (UI::UIVertex& v : odd)
    {
        v.normal = Vector3f(0.0f, 1.0f, 0.0f);
        v.color = ColorRGBA32(10, 200, 30, 128);
    }
    struct Case
    {
        const char* name;
        std::vector<UI::UIInstruction> list;
    };
    std::vector<Case> cases;
    // One material, the hierarchy order backwards.
    cases.push_back({"one material", {}});
    // The last argument runs from 9 down to 5, so sorting has to reorder the list although its
    // material never changes.
    for (int i = 0; i < 5; ++i)
        cases.back().list.push_back(Element(3, 0, R(float(i) * 10.0f, 0, 1, 1), quads, 9 - i));
    // Four batches of 20,000 vertices: two outputs.
    cases.push_back({"past the vertex limit", {}});
    // Materials run from 20 down to 17. 60000 vertices fill the first output and the remaining
    // 20000 go to the second.
    for (int i = 0; i < 4; ++i)
        cases.back().list.push_back(Element(20 - i, 0, R(float(i) * 10.0f, 0, 1, 1), big, i));
    // In order but for a dropped element and a nested canvas; tinted,
    // faded, turned and scaled elements.
    cases.push_back({"dropped, nested, tinted, turned", {}});
    // This reference points into cases, so nothing more may be pushed to cases while it is in use.
    std::vector<UI::UIInstruction>& mixed = cases.back().list;
    mixed.push_back(Element(1, 0, R(0, 0, 1, 1), quads, 0));
    // Material 0 without the nested mark is the dropped element. The later entry with material 0
    // is kept because isNestedCanvas is set.
    mixed.push_back(Element(0, 0, R(0, 0, 1, 1), quads, 1));
    mixed.push_back(Element(2, 0, R(0, 0, 1, 1), odd, 2));
    mixed.back().color = ColorRGBAf(0.5f, 1.0f, 0.25f, 0.75f);
    mixed.back().inheritedAlpha = 0.5f;
    mixed.push_back(Element(2, 0, R(0, 0, 1, 1), odd, 3));
    mixed.back().transform.SetTRS(Vector3f(5, 6, 0), AxisAngleToQuaternion(Vector3f(0, 0, 1), 0.3f), Vector3f(2, 3, 1));
    mixed.push_back(Element(0, 0, R(0, 0, 1, 1), {}, 4));
    mixed.back().isNestedCanvas = true;
    mixed.push_back(Element(4, 0, R(0, 0, 1, 1), quads, 5));
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<UI::UIInstruction> sorted(c.list.size());
        // Room is made for the whole list first, then cut to the number of elements the sort kept.
        sorted.resize(UI::SortForBatching(c.list.data(), static_cast<unsigned>(c.list.size()), sorted.data()));
        // Large enough for both calls below, as the sorted list is never longer than the original.
        std::vector<uint32_t> order(c.list.size());
        bool unchanged = true;
        UI::OrderForBatching(c.list.data(), static_cast<unsigned>(c.list.size()), order.data(), unchanged);
        // Without these two assertions both runs might take the same path, and the comparison
        // would prove nothing.
        ASSERT_FALSE(unchanged) << "the list itself goes through the sorted copy";
        UI::OrderForBatching(sorted.data(), static_cast<unsigned>(sorted.size()), order.data(), unchanged);
        ASSERT_TRUE(unchanged) << "its sorted copy is batched where it lies";
        Generate(c.list);
        // Copied out now, because the next Generate replaces the meshes that the bytes come from.
        const std::vector<uint8_t> general = OutputBytes(outputs);
        Generate(sorted);
        EXPECT_TRUE(general == OutputBytes(outputs));
        // Rules out a match between two results that are nearly empty.
        EXPECT_GT(general.size(), 100u);
    }
}
