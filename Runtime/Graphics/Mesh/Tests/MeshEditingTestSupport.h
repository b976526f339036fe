// What the editing, combining and optimising tests share: a fixture that owns
// its meshes and users, and meshes built through the editing interface.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "Runtime/Graphics/Mesh/Tests/MeshTestSupport.h"

struct MeshEditingTest : ::testing::Test
{
    MeshEditingTest() { MeshMessages().clear(); }
    ~MeshEditingTest() override
    {
        for (Object* object : objects)
            DestroyObject(*object);
    }
    Mesh& Make(const char* name = "Edited")
    {
        Mesh& mesh = NewMesh(name);
        objects.push_back(&mesh);
        return mesh;
    }
    MeshUser& User(Mesh& mesh, const char* label = "u")
    {
        MeshUser& user = NewMeshUser(label);
        objects.push_back(&user);
        mesh.AddObjectUser(user.node);
        return user;
    }
    RecordingDeviceScope scope;
    std::vector<Object*> objects;
};

// Positions through SetVertices, then one triangle submesh through SetIndices.
inline void BuildMesh(Mesh& mesh, const std::vector<Vector3f>& positions, const std::vector<uint32_t>& triangles)
{
    mesh.SetVertices(positions.data(), positions.size());
    mesh.SetIndices(triangles.data(), uint32_t(triangles.size()), 0, kPrimitiveTriangles);
}

// A unit cube of 24 vertices (four per face, outward normals, UVs) and 36 indices.
void BuildCube(Mesh& mesh, bool withColors = false);

inline std::vector<uint32_t> Triangles(const Mesh& mesh, uint32_t submesh)
{
    dynamic_array<uint32_t> out;
    mesh.GetTriangles(out, submesh);
    return std::vector<uint32_t>(out.begin(), out.end());
}

std::vector<Vector3f> ReadNormals(const Mesh& mesh);
