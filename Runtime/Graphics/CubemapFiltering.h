// The numeric core of cube seams: faces held as float surfaces, the mapping
// between face texels and unit directions, texel solid angles, and the seam
// fix-up that blends texels across face edges.
#pragma once

#include <vector>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"

// One face as floats: texel (x, y) starts at (x + y * width) * channels.
struct CImageSurface
{
    int width = 0;
    int height = 0;
    int channels = 0;
    std::vector<float> data;

    void Init(int w, int h, int c)
    {
        width = w;
        height = h;
        channels = c;
        data.assign(static_cast<size_t>(w) * h * c, 0.0f);
    }
    float* GetSurfaceTexelPtr(int x, int y) { return data.data() + (static_cast<size_t>(x) + static_cast<size_t>(y) * width) * channels; }
    const float* GetSurfaceTexelPtr(int x, int y) const
    {
        return data.data() + (static_cast<size_t>(x) + static_cast<size_t>(y) * width) * channels;
    }
};

enum CubeFixupType
{
    kCubeFixupNone = 0,
    kCubeFixupHermite = 2,
    kCubeFixupWarp = 6
};

// The unit direction of texel (u, v) (column, row; fractional allowed) of a
// face of the given size.
void TexelCoordToVect(int face, float u, float v, int size, float direction[3], int fixupType);
// The face and texel a direction hits (ties go to x, then y, then z).
void VectToTexelCoord(const float direction[3], int size, int& face, int& u, int& v);
// The solid angle a texel covers.
float TexelCoordSolidAngle(int face, float u, float v, int size);
// Blends across the seams of six equally sized surfaces in place.
void FixupCubeEdges(CImageSurface cube[6], int fixupType, int fixupWidth);

typedef void (*CubemapProgressCallback)(float progress, void* userData);

// The options of the mip-chain filter (the angular Gaussian is the only
// filter type).
struct CubemapgenOptions
{
    int filterType = 3;
    float coneAngles[16] = {};
    int unusedFlag = 0;
    int lightingModel = 0;
    int fixupType = kCubeFixupNone;
    int fixupWidth = 0;
    int firstFixupMip = 0;
    int maxFilterBox = 32;
    float filterSizeScale = 1.0f;
    bool useSolidAngle = true;
    CubemapProgressCallback progress = nullptr;
    void* userData = nullptr;
};

// Level 0 of destination is a copy of source; every further level is
// filtered from the one above it on the job queue, a band of rows per job.
// destination holds mipCount sets of six sized surfaces.
void FilterCubeMapMipChain(CImageSurface source[6], CImageSurface* destination, int mipCount, const CubemapgenOptions& options);

// The real spherical harmonics of bands 0-4 (Condon-Shortley phase), band by
// band, m from -l to l: coefficient l * l + l + m.
enum
{
    kSHBandCount = 5,
    kSHCoefficientCount = kSHBandCount * kSHBandCount
};
void EvalSHBasis(const float direction[3], double coefficients[kSHCoefficientCount]);
// Projects the source cube (four channels, texels weighted by solid angle
// when asked) on the harmonics of bands 0-4 and rebuilds every texel of the
// destination's faces (sized by the caller; three or four channels) from
// them, each band scaled by its smoothing factor.
void SHFilterCubeMap(CImageSurface source[6], CImageSurface destination[6], bool solidAngleWeights, int fixupType);
