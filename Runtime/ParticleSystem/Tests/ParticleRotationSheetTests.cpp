// Rotation over lifetime and by speed, in a system's step, on bare buffers
// and in closed form; the texture-sheet positions, their clamps and the uvs
// drawn from them.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "Runtime/ParticleSystem/Modules/RotationModule.h"
#include "Runtime/ParticleSystem/Modules/UVModule.h"
#include "Runtime/ParticleSystem/ParticleSystem.h"
#include "Runtime/ParticleSystem/ParticleSystemGeometry.h"
#include "Runtime/ParticleSystem/ParticleSystemRenderer.h"
#include "Runtime/ParticleSystem/Tests/ParticleModuleTestSupport.h"
#include "Runtime/ParticleSystem/Tests/ParticleTestSupport.h"

namespace
{
// Keys the optimized form cannot hold: the general form and the slow loops.
std::vector<ModuleKey> SpinKeys(float a)
{
    // The value runs from 0 to a at 0.3, on to -a at 0.7 and ends at half of a. Tests that use age
    // 0.3 therefore meet exactly a.
    return {ModuleCurveKey(0.0f, 0.0f, a), ModuleCurveKey(0.3f, a, 0.0f), ModuleCurveKey(0.7f, -a, 0.0f),
            ModuleCurveKey(1.0f, 0.5f * a, a)};
}

// The age is a fraction of the lifetime: 0.5 with a start lifetime of 4 means 2 seconds lived.
ParticleSystemParticles SpinningParticles(size_t n, float age = 0.0f, float startLifetime = 1.0f)
{
    ParticleSystemParticles p = ModuleParticles(n, age, startLifetime);
    // This must come before the loop, as the channel's array is empty until it is switched on. The
    // zeros matter too, because the rotation modules add to what they find.
    p.SetUsesRotationalSpeed();
    for (size_t i = 0; i < n; ++i)
        p.rotationalSpeed[i] = 0.0f;
    return p;
}

// The sheet positions of particles 0 .. n - 1 of a buffer.
std::vector<float> SheetPositions(const UVModule& module, const ParticleSystemParticles& particles)
{
    // The -1 lies outside the range of sheet positions, so an element that the module failed to
    // write would stand out in the checks.
    std::vector<float> out(particles.array_size(), -1.0f);
    module.Update(particles, out.data(), 0, out.size());
    return out;
}

// The billboard corners of particles drawn with their sheet positions, the
// tiles as the system answers them.
std::vector<ParticleSystemVertex> DrawSheet(const ParticleSystem& system, const ParticleSystemParticles& particles,
                                            std::vector<float>& sheet)
{
    // The sheet array is the caller's and is written to, so a test can look at the positions after
    // the draw. It needs one element per particle.
    const size_t n = particles.array_size();
    std::vector<ColorRGBA32> colors(n);
    std::vector<float> sizes(n);
    ParticleSystemParticlesTempData temp;
    // The temp data holds bare pointers into these vectors, which must keep their size and stay
    // alive until the draw is done.
    temp.color = colors.data();
    temp.size = sizes.data();
    temp.sheetIndex = sheet.data();
    temp.particleCount = n;
    // Fills the colors, sizes and sheet positions that the draw reads, so it has to run first.
    ParticleSystem::UpdateModulesNonIncremental(system, particles, temp, 0, n);
    ParticleGeomCameraInput camera;
    camera.viewMatrix.SetIdentity();
    camera.viewToWorld.SetIdentity();
    camera.orthographic = false;
    camera.farClip = 1000.0f;
    camera.farPlaneLength = 100.0f;
    camera.velocity = Vector3f::zero;
    ParticleSystemRendererData data = {};
    data.maxParticleSize = 1000.0f;
    data.lengthScale = 2.0f;
    data.normalDirection = 1.0f;
    int tilesX = 1, tilesY = 1;
    // The tile counts are asked of the system and not of the module, so that a disabled module
    // counts as a single tile.
    system.GetNumTiles(tilesX, tilesY);
    ParticleSystemGeomConstInputData constants;
    SetupParticleGeomConstants(constants, camera, data, nullptr, kParticleRenderBillboard, tilesX, tilesY, true);
    // Four vertices per particle; the first four belong to particle 0.
    std::vector<ParticleSystemVertex> out(4 * n);
    DrawParticlesInternal(constants, data, camera.viewMatrix, camera.viewToWorld, particles, temp, out.data(), 0, n,
                          kParticleRenderBillboard);
    return out;
}
} // namespace

