/*
 * Checks the terrain's detail grid, square patches that each store a list of layer indices and one
 * byte count per cell and layer, through the calls that size, paint, query, validate and load it.
 * Each test builds its own terrain data in a TerrainScope, so no grid carries over from one test
 * to the next. The resolution comes first because it lays out the patches that painting writes
 * into, then the prototypes, whose list bounds the layer indices accepted. Results are read back
 * from the grid itself, from the recorded log and from the change notifications, which alone
 * reveal the short-lived dirty flags.
 */
#include <algorithm>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Terrain/Tests/DetailTestSupport.h"

using namespace detailtest;

namespace
{
// Returns the layer indices reported for a rectangle as a vector of exactly that length, so that a
// test can compare it with a literal list.
std::vector<int> SupportedLayers(const DetailDatabase& details, int x, int y, int w, int h)
{
    // One element more than there are prototypes, so that data() points at real storage even when
    // the list is empty.
    std::vector<int> out(details.GetDetailPrototypes().size() + 1, -1);
    const int count = details.GetSupportedLayers(x, y, w, h, out.data());
    // A negative count would turn into a huge size once cast to size_t, so it is raised to 0
    // first.
    out.resize(static_cast<size_t>(std::max(count, 0)));
    return out;
}

// Three quad prototypes over a 2 × 2 grid of 16-cell patches.
DetailDatabase& GridWithQuads(TerrainScope& scope, TerrainData& data, int prototypes = 3)
{
    DetailDatabase& details = data.GetDetailDatabase();
    // 32 cells a side in patches of 16 gives 32 / 16 = 2 patches a side, so cells 0 to 15 belong
    // to patch 0 and cells 16 to 31 to patch 1.
    details.SetDetailResolution(32, 16);
    Texture2D& texture = scope.MakeTexture(4, ColorRGBA32(10, 200, 30, 255));
    dynamic_array<DetailPrototype> list(kMemTempAlloc);
    for (int i = 0; i < prototypes; ++i)
        list.push_back(QuadPrototype(&texture, kDetailGrassMesh));
    details.SetDetailPrototypes(list);
    return details;
}
} // namespace

TEST(DetailDatabase, TheResolutionSetsPatchesPerSideAndCellsPerPatch)
{
    TerrainScope scope;
    DetailDatabase& details = scope.MakeData().GetDetailDatabase();
    struct Case
    {
        int resolution, perPatch, patches, samples;
    };
    // The patch count comes from the requested patch size, while the stored size is clamped to 8 …
    // 1000. So 1024 with 4 gives 1024 / 4 = 256 patches but 8 samples, and 64 with 2000 gives 0
    // patches and 1000 samples. The division rounds down (100 / 9 = 11), and a patch size of 0 or
    // less or a negative resolution gives 0 patches.
    const Case cases[] = {
        {1024, 16, 64, 16}, {1024, 4, 256, 8}, {1024, 0, 0, 8}, {1024, -3, 0, 8}, {-64, 8, 0, 8}, {64, 2000, 0, 1000}, {100, 9, 11, 9},
    };
    for (const Case& c : cases)
    {
        details.SetDetailResolution(c.resolution, c.perPatch);
        EXPECT_EQ(c.patches, details.GetPatchCount()) << c.resolution << "/" << c.perPatch;
        EXPECT_EQ(c.samples, details.GetPatchSamples()) << c.resolution << "/" << c.perPatch;
        EXPECT_EQ(static_cast<size_t>(c.patches) * c.patches, details.GetPatches().size());
        // Walks the diagonal in steps of 7, which keeps the 256 × 256 case short; with no patches
        // the loop body does not run.
        for (int y = 0; y < c.patches; y += 7)
            EXPECT_TRUE(details.IsPatchEmpty(y, y));
    }
}

