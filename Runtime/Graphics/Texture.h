// The texture (class 27): the abstract base of every texture asset. The
// texture subsystem is not built yet: the class is a row of the placeholder
// class table and only what the screen manager and screenshots use is here.
#pragma once

#include "Runtime/BaseClasses/NamedObject.h"

// The sampling settings every texture carries ("m_FilterMode", "m_Aniso",
// "m_MipBias", "m_WrapMode"), and the global anisotropy limits applied to
// every texture.
struct TextureSettings
{
    int m_FilterMode = 1;
    int m_Aniso = 1;
    float m_MipBias = 0.0f;
    int m_WrapMode = 0;

    static void GetAnisoLimits(int& minAniso, int& maxAniso)
    {
        minAniso = s_AnisoMin;
        maxAniso = s_AnisoMax;
    }
    static void SetAnisoLimits(int minAniso, int maxAniso)
    {
        s_AnisoMin = minAniso;
        s_AnisoMax = maxAniso;
    }

private:
    // Main thread only.
    static inline int s_AnisoMin = 1;
    static inline int s_AnisoMax = 16;
};

class Texture : public NamedObject
{
public:
    Texture(MemLabelId label, ObjectCreationMode mode) : NamedObject(label, mode) {}

    static int GetClassIDStatic() { return CLASS_Texture; }
    int GetClassIDVirtualInternal() const override { return CLASS_Texture; }

    // 2 for a two-dimensional texture.
    virtual int GetDimension() const = 0;
    virtual bool HasMipMap() const = 0;
    virtual int CountMipmaps() const = 0;
    virtual int GetDataWidth() const = 0;
    virtual int GetDataHeight() const = 0;
    // Re-applies the sampling settings to the device.
    virtual void ApplySettings() {}
    virtual void UnloadFromGfxDevice(bool forceUnloadAll) { (void)forceUnloadAll; }
    virtual void UploadToGfxDevice() {}
    virtual size_t GetStorageMemorySize() const { return 0; }

    // The quality settings' global limits (Runtime/Misc/TextureLimits.cpp):
    // the anisotropic filtering mode, and the master texture limit (top mip
    // levels skipped on upload). Nothing when the value is already stored.
    static void SetAnisoLimit(int mode);
    static int GetAnisoLimit();
    static void SetMasterTextureLimit(int limit, bool reload);
    static int GetMasterTextureLimit();

    TextureSettings& GetSettings() { return m_TextureSettings; }
    const TextureSettings& GetSettings() const { return m_TextureSettings; }

    void SetTexelSize(float x, float y)
    {
        m_TexelSizeX = x;
        m_TexelSizeY = y;
    }
    float GetTexelSizeX() const { return m_TexelSizeX; }
    float GetTexelSizeY() const { return m_TexelSizeY; }

protected:
    TextureSettings m_TextureSettings;
    float m_TexelSizeX = 1.0f;
    float m_TexelSizeY = 1.0f;
};
