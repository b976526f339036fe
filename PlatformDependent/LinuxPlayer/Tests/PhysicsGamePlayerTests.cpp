// The real batch player on the demo scene with the physics scene's objects
// added (a static ground, five stacked boxes, a ramp, a trigger gate, a
// sphere, a capsule and a body with a child box, each with its renderer;
// behind them a hinged door, a chain on spring joints, a limb on a character
// joint and a convex mesh ball on a concave mesh ramp; over them a flag of
// cloth; in front a crate pushed by a constant force, and a car on wheel
// colliders on a ramp of its own and a character controller):
// the scene loads with all of them, the sphere rolls down the ramp through
// the gate with the messages its script and the gate's log, step by step as
// the capture frame rate makes them; the same script walks the character
// round a square, drives the car, casts the camera's pointer ray and blows
// the stack apart at the last frame, its hits and positions logged; the
// player ends as the demo does, and no engine message is logged. The
// windowed player (under an Xvfb of the test's own) shows the boxes stacked
// where they settled in its far screenshot, the car on its ramp, driven up
// it, beside the walking character, and behind them the spheres dropped onto
// the terrain, resting on it and against its trees, the flag hanging in its
// wind and the crate pushed along; the threaded device client draws the
// same frame.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "PlatformDependent/LinuxPlayer/Tests/DemoGameFolder.h"
#include "PlatformDependent/LinuxPlayer/Tests/PlayerChildHelpers.h"
#include "PlatformDependent/LinuxPlayer/Tests/ScreenshotGolden.h"
#include "Testing/ChildProcess.h"
#include "Testing/TestSupport.h"
#include "Testing/XvfbEnvironment.h"

namespace
{
using namespace playerchild;

const ::testing::Environment* const s_PhysicsXvfb = ::testing::AddGlobalTestEnvironment(new XvfbEnvironment);

// The camera and eleven objects at the root, and the body's child; the
// door, the chain's anchor and three links, the shoulder and limb, the mesh
// ramp and the mesh ball; the car's ramp, the car with its body box and four
// wheels, the character with its mark; the terrain's: itself, four dropped
// spheres, its trees' six marks and the tree prefab's three objects; the
// flag and the crate.
const int kPhysicsSceneGameObjectCount = 13 + 9 + 9 + 1 + 4 + 6 + 3 + 2;

// The script's messages, stays and positions left out, in their order: the
// sphere and the gate; what the camera's pointer ray hits and its explosion
// under the stack; the character's first touch of the ground as it walks
// its square, and the car's touches of its ramp as it drives up it.
const char* const kExpectedMessages[] = {
    "DemoPhysics Demo Physics Sphere OnCollisionEnter Demo Physics Ramp step 1",
    "DemoPhysics Demo Physics Camera points at Demo Physics Ground frame 1",
    "DemoPhysics Demo Physics Character OnControllerColliderHit Demo Physics Ground step 1",
    "DemoPhysics Demo Physics Gate OnTriggerEnter Demo Physics Sphere step 16",
    "DemoPhysics Demo Physics Sphere OnTriggerEnter Demo Physics Gate step 16",
    "DemoPhysics Demo Physics Gate OnTriggerExit Demo Physics Sphere step 47",
    "DemoPhysics Demo Physics Sphere OnTriggerExit Demo Physics Gate step 47",
    "DemoPhysics Demo Physics Sphere OnCollisionEnter Demo Physics Ground step 49",
    "DemoPhysics Demo Physics Sphere OnCollisionExit Demo Physics Ramp step 50",
    "DemoPhysics Demo Physics Car OnCollisionEnter Demo Physics Car Ramp step 54",
    "DemoPhysics Demo Physics Car OnCollisionExit Demo Physics Car Ramp step 56",
    "DemoPhysics Demo Physics Car OnCollisionEnter Demo Physics Car Ramp step 57",
    "DemoPhysics Demo Physics Car OnCollisionExit Demo Physics Car Ramp step 60",
    "DemoPhysics Demo Physics Camera explosion frame 60 bodies 5",
};

// Where the scripted character (0.6 units a side of its square, the first
// frame's move without elapsed time) and the car are every 20 frames.
struct ExpectedPosition
{
    const char* line;
    float x, y, z;
};
const ExpectedPosition kExpectedPositions[] = {
    {"DemoPhysics Demo Physics Car at frame 20", 2.55f, 1.33f, 18.04f},
    {"DemoPhysics Demo Physics Character at frame 20", 4.57f, 1.08f, 13.5f},
    {"DemoPhysics Demo Physics Car at frame 40", 2.7f, 1.37f, 18.56f},
    {"DemoPhysics Demo Physics Character at frame 40", 4.57f, 1.08f, 14.1f},
    {"DemoPhysics Demo Physics Car at frame 60", 2.95f, 0.93f, 19.41f},
    {"DemoPhysics Demo Physics Character at frame 60", 3.97f, 1.08f, 14.1f},
};
constexpr float kPositionTolerance = 0.05f;

// The script's lines of the log, how many of them are the gate's stays, and
// the logged positions apart.
std::vector<std::string> PhysicsMessages(const std::string& text, int& gateStays, std::vector<std::string>* positions = nullptr)
{
    std::vector<std::string> lines;
    gateStays = 0;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line))
    {
        if (line.rfind("DemoPhysics ", 0) != 0)
            continue;
        if (line.find("OnTriggerStay") != std::string::npos || line.find("OnCollisionStay") != std::string::npos)
            gateStays += line.rfind("DemoPhysics Demo Physics Gate OnTriggerStay", 0) == 0;
        else if (line.find(" at frame ") != std::string::npos)
        {
            if (positions != nullptr)
                positions->push_back(line);
        }
        else
            lines.push_back(line);
    }
    return lines;
}
} // namespace

