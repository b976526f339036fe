/*
 * Checks the interface registry and the box queries of IRaycast. The registry tests first take one
 * slot at a time through publish, replace and clear, then keep four slots filled together. The
 * slots are process-wide while the published objects are locals of the tests, so a test has to
 * leave the slots it filled null before it returns. The raycast tests publish nothing: they call a
 * plain IRaycast object and compare its answers with worked segments and boxes.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "Runtime/Interfaces/IAnimation.h"
#include "Runtime/Jobs/JobTypes.h"
#include "Runtime/Interfaces/IAnimationStateNetworkProvider.h"
#include "Runtime/Interfaces/IAudio.h"
#include "Runtime/Interfaces/ICachingManager.h"
#include "Runtime/Interfaces/IClusterRenderer.h"
#include "Runtime/Interfaces/IEnlighten.h"
#include "Runtime/Interfaces/IGUI.h"
#include "Runtime/Interfaces/IParticleSystem.h"
#include "Runtime/Interfaces/IPhysics.h"
#include "Runtime/Interfaces/IPhysics2D.h"
#include "Runtime/Interfaces/IRaycast.h"
#include "Runtime/Interfaces/IRenderManager.h"
#include "Runtime/Interfaces/ITerrainManager.h"
#include "Runtime/Interfaces/ITerrainPhysics.h"
#include "Runtime/Interfaces/ITextRendering.h"
#include "Runtime/Interfaces/IUmbra.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"

namespace
{
struct TerrainPhysicsStub : ITerrainPhysics
{
    void AttachTerrainCollider(Orvik::GameObject&, TerrainData&) override {}
};

// The text interface's operations have no default bodies.
struct TextRenderingStub : TextRendering::ITextRendering
{
    TextRendering::TextMeshGenerator* TMGenGet(const UTF16String&, TextRendering::Font*, int, int, float, float, float, bool, bool,
                                               ColorRGBA32, int, int) override
    {
        return nullptr;
    }
    Vector2f TMGenGetCursorPosition(TextRendering::TextMeshGenerator*, const RectT<float>&, int) override { return Vector2f(0, 0); }
    int TMGenGetCursorIndexAtPosition(TextRendering::TextMeshGenerator*, const RectT<float>&, const Vector2f&) override { return 0; }
    void TMGenFlush() override {}
    int FontGetNumCharactersThatFitWithinWidth(TextRendering::Font*, const UTF16String&, float, int, unsigned) override { return 0; }
};

// Nor has the animation interface's.
struct AnimationStub : IAnimation
{
    bool PathHashesToIndices(Orvik::Component&, const unsigned int*, size_t, unsigned short*) override { return false; }
    void RegisterIAnimationBinding(int, int, IAnimationBinding*) override {}
    // Returns a reference, so the fence is a member that lives as long as the stub.
    JobFence& GetReadWriteGlobalSpaceSkeletonPoseFence(Orvik::Component*) override { return fence; }
    JobFence fence;
};

// Neither has the network provider's.
struct NetworkProviderStub : IAnimationStateNetworkProvider
{
    int GetNetworkAnimationStateCount(Animation&) override { return 0; }
    void GetNetworkAnimationState(Animation&, AnimationStateForNetwork*, int) override {}
    void SetNetworkAnimationState(Animation&, const AnimationStateForNetwork*, int) override {}
};

// Null before the module publishes, the object while published, null after
// its cleanup; and no interface shares another's slot.
template <class T> struct PlainModule : T
{
};
// T is deduced from the getter, and Module defaults to an empty class derived from it. Interfaces
// with operations that lack a body need a stub named as the second argument, and then T is written
// out too.
template <class T, class Module = PlainModule<T>> void CheckSlot(T* (*getter)(), void (*setter)(T*), int& published)
{
    Module module;
    // Holds only if whoever used this slot earlier in the process cleared it.
    EXPECT_EQ(nullptr, getter());
    setter(&module);
    EXPECT_EQ(&module, getter());
    ++published;
    // Replaced without a check.
    Module other;
    setter(&other);
    EXPECT_EQ(&other, getter());
    // Both modules are locals: without this the slot would point at a dead object once the
    // function returns. The EXPECT checks don't return early, so the clear is reached even after a
    // mismatch.
    setter(nullptr);
    EXPECT_EQ(nullptr, getter());
}

TEST(ModuleInterfaces, EachSlotPublishesAndClearsOnItsOwn)
{
    int published = 0;
    CheckSlot(GetIAudio, SetIAudio, published);
    CheckSlot(GetIPhysics, SetIPhysics, published);
    CheckSlot(GetIPhysics2D, SetIPhysics2D, published);
    CheckSlot(GetRaycastInterface, SetRaycastInterface, published);
    CheckSlot<IAnimation, AnimationStub>(GetIAnimation, SetIAnimation, published);
    CheckSlot<IAnimationStateNetworkProvider, NetworkProviderStub>(GetIAnimationStateNetworkProvider, SetIAnimationStateNetworkProvider,
                                                                   published);
    CheckSlot(GetITerrainManager, SetITerrainManager, published);
    CheckSlot<ITerrainPhysics, TerrainPhysicsStub>(GetITerrainPhysics, SetITerrainPhysics, published);
    CheckSlot<TextRendering::ITextRendering, TextRenderingStub>(TextRendering::GetITextRendering, TextRendering::SetITextRendering,
                                                                published);
    CheckSlot(GetIUmbra, SetIUmbra, published);
    CheckSlot(GetIParticleSystem, SetIParticleSystem, published);
    CheckSlot(GetIEnlighten, SetIEnlighten, published);
    CheckSlot(GetIClusterRenderer, SetIClusterRenderer, published);
    CheckSlot(GetICachingManager, SetICachingManager, published);
    CheckSlot(GetIGUI, SetIGUI, published);
    CheckSlot(GetIRenderManager, SetIRenderManager, published);
    // One per CheckSlot call above, fifteen global interfaces and the one in TextRendering. A new
    // interface needs its own call and a higher total here.
    EXPECT_EQ(16, published);
}

TEST(ModuleInterfaces, SubsystemsPublishedTogetherStayReachable)
{
    // Each subsystem publishes its own interface; a later one never replaces
    // an earlier one's entries.
    struct GUI : IGUI
    {
        // An arbitrary value that shows the call through the fetched pointer reaches this
        // override.
        int GetCurrentEventType() override { return 7; }
    } gui;
    struct Physics : IPhysics
    {
    } physics;
    struct Audio : IAudio
    {
    } audio;
    struct RenderManager : IRenderManager
    {
    } renderManager;
    SetIGUI(&gui);
    SetIPhysics(&physics);
    SetIRenderManager(&renderManager);
    SetIAudio(&audio);
    EXPECT_EQ(&gui, GetIGUI());
    EXPECT_EQ(7, GetIGUI()->GetCurrentEventType());
    EXPECT_EQ(&physics, GetIPhysics());
    EXPECT_EQ(&renderManager, GetIRenderManager());
    EXPECT_EQ(&audio, GetIAudio());
    // Clears one slot while the others are still filled, to show that the GUI entry is untouched
    // by it.
    SetIRenderManager(nullptr);
    EXPECT_EQ(&gui, GetIGUI());
    SetIGUI(nullptr);
    SetIPhysics(nullptr);
    SetIAudio(nullptr);
}

TEST(ModuleInterfaces, RaycastSegmentBoxes)
{
    IRaycast raycast;
    const AABB unitBox(Vector3f(0, 0, 0), Vector3f(1, 1, 1));
    const AABB farBox(Vector3f(10, 0, 0), Vector3f(1, 1, 1));
    struct Case
    {
        Vector3f start;
        Vector3f end;
        bool hitsUnitBox;
    };
    // The boxes are given as centre and extent, so the unit box spans -1 to 1 on each axis and the
    // far box 9 to 11 in x. In the fifth case y falls from 3 to 1.5 and stays above the top face
    // at 1, although x crosses the whole box.
    const Case cases[] = {
        {Vector3f(0.5f, 0.5f, 0.5f), Vector3f(0.5f, 0.5f, 0.5f), true}, // zero length, inside
        {Vector3f(5, 5, 5), Vector3f(5, 5, 5), false},
        {Vector3f(2, 0, 0), Vector3f(3, 0, 0), false},
        {Vector3f(3, 0, 0), Vector3f(1, 0, 0), true}, // touching a face counts
        {Vector3f(-5, 3, 0), Vector3f(5, 1.5f, 0), false},
        {Vector3f(-5, -5, -5), Vector3f(5, 5, 5), true},
    };
    for (const Case& c : cases)
    {
        BatchedRaycast cast = {0, c.start, c.end};
        EXPECT_EQ(c.hitsUnitBox, raycast.IntersectAny(cast, &unitBox, 1));
        // The ray form: direction times length reaches the same end.
        const Ray ray(c.start, (c.end - c.start) * 0.5f);
        // The direction is half the segment, so length 2 restores it: from (-5, -5, -5) the
        // direction is (5, 5, 5) and the end (5, 5, 5). The zero-length cases pass a zero
        // direction.
        EXPECT_EQ(c.hitsUnitBox, raycast.IntersectAny(ray, 2.0f, &unitBox, 1));
        // Any box of the array may be hit; none at all never is.
        const AABB boxes[] = {farBox, unitBox};
        // No case goes beyond 5 in x, so the far box is missed each time and the answer has to
        // come from the second entry.
        EXPECT_EQ(c.hitsUnitBox, raycast.IntersectAny(cast, boxes, 2));
        EXPECT_FALSE(raycast.IntersectAny(cast, boxes, 0));
    }
    // A segment pointing backwards still makes a box with positive extents.
    BatchedRaycast backwards = {0, Vector3f(12, 0, 0), Vector3f(8, 0, 0)};
    // x runs from 12 down to 8, through the box's 9 to 11, with both ends outside it.
    EXPECT_TRUE(raycast.IntersectAny(backwards, &farBox, 1));
}

TEST(ModuleInterfaces, RaycastBatchBox)
{
    IRaycast raycast;
    dynamic_array<BatchedRaycast> casts;
    MinMaxAABB empty = raycast.ComputeBatchAABB(casts);
    for (int axis = 0; axis < 3; ++axis)
    {
        // An empty batch gives an inverted box, minimum +infinity and maximum -infinity, so that
        // the first point added sets both. The sign is tested separately because isinf accepts
        // either infinity.
        EXPECT_TRUE(std::isinf(empty.GetMin()[axis]) && empty.GetMin()[axis] > 0);
        EXPECT_TRUE(std::isinf(empty.GetMax()[axis]) && empty.GetMax()[axis] < 0);
    }
    casts.push_back({0, Vector3f(1, -2, 3), Vector3f(-1, 4, 0)});
    casts.push_back({1, Vector3f(0, 0, -7), Vector3f(2, 1, 1)});
    MinMaxAABB box = raycast.ComputeBatchAABB(casts);
    // Starts and ends both count, and each of the four points supplies a bound: the first cast's
    // start gives y -2 and z 3, its end x -1 and y 4, the second's start z -7 and its end x 2.
    EXPECT_EQ(Vector3f(-1, -2, -7), box.GetMin());
    EXPECT_EQ(Vector3f(2, 4, 3), box.GetMax());
}
} // namespace
