// What the lit-scene GL tests of the camera share: the built-in shader
// sources read from the source tree and a unit cube with normals.
#pragma once

#include <cmath>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Testing/BlitCopyTestSupport.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"
#include "Testing/GLTestSupport.h"

// The text of a shader of Tools/BuiltinResources.
inline std::string ReadBuiltinShaderSource(const char* name)
{
    std::ifstream in(SourceTreePath(std::string("Tools/BuiltinResources/") + name));
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// A unit cube centred on the origin, four vertices a face with its normal,
// clockwise seen from outside (u x v points along n), the front faces.
inline void BuildLitTestCube(Mesh& mesh)
{
    std::vector<Vector3f> positions, normals;
    std::vector<uint16_t> indices;
    const Vector3f axes[3] = {Vector3f(1, 0, 0), Vector3f(0, 1, 0), Vector3f(0, 0, 1)};
    for (int axis = 0; axis < 3; ++axis)
    {
        for (float sign : {1.0f, -1.0f})
        {
            const Vector3f n = axes[axis] * sign;
            const Vector3f u = axes[(axis + 1) % 3] * sign;
            const Vector3f v = axes[(axis + 2) % 3];
            const uint16_t base = uint16_t(positions.size());
            for (int corner = 0; corner < 4; ++corner)
            {
                const float su = (corner == 1 || corner == 2) ? 1.0f : -1.0f;
                const float sv = corner >= 2 ? 1.0f : -1.0f;
                positions.push_back((n + u * su + v * sv) * 0.5f);
                normals.push_back(n);
            }
            indices.insert(indices.end(), {base, uint16_t(base + 1), uint16_t(base + 2), base, uint16_t(base + 2), uint16_t(base + 3)});
        }
    }
    mesh.SetVertices(positions.data(), positions.size());
    mesh.SetNormals(normals.data(), normals.size());
    mesh.SetIndices(indices.data(), uint32_t(indices.size()), 0, kPrimitiveTriangles);
    mesh.AwakeFromLoad(kAwakeCreatedFromCode);
}

// A sphere of radius 0.5 centred on the origin, 16 rings of 24 segments with
// their normals.
inline void BuildLitTestSphere(Mesh& mesh)
{
    const int rings = 16, segments = 24;
    std::vector<Vector3f> positions, normals;
    std::vector<uint16_t> indices;
    for (int r = 0; r <= rings; ++r)
    {
        for (int s = 0; s <= segments; ++s)
        {
            const float theta = 3.1415927f * float(r) / rings, phi = 6.2831853f * float(s) / segments;
            const Vector3f n(std::sin(theta) * std::cos(phi), std::cos(theta), std::sin(theta) * std::sin(phi));
            positions.push_back(n * 0.5f);
            normals.push_back(n);
        }
    }
    for (int r = 0; r < rings; ++r)
    {
        for (int s = 0; s < segments; ++s)
        {
            const uint16_t a = uint16_t(r * (segments + 1) + s), b = uint16_t(a + segments + 1);
            indices.insert(indices.end(), {a, uint16_t(a + 1), b, uint16_t(a + 1), uint16_t(b + 1), b});
        }
    }
    mesh.SetVertices(positions.data(), positions.size());
    mesh.SetNormals(normals.data(), normals.size());
    mesh.SetIndices(indices.data(), uint32_t(indices.size()), 0, kPrimitiveTriangles);
    mesh.AwakeFromLoad(kAwakeCreatedFromCode);
}

// A unit plane centred on the origin facing up (y), its UV set `uvSet`
// spanning [0, 1]^2.
inline void BuildLitTestPlane(Mesh& mesh, int uvSet)
{
    std::vector<Vector3f> positions, normals;
    std::vector<Vector2f> uv;
    for (int corner = 0; corner < 4; ++corner)
    {
        const float su = (corner == 1 || corner == 2) ? 1.0f : -1.0f;
        const float sv = corner >= 2 ? 1.0f : -1.0f;
        positions.push_back(Vector3f(sv * 0.5f, 0.0f, su * 0.5f));
        normals.push_back(Vector3f(0, 1, 0));
        uv.push_back(Vector2f((sv + 1.0f) * 0.5f, (su + 1.0f) * 0.5f));
    }
    const uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
    mesh.SetVertices(positions.data(), positions.size());
    mesh.SetNormals(normals.data(), normals.size());
    mesh.SetUv(uvSet, uv.data(), uv.size());
    mesh.SetIndices(indices, 6, 0, kPrimitiveTriangles);
    mesh.AwakeFromLoad(kAwakeCreatedFromCode);
}