// Rotation.

TEST(RotationModules, OneStepTurnsByTheSumOfTheEnabledModules)
{
    // Left at the settings the system comes with, either module turns a particle by 1 per second,
    // so 0.02 in a step of 0.02 s. Both together give 0.04.
    struct Case
    {
        bool overLifetime, bySpeed;
        float turn;
    } cases[] = {{true, false, 0.02f}, {false, true, 0.02f}, {true, true, 0.04f}, {false, false, 0.0f}};
    for (const Case& c : cases)
    {
        ParticleTestWorld world;
        ParticleSystem& system = world.MakePlayingSystem();
        // Without gravity the speed that the by-speed module reads stays the same from step to
        // step.
        system.SetGravityModifier(0.0f);
        system.SetStartRotation(0.0f);
        // Long enough for the particles to outlive both steps.
        system.SetStartLifeTime(10.0f);
        system.GetRotationModule().SetEnabled(c.overLifetime);
        system.GetRotationBySpeedModule().SetEnabled(c.bySpeed);
        system.Emit(3);
        ParticleSystem::Update(system, 0.02f, false, false);
        for (size_t i = 0; i < 3; ++i)
            EXPECT_NEAR(c.turn, system.GetParticles().rotation[i], 1e-6f) << c.overLifetime << c.bySpeed;
        // The next step starts from zero angular speed again: no build-up.
        ParticleSystem::Update(system, 0.02f, false, false);
        // For one module two steps give 0.02 + 0.02 = 0.04. An angular speed carried over would be
        // 2 in the second step and give 0.06.
        EXPECT_NEAR(2.0f * c.turn, system.GetParticles().rotation[0], 1e-6f) << c.overLifetime << c.bySpeed;
    }
}

TEST(RotationModules, BySpeedReadsTheCurveAtTheSpeedMappedByTheRange)
{
    RotationBySpeedModule module;
    // The line runs from 0 to 2 over the range of speeds 0 to 4. Speed 2 maps to 0.5 and reads 1,
    // speed 10 is held at the end and reads 2, and a particle at rest reads 0.
    module.curve = ModuleCurve(kMinMaxCurve, 1.0f, Line(0.0f, 2.0f));
    module.range = Vector2f(0.0f, 4.0f);
    ParticleSystemParticles p = SpinningParticles(3);
    // Speed 2, half of it animated; speed 10 past the range; at rest.
    p.velocity[0] = Vector3f(1.0f, 0, 0);
    // The speed comes from the sum of both velocities: 1 + 1 = 2. The plain velocity alone would
    // read 0.5.
    p.animatedVelocity[0] = Vector3f(1.0f, 0, 0);
    // The direction doesn't count: the length of the velocity is 10 although its z is negative.
    p.velocity[1] = Vector3f(0, 0, -10.0f);
    ParticleSystemReadOnlyState readOnly;
    ParticleSystemState state;
    module.Update(readOnly, state, p, 0, 3);
    EXPECT_NEAR(1.0f, p.rotationalSpeed[0], 1e-5f);
    EXPECT_NEAR(2.0f, p.rotationalSpeed[1], 1e-5f);
    EXPECT_NEAR(0.0f, p.rotationalSpeed[2], 1e-5f);
}

