// Writes the seed corpus of fuzz_cooked_mesh with the kit's own cooker: a
// box and a round mesh, each baked as a triangle mesh and as a convex mesh
// through the physics module, as a mesh file stores them.
// Usage: make_seeds_cooked_mesh <corpus folder>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "Fuzz/FuzzSeedWriter.h"
#include "Fuzz/FuzzSupport.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Dynamics/Dynamics3/PhysicsModuleRegistration.h"
#include "Runtime/Interfaces/IPhysics.h"

namespace
{
Mesh* MakeMesh(const std::vector<Vector3f>& vertices, const std::vector<uint16_t>& triangles)
{
    Mesh* mesh = static_cast<Mesh*>(Object::Produce(CLASS_Mesh, 0, kMemBaseObject, kCreateRegistered));
    mesh->SetVertices(vertices.data(), vertices.size());
    mesh->SetSubMeshCount(1);
    mesh->SetIndices(triangles.data(), static_cast<uint32_t>(triangles.size()), 0, kPrimitiveTriangles);
    return mesh;
}

Mesh* Box()
{
    std::vector<Vector3f> corners;
    for (int i = 0; i < 8; ++i)
        corners.push_back(Vector3f((i & 1) ? 0.5f : -0.5f, (i & 2) ? 0.5f : -0.5f, (i & 4) ? 0.5f : -0.5f));
    return MakeMesh(corners, {0, 2, 1, 1, 2, 3, 4, 5, 6, 5, 7, 6, 0, 1, 4, 1, 5, 4, 2, 6, 3, 3, 6, 7, 0, 4, 2, 2, 4, 6, 1, 3, 5, 3, 7, 5});
}

// A sphere of 8 rings of 12 vertices between its poles.
Mesh* Round()
{
    std::vector<Vector3f> vertices{Vector3f(0.0f, 1.0f, 0.0f)};
    const int rings = 8, sides = 12;
    for (int r = 1; r <= rings; ++r)
    {
        const float polar = 3.14159265f * r / (rings + 1);
        for (int s = 0; s < sides; ++s)
        {
            const float around = 6.2831853f * s / sides;
            vertices.push_back(Vector3f(std::sin(polar) * std::cos(around), std::cos(polar), std::sin(polar) * std::sin(around)));
        }
    }
    vertices.push_back(Vector3f(0.0f, -1.0f, 0.0f));
    const uint16_t bottom = static_cast<uint16_t>(vertices.size() - 1);
    std::vector<uint16_t> triangles;
    auto at = [&](int r, int s) { return static_cast<uint16_t>(1 + (r - 1) * sides + (s % sides)); };
    for (int s = 0; s < sides; ++s)
    {
        triangles.insert(triangles.end(), {0, at(1, s + 1), at(1, s)});
        triangles.insert(triangles.end(), {bottom, at(rings, s), at(rings, s + 1)});
        for (int r = 1; r < rings; ++r)
            triangles.insert(triangles.end(), {at(r, s), at(r, s + 1), at(r + 1, s), at(r, s + 1), at(r + 1, s + 1), at(r + 1, s)});
    }
    return MakeMesh(vertices, triangles);
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: make_seeds_cooked_mesh <corpus folder>\n");
        return 2;
    }
    InitializeFuzzEngine(kFuzzWithClasses);
    // The kit starts among the classes' set-up.
    Orvik::GameObject::InitializeMessageIdentifiers();
    Object::CallInitializeClass();
    // The module's interface, as the module table publishes it in the player.
    if (GetIPhysics() == nullptr)
        InitializeModule_Physics();
    IPhysics* physics = GetIPhysics();
    if (physics == nullptr)
    {
        std::fprintf(stderr, "make_seeds_cooked_mesh: no physics module\n");
        return 1;
    }
    const std::string folder = argv[1];
    bool ok = true;
    struct Named
    {
        const char* name;
        Mesh* mesh;
    };
    for (const Named& named : {Named{"box", Box()}, Named{"round", Round()}})
    {
        for (bool convex : {false, true})
        {
            dynamic_array<uint8_t> bytes(kMemTempAlloc);
            physics->BakeNxMeshStreamFromOrvikMesh(*named.mesh, convex, false, bytes);
            ok = !bytes.empty() && ok;
            ok = WriteSeedFile(folder + "/" + named.name + (convex ? "_convex" : "_triangles"),
                               std::vector<uint8_t>(bytes.begin(), bytes.end())) &&
                 ok;
        }
        DestroySingleObject(named.mesh);
    }
    return ok ? 0 : 1;
}
