/*
 * Builds a unit cube through the mesh's editing calls and reads normals back as a vector, giving
 * the tests known geometry to compare with. Each face has its own four vertices, so normals and
 * texture coordinates stay separate at the edges.
 */
#include "Runtime/Graphics/Mesh/Tests/MeshEditingTestSupport.h"

void BuildCube(Mesh& mesh, bool withColors)
{
    std::vector<Vector3f> positions, normals;
    std::vector<Vector2f> uvs;
    std::vector<ColorRGBA32> colors;
    std::vector<uint32_t> indices;
    const Vector3f axes[3] = {Vector3f(1, 0, 0), Vector3f(0, 1, 0), Vector3f(0, 0, 1)};
    for (int axis = 0; axis < 3; ++axis)
    {
        for (float sign : {1.0f, -1.0f})
        {
            const Vector3f n = axes[axis] * sign;
            // The sign goes into u as well as n, so u cross v equals n on both faces of an axis:
            // for -x, -y cross +z is -x. Otherwise the negative faces would wind inwards.
            const Vector3f u = axes[(axis + 1) % 3] * sign;
            const Vector3f v = axes[(axis + 2) % 3];
            const uint32_t base = uint32_t(positions.size());
            const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
            for (const auto& c : corners)
            {
                positions.push_back((n + u * c[0] + v * c[1]) * 0.5f);
                normals.push_back(n);
                uvs.push_back(Vector2f(c[0] * 0.5f + 0.5f, c[1] * 0.5f + 0.5f));
                colors.push_back(ColorRGBA32(uint8_t(60 * axis), uint8_t(sign > 0 ? 200 : 90), 30, 255));
            }
            indices.insert(indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
        }
    }
    mesh.SetVertices(positions.data(), positions.size());
    mesh.SetNormals(normals.data(), normals.size());
    mesh.SetUv(0, uvs.data(), uvs.size());
    if (withColors)
        mesh.SetColors(colors.data(), colors.size());
    mesh.SetIndices(indices.data(), uint32_t(indices.size()), 0, kPrimitiveTriangles);
}

std::vector<Vector3f> ReadNormals(const Mesh& mesh)
{
    std::vector<Vector3f> normals(mesh.GetVertexCount());
    if (!normals.empty())
        mesh.ExtractNormalArray(normals.data());
    return normals;
}
