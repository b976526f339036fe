/*
 * Makes one default physic material on first use and keeps it in a file static, so a later set-up
 * with another writer adds the same object under the same ID. Set-up also gives the manager its
 * gravity, that material and its layer matrix; release destroys the material and clears the
 * pointer.
 */
#include "Tools/DemoGame/DemoPhysics.h"

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Dynamics/Dynamics3/PhysicMaterial.h"
#include "Runtime/Dynamics/Dynamics3/PhysicsManager.h"
#include "Tools/GameBuilderSupport/GameBuilderSupport.h"
#include "Tools/SerializedFileWriter/SerializedFileWriter.h"

const char* const kDemoPhysicMaterialName = "DemoPhysicMaterial";

namespace
{
PhysicMaterial* s_DemoPhysicMaterial = nullptr;
} // namespace

void SetUpDemoPhysics(SerializedFileWriter& writer, PhysicsManager& manager)
{
    if (s_DemoPhysicMaterial == nullptr)
    {
        s_DemoPhysicMaterial = static_cast<PhysicMaterial*>(ProduceBuilderObject(CLASS_PhysicMaterial));
        if (s_DemoPhysicMaterial == nullptr)
            return;
        s_DemoPhysicMaterial->Reset();
        s_DemoPhysicMaterial->SetName(kDemoPhysicMaterialName);
        s_DemoPhysicMaterial->SetDynamicFriction(0.3f);
        s_DemoPhysicMaterial->SetStaticFriction(0.3f);
        s_DemoPhysicMaterial->SetBounciness(0.2f);
    }
    writer.AddObject(kDemoPhysicMaterialLocalID, *s_DemoPhysicMaterial);

    manager.SetGravity(Vector3f(0.0f, -9.81f, 0.0f));
    manager.SetDefaultMaterial(s_DemoPhysicMaterial);
    dynamic_array<UInt32>& matrix = manager.GetLayerCollisionMatrixMutable();
    // Row a holds one bit per layer it meets, so the pair is cleared in both rows to keep the
    // matrix symmetric: row 8 loses bit 9, row 9 bit 8.
    const int a = kDemoNonCollidingLayers[0], b = kDemoNonCollidingLayers[1];
    matrix[a] &= ~(1u << b);
    matrix[b] &= ~(1u << a);
}

void ReleaseDemoPhysicsAssets()
{
    if (s_DemoPhysicMaterial != nullptr)
        DestroySingleObject(s_DemoPhysicMaterial);
    s_DemoPhysicMaterial = nullptr;
}
