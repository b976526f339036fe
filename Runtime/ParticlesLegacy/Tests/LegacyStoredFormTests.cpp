// The stored forms of the legacy particle components: which fields carry the
// key flag, the version-1 conversions of the emitter and the renderer, the
// animator's autodestruct reading rule and damping clamp, and a round trip of
// every component.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "Runtime/ParticlesLegacy/MeshParticleEmitter.h"
#include "Runtime/ParticlesLegacy/ParticleRenderer.h"
#include "Runtime/ParticlesLegacy/Tests/LegacyParticleTestSupport.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Testing/TransferTestSupport.h"

namespace
{
// The direct child of the root with the name.
TypeTreeIterator Child(const TypeTree& tree, const char* name)
{
    // Looks at direct children and does not descend, so a field of the same name inside a nested
    // struct is not found. The result is a null iterator when nothing matches.
    for (TypeTreeIterator it = tree.Root().Children(); !it.IsNull(); it = it.Next())
        if (std::strcmp(it.Name(), name) == 0)
            return it;
    return TypeTreeIterator();
}

// Returns 0x800 when the key flag is set and 0 when it is not. A missing field would also give 0,
// which is why its absence is reported as a failure here: a misspelt name in the list of plain
// fields cannot pass unnoticed.
uint32_t Flags(const TypeTree& tree, const char* name)
{
    const TypeTreeIterator it = Child(tree, name);
    EXPECT_FALSE(it.IsNull()) << name;
    return it.IsNull() ? 0u : it.GetNode()->m_MetaFlag & 0x800u;
}

// A renderer as version 1 stored it: the columns only.
struct OldRendererData
{
    int animatedTextureCount = 6;
    // Names the real class, so the tree made from this struct passes for one of a stored renderer.
    static const char* GetTypeString() { return "ParticleRenderer"; }
    static constexpr bool MightContainPPtr() { return false; }
    template <class T> void Transfer(T& transfer)
    {
        // Puts version 1 into the generated tree, which is what sends the reader down the
        // conversion path.
        transfer.SetVersion(1);
        transfer.Transfer(animatedTextureCount, "m_AnimatedTextureCount");
    }
};
} // namespace

TEST(LegacyStoredForm, KeyFlagsOfTheEmitterAndTheAnimator)
{
    LegacyParticleWorld world;
    EllipsoidParticleEmitter& emitter = world.MakeEmitter();
    TypeTree tree;
    GenerateObjectTree(emitter, tree);
    for (const char* flagged : {"m_Emit", "minSize", "maxEmission", "worldVelocity", "rndVelocity", "rndRotation", "m_Ellipsoid"})
        EXPECT_EQ(0x800u, Flags(tree, flagged)) << flagged;
    for (const char* plain : {"m_Enabled", "emitterVelocityScale", "tangentVelocity", "Simulate in Worldspace?", "m_MinEmitterRange"})
        EXPECT_EQ(0u, Flags(tree, plain)) << plain;

    ParticleAnimator& animator = world.Add<ParticleAnimator>(emitter, 12);
    TypeTree animatorTree;
    GenerateObjectTree(animator, animatorTree);
    // The five colour keys are stored as separate fields with the index in the name, and [4] is
    // the last of them.
    EXPECT_EQ(std::string("ColorRGBA"), Child(animatorTree, "colorAnimation[4]").Type());
    EXPECT_EQ(0x800u, Flags(animatorTree, "damping"));
    EXPECT_EQ(0u, Flags(animatorTree, "worldRotationAxis"));
}

// An emitter is written in today's layout and its tree is then relabelled, so the version number
// alone decides whether the value is converted: 2 / 40 = 0.05.
TEST(LegacyStoredForm, VersionOneEmitterScaleIsDividedByForty)
{
    LegacyParticleWorld world;
    EllipsoidParticleEmitter& source = world.MakeEmitter();
    source.emitterVelocityScale = 2.0f;
    TypeTree tree;
    GenerateObjectTree(source, tree);
    // Changes the root's version in the tree and leaves the bytes alone. Without this line the
    // value would come back as 2.
    tree.GetNodeMutable(tree.Root()).m_Version = 1;
    EllipsoidParticleEmitter& read = world.Produce<EllipsoidParticleEmitter>(15);
    SafeReadObjectFromBytes(read, tree, WriteObjectToBytes(source));
    EXPECT_FLOAT_EQ(0.05f, read.emitterVelocityScale);
}

// The old data holds 6 columns and no row field. The rows are set to 3 before the read, so finding
// 3 afterwards shows that a field absent from the data keeps the value the object had.
TEST(LegacyStoredForm, VersionOneRendererReadsItsColumns)
{
    LegacyParticleWorld world;
    OldRendererData old;
    TypeTree tree;
    GenerateTree(old, tree);
    ParticleRenderer& read = world.Produce<ParticleRenderer>(26);
    read.Reset();
    read.SetUVAnimationYTile(3);
    SafeReadObjectFromBytes(read, tree, WriteToBytes(old));
    EXPECT_EQ(6, read.GetXTile());
    EXPECT_EQ(3, read.GetYTile());
}