TEST(DetailDatabase, LayersAreWrittenClampedReadBackAndRemovedWhenAllZero)
{
    TerrainScope scope;
    TerrainData& data = scope.MakeData();
    DetailDatabase& details = GridWithQuads(scope, data);
    Orvik::GameObject& user = scope.MakeUser("User", false);
    data.AddUser(&user);
    // During the notification the changed patches are dirty, the others not.
    std::vector<std::vector<bool>> dirtySeen;
    // The dirty flags are already down again when SetLayer returns, so they can only be sampled
    // from inside the notification. Other kinds of change are skipped, which leaves one entry in
    // dirtySeen per detail notification.
    TerrainChangedHook() = [&](int flags)
    {
        if (flags != TerrainData::kDetailsDirty)
            return;
        dirtySeen.push_back(
            {details.IsPatchDirty(0, 0), details.IsPatchDirty(1, 0), details.IsPatchDirty(0, 1), details.IsPatchDirty(1, 1)});
    };
    // Drops whatever the setup recorded, so that the count at the end covers the three SetLayer
    // calls alone.
    TerrainEvents().clear();

    // A 4 × 3 rectangle across the patch corner (cells 14 … 17, 15 … 17).
    const int values[12] = {300, -5, 1, 2, 3, 4, 5, 6, 7, 8, 9, 255};
    // The values run row by row from cell (14, 15). Row 15 gives 300 and -5 to patch (0, 0) and 1
    // and 2 to patch (1, 0); rows 16 and 17 give 3, 4, 7, 8 to patch (0, 1) and 5, 6, 9, 255 to
    // patch (1, 1). Each patch receives something non-zero, hence four dirty flags.
    details.SetLayer(14, 15, 4, 3, 1, values);
    ASSERT_EQ(1u, dirtySeen.size());
    EXPECT_EQ((std::vector<bool>{true, true, true, true}), dirtySeen[0]);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x)
            EXPECT_FALSE(details.IsPatchDirty(x, y));

    std::vector<int> read(12, 0);
    // Counts are kept as bytes, so 300 reads back as 255 and -5 as 0 while the values in range
    // return unchanged.
    details.GetLayer(14, 15, 4, 3, 1, read.data());
    EXPECT_EQ((std::vector<int>{255, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 255}), read);
    EXPECT_EQ((std::vector<int>{1}), SupportedLayers(details, 0, 0, 32, 32));
    // Patch (0, 0) holds only the clamped 0 and the 300 of row 15.
    EXPECT_EQ((std::vector<int>{1}), SupportedLayers(details, 0, 0, 8, 8)) << "the rectangle's end reaches patch 0 only";

    // Writing the same values again changes nothing: nobody sees a dirty patch.
    details.SetLayer(14, 15, 4, 3, 1, values);
    ASSERT_EQ(2u, dirtySeen.size());
    EXPECT_EQ((std::vector<bool>{false, false, false, false}), dirtySeen[1]);

    // Zeros over all of patch (1, 1) drop its layer; the others keep theirs.
    const std::vector<int> zeros(16 * 16, 0);
    // The rectangle covers cells 16 to 31 both ways, exactly patch (1, 1). A layer is dropped from
    // a patch only when no cell of that patch still has a count, so clearing part of it would not
    // be enough.
    details.SetLayer(16, 16, 16, 16, 1, zeros.data());
    EXPECT_TRUE(details.IsPatchEmpty(1, 1));
    EXPECT_TRUE(details.GetPatch(1, 1).layerIndices.empty());
    EXPECT_TRUE(SupportedLayers(details, 17, 17, 10, 10).empty());
    EXPECT_EQ((std::vector<int>{1}), SupportedLayers(details, 0, 0, 15, 15));
    EXPECT_FALSE(details.IsPatchEmpty(0, 0));

    // A prototype absent from every touched patch leaves the buffer as given.
    std::vector<int> untouched(12, 77);
    // Prototype 2 is a valid index, so this is no error. A caller that wants zeros for unpainted
    // layers has to fill the buffer with them beforehand.
    details.GetLayer(14, 15, 4, 3, 2, untouched.data());
    EXPECT_EQ(std::vector<int>(12, 77), untouched);

    const int notifications = static_cast<int>(std::count_if(TerrainEvents().begin(), TerrainEvents().end(),
                                                             [](const TerrainEvent& e) { return e.value == TerrainData::kDetailsDirty; }));
    // The second write changed no cell but still notified, so a listener has to look at the dirty
    // flags to learn whether there is work to do.
    EXPECT_EQ(3, notifications);
    // The hook holds references to locals of this test, so it must be emptied before they go out
    // of scope.
    TerrainChangedHook() = nullptr;
}