TEST(RotationModules, ValuesAreAddedUnlimitedInEveryStateAndEqualSeedsAgree)
{
    // The limits are the curve values times the scalar. For the two curves that is 2 x -1 = -2 and
    // 2 x -2 = -4. In the slow case the two curves stand at -2 and 2 at age 0.3, the age used
    // here.
    struct Case
    {
        const char* name;
        MinMaxCurve curve;
        float lowest, highest; // the range every particle's value lies in
        bool random;
    } cases[] = {
        {"negative scalar", ModuleCurve(kMinMaxScalar, -2.0f), -2.0f, -2.0f, false},
        {"optimized curve", ModuleCurve(kMinMaxCurve, -3.0f, Line(1.0f, 1.0f)), -3.0f, -3.0f, false},
        {"two scalars", ModuleCurve(kMinMaxTwoScalars, 1.0f, Line(-1.0f, -1.0f), Line(-4.0f, -4.0f)), -4.0f, -1.0f, true},
        {"two curves", ModuleCurve(kMinMaxTwoCurves, 2.0f, Line(-1.0f, -1.0f), Line(-2.0f, -2.0f)), -4.0f, -2.0f, true},
        {"slow two curves", ModuleCurve(kMinMaxTwoCurves, 1.0f, SpinKeys(-2.0f), SpinKeys(2.0f)), -2.0f, 2.0f, true},
    };
    ParticleSystemReadOnlyState readOnly;
    ParticleSystemState state;
    for (const Case& c : cases)
    {
        RotationModule module;
        module.curve = c.curve;
        ParticleSystemParticles p = SpinningParticles(40, 0.3f);
        p.rotationalSpeed[0] = 5.0f; // added to, not replaced
        // Two particles with one seed must get the same value, even where the value is picked at
        // random between two curves.
        p.randomSeed[1] = p.randomSeed[2];
        module.Update(readOnly, state, p, 0, 40);
        std::set<float> seen;
        // Particle 0 is left out because it started from 5 and not from 0. It is checked on its
        // own below.
        for (size_t i = 1; i < 40; ++i)
        {
            EXPECT_GE(p.rotationalSpeed[i], c.lowest) << c.name;
            EXPECT_LE(p.rotationalSpeed[i], c.highest) << c.name;
            seen.insert(p.rotationalSpeed[i]);
        }
        EXPECT_EQ(p.rotationalSpeed[1], p.rotationalSpeed[2]) << c.name;
        EXPECT_GE(p.rotationalSpeed[0] - 5.0f, c.lowest) << c.name << ": added to what was there";
        EXPECT_LE(p.rotationalSpeed[0] - 5.0f, c.highest) << c.name << ": added to what was there";
        if (c.random)
        {
            // A random state that ignored the seed would leave a single value in the set. The
            // other states aren't checked here, since their particles share one value by design.
            EXPECT_GT(seen.size(), 10u) << c.name << ": random states spread by seed";
        }
    }
    // The slow curve: the keyed value at age 0.3 (the second key).
    RotationModule slow;
    slow.curve = ModuleCurve(kMinMaxCurve, 1.0f, SpinKeys(-2.0f));
    ParticleSystemParticles p = SpinningParticles(1, 0.3f);
    slow.Update(readOnly, state, p, 0, 1);
    EXPECT_NEAR(-2.0f, p.rotationalSpeed[0], 1e-4f);
}

TEST(RotationModules, WithoutTheChannelNeitherModuleTurnsAnything)
{
    // These come straight from ModuleParticles and not from SpinningParticles, so the rotational
    // speed channel is off.
    ParticleSystemParticles p = ModuleParticles(4, 0.5f);
    ASSERT_FALSE(p.usesRotationalSpeed);
    RotationModule overLifetime;
    RotationBySpeedModule bySpeed;
    ParticleSystemReadOnlyState readOnly;
    ParticleSystemState state;
    overLifetime.Update(readOnly, state, p, 0, 4);
    bySpeed.Update(readOnly, state, p, 0, 4);
    // The array has no elements, so both modules have to return before they index it, and they
    // must not switch the channel on either.
    EXPECT_TRUE(p.rotationalSpeed.empty());
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(0.0f, p.rotation[i]);
}

TEST(RotationModules, AnInvertedRangeKeepsItsStartAndRaisesItsEnd)
{
    RotationBySpeedModule module;
    module.range = Vector2f(3.0f, 1.0f);
    module.CheckConsistency();
    EXPECT_EQ(3.0f, module.range.x);
    // The end becomes the start plus 0.001, so the range keeps a width above zero. A range in the
    // right order, as tried next, must pass unchanged.
    EXPECT_NEAR(3.001f, module.range.y, 1e-6f);
    module.range = Vector2f(0.0f, 4.0f);
    module.CheckConsistency();
    EXPECT_EQ(Vector2f(0.0f, 4.0f), module.range);
}

TEST(RotationModules, TheClosedFormOfAConstantAddsLifetimeTimesAge)
{
    // Both curves come to the same turn: 1.5 per second, once as a scalar and once as 0.75 x 2.
    // The particles are 0.5 x 4 = 2 seconds old, which makes 3.
    for (const MinMaxCurve& curve : {ModuleCurve(kMinMaxScalar, 1.5f), ModuleCurve(kMinMaxCurve, 0.75f, Line(2.0f, 2.0f))})
    {
        RotationModule module;
        module.curve = curve;
        ParticleSystemParticles p = ModuleParticles(3, 0.5f, 4.0f);
        for (size_t i = 0; i < 3; ++i)
            p.rotation[i] = 0.25f * float(i);
        // The result is added to the rotation already there, which is why the particles begin at
        // 0, 0.25 and 0.5.
        module.UpdateProcedural(ParticleSystemState(), p);
        for (size_t i = 0; i < 3; ++i)
            EXPECT_NEAR(0.25f * float(i) + 3.0f, p.rotation[i], 1e-5f);
    }
}

