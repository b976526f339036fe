// Where on the emitter new particles start and which way they leave: a
// sphere, hemisphere, cone, box, circle, line or a mesh ("type").
#pragma once

#include <cstdint>

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Random/Random.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/ParticleSystem/Modules/ParticleSystemModule.h"
#include "Runtime/Utilities/LinkedList.h"
#include "Runtime/Utilities/dynamic_array.h"

class Matrix4x4f;
class Mesh;
class MinMaxAABB;
class ParticleSystem;
class ParticleSystemParticles;

// One vertex of the emitting mesh as the mesh shapes sample it.
struct ParticleSystemEmitterMeshVertex
{
    Vector3f position;
    Vector3f normal;
    ColorRGBA32 color;
};

// One triangle of the emitting mesh with its area.
struct MeshTriangleData
{
    float area;
    uint16_t indices[3];
};

// The triangle order of the caches: the larger area first.
inline bool CompareMeshTriangleData(const MeshTriangleData& a, const MeshTriangleData& b)
{
    return a.area > b.area;
}

enum MeshPlacementMode
{
    kMeshPlaceVertex = 0,
    kMeshPlaceEdge = 1,
    kMeshPlaceTriangle = 2,
};

// An area-weighted point on a triangle (or, onEdge, on one of its edges
// i0-i2 and i1-i2) of the sorted triangles.
void GetPositionMesh(Vector3f& position, Vector3f& normal, ColorRGBA32& color, const ParticleSystemEmitterMeshVertex* vertices,
                     int vertexCount, const MeshTriangleData* triangles, float totalArea, int triangleCount, Rand& random, bool onEdge);

class ShapeModule : public ParticleSystemModule
{
public:
    enum
    {
        kSphereVolume = 0,
        kSphereSurface = 1,
        kHemisphereVolume = 2,
        kHemisphereSurface = 3,
        kConeBase = 4,
        kBoxVolume = 5,
        kMesh = 6,
        kConeBaseRim = 7,
        kConeVolume = 8,
        kConeSurface = 9,
        kCircleArea = 10,
        kCircleRim = 11,
        kLine = 12,
        kShapeTypeCount = 13,
    };

    ShapeModule();
    ShapeModule(const ShapeModule&) = delete;
    ShapeModule& operator=(const ShapeModule&) = delete;

    void AwakeFromLoad(ParticleSystem* system, const ParticleSystemReadOnlyState& readOnlyState);
    void ResetSeed(const ParticleSystemReadOnlyState& readOnlyState);
    Rand& GetRandom() { return m_Random; }
    // The mesh reference when it resolves to a mesh; null otherwise.
    Object* GetMeshObject() const;
    // The emitting mesh changed: the caches are read again (after the
    // particle jobs, which sample them, have finished).
    void DidModifyMeshData();
    // The emitting mesh went away: mesh emission stops.
    void DidDeleteMesh();
    // Leaves the mesh's user list.
    void MainThreadCleanup();

    // Places particles [fromIndex, end) on the shape and turns their
    // velocities into its directions, keeping their speeds.
    void Start(const ParticleSystemReadOnlyState& readOnlyState, const ParticleSystemState& state, ParticleSystemParticles& particles,
               const Matrix4x4f& emitMatrix, size_t fromIndex, float t);
    // The box of the start positions and their travels over distanceRange
    // (the least and the most a particle travels).
    void CalculateProceduralBounds(MinMaxAABB& bounds, const Vector3f& scale, Vector2f distanceRange) const;
    // One shaped position and direction into particle index.
    static void EmitterStoreData(const Matrix4x4f& emitMatrix, const Vector3f& scale, ParticleSystemParticles& particles, size_t index,
                                 const Vector3f& position, Vector3f direction, Rand& random, bool randomDirection);

    // What the mesh shapes sample (tests read them).
    const dynamic_array<ParticleSystemEmitterMeshVertex>& GetVertexCache() const { return m_VertexCache; }
    const dynamic_array<MeshTriangleData>& GetTriangleCache() const { return m_TriangleCache; }
    float GetTotalArea() const { return m_TotalArea; }
    const Mesh* GetCachedMesh() const { return m_CachedMesh; }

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
    float GetConeAngleRadians() const;
    void StartFromMesh(const ParticleSystemState& state, ParticleSystemParticles& particles, const Matrix4x4f& emitMatrix,
                       size_t fromIndex);
    void RebuildMeshCaches();
    void ClearMeshCaches();
    void GetMeshLocalBounds(Vector3f& pmin, Vector3f& pmax) const;

    Mesh* m_CachedMesh;
    dynamic_array<ParticleSystemEmitterMeshVertex> m_VertexCache;
    dynamic_array<MeshTriangleData> m_TriangleCache;
    float m_TotalArea;
    ListNode<Object> m_MeshNode;
    ParticleSystem* m_System;
    Rand m_Random;
};