TEST(DetailDatabase, BadCallsLogTheirErrorAndChangeNothing)
{
    TerrainScope scope;
    TerrainData& data = scope.MakeData("Meadow");
    DetailDatabase& details = GridWithQuads(scope, data, 2);
    const int values[4] = {1, 2, 3, 4};
    details.SetLayer(0, 0, 2, 2, 0, values);
    // A copy of the counts, not a reference, since the comparison below has to detect a change to
    // the patch itself.
    const std::vector<UInt8> before(details.GetPatch(0, 0).numberOfObjects.begin(), details.GetPatch(0, 0).numberOfObjects.end());

    {
        LogRecorder log;
        // With two prototypes the valid layers are 0 and 1. These are one below the range, one
        // past it, and the largest value that fits the byte a layer index is stored in.
        for (int layer : {-1, 2, 255})
            details.SetLayer(0, 0, 2, 2, layer, values);
        EXPECT_EQ(3, log.Count("Detail index out of bounds in DetailDatabase.SetLayers"));
        EXPECT_EQ(3u, log.Errors().size());
        for (const LogRecorder::Entry& e : log.Entries())
            EXPECT_EQ(data.GetInstanceID(), e.context);
        EXPECT_EQ(before, std::vector<UInt8>(details.GetPatch(0, 0).numberOfObjects.begin(), details.GetPatch(0, 0).numberOfObjects.end()));
        EXPECT_EQ(1u, details.GetPatch(0, 0).layerIndices.size());
    }
    {
        LogRecorder log;
        // A resolution of 0 leaves 0 / 16 = 0 patches and discards the layer painted above. The
        // three calls that follow each log once, and the 9s show that the buffer is not written.
        details.SetDetailResolution(0, 16);
        int buffer[4] = {9, 9, 9, 9};
        EXPECT_EQ(0, details.GetSupportedLayers(0, 0, 2, 2, buffer));
        details.GetLayer(0, 0, 2, 2, 0, buffer);
        details.SetLayer(0, 0, 2, 2, 0, values);
        EXPECT_EQ(3, log.Count("Terrain has zero detail resolution"));
        EXPECT_EQ(9, buffer[0]);
        EXPECT_TRUE(details.GetPatches().empty());
    }
    {
        LogRecorder log;
        details.RemoveDetailPrototype(0);
        EXPECT_EQ(1, log.Count("only implemented in editor"));
        EXPECT_EQ(2u, details.GetDetailPrototypes().size());
    }
}

