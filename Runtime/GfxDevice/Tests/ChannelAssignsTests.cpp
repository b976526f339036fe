// Channel assignments and the vertex declaration cache.
#include <gtest/gtest.h>

#include <vector>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/GfxDeviceObjects.h"
#include "Runtime/GfxDevice/VertexDeclarationCache.h"

namespace
{
TEST(ChannelAssigns, ChannelNamesIgnoreCase)
{
    EXPECT_EQ(kShaderChannelTexCoord2, GetShaderChannelFromName("texcoord2"));
    // A texcoord name without a number means channel 0, while a number past 3 names no channel.
    EXPECT_EQ(kShaderChannelTexCoord0, GetShaderChannelFromName("TexCoord"));
    EXPECT_EQ(kShaderChannelTangent, GetShaderChannelFromName("TANGENT"));
    EXPECT_EQ(kShaderChannelNone, GetShaderChannelFromName("uv"));
    EXPECT_EQ(kShaderChannelNone, GetShaderChannelFromName("texcoord4"));
    EXPECT_EQ(kShaderChannelNone, GetShaderChannelFromName(""));
    EXPECT_STREQ("texcoord3", kShaderChannelNames[kShaderChannelTexCoord3]);
}

TEST(ChannelAssigns, BindingOrderDoesNotMatterAndMergingTakesTheOthersBindings)
{
    ChannelAssigns a, b;
    a.Bind(kShaderChannelVertex, kVertexCompVertex);
    a.Bind(kShaderChannelTexCoord0, kVertexCompTexCoord0);
    b.Bind(kShaderChannelTexCoord0, kVertexCompTexCoord0);
    b.Bind(kShaderChannelVertex, kVertexCompVertex);
    EXPECT_TRUE(a == b);

    // The normal channel marked used without feeding any component.
    b.Bind(kShaderChannelNormal, kVertexCompNone);
    // Equality covers the used channels as well as the bindings, so this mark alone makes the two
    // differ.
    EXPECT_FALSE(a == b);
    // The source map has a bit for each vertex component that is fed, the target map a bit for
    // each shader channel in use; only the second one changed.
    EXPECT_EQ(a.GetSourceMap(), b.GetSourceMap());
    EXPECT_EQ(1u << kShaderChannelNormal, b.GetTargetMap() & ~a.GetTargetMap());

    // Unbinding keeps the channel used.
    a.Unbind(kVertexCompTexCoord0);
    EXPECT_EQ(kShaderChannelNone, a.GetSourceForTarget(kVertexCompTexCoord0));
    EXPECT_EQ(1u << kVertexCompVertex, a.GetSourceMap());
    EXPECT_NE(0u, a.GetTargetMap() & (1u << kShaderChannelTexCoord0));

    ChannelAssigns merged;
    merged.Bind(kShaderChannelColor, kVertexCompColor);
    merged.MergeWith(b);
    // b feeds no colour, so the merge has to leave this binding as it was.
    EXPECT_EQ(kShaderChannelColor, merged.GetSourceForTarget(kVertexCompColor));
    EXPECT_EQ(kShaderChannelTexCoord0, merged.GetSourceForTarget(kVertexCompTexCoord0));
    EXPECT_EQ(b.GetSourceMap() | (1u << kVertexCompColor), merged.GetSourceMap());
}

// An empty type is enough, because the tests compare declarations only by address.
class CountingDeclaration : public VertexDeclaration
{
};

class CountingCache : public VertexDeclarationCache
{
public:
    // Clear has to run here: by the time the base destructor runs, the override below and the
    // destroyed list it fills are gone.
    ~CountingCache() override { Clear(); }
    int created = 0;
    std::vector<VertexDeclaration*> destroyed;
    bool failNext = false;

protected:
    VertexDeclaration* CreateVertexDeclaration(const VertexChannelsInfo&) override
    {
        // Counted before the failure check, so created also includes failed attempts and a
        // repeated attempt cannot go unnoticed.
        ++created;
        if (failNext)
            return nullptr;
        return ORVIK_NEW(CountingDeclaration, kMemGfxDevice)();
    }
    void DestroyVertexDeclaration(VertexDeclaration* declaration) override
    {
        destroyed.push_back(declaration);
        ORVIK_DELETE(declaration, kMemGfxDevice);
    }
};

TEST(VertexDeclarationCache, EqualLayoutsShareOneDeclarationAndFailuresAreCachedToo)
{
    CountingCache cache;
    VertexChannelsInfo position;
    position[kShaderChannelVertex].dimension = 3;
    VertexChannelsInfo samePosition = position;
    VertexChannelsInfo withNormal = position;
    // The normal follows the position's three 4-byte floats, hence offset 12.
    withNormal[kShaderChannelNormal].offset = 12;
    withNormal[kShaderChannelNormal].dimension = 3;

    VertexDeclaration* first = cache.GetVertexDecl(position);
    EXPECT_EQ(first, cache.GetVertexDecl(samePosition));
    EXPECT_NE(first, cache.GetVertexDecl(withNormal));
    EXPECT_EQ(2, cache.created);

    VertexChannelsInfo broken;
    broken[kShaderChannelColor].dimension = 9;
    cache.failNext = true;
    // failNext stays set, so a second attempt would return null as well; only the count of 3 below
    // proves that the null came from the cache.
    EXPECT_EQ(nullptr, cache.GetVertexDecl(broken));
    EXPECT_EQ(nullptr, cache.GetVertexDecl(broken));
    EXPECT_EQ(3, cache.created);

    cache.Clear();
    // Two declarations and the cached null: DestroyVertexDeclaration is called for the failed
    // entry too and has to accept a null pointer.
    EXPECT_EQ(3u, cache.destroyed.size());
    EXPECT_EQ(0u, cache.GetCount());
}
} // namespace
