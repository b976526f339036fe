// The engine's side of the GI kit's texture interfaces: the kit makes no 2D
// or 3D textures of its own, and fills GI cube maps held as engine Cubemaps.
// The kit owns the texture it gets from the allocator; the texture owns its
// updater; the updater owns the cube map. Releasing the texture frees all three.
#pragma once

#include "External/Enlighten/EnlightenSystems.h"
#include "Runtime/BaseClasses/PPtr.h"

class Cubemap;

class OrvikGPUCubeMapTextureUpdater : public Enlighten::IGpuTextureUpdater
{
public:
    // Makes the cube map's pixel data its own and records each face's start.
    OrvikGPUCubeMapTextureUpdater(Cubemap& cubemap, Enlighten::TextureFormat format);
    void Release() override;
    ~OrvikGPUCubeMapTextureUpdater() override;
    uint8_t* GetCpuAccessiblePointer(int face) override;
    int32_t GetRowPitch() const override { return m_RowPitch; }
    int32_t GetSlicePitch() const override { return -1; }
    int32_t GetNumMipLevels() const override { return m_NumMipLevels; }
    // Uploads the cube map; its mipmaps are not rebuilt and it stays readable.
    void Update() override;
    void Update(const Enlighten::TextureSubSection&) override {}
    void UpdateOnWorkerThread() override {}
    void UpdateOnWorkerThread(const Enlighten::TextureSubSection&) override {}
    bool IsFormat(Enlighten::TextureFormat format) const override { return format == m_Format; }

    PPtr<Cubemap> m_Cubemap;
    uint8_t* m_FaceData[6];
    int32_t m_RowPitch;
    int32_t m_NumMipLevels;
    Enlighten::TextureFormat m_Format;
};

class OrvikGPUTexture : public Enlighten::IGpuTexture
{
public:
    explicit OrvikGPUTexture(Enlighten::IGpuTextureUpdater* updater) : m_Updater(updater) {}
    void Release() override;
    ~OrvikGPUTexture() override;
    Enlighten::IGpuTextureUpdater* GetUpdater() override { return m_Updater; }

    Enlighten::IGpuTextureUpdater* m_Updater;
};

class OrvikGPUTextureAllocator : public Enlighten::IGpuTextureAllocator
{
public:
    Enlighten::IGpuTexture* CreateRenderable(int, int, Enlighten::TextureFormat) override { return nullptr; }
    Enlighten::IGpuTexture* Create(int, int, Enlighten::TextureFormat) override { return nullptr; }
    // A hidden, zeroed RGBA32 cube map with mipmaps in the RGBM usage; null
    // (with an error) when it cannot be built.
    Enlighten::IGpuTexture* CreateCubeMap(int size, Enlighten::TextureFormat format) override;
    Enlighten::IGpuTexture* Create3D(int, int, int, Enlighten::TextureFormat) override { return nullptr; }
};