TEST(DetailDatabase, ValidationRemovesLayersOfPrototypesThatAreGoneAndNamesEachOnce)
{
    TerrainScope scope;
    TerrainData& data = scope.MakeData();
    DetailDatabase& details = GridWithQuads(scope, data, 5);
    // The pattern runs through 0, 1 and 2 along every row, so each layer has non-zero cells in all
    // four patches and every patch starts with five layers.
    for (int layer = 0; layer < 5; ++layer)
        PaintLayer(details, layer, [layer](int x, int y) { return (x + y + layer) % 3; });
    dynamic_array<DetailPrototype> shorter(kMemTempAlloc);
    shorter.assign(details.GetDetailPrototypes().begin(), details.GetDetailPrototypes().begin() + 3);
    details.SetDetailPrototypes(shorter);

    // Until validation the layers past the list stay but are not offered.
    EXPECT_EQ((std::vector<int>{0, 1, 2}), SupportedLayers(details, 0, 0, 32, 32));
    EXPECT_EQ(5u, details.GetPatch(1, 1).layerIndices.size());
    std::vector<int> layer2(32 * 32, 0);
    // Layer 2 is the last one that survives. Its counts are read before validation so that the
    // comparison afterwards shows whether removing layers 3 and 4 disturbed the data stored ahead
    // of them.
    details.GetLayer(0, 0, 32, 32, 2, layer2.data());

    LogRecorder log;
    details.ValidateDetails();
    // All four patches carry layers 3 and 4, yet each index is reported once, not once per patch.
    EXPECT_EQ((std::vector<std::string>{"Detail removed: invalid detail layer 3", "Detail removed: invalid detail layer 4"}), log.Errors());
    for (const DetailPatch& patch : details.GetPatches())
    {
        EXPECT_EQ(3u, patch.layerIndices.size());
        EXPECT_TRUE(std::all_of(patch.layerIndices.begin(), patch.layerIndices.end(), [](UInt8 i) { return i < 3; }));
        // The counts must shrink together with the layer list: 3 layers × 16 × 16 cells leave 768
        // counts in each patch.
        EXPECT_EQ(patch.layerIndices.size() * 16 * 16, patch.numberOfObjects.size());
    }
    std::vector<int> after(32 * 32, 0);
    details.GetLayer(0, 0, 32, 32, 2, after.data());
    EXPECT_EQ(layer2, after);

    log.Clear();
    details.ValidateDetails();
    EXPECT_TRUE(log.Entries().empty());
}

