// The base of textures whose pixels are made at run time (class 237,
// abstract): a CPU buffer of ARGB pixels, bottom row first, with a guard row
// below it, converted from planar YUV through integer tables and uploaded
// into one 2D device texture. Every live video texture is in one list, which
// the player updates, pauses, stops, suspends and resumes. Main thread.
#pragma once

#include <cstdint>

#include "Runtime/Graphics/Texture.h"
#include "Runtime/Utilities/dynamic_array.h"

// One planar 4:2:0 picture.
struct YuvFrame
{
    const unsigned char* y = nullptr;
    const unsigned char* u = nullptr;
    const unsigned char* v = nullptr;
    int width = 0;
    int height = 0;
    int y_stride = 0;
    int uv_stride = 0;
    int offset_x = 0;
    int offset_y = 0;
    // How far the chroma index moves per pair of luma pixels.
    int uv_step = 1;
};

class BaseVideoTexture : public Texture
{
public:
    BaseVideoTexture(MemLabelId label, ObjectCreationMode mode);
    ~BaseVideoTexture() override;

    static int GetClassIDStatic() { return kClassID; }
    int GetClassIDVirtualInternal() const override { return kClassID; }
    static void RegisterClass();
    static constexpr int kClassID = 237;

    void MainThreadCleanup() override;
    int GetDimension() const override { return kTexDim2D; }
    bool ExtractImage(ImageReference* dst, int imageIndex = 0) const override;
    int GetDataWidth() const override { return m_VideoWidth; }
    int GetDataHeight() const override { return m_VideoHeight; }
    bool HasMipMap() const override { return false; }
    int CountMipmaps() const override { return 1; }
    void UnloadFromGfxDevice(bool) override {}
    void UploadToGfxDevice() override {}
    size_t GetRuntimeMemorySize() const override { return size_t(m_TextureWidth) * size_t(m_TextureHeight) * 4u; }

    virtual void InitVideoMemory(int width, int height);
    virtual void ReleaseVideoMemory();
    virtual uint32_t* GetImageBuffer() const { return m_ImageBuffer; }
    virtual void Update() = 0;
    virtual void Play() { m_IsPlaying = true; }
    virtual void Pause() { m_IsPlaying = false; }
    virtual void Stop() { m_IsPlaying = false; }
    virtual bool IsPlaying() const { return m_IsPlaying; }
    virtual void Suspend() {}
    virtual void Resume() {}
    virtual int GetVideoRotationAngle() const { return 0; }
    virtual bool IsVideoVerticallyMirrored() const { return false; }
    virtual TextureFormat GetBufferTextureFormat() const { return kTexFormatARGB32; }

    void UploadTextureData();
    void CreateGfxTextureAndUploadData(bool uploadData);
    void UploadGfxTextureBuffer(uint32_t* pixels);
    void YuvToRgb(const YuvFrame* frame);
    void YUYVToRGBA(uint16_t* src);
    void YUYVToRGBA(uint16_t* src, int stride);

    static void UpdateVideoTextures();
    static void PauseVideoTextures();
    static void StopVideoTextures();
    static void SuspendVideoTextures();
    static void ResumeVideoTextures();
    static const dynamic_array<BaseVideoTexture*>& GetVideoList();

    int GetTextureWidth() const { return m_TextureWidth; }
    int GetTextureHeight() const { return m_TextureHeight; }
    int GetBufferWidth() const { return m_PaddedWidth; }
    int GetBufferHeight() const { return m_PaddedHeight; }
    bool DidUpdateThisFrame() const { return m_DidUpdateThisFrame; }
    void SetReadable(bool readable) { m_IsReadable = readable; }

protected:
    void SetPlaying(bool playing) { m_IsPlaying = playing; }
    // The colour space every device call gets.
    TextureColorSpace GetDeviceColorSpace() const;

    uint32_t* m_ImageBuffer = nullptr;
    int m_VideoWidth = 16;
    int m_VideoHeight = 16;
    int m_TextureWidth = 16;
    int m_TextureHeight = 16;
    int m_PaddedWidth = 0;
    int m_PaddedHeight = 0;
    bool m_IsPlaying = false;
    bool m_DidUpdateThisFrame = false;
    bool m_IsReadable = true;

private:
    uint32_t* m_Allocation = nullptr;
    bool m_InList = false;
};

void RegisterClass_BaseVideoTexture();
