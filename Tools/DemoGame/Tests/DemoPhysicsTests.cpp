// The demo game's physics settings in the running player core: the loaded
// manager's gravity and layer matrix, and its default material, whose values
// the kit's first material takes.
#include <gtest/gtest.h>

#include <string>

#include "External/PhysX/PxMaterial.h"
#include "External/PhysX/PxScene.h"
#include "Runtime/Dynamics/Dynamics3/PhysicMaterial.h"
#include "Runtime/Dynamics/Dynamics3/PhysicsKitBridge.h"
#include "Runtime/Dynamics/Dynamics3/PhysicsManager.h"
#include "Testing/ChildProcess.h"
#include "Testing/LogCapture.h"
#include "Testing/TestSupport.h"
#include "Tools/DemoGame/DemoPhysics.h"
#include "Tools/DemoGame/Tests/DemoPlayerCore.h"

namespace
{
// Runs in the forked child and hands its findings back as text: a failed check adds its message to
// the report, and an empty text means that every check held. It returns early wherever a later
// line would go through a null pointer.
std::string CheckLoadedPhysics(const std::string& root)
{
    ChildReport report;
    LogCapture log;
    if (!StartDemoPlayerCore(AppendPathName(root, "Contents/Resources/Data"), root))
        return "the player core did not start";
    // The search text leaves out the first letter so that both "Physics" and "physics" match.
    for (const std::string& line : log.Errors())
        report.Check(line.find("hysic") == std::string::npos, "a physics error: " + line);
    PhysicsManager* manager = GetPhysicsManagerPtr();
    report.Check(manager != nullptr && gPhysicsScene != nullptr, "the physics settings and the scene");
    if (manager == nullptr || gPhysicsScene == nullptr)
        return report.Text();
    report.Equal(gPhysicsScene->getGravity().y, -9.81f, "the scene's gravity");
    const dynamic_array<UInt32>& matrix = manager->GetLayerCollisionMatrix();
    report.Equal(matrix.size(), size_t(32), "the matrix's words");
    for (int a = 0; a < 32; ++a)
    {
        for (int b = 0; b < 32; ++b)
        {
            // Layers 8 and 9 are the one pair that does not collide, and the matrix stores it
            // twice: word 8 has bit 9 clear (0xFFFFFDFF) and word 9 has bit 8 clear (0xFFFFFEFF).
            // The other words are all ones, a layer's own bit included.
            const bool apart = (a == 8 && b == 9) || (a == 9 && b == 8);
            if (((matrix[a] >> b) & 1u) != (apart ? 0u : 1u))
                report.Check(false, "layers " + std::to_string(a) + " and " + std::to_string(b));
        }
    }
    PhysicMaterial* material = dynamic_pptr_cast<PhysicMaterial*>(manager->GetDefaultMaterial());
    report.Check(material != nullptr, "the default material loads");
    if (material == nullptr)
        return report.Text();
    report.Equal(std::string(material->GetName()), std::string(kDemoPhysicMaterialName), "its name");
    report.Equal(material->GetDynamicFriction(), 0.3f, "its dynamic friction");
    report.Equal(material->GetStaticFriction(), 0.3f, "its static friction");
    report.Equal(material->GetBounciness(), 0.2f, "its bounciness");
    report.Check(material->GetPxMaterial() != nullptr, "its kit material");
    physx::PxMaterial* first = PhysicsManager::GetDefaultPxMaterial();
    // Read from the kit's object and not from the manager's material, so this shows that the
    // values got through to the kit.
    report.Check(first != nullptr && first->getDynamicFriction() == 0.3f && first->getStaticFriction() == 0.3f &&
                     first->getRestitution() == 0.2f,
                 "the kit's first material has its values");
    return report.Text();
}
} // namespace

TEST(DemoPhysics, TheSettingsAndTheDefaultMaterialLoadAndReachTheKit)
{
    const std::string root = AppendPathName(GetTestHome(), "demo-physics");
    ASSERT_TRUE(WriteDemoGameInChild(AppendPathName(root, "Contents/Resources/Data")));
    // The exit code is checked beside the report, since a child that dies early could leave no
    // text behind.
    const ChildResult result = RunInChild([&] { return CheckLoadedPhysics(root); });
    EXPECT_EQ(0, result.exitCode);
    EXPECT_EQ("", result.report);
}