TEST(DetailDatabase, PrototypesBecomeOneObjectsGeometryOrNothing)
{
    TerrainScope scope;
    TerrainData& data = scope.MakeData();
    DetailDatabase& details = data.GetDetailDatabase();
    DetailShaders shaders(scope);
    Texture2D& green = scope.MakeTexture(8, ColorRGBA32(0, 255, 0, 255));
    Texture2D& red = scope.MakeTexture(8, ColorRGBA32(255, 0, 0, 255));
    Material& textured = MakeDetailMaterial(scope, *shaders.vertexLit, &red);
    Material& bare = MakeDetailMaterial(scope, *shaders.vertexLit, nullptr);
    Mesh& rock = MakeDetailMesh(scope, 6, true);
    Mesh& empty = scope.Produce<Mesh>(CLASS_Mesh);

    struct Case
    {
        const char* name;
        DetailPrototype prototype;
        size_t vertices;
    };
    // An expected vertex count of 0 means that the prototype yields no geometry. Both materials
    // work alone but not together on one renderer. The checks further down pick entries 0, 2 and 3
    // by position, so new cases belong at the end.
    const std::vector<Case> cases = {
        {"quad", QuadPrototype(&green, kDetailBillboardGrass), 4},
        {"quad without texture", QuadPrototype(nullptr, kDetailBillboardGrass), 0},
        {"mesh", MeshPrototype(&MakeDetailPrefab(scope, "Rock", &rock, {&textured}), kDetailVertexLit), 6},
        {"mesh without _MainTex", MeshPrototype(&MakeDetailPrefab(scope, "Bare", &rock, {&bare}), kDetailVertexLit), 6},
        {"two materials", MeshPrototype(&MakeDetailPrefab(scope, "Two", &rock, {&textured, &bare}), kDetailVertexLit), 0},
        {"no renderer", MeshPrototype(&MakeDetailPrefab(scope, "NoRenderer", &rock, {}, false), kDetailVertexLit), 0},
        {"no filter", MeshPrototype(&MakeDetailPrefab(scope, "NoFilter", &rock, {&textured}, true, false), kDetailVertexLit), 0},
        {"null material", MeshPrototype(&MakeDetailPrefab(scope, "NullMaterial", &rock, {nullptr}), kDetailVertexLit), 0},
        {"mesh without vertices", MeshPrototype(&MakeDetailPrefab(scope, "Empty", &empty, {&textured}), kDetailVertexLit), 0},
        {"mesh without prefab", MeshPrototype(nullptr, kDetailVertexLit), 0},
    };
    dynamic_array<DetailPrototype> list(kMemTempAlloc);
    for (const Case& c : cases)
        list.push_back(c.prototype);
    LogRecorder log;
    details.SetDetailPrototypes(list);
    // The streamed message is evaluated only when the check fails, and then the log has a first
    // entry to read.
    EXPECT_TRUE(log.Entries().empty()) << log.Entries()[0].message;
    EXPECT_FALSE(details.ArePrototypesDirty());

    const dynamic_array<DetailPrototype>& built = details.GetDetailPrototypes();
    for (size_t i = 0; i < cases.size(); ++i)
    {
        EXPECT_EQ(cases[i].vertices, built[i].vertices.size()) << cases[i].name;
        EXPECT_EQ(cases[i].vertices, built[i].uvs.size()) << cases[i].name;
        EXPECT_EQ(cases[i].vertices, built[i].colors.size()) << cases[i].name;
        EXPECT_EQ(cases[i].vertices == 0, built[i].triangles.empty()) << cases[i].name;
    }
    // The standing quad: darker transparent foot, opaque top, its texture's
    // rectangle of the atlas.
    const DetailPrototype& quad = built[0];
    // The quad is one unit wide and one tall, centred over its origin. Vertices 0 and 3 are the
    // foot, 1 and 2 the top, and the two triangles share the diagonal from 0 to 2.
    EXPECT_EQ(Vector3f(-0.5f, 0.0f, 0.0f), quad.vertices[0]);
    EXPECT_EQ(Vector3f(0.5f, 1.0f, 0.0f), quad.vertices[2]);
    EXPECT_EQ(ColorRGBA32(160, 160, 160, 0), quad.colors[3]);
    EXPECT_EQ(ColorRGBA32(255, 255, 255, 255), quad.colors[1]);
    EXPECT_EQ((std::vector<UInt16>{0, 1, 2, 2, 3, 0}), std::vector<UInt16>(quad.triangles.begin(), quad.triangles.end()));
    EXPECT_TRUE(quad.normals.empty());
    // The mesh: white without a colour channel, its normals, UVs moved into
    // its texture's rectangle; without a texture every UV is (0, 0).
    const DetailPrototype& mesh = built[2];
    EXPECT_EQ(ColorRGBA32(255, 255, 255, 255), mesh.colors[0]);
    EXPECT_EQ(Vector3f(1.0f, 0.0f, 0.0f), mesh.normals[4]);
    for (const Vector2f& uv : built[3].uvs)
        EXPECT_EQ(Vector2f(0.0f, 0.0f), uv);

    // Both textures are in the atlas, side by side, each where its
    // prototype's UVs now point.
    Texture2D* atlas = details.GetAtlasTexture();
    ASSERT_NE(nullptr, atlas);
    EXPECT_NE(0, atlas->GetInstanceID());
    EXPECT_EQ(DetailDatabase::kHideFlags, atlas->GetHideFlags());
    // Turns a UV into the pixel it falls in. A coordinate of exactly 1 would land one past the
    // edge, so it is held at the last pixel: in an atlas 16 wide, 1.0 gives 16 and becomes 15.
    auto colorAt = [atlas](const Vector2f& uv)
    {
        const int x = std::min(static_cast<int>(uv.x * atlas->GetDataWidth()), atlas->GetDataWidth() - 1);
        const int y = std::min(static_cast<int>(uv.y * atlas->GetDataHeight()), atlas->GetDataHeight() - 1);
        return atlas->GetPixel(0, x, y);
    };
    // The midpoint of two opposite corners lies well inside the texture's rectangle, away from its
    // borders with other atlas content.
    const Vector2f quadCentre = (quad.uvs[0] + quad.uvs[2]) * 0.5f;
    EXPECT_GT(colorAt(quadCentre).g, 0.9f);
    EXPECT_LT(colorAt(quadCentre).r, 0.1f);
    // The mean of points inside a rectangle is inside it too, so this samples the mesh's own
    // texture whatever its UV layout is.
    Vector2f meshCentre(0.0f, 0.0f);
    for (const Vector2f& uv : mesh.uvs)
        meshCentre += uv / static_cast<float>(mesh.uvs.size());
    EXPECT_GT(colorAt(meshCentre).r, 0.9f);
}

