// The vertices of a particle draw: four camera-facing corners a particle for
// the billboard modes (positions in view space, normals in world space), a
// copy of a mesh a particle for the mesh mode, and the per-draw constants
// both read. The functions trust the counts and buffers they are handed.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/Graphics/Mesh/VertexData/VertexData.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/ParticleSystem/ParticleSystemRenderer.h"

class Mesh;
class ParticleSystemParticles;
struct ParticleSystemParticlesTempData;

// One corner of a billboard; four make a particle (208 bytes), corners 0 to
// 3 around the quad, uvs (0, 1), (1, 1), (1, 0), (0, 0) before the sheet.
struct ParticleSystemVertex
{
    Vector3f position;
    Vector3f normal;
    ColorRGBA32 color;
    Vector2f uv;
    // The next sheet frame's uv, the blend towards it, 0.
    Vector4f nextFrame;
};
static_assert(sizeof(ParticleSystemVertex) == 52, "a billboard corner is 52 bytes");

enum
{
    // Position, normal, colour, first texture coordinate and tangent.
    kParticleVertexChannels = 143,
    kParticleCornerBytes = sizeof(ParticleSystemVertex),
    kParticleBillboardBytes = 4 * sizeof(ParticleSystemVertex),
};

// What every particle of one draw shares, filled once a draw.
struct ParticleSystemGeomConstInputData
{
    Matrix4x4f viewMatrix;
    Vector3f cameraVelocity; // in view space
    const ParticleSystemRenderer* renderer;
    const uint16_t* meshIndices[kParticleSystemMaxMeshes];
    int meshIndexCount[kParticleSystemMaxMeshes];
    int numTilesX;
    int numTilesY;
    // The largest quad at view depth z is a × z + b.
    float maxSizeFactorA;
    float maxSizeFactorB;
    float numFrames;
    float tileWidth;
    float tileHeight;
    Vector3f xAxis;
    Vector3f yAxis;
    bool usesSheetIndex;
    float bendNormalFactor;
    Vector3f baseNormal;
};

// What the constants are made from: the view, its inverse and the camera.
struct ParticleGeomCameraInput
{
    Matrix4x4f viewMatrix;
    Matrix4x4f viewToWorld;
    bool orthographic;
    float farClip;
    float farPlaneLength;
    Vector3f velocity; // in world space
};

// The constants of a draw in render mode renderMode (the axes, the bend and
// the base normal follow the mode) with the given tile counts. The mesh
// indices are the renderer's cached arrays when it is given.
void SetupParticleGeomConstants(ParticleSystemGeomConstInputData& constants, const ParticleGeomCameraInput& camera,
                                const ParticleSystemRendererData& data, const ParticleSystemRenderer* renderer, int renderMode, int tilesX,
                                int tilesY, bool usesSheetIndex);

// The vertices of particles first .. end - 1 in billboard mode Mode (0-3),
// four corners each, into out.
template <int Mode>
void GenerateParticleGeometry(ParticleSystemVertex* out, const ParticleSystemGeomConstInputData& constants,
                              const ParticleSystemRendererData& data, const ParticleSystemParticles& particles,
                              const ParticleSystemParticlesTempData& tempData, size_t first, size_t end, const Matrix4x4f& particleToView,
                              const Matrix4x4f& viewToWorld);

// Particles first .. first + count - 1 in the render mode; a mode outside 0-3
// writes nothing.
void DrawParticlesInternal(const ParticleSystemGeomConstInputData& constants, const ParticleSystemRendererData& data,
                           const Matrix4x4f& particleToView, const Matrix4x4f& viewToWorld, const ParticleSystemParticles& particles,
                           const ParticleSystemParticlesTempData& tempData, ParticleSystemVertex* out, size_t first, size_t count,
                           int renderMode);

// One cached mesh as mesh particles read it: each channel a pointer and a
// stride; a channel the mesh lacks reads a constant with stride 0 (normal
// and tangent zero, colour opaque white, texture coordinates zero).
struct ParticleMeshData
{
    const uint8_t* positions;
    uint32_t positionStride;
    const uint8_t* normals;
    uint32_t normalStride;
    const uint8_t* tangents;
    uint32_t tangentStride;
    const uint8_t* colors;
    uint32_t colorStride;
    const uint8_t* texCoords[4];
    uint32_t texCoordStride[4];
    int texCoordDimension[4]; // 0: not written from the mesh
    uint32_t vertexCount;
    uint32_t indexCount;
    const uint16_t* indices;
};

// Fills the view of mesh with its cached triangle-list indices. False for a
// mesh without vertices or whose positions are not at least three floats
// (such a mesh is not drawn). A texture coordinate stored in another format
// than floats reads zeros.
bool BuildParticleMeshData(const Mesh& mesh, const uint16_t* indices, uint32_t indexCount, ParticleMeshData& out);

// The mesh of a particle among count (1-4) meshes, chosen by its seed's
// random value: the first i with i / count <= value <= (i + 1) / count (a
// value on a boundary takes the lower mesh), mesh 0 when none is.
int ChooseParticleMesh(uint32_t randomSeed, int count);
int ChooseParticleMeshByValue(float value, int count);

// The position and direction matrices of mesh particle i: TR from its
// position and its rotation about its axis (0, 1, 0 when it has none), M
// the same with the size in the 3 × 3 part.
void ParticleMeshMatrices(const ParticleSystemParticles& particles, const ParticleSystemParticlesTempData& tempData, size_t i,
                          Matrix4x4f& positionMatrix, Matrix4x4f& directionMatrix);

// The output vertex of mesh particles: position, normal (WithNormals),
// colour, texCoordCount texture coordinates of the layout's dimensions,
// tangent (WithTangents). Writes one copy of the mesh at cursor and moves it
// past the copy. The colour is ((mesh byte + 1) × particle byte) >> 8.
template <bool WithNormals, bool WithTangents>
void TransformParticleMesh(const ParticleMeshData& mesh, ColorRGBA32 color, const VertexChannelsLayout& layout, int texCoordCount,
                           const Matrix4x4f& positionMatrix, const Matrix4x4f& directionMatrix, uint8_t*& cursor);

// The variant of a normal (bit 0) and tangent (bit 1) mask: 3 both, 1
// normals only, 0 neither; any other mask logs an error and writes nothing.
void TransformParticleMeshForMask(int normalTangentMask, const ParticleMeshData& mesh, ColorRGBA32 color,
                                  const VertexChannelsLayout& layout, int texCoordCount, const Matrix4x4f& positionMatrix,
                                  const Matrix4x4f& directionMatrix, uint8_t*& cursor);