TEST(RotationModules, TheClosedFormMatchesSmallStepsInEveryCurveState)
{
    // One curve and two curves, first as straight lines and then with keys that need the general
    // form. For the first, 2 x (-1 + 4t) summed up to age 0.8 and times the lifetime of 2 gives
    // 1.92.
    const MinMaxCurve curves[] = {
        ModuleCurve(kMinMaxCurve, 2.0f, Line(-1.0f, 3.0f)),
        ModuleCurve(kMinMaxTwoCurves, 1.0f, Line(0.0f, 2.0f), Line(1.0f, -1.0f)),
        ModuleCurve(kMinMaxCurve, 1.0f, SpinKeys(3.0f)),
        ModuleCurve(kMinMaxTwoCurves, 1.0f, SpinKeys(3.0f), SpinKeys(-1.0f)),
    };
    const float lifetime = 2.0f;
    const float age = 0.8f;
    const int steps = 4000;
    for (size_t c = 0; c < std::size(curves); ++c)
    {
        RotationModule module;
        module.curve = curves[c];
        ParticleSystemParticles closed = ModuleParticles(5, age, lifetime);
        module.UpdateProcedural(ParticleSystemState(), closed);
        // The two-curve cases can agree only if particle i has the same seed in both buffers, as
        // the seed picks the value between the curves.
        ParticleSystemParticles stepped = SpinningParticles(5, 0.0f, lifetime);
        // 0.8 x 2 / 4000 = 0.0004 seconds: the steps together cover exactly the time that the
        // closed form covers in one go.
        const float dt = age * lifetime / steps;
        ParticleSystemReadOnlyState readOnly;
        ParticleSystemState state;
        for (int k = 0; k < steps; ++k)
        {
            for (size_t i = 0; i < 5; ++i)
            {
                // The midpoint of the step.
                stepped.lifetime[i] = lifetime - (k + 0.5f) * dt;
                // Cleared before each update because the module adds to it; otherwise the speeds
                // of all earlier steps would pile up.
                stepped.rotationalSpeed[i] = 0.0f;
            }
            module.Update(readOnly, state, stepped, 0, 5);
            // On a bare buffer the module yields only the angular speed, so the test itself turns
            // the particles by it.
            for (size_t i = 0; i < 5; ++i)
                stepped.rotation[i] += stepped.rotationalSpeed[i] * dt;
        }
        for (size_t i = 0; i < 5; ++i)
            EXPECT_NEAR(stepped.rotation[i], closed.rotation[i], 2e-3f) << c << " " << i;
    }
}

// Texture sheets.

TEST(UVModule, WholeSheetPositionsFollowTheCurveTimesTheCycles)
{
    // The position is the fraction left of curve x cycles. At age 0.3 with 2 cycles it is 0.6, at
    // 0.75 it is 1.5 and so 0.5, and a constant -0.25 wraps up to 0.75 and doesn't go negative.
    struct Case
    {
        MinMaxCurve curve;
        float cycles, age, want;
    } cases[] = {
        {MinMaxCurve(), 1.0f, 0.4f, 0.0f}, // the default: frac of 1
        {ModuleCurve(kMinMaxCurve, 1.0f, Line(0.0f, 1.0f)), 2.0f, 0.3f, 0.6f},
        {ModuleCurve(kMinMaxCurve, 1.0f, Line(0.0f, 1.0f)), 2.0f, 0.75f, 0.5f},
        {ModuleCurve(kMinMaxCurve, 1.0f, Line(-0.25f, -0.25f)), 1.0f, 0.5f, 0.75f}, // wraps
    };
    for (const Case& c : cases)
    {
        UVModule module;
        module.frameOverTime = c.curve;
        module.cycles = c.cycles;
        const std::vector<float> s = SheetPositions(module, ModuleParticles(3, c.age));
        for (float v : s)
            EXPECT_NEAR(c.want, v, 1e-5f) << c.cycles << " " << c.age;
    }
}