TEST(PhysicsGame, TheBatchPlayerLoadsTheBodiesAndCollidersWithoutAnError)
{
    const std::string& root = BuiltSceneGameRoot("physicsgame", {"--physics-scene"});
    const std::string log = root + "/player.log";
    const int status = RunProgram({root + "/Game/OrvikPlayer", "-batchmode", "-logfile", log}, root + "/output.txt", root);
    const std::string text = ReadText(log);
    EXPECT_EQ(0, status) << text;
    EXPECT_NE(std::string::npos, text.find("First scene loaded: mainData (" +
                                           std::to_string(kDemoSceneGameObjectCount + kPhysicsSceneGameObjectCount) + " game objects)\n"))
        << text;
    int gateStays = 0;
    std::vector<std::string> positions;
    EXPECT_EQ(PhysicsMessages(text, gateStays, &positions),
              std::vector<std::string>(std::begin(kExpectedMessages), std::end(kExpectedMessages)));
    ASSERT_EQ(std::size(kExpectedPositions), positions.size()) << text;
    for (size_t i = 0; i < positions.size(); ++i)
    {
        const ExpectedPosition& expected = kExpectedPositions[i];
        float x = 0.0f, y = 0.0f, z = 0.0f;
        const std::string& line = positions[i];
        ASSERT_EQ(0u, line.rfind(expected.line, 0)) << line;
        ASSERT_EQ(3, std::sscanf(line.c_str() + std::strlen(expected.line), " (%f, %f, %f)", &x, &y, &z)) << line;
        EXPECT_NEAR(expected.x, x, kPositionTolerance) << line;
        EXPECT_NEAR(expected.y, y, kPositionTolerance) << line;
        EXPECT_NEAR(expected.z, z, kPositionTolerance) << line;
    }
    // One stay in every step from the enter's to the one before the exit's.
    EXPECT_EQ(gateStays, 31);
    EXPECT_EQ(std::string::npos, text.find("Could not create actor")) << text;
    EXPECT_EQ(std::string::npos, text.find("Infinity or nan")) << text;
    EXPECT_EQ(std::string::npos, text.find("WheelCollider requires")) << text;
    EXPECT_EQ(std::string::npos, text.find("CharacterController settings are invalid.")) << text;
    ExpectOnlyScriptMessagesNameASource(text);
}

// The demo driver's far screenshot (its 50th frame, one fixed step a frame)
// through the physics scene's own camera: the five boxes stand stacked on the
// ground beside the ramp, the car drives up its own ramp on its four wheels,
// front wheels turned, beside the character walking its square at its foot, and behind them the door stands turned open on its
// hinge, the chain hangs from its anchor, the limb from its shoulder and the
// ball lies by the mesh ramp, all in the shared flat material; behind them
// the green terrain, its trees' marks, and the four spheres on its flat and
// against two trunks; over the capsule the flag hangs from its pinned top
// row, blown out of its plane, and in front the crate has slid to the left.
// The threaded device client draws the same frame, and in both runs the
// physics camera's pick names the middle box under a pointer held over it.
TEST(PhysicsGame, TheWindowedPlayerShowsTheStackedBoxesTheJointsTheFlagTheCrateAndTheSpheresOnTheTerrain)
{
    const std::string& root = BuiltSceneGameRoot("physicsgame", {"--physics-scene"});
    const std::string shot = GameDataFile(root, "DemoScreenshotFar.png");
    for (const char* threading : {"-force-gfx-st", "-force-gfx-mt"})
    {
        SCOPED_TRACE(threading);
        std::filesystem::remove(shot);
        // Only frame 50's screenshot is compared: the driver quits a few
        // frames after it rather than at its own 60.
        const WindowedRun run = RunWindowedGame(root, "physics", threading, {"-demo-quit-frame", "53"});
        EXPECT_EQ(0, run.status) << run.text;
        EXPECT_NE(std::string::npos, run.text.find("DemoDriver asked for the far screenshot\n")) << run.text;
        EXPECT_EQ(std::string::npos, run.text.find("Could not create actor")) << run.text;
        // The physics camera's pick under a pointer over the middle box.
        EXPECT_NE(std::string::npos, run.text.find("DemoPhysicsPick Demo Physics Box 2\n")) << run.text;
        EXPECT_EQ("", CompareScreenshotWithGolden(shot, "PlatformDependent/LinuxPlayer/Tests/Data/DemoPhysicsScreenshot.png", 2, 32));
    }
}
