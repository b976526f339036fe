// The kit's lighting inputs the engine produces: the emissive environment
// (the sky rendered into a small cube of linear floats, or one colour), a
// system's albedo and emission rendered in its lightmap space, and one
// object's emission changed without rendering. Main thread.
#pragma once

#include "External/Enlighten/EnlightenKit.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Math/Vector4.h"

class ImageReference;
struct SystemCoreData;

// Fills 6 x N x N RGBA floats (faces +X, -X, +Y, -Y, +Z, -Z); false for a
// null output or when the skybox could not be rendered.
bool GenerateEnvironmentData(int resolution, float* output);

// Writes one read-back face (ARGB, 8-bit or float) into its face of the
// environment, linear and scaled by the linear intensity.
struct CalculateEnlightenEnvironmentFaceProcessor
{
    float* output;
    float intensity;
    void operator()(ImageReference& image, int face, const Vector3f&, const Vector3f&, const Vector3f&) const;
};

// A terrain chunk's lightmap scale-offset (sx, sy, ox, oy) inside the
// terrain's: (sx cx, sy cy, ox + sx cz, oy + sy cw) for the chunk's c.
Vector4f ComposeTerrainChunkLightmapST(const Vector4f& lightmapST, const Vector4f& chunkUVST);

// Regenerates the system's albedo (and emission) buffers; false for a GUID
// the runtime manager does not know or when nothing could be rendered.
bool UpdateAlbedo(const Geo::GeoGuid& systemGuid, bool withEmission, bool withBakedEmission);

// Writes the colour into the instance's texels of the system's emission.
bool FastUpdateEmissive(const Geo::GeoGuid& instanceGuid, SystemCoreData* system, const ColorRGBAf& colour);