TEST(UVModule, ASingleRowStaysInItsRow)
{
    UVModule module;
    module.tilesX = module.tilesY = 4;
    // Type 1 keeps to one row, and the curve runs only along that row: (2 + 0.5) / 4 = 0.625,
    // which is frame 10 of 16.
    module.animationType = 1;
    module.rowIndex = 2;
    module.randomRow = false;
    module.frameOverTime = ModuleCurve(kMinMaxScalar, 0.5f);
    for (float v : SheetPositions(module, ModuleParticles(4, 0.2f)))
        EXPECT_NEAR(0.625f, v, 1e-6f); // frame 10: row 2, column 2
}

TEST(UVModule, RandomRowsComeFromTheSeedAndCoverEveryRowOnly)
{
    UVModule module;
    // The counts of columns and rows differ on purpose. Rows taken from the column count would
    // give multiples of 1/3 and fail the rounding check.
    module.tilesX = 3;
    module.tilesY = 4;
    module.animationType = 1;
    // With the curve at 0 a particle stays at the start of its row, so its position times 4 is the
    // row number itself.
    module.frameOverTime = ModuleCurve(kMinMaxScalar, 0.0f);
    // So many particles make it practically certain that all four rows turn up.
    ParticleSystemParticles p = ModuleParticles(10000, 0.5f);
    p.randomSeed[1] = p.randomSeed[0];
    const std::vector<float> s = SheetPositions(module, p);
    EXPECT_EQ(s[0], s[1]);
    std::set<int> rows;
    for (float v : s)
    {
        const float row = v * 4.0f;
        ASSERT_NEAR(std::round(row), row, 1e-4f) << v;
        rows.insert(static_cast<int>(std::round(row)));
    }
    // An exact set: a missing row fails, and so does a row 4, which a position of 1 would give.
    EXPECT_EQ((std::set<int>{0, 1, 2, 3}), rows);
}

TEST(UVModule, ConsistencyMakesStoredValuesUsable)
{
    struct Case
    {
        const char* name;
        // Row 9 of 4 becomes 3, the last one. Tile counts of 0 and -3 become 1, which leaves 0 as
        // the only row. The types 5 and -1 go to the nearer of 1 and 0.
        int32_t tilesX, tilesY, type, row;
        float cycles, scalar;
        int32_t wantX, wantY, wantType, wantRow;
        float wantCycles, wantScalar;
    } cases[] = {
        {"cycles truncate", 2, 2, 0, 0, 2.7f, 1.0f, 2, 2, 0, 0, 2.0f, 1.0f},
        {"cycles at least one", 2, 2, 0, 0, 0.5f, 1.0f, 2, 2, 0, 0, 1.0f, 1.0f},
        {"row within the rows", 2, 4, 1, 9, 1.0f, 1.0f, 2, 4, 1, 3, 1.0f, 1.0f},
        {"no tiles", 0, -3, 5, -2, 1.0f, 1.0f, 1, 1, 1, 0, 1.0f, 1.0f},
        {"scalar into 0..1", 1, 1, -1, 0, 1.0f, 3.0f, 1, 1, 0, 0, 1.0f, 1.0f},
        {"negative scalar", 1, 1, 0, 0, 1.0f, -2.0f, 1, 1, 0, 0, 1.0f, 0.0f},
    };
    for (const Case& c : cases)
    {
        UVModule module;
        module.tilesX = c.tilesX;
        module.tilesY = c.tilesY;
        module.animationType = c.type;
        module.rowIndex = c.row;
        module.cycles = c.cycles;
        // A constant curve of 0.5 makes the scaled value easy to tell: with the scalar cut from 3
        // to 1 the curve must give 0.5, while forms left from before the cut would give 1.5.
        module.frameOverTime = ModuleCurve(kMinMaxCurve, c.scalar, Line(0.5f, 0.5f));
        module.CheckConsistency();
        int x = 0, y = 0;
        module.GetNumTiles(x, y);
        EXPECT_EQ(c.wantX, x) << c.name;
        EXPECT_EQ(c.wantY, y) << c.name;
        EXPECT_EQ(c.wantType, module.animationType) << c.name;
        EXPECT_EQ(c.wantRow, module.rowIndex) << c.name;
        EXPECT_EQ(c.wantCycles, module.cycles) << c.name;
        EXPECT_EQ(c.wantScalar, module.frameOverTime.scalar) << c.name;
        // The rebuilt forms carry the new scalar.
        EXPECT_NEAR(0.5f * c.wantScalar, module.frameOverTime.polyCurves.max.Evaluate(0.5f), 1e-6f) << c.name;
    }
}