// Reads the same source into one animator several times, because the outcome depends on the state
// the reader is already in. Damping goes through at 5 and at -1 and comes back as 1 and 0, the
// ends of its range.
TEST(LegacyStoredForm, AnimatorAutodestructRuleAndDampingClamp)
{
    LegacyParticleWorld world;
    EllipsoidParticleEmitter& emitter = world.MakeEmitter();
    ParticleAnimator& source = world.Add<ParticleAnimator>(emitter, 12);
    source.damping = 5.0f;
    source.SetAutodestruct(true);
    ParticleAnimator& read = world.Produce<ParticleAnimator>(12);
    // The new animator has no earlier state, so a stored true arms it.
    ReadObjectFromBytes(read, WriteObjectToBytes(source));
    EXPECT_EQ(1.0f, read.damping);
    EXPECT_EQ(ParticleAnimator::kAutodestructArmed, read.GetAutodestructState());

    // A state already past arming stays; false clears it.
    ParticleArray particles(kMemParticles);
    particles.push_back(Particle());
    // An energy of 10 outlasts the 0.01 step, so the update finds a living particle and moves the
    // state on from armed to having had particles.
    particles[0].energy = particles[0].startEnergy = 10.0f;
    PrivateParticleInfo info;
    read.UpdateAnimator(particles, info, 0.01f);
    ASSERT_EQ(ParticleAnimator::kAutodestructHadParticles, read.GetAutodestructState());
    // The stored true is read a second time. Were it to arm the animator again, the knowledge that
    // particles had existed would be lost.
    ReadObjectFromBytes(read, WriteObjectToBytes(source));
    EXPECT_EQ(ParticleAnimator::kAutodestructHadParticles, read.GetAutodestructState());
    // A stored false does override the later state, unlike a stored true.
    source.SetAutodestruct(false);
    source.damping = -1.0f;
    ReadObjectFromBytes(read, WriteObjectToBytes(source));
    EXPECT_EQ(ParticleAnimator::kAutodestructOff, read.GetAutodestructState());
    EXPECT_EQ(0.0f, read.damping);
}

// Writes each component and reads it into a second object of the same class. The second object is
// produced without a game object and none of its fields is set by hand, so the values compared
// must come from the bytes.
TEST(LegacyStoredForm, EveryComponentRoundTrips)
{
    LegacyParticleWorld world;
    EllipsoidParticleEmitter& emitter = world.MakeEmitter();
    emitter.m_Ellipsoid = Vector3f(1, 2, 3);
    emitter.m_MinEmitterRange = 0.5f;
    emitter.maxEmission = 7.0f;
    emitter.m_OneShot = true;
    EllipsoidParticleEmitter& e2 = world.Produce<EllipsoidParticleEmitter>(15);
    ReadObjectFromBytes(e2, WriteObjectToBytes(emitter));
    EXPECT_EQ(Vector3f(1, 2, 3), e2.m_Ellipsoid);
    EXPECT_EQ(0.5f, e2.m_MinEmitterRange);
    EXPECT_EQ(7.0f, e2.maxEmission);
    EXPECT_TRUE(e2.m_OneShot);

    WorldParticleCollider& collider = world.Add<WorldParticleCollider>(emitter, 76);
    collider.m_MinKillVelocity = 3.0f;
    // Layer mask 5 is binary 101, layers 0 and 2; a mask cut down to a single layer would show.
    collider.m_CollidesWith.m_Bits = 5u;
    collider.m_SendCollisionMessage = true;
    WorldParticleCollider& c2 = world.Produce<WorldParticleCollider>(76);
    ReadObjectFromBytes(c2, WriteObjectToBytes(collider));
    EXPECT_EQ(3.0f, c2.m_MinKillVelocity);
    EXPECT_EQ(5u, c2.m_CollidesWith.m_Bits);
    EXPECT_TRUE(c2.m_SendCollisionMessage);

    ParticleRenderer& renderer = world.Add<ParticleRenderer>(emitter, 26);
    renderer.m_StretchParticles = 3;
    renderer.SetUVAnimationXTile(4);
    renderer.SetUVAnimationCycles(2.5f);
    ParticleRenderer& r2 = world.Produce<ParticleRenderer>(26);
    ReadObjectFromBytes(r2, WriteObjectToBytes(renderer));
    EXPECT_EQ(3, r2.m_StretchParticles);
    EXPECT_EQ(4, r2.GetXTile());
    EXPECT_EQ(2.5f, r2.GetCycles());

    // The mesh emitter gets a game object of its own, since the first already carries the
    // ellipsoid emitter.
    Orvik::GameObject& go = world.MakeGameObject("mesh");
    MeshParticleEmitter& mesh = world.Add<MeshParticleEmitter>(go, 87);
    mesh.m_Systematic = true;
    mesh.m_MaxNormalVelocity = 4.0f;
    MeshParticleEmitter& m2 = world.Produce<MeshParticleEmitter>(87);
    ReadObjectFromBytes(m2, WriteObjectToBytes(mesh));
    EXPECT_TRUE(m2.m_Systematic);
    EXPECT_EQ(4.0f, m2.m_MaxNormalVelocity);
}
