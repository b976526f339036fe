// The real batch player on the demo scene with the physics scene's objects
// added (a static ground, five stacked boxes, a sphere, a capsule and a body
// with a child box, each with its renderer): the scene loads with all of them,
// the player ends as the demo does, and no engine message is logged.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "PlatformDependent/LinuxPlayer/Tests/DemoGameFolder.h"
#include "PlatformDependent/LinuxPlayer/Tests/PlayerChildHelpers.h"
#include "Testing/ChildProcess.h"
#include "Testing/TestSupport.h"

namespace
{
using namespace playerchild;

// Nine objects at the root and the body's child.
const int kPhysicsSceneGameObjectCount = 10;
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
    EXPECT_EQ(std::string::npos, text.find("Could not create actor")) << text;
    EXPECT_EQ(std::string::npos, text.find("Infinity or nan")) << text;
    ExpectOnlyScriptMessagesNameASource(text);
}
