// The cube texture (class 89): six square power-of-two faces of one size,
// format and mip count, kept as six images of the 2D texture's pixel data,
// uploaded as one cube, with face-by-face mip rebuilding and a list of six
// source 2D textures, one per face. Main thread.
#pragma once

#include <vector>

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Graphics/Texture2D.h"

class Cubemap : public Texture2D
{
public:
    Cubemap(MemLabelId label, ObjectCreationMode mode);
    ~Cubemap() override;

    static int GetClassIDStatic() { return CLASS_Cubemap; }
    int GetClassIDVirtualInternal() const override { return CLASS_Cubemap; }
    static void RegisterClass();
    static Object* PRODUCE(MemLabelId label, ObjectCreationMode mode);

    DECLARE_OBJECT_SERIALIZE()

    int GetDimension() const override { return kTexDimCUBE; }
    // Square power-of-two faces only; always six images.
    bool InitTexture(int width, int height, TextureFormat format, int flags = 0, int imageCount = 1, intptr_t nativeTexture = 0) override;
    // All six faces in one device call; nothing is uploaded unless the data
    // holds six square faces.
    void UploadTexture(bool dontUseSubImage) override;
    void RebuildMipMap() override;
    // Smooths the seams of every mip level over fixupWidth texels.
    void FixupEdges(int fixupWidth);
    // Replaces the mip chain by a blurred reflection chain, each level
    // filtered from the one above it on the job queue.
    void Convolve(bool useConeAngles, int fixupWidth, int fixupMipCount, int angleCount, float angleExponent, float sizeScale,
                  void (*progressCallback)(float progress, void* userData) = nullptr, void* userData = nullptr);

    // A face outside 0-5 logs an error (and reads as none).
    void SetSourceTexture(CubemapFace face, PPtr<Texture2D> texture);
    PPtr<Texture2D> GetSourceTexture(CubemapFace face) const;
    const std::vector<PPtr<Texture2D>>& GetSourceTextures() const { return m_SourceTextures; }

protected:
    int GetExpectedImageCount() const override { return 6; }

private:
    std::vector<PPtr<Texture2D>> m_SourceTextures;
};

// Four linear floats per texel of a square image, row by row (alpha as
// stored); false for a colour space other than 0-2 (nothing written).
bool ConvertImageToFloatArray(float* destination, const ImageReference& image, TextureColorSpace colorSpace);
// The inverse: linear floats written into the image with the stored colour
// encoding; false for a colour space other than 0-2 (image untouched).
bool ConvertFloatArrayToImage(ImageReference& image, const float* source, TextureColorSpace colorSpace);
// One channel in each direction.
float StoredToLinear(float c, TextureColorSpace colorSpace);
float LinearToStored(float c, TextureColorSpace colorSpace);
