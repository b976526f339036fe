// The ambient probe baked from a skybox material: the sky drawn into six
// small faces, each read back and projected onto the nine order-2
// spherical-harmonics functions per colour channel with solid-angle weights.
#pragma once

#include "Runtime/Graphics/Image/TextureFormat.h"
#include "Runtime/Math/SphericalHarmonics.h"
#include "Runtime/Math/Vector3.h"

class ImageReference;
class Material;

// Projects one face image ("ARGB float" or "ARGB 32 bit", square) and adds
// it to the result, in the requested colour space.
class CalculateAmbientFaceProcessor
{
public:
    CalculateAmbientFaceProcessor(SphericalHarmonicsL2& result, ColorSpace colorSpace) : m_Result(result), m_ColorSpace(colorSpace) {}

    // axisU and axisV span the face (image columns and rows), faceDirection
    // points at its centre. An image of another format or not square adds
    // nothing.
    void operator()(ImageReference& image, int face, const Vector3f& axisU, const Vector3f& axisV, const Vector3f& faceDirection);

private:
    SphericalHarmonicsL2& m_Result;
    ColorSpace m_ColorSpace;
};

class AmbientProbeBaker
{
public:
    // True when all six faces were rendered and projected; the result is
    // cleared first and stays zero on failure. Main thread only.
    static bool BakeAmbientProbe(Material* skybox, ColorSpace colorSpace, SphericalHarmonicsL2& result);
};
