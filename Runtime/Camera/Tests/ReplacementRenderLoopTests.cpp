/*
 * Builds small shaders from source text, hangs their materials on renderers and checks which
 * records two collectors produce from a list of visible nodes. AddReplacementObjects is run with
 * and without a tag, to see which objects stay and which sub-shader they get. AddDepthPassObjects
 * is run on one renderer with several material slots, to see which slots survive. Shadows-only
 * renderers are the contrast between the two: the first collector keeps them, the second drops
 * them.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Camera/RenderLoops/ReplacementRenderLoop.h"
#include "Testing/LightTestSupport.h"
#include "Runtime/Shaders/ShaderState/ShaderTags.h"

namespace
{
// Owns each material that Make returns, along with its shader. Tests declare it before their
// renderers and node lists, so those are destroyed first and the materials outlive them.
struct ReplacementScope : LightTestScope
{
    Material* Make(const char* source)
    {
        Material* material = Material::CreateMaterial(source, 0);
        made.push_back(material);
        return material;
    }
    ~ReplacementScope()
    {
        for (Material* material : made)
        {
            // The shader has to be read while the material still exists. Each Make call parses its
            // own source, so no shader comes up twice here.
            Shader* shader = material->GetShader();
            DestroySingleObject(material);
            if (shader != nullptr)
                DestroySingleObject(shader);
        }
    }
    std::vector<Material*> made;
};

const char* const kTaggedOpaque = "Shader \"Test/TaggedOpaque\" { SubShader { Tags { \"RenderType\"=\"Opaque\" } Pass { } Pass { Tags { "
                                  "\"LightMode\"=\"ShadowCaster\" } } } }";
const char* const kUntagged = "Shader \"Test/Untagged\" { SubShader { Pass { } Pass { Tags { \"LightMode\"=\"ShadowCaster\" } } } }";
// Tagged like the first shader but without a ShadowCaster pass, so a missing pass is the one
// reason for it to be dropped.
const char* const kNoCaster = "Shader \"Test/NoCaster\" { SubShader { Tags { \"RenderType\"=\"Opaque\" } Pass { } } }";
// Its second sub-shader answers "Opaque".
const char* const kReplacement = "Shader \"Test/Replacement\" { SubShader { Tags { \"RenderType\"=\"Transparent\" } Pass { } } "
                                 "SubShader { Tags { \"RenderType\"=\"Opaque\" } Pass { } } }";
} // namespace

TEST(ReplacementRenderLoop, TagsChooseTheReplacementSubShaderAndShadowsOnlyRenderersStay)
{
    ReplacementScope scope;
    Material* tagged = scope.Make(kTaggedOpaque);
    Material* untagged = scope.Make(kUntagged);
    // Only the shader is used from here on; its material stays in the scope's list for cleanup.
    Shader* replacement = scope.Make(kReplacement)->GetShader();
    LitNodeOwner taggedOwner, untaggedOwner, shadowsOnly;
    taggedOwner.materials = {PPtr<Material>(tagged)};
    untaggedOwner.materials = {PPtr<Material>(untagged)};
    shadowsOnly.materials = {PPtr<Material>(tagged)};
    shadowsOnly.SetShadowCastingMode(3);
    dynamic_array<VisibleNode> nodes(kMemTempAlloc);
    // The shadows-only renderer goes in last, which is what the check on records.back() relies on.
    for (LitNodeOwner* owner : {&taggedOwner, &untaggedOwner, &shadowsOnly})
        nodes.push_back(MakeNode(*owner, Vector3f(0, 0, 10), Vector3f(1, 1, 1)));

    struct Case
    {
        std::string tag;
        size_t records;
        int subShader;
    };
    // Without a tag every object draws with the first sub-shader; with one,
    // the object's shader must carry it.
    const Case cases[] = {{"", 3, 0}, {"RenderType", 2, 1}};
    for (const Case& c : cases)
    {
        ShaderReplaceData data;
        data.replacementShader = replacement;
        // An ID of -1 stands for no tag.
        data.replacementTagID = c.tag.empty() ? -1 : Kromel::GetShaderTagID(c.tag);
        ReplacementRecords records;
        AddReplacementObjects(records, nodes, data, Matrix4x4f::identity);
        ASSERT_EQ(c.records, records.size()) << c.tag;
        for (const RODataReplacement& record : records)
        {
            EXPECT_EQ(c.subShader, record.subShaderIndex) << c.tag;
            EXPECT_EQ(replacement, record.shader);
            if (!c.tag.empty())
            {
                // This renderer's shader has no RenderType tag, so it accounts for the drop from 3
                // records to 2.
                EXPECT_NE(&untaggedOwner, record.visibleNode->renderer);
            }
        }
        // The shadows-only renderer is drawn by the replacement loop.
        EXPECT_EQ(&shadowsOnly, records.back().visibleNode->renderer) << c.tag;
    }
}

TEST(ReplacementRenderLoop, DepthPassKeepsOpaqueShadowCastersOfVisibleRenderersOnly)
{
    ReplacementScope scope;
    Material* opaque = scope.Make(kTaggedOpaque);
    // Copies share the shader of the source material and are not in the scope's list, so the test
    // destroys them itself.
    Material* transparent = Material::CreateMaterial(*opaque, 0);
    transparent->SetCustomRenderQueue(2501);
    Material* edge = Material::CreateMaterial(*opaque, 0);
    edge->SetCustomRenderQueue(2500);
    Material* noCaster = scope.Make(kNoCaster);
    LitNodeOwner drawn, shadowsOnly;
    drawn.materials = {PPtr<Material>(opaque), PPtr<Material>(transparent), PPtr<Material>(edge), PPtr<Material>(noCaster),
                       PPtr<Material>()};
    // Uses the material that passes for the other renderer, so only the casting mode can exclude
    // it.
    shadowsOnly.materials = {PPtr<Material>(opaque)};
    shadowsOnly.SetShadowCastingMode(3);
    dynamic_array<VisibleNode> nodes(kMemTempAlloc);
    nodes.push_back(MakeNode(drawn, Vector3f(0, 0, 10), Vector3f(1, 1, 1)));
    nodes.push_back(MakeNode(shadowsOnly, Vector3f(0, 0, 10), Vector3f(1, 1, 1)));
    ReplacementRecords records;
    AddDepthPassObjects(records, nodes, ShaderReplaceData(), Matrix4x4f::identity);
    // Queue 2500 is opaque, 2501 never reaches the depth texture; no caster,
    // an empty slot and the shadows-only renderer draw nothing.
    ASSERT_EQ(2u, records.size());
    EXPECT_EQ(opaque, records[0].material);
    EXPECT_EQ(0, records[0].materialIndex);
    EXPECT_EQ(edge, records[1].material);
    // The index is the material's slot on the renderer, not its place among the records: slot 1
    // was skipped, so the second record says 2.
    EXPECT_EQ(2, records[1].materialIndex);
    for (const RODataReplacement& record : records)
    {
        EXPECT_EQ(&drawn, record.visibleNode->renderer);
        EXPECT_EQ(opaque->GetShader(), record.shader);
        EXPECT_EQ(0, record.sortPriority);
    }
    DestroySingleObject(transparent);
    DestroySingleObject(edge);
}
