/*
 * Lets the GI kit write cube map lighting into an engine Cubemap through plain memory.
 * CreateCubeMap builds the cube map and wraps it in an updater and a texture; the kit reaches the
 * pixels through the face pointers, and Update uploads them. Release on the texture releases the
 * updater, whose destructor destroys the cube map.
 */
#include "Runtime/GI/Enlighten/OrvikGPUTexture.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GI/ExtractionHelpers.h"
#include "Runtime/Graphics/Cubemap.h"
#include "Runtime/Graphics/Image/TextureFormat.h"
#include "Runtime/Utilities/LogAssert.h"

OrvikGPUCubeMapTextureUpdater::OrvikGPUCubeMapTextureUpdater(Cubemap& cubemap, Enlighten::TextureFormat format)
    : m_Cubemap(&cubemap), m_FaceData(), m_RowPitch(0), m_NumMipLevels(0), m_Format(format)
{
    Cubemap* cube = m_Cubemap;
    // Unsharing comes before the face pointers are read, since they must point into this cube
    // map's own pixels. Without pixel data the faces stay null and the pitch is worked out as for
    // RGBA32.
    cube->UnshareTextureData();
    const bool hasData = cube->GetTextureData() != nullptr;
    for (int face = 0; face < 6; ++face)
        m_FaceData[face] = hasData ? cube->GetRawImageData(face) : nullptr;
    m_RowPitch = GetRowBytesFromWidthAndFormat(cube->GetDataWidth(), hasData ? cube->GetTextureFormat() : kTexFormatRGBA32);
    m_NumMipLevels = cube->CountDataMipmaps();
}

OrvikGPUCubeMapTextureUpdater::~OrvikGPUCubeMapTextureUpdater()
{
    if (Cubemap* cube = m_Cubemap)
        DestroySingleObject(cube);
}

void OrvikGPUCubeMapTextureUpdater::Release()
{
    OrvikGPUCubeMapTextureUpdater* self = this;
    ORVIK_DELETE(self, kMemGI);
}

uint8_t* OrvikGPUCubeMapTextureUpdater::GetCpuAccessiblePointer(int face)
{
    return face >= 0 && face < 6 ? m_FaceData[face] : nullptr;
}

void OrvikGPUCubeMapTextureUpdater::Update()
{
    if (Cubemap* cube = m_Cubemap)
        cube->Apply(false, false);
}

OrvikGPUTexture::~OrvikGPUTexture()
{
    if (m_Updater != nullptr)
        m_Updater->Release();
}

void OrvikGPUTexture::Release()
{
    OrvikGPUTexture* self = this;
    ORVIK_DELETE(self, kMemGI);
}

Enlighten::IGpuTexture* OrvikGPUTextureAllocator::CreateCubeMap(int size, Enlighten::TextureFormat format)
{
    Cubemap* cube = BuildSystemTexture(size, kTexFormatRGBA32, true);
    if (cube == nullptr)
    {
        ErrorString("Error allocating texture for dynamic cubemap.");
        return nullptr;
    }
    cube->SetUsageMode(kTexUsageLightmapRGBM);
    // The kit's format is only remembered for IsFormat; the cube map is built as RGBA32 whatever
    // was asked.
    OrvikGPUCubeMapTextureUpdater* updater = ORVIK_NEW(OrvikGPUCubeMapTextureUpdater, kMemGI)(*cube, format);
    return ORVIK_NEW(OrvikGPUTexture, kMemGI)(updater);
}