TEST(DetailDatabase, AGridThatDoesNotMatchItsSizesIsClearedOnWaking)
{
    TerrainScope scope;
    struct Case
    {
        const char* name;
        int patchCount, samples;
        size_t patches;
        size_t layers, counts;
    };
    // A grid fits when it has patchCount² patches and each patch has layers × samples² counts: 2 ×
    // 2 = 4 patches and 1 × 8 × 8 = 64 counts in the first case. Two layers would need 128 counts
    // and three 192, so 64 and 70 fall short.
    const Case cases[] = {
        {"consistent", 2, 8, 4, 1, 64},
        {"too few patches", 2, 8, 3, 1, 64},
        {"too many patches", 1, 8, 2, 0, 0},
        {"counts short of the layers", 2, 8, 4, 2, 64},
        {"counts past the layers", 2, 8, 4, 0, 10},
        {"layers past the prototypes with short counts", 2, 8, 4, 3, 70},
        {"patch count out of range", 10001, 8, 0, 0, 0},
        {"samples out of range", 1, 4, 1, 0, 0},
    };
    for (const Case& c : cases)
    {
        TerrainData& data = scope.MakeData("Broken");
        DetailDatabase& details = data.GetDetailDatabase();
        // The fields are written directly because SetDetailResolution would build a grid that
        // matches its sizes.
        details.m_PatchCount = c.patchCount;
        details.m_PatchSamples = c.samples;
        // With a single prototype only layer 0 is valid, so cases with two or three layers also
        // carry indices past the list.
        details.m_DetailPrototypes.push_back(DetailPrototype());
        details.m_Patches.resize_initialized(c.patches);
        if (!details.m_Patches.empty())
        {
            // Only the last patch is filled. The others keep no layers and no counts, which agree
            // with each other, so a mismatch inside a patch is found only if the check reaches the
            // end of the grid.
            DetailPatch& last = details.m_Patches.back();
            for (size_t layer = 0; layer < c.layers; ++layer)
                last.layerIndices.push_back(static_cast<UInt8>(layer));
            last.numberOfObjects.resize_initialized(c.counts, 1);
        }
        LogRecorder log;
        // The asset's consistency check comes before its wake and validates
        // the layers of the grid as read.
        data.CheckConsistency();
        data.AwakeFromLoad(kDefaultAwakeFromLoad);
        const bool consistent = std::string(c.name) == "consistent";
        // Exactly one error is expected although two steps examine the grid. The assertion is
        // fatal because the first error is read below.
        ASSERT_EQ(consistent ? 0u : 1u, log.Errors().size()) << c.name;
        if (consistent)
        {
            EXPECT_EQ(4u, details.GetPatches().size());
            EXPECT_FALSE(details.IsPatchEmpty(1, 1));
            continue;
        }
        EXPECT_NE(std::string::npos, log.Errors()[0].find("Broken")) << c.name;
        EXPECT_EQ(0, details.GetPatchCount()) << c.name;
        EXPECT_TRUE(details.GetPatches().empty()) << c.name;
        // Clearing the grid also leaves a patch size within the range that SetDetailResolution
        // keeps to, even when 4 was loaded.
        EXPECT_GE(details.GetPatchSamples(), 8) << c.name;
        EXPECT_LE(details.GetPatchSamples(), 1000) << c.name;
    }
}