TEST(UVModule, TheDrawShowsTheFramesOfTheSheetPositions)
{
    ParticleTestWorld world;
    ParticleSystem& system = world.MakePlayingSystem();
    system.SetStartLifeTime(4.0f);
    system.Emit(2);
    ParticleSystemParticles& particles = system.GetParticles();
    UVModule& sheet = system.GetUVModule();
    // The module is set up in full but left disabled, so the first draw shows that its settings
    // have no effect until it is enabled.
    sheet.tilesX = sheet.tilesY = 4;
    sheet.animationType = 1;
    sheet.rowIndex = 2;
    sheet.randomRow = false;
    sheet.frameOverTime = ModuleCurve(kMinMaxScalar, 0.5f);
    std::vector<float> positions(2, 0.0f);

    // Disabled: the system answers one tile and the positions are cleared.
    positions[0] = positions[1] = 0.7f;
    // The array starts at 0.7 so that clearing it can be seen. Old positions would otherwise reach
    // the vertices.
    DrawSheet(system, particles, positions);
    EXPECT_EQ(0.0f, positions[0]);

    sheet.SetEnabled(true);
    const std::vector<ParticleSystemVertex> v = DrawSheet(system, particles, positions);
    // Frame 10: left 0.5, bottom 1 - 0.25 - 2 × 0.25; the next frame 11.
    const float want[4][2] = {{0.5f, 0.5f}, {0.75f, 0.5f}, {0.75f, 0.25f}, {0.5f, 0.25f}};
    // These are the corners of the first particle. The rows count from the top of the sheet while
    // v counts from the bottom, so row 2 of 4 spans v from 0.5 down to 0.25.
    for (int c = 0; c < 4; ++c)
    {
        EXPECT_FLOAT_EQ(want[c][0], v[c].uv.x) << c;
        EXPECT_FLOAT_EQ(want[c][1], v[c].uv.y) << c;
        // The next frame lies one tile to the right, and a tile is a quarter of the sheet wide.
        EXPECT_FLOAT_EQ(want[c][0] + 0.25f, v[c].nextFrame.x) << c;
    }
}

TEST(UVModule, HugeTileCountsGiveFinitePositionsAndFramesInsideTheSheet)
{
    ParticleTestWorld world;
    ParticleSystem& system = world.MakePlayingSystem();
    system.SetStartLifeTime(4.0f);
    system.Emit(200);
    ParticleSystemParticles& particles = system.GetParticles();
    // Spreads the ages evenly from 0 to 0.995 of the lifetime, so the curve is read along nearly
    // all of its length.
    for (size_t i = 0; i < particles.array_size(); ++i)
        particles.lifetime[i] = 4.0f * (1.0f - float(i) / 200.0f);
    UVModule& sheet = system.GetUVModule();
    sheet.SetEnabled(true);
    // The sheet has 65536 x 65536 = 2^32 tiles, one more than the largest 32-bit unsigned number,
    // so a product kept in 32 bits would wrap to 0.
    sheet.tilesX = sheet.tilesY = 65536;
    sheet.frameOverTime = ModuleCurve(kMinMaxCurve, 1.0f, Line(0.0f, 1.0f));
    // Covers the whole sheet and the single row, which work out their positions in different ways.
    for (int type : {0, 1})
    {
        sheet.animationType = type;
        std::vector<float> positions(particles.array_size(), 0.0f);
        const std::vector<ParticleSystemVertex> v = DrawSheet(system, particles, positions);
        for (size_t i = 0; i < positions.size(); ++i)
        {
            // Asserted ahead of the range checks so that a NaN or an infinity is reported with the
            // type and particle it came from.
            ASSERT_TRUE(std::isfinite(positions[i])) << type << " " << i;
            EXPECT_GE(positions[i], 0.0f);
            EXPECT_LE(positions[i], 1.0f);
        }
        for (const ParticleSystemVertex& corner : v)
        {
            ASSERT_TRUE(std::isfinite(corner.uv.x) && std::isfinite(corner.uv.y)) << type;
            EXPECT_GE(corner.uv.x, 0.0f) << type;
            EXPECT_LE(corner.uv.x, 1.0f) << type;
            EXPECT_GE(corner.uv.y, 0.0f) << type;
            EXPECT_LE(corner.uv.y, 1.0f) << type;
        }
    }
}
