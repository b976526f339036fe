// The two meshes skyboxes are drawn with, built once and shared by every
// camera: six unit quads around the origin (face i drawn by pass i of a
// six-sided material) and a tessellated unit sphere whose vertices carry
// their own direction as a 3-component first texture coordinate, with extra
// triangles in the band around the horizon. Also the shared cube-face table.
// Main thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "Runtime/Math/Vector3.h"

class VertexBuffer;
class VertexDeclaration;

// Per cube face (+X, -X, +Y, -Y, +Z, -Z): the face's horizontal and vertical
// image directions, then the negated face direction.
extern const Vector3f kCubemapOrthoBases[6][3];

class SkyboxGenerator
{
public:
    // 24 bytes: position, colour (RGBA bytes), texture coordinate.
    struct SixFaceVertex
    {
        float x, y, z;
        uint32_t color;
        float u, v;
    };
    // 28 bytes: position, colour (always white), direction equal to the position.
    struct CubemapSkyboxVertex
    {
        Vector3f position;
        uint32_t color;
        Vector3f direction;
    };
    static const int kSixFaceVertexCount = 36;
    static const uint32_t kSkyboxChannels = 13;

    // The 36 six-face vertices (face i at 6i..6i+5).
    static const SixFaceVertex* GetSixFaceVertices();
    // The sphere: the octahedron subdivided three times, refined twice near the horizon.
    static void BuildCubemapSkyboxVertices(std::vector<CubemapSkyboxVertex>& out);

    // The device buffers, made on first use (null without a device).
    static VertexBuffer* GetSixFaceSkyboxVBO();
    static VertexDeclaration* GetSixFaceSkyboxVertexDeclaration(uint32_t channels);
    static VertexBuffer* GetCubemapSkyboxVBO();
    // The sphere's vertex count; 0 before the sphere exists.
    static int GetCubemapSkyboxVertexCount();
    static VertexDeclaration* GetCubemapSkyboxVertexDeclaration(uint32_t channels);
    // Deletes both buffers when a device exists; the next draw makes them again.
    static void ReleaseSkyboxVertexBuffers();
};
