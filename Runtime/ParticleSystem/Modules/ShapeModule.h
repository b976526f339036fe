// Where on the emitter new particles start and which way they leave: a
// sphere, hemisphere, cone, box, circle, line or a mesh ("type").
#pragma once

#include <cstdint>

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Math/Random/Random.h"
#include "Runtime/ParticleSystem/Modules/ParticleSystemModule.h"

class Mesh;
class ParticleSystem;

class ShapeModule : public ParticleSystemModule
{
public:
    enum
    {
        kShapeTypeCount = 13,
        kConeBase = 4,
    };

    ShapeModule();

    void AwakeFromLoad(ParticleSystem* system, const ParticleSystemReadOnlyState& readOnlyState);
    void ResetSeed(const ParticleSystemReadOnlyState& readOnlyState);
    // The mesh reference when it resolves to a mesh; null otherwise.
    Object* GetMeshObject() const;
    // The emitting mesh changed or went away: what the caches of the mesh
    // shapes hang on.
    void DidModifyMeshData() {}
    void DidDeleteMesh() {}
    void MainThreadCleanup() {}

    // "type" 0 … 12, "placementMode" 0 … 2, "angle" 0 … 90, "radius" at
    // least 0.01, the lengths at least 0, "arc" 0 … 360 (NaN the lower end).
    void CheckConsistency();

    static const char* GetTypeString() { return "ShapeModule"; }
    static constexpr bool MightContainPPtr() { return true; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        ParticleSystemModule::Transfer(transfer);
        transfer.SetVersion(2);
        if constexpr (!TransferFunction::IsRemapPPtrTransfer())
        {
            transfer.Transfer(type, "type");
            transfer.Transfer(radius, "radius");
            transfer.Transfer(angle, "angle");
            transfer.Transfer(length, "length");
            transfer.Transfer(boxX, "boxX");
            transfer.Transfer(boxY, "boxY");
            transfer.Transfer(boxZ, "boxZ");
            transfer.Transfer(arc, "arc");
            transfer.Transfer(placementMode, "placementMode");
        }
        transfer.TransferWithTypeString(mesh, "m_Mesh", "PPtr<Mesh>", kNoTransferFlags);
        if constexpr (!TransferFunction::IsRemapPPtrTransfer())
        {
            transfer.Transfer(randomDirection, "randomDirection");
            transfer.Align();
            // Cone bases of the first version always started in random directions.
            if constexpr (TransferFunction::IsReading())
            {
                if (transfer.IsOldVersion(1) && type == kConeBase)
                    randomDirection = true;
            }
        }
    }

    int32_t type;
    float radius;
    float angle;
    float length;
    float boxX, boxY, boxZ;
    float arc;
    int32_t placementMode;
    PPtr<Object> mesh; // a "PPtr<Mesh>", checked on use
    bool randomDirection;

private:
    Rand m_Random;
};
