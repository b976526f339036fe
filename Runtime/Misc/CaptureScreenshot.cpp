/*
 * Turns a queued request into a PNG of the window, in a later step than the request.
 * QueueScreenshot only stores a path and a size factor; UpdateCaptureScreenshot reads the pixels
 * on the main thread, hands image and path to the writer thread, and clears the request whether or
 * not that worked. Factors of 2 and up render the scene repeatedly and interleave the results into
 * one larger image. CaptureScreenshotImmediate skips both queue and thread and writes before it
 * returns. FinishAllCaptureScreenshot waits for a write still in progress.
 */
#include "Runtime/Misc/CaptureScreenshot.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Core/Callbacks/PlayerLoopCallbacks.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/Image/Image.h"
#include "Runtime/Graphics/ImageConversion.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/IMGUI/GUIManager.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/VirtualFileSystem/FileVFS.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/dynamic_array.h"

// The pending request; main thread only.
char* gCaptureScreenshotPath = nullptr;
// The writer; it runs one job at a time and has no name.
Thread gCaptureScreenshotThread;

namespace
{
// The cost grows with the square: 16 means 256 renders of the scene and an image with 256 times
// the window's pixels.
const int kMaxSuperSize = 16;
// 0 and 1 both mean a plain capture at window size.
int s_CaptureSuperSize = 0;

// Owned by the writer thread from the moment it starts.
struct WriteImageJob
{
    // A copy, since the pending path is freed as soon as the thread has been started.
    OrvikStr path;
    Image* image = nullptr;
};

void FreePendingPath()
{
    if (gCaptureScreenshotPath != nullptr)
        ORVIK_FREE(kMemString, gCaptureScreenshotPath);
    gCaptureScreenshotPath = nullptr;
}

// Drops the alpha channel and writes an upright RGB PNG.
void WriteImage(Image& image, const char* path)
{
    // Converts the image in place, so the caller's RGBA pixels are gone afterwards. If the
    // conversion fails, no file is attempted.
    if (!image.ReformatImage(image.GetWidth(), image.GetHeight(), kTexFormatRGB24, ImageReference::BLIT_COPY) ||
        !ConvertImageToPNGFile(image, path))
        ErrorString("Failed to store screen shot");
}

// Frees the image and the job itself; once it runs, the main thread must not touch either.
void* WriteImageAsyncThread(void* userData)
{
    WriteImageJob* job = static_cast<WriteImageJob*>(userData);
    WriteImage(*job->image, job->path.c_str());
    ORVIK_DELETE(job->image, kMemTexture);
    ORVIK_DELETE(job, kMemTexture);
    return nullptr;
}

// Null when the size does not fit or the memory is not there.
Image* CreateCaptureImage(int64_t width, int64_t height)
{
    // The 64-bit parameters let a scaled size be checked before it is narrowed: 200000000 * 16 =
    // 3200000000 exceeds INT32_MAX and gives null instead of wrapping.
    if (width <= 0 || height <= 0 || width > INT32_MAX || height > INT32_MAX)
        return nullptr;
    Image* image = ORVIK_NEW(Image, kMemTexture)(static_cast<int>(width), static_cast<int>(height), kTexFormatRGBA32);
    if (image->IsEmpty())
        ORVIK_DELETE(image, kMemTexture);
    // The null result for an empty image relies on ORVIK_DELETE clearing the variable it is given.
    return image;
}

// Holds an ID, not a pointer, because the camera may be gone by the time it is looked up again
// after a render.
struct CameraRecord
{
    int instanceID;
    Rectf viewport;
};

struct TextureRecord
{
    int instanceID;
    float mipBias;
};

Camera* ResolveCamera(int instanceID)
{
    // Null for an ID that names no camera.
    return dynamic_cast<Camera*>(InstanceIDToObject(instanceID));
}

Texture* ResolveTexture(int instanceID)
{
    return dynamic_cast<Texture*>(Object::IDToPointer(instanceID));
}

// Renders the scene s * s times, each shifted by a fraction of a pixel, and
// interleaves the tiles. Null when the large image cannot be made or a tile
// cannot be read: a partly read image is not worth writing.
Image* CaptureSuperSized(GfxDevice& device, int x, int y, int width, int height, int s)
{
    // Both images are allocated before any global state is altered, so the early returns have
    // nothing to restore.
    Image* large = CreateCaptureImage(static_cast<int64_t>(width) * s, static_cast<int64_t>(height) * s);
    if (large == nullptr)
        return nullptr;
    Image tile(width, height, kTexFormatRGBA32);
    if (tile.IsEmpty())
    {
        ORVIK_DELETE(large, kMemTexture);
        return nullptr;
    }

    std::vector<CameraRecord, stl_allocator<CameraRecord, kMemDynamicArrayId>> cameras;
    for (const PPtr<Camera>& entry : GetRenderManager().GetOnscreenCameras())
    {
        if (Camera* camera = ResolveCamera(entry.GetInstanceID()))
            cameras.push_back(CameraRecord{camera->GetInstanceID(), camera->GetNormalizedViewportRect()});
    }

    dynamic_array<Object*> textureObjects(kMemDynamicArray);
    Object::FindObjectsOfType(CLASS_Texture, &textureObjects, false);
    // Each tile is drawn at window resolution but feeds an image s times finer, so sharper mips
    // are wanted: log2(s) levels, plus one more. For s = 4 the bias is -1 - 2 = -3.
    const float bias = -1.0f - std::log2(static_cast<float>(s));

    int savedAnisoMin = 0, savedAnisoMax = 0;
    TextureSettings::GetAnisoLimits(savedAnisoMin, savedAnisoMax);
    TextureSettings::SetAnisoLimits(16, 16);

    std::vector<TextureRecord, stl_allocator<TextureRecord, kMemDynamicArrayId>> textures;
    for (Object* object : textureObjects)
    {
        Texture* texture = dynamic_cast<Texture*>(object);
        if (texture == nullptr)
            continue;
        // Recorded before the bias changes, and for textures that get no bias too, so the restore
        // loop re-applies the settings of them all.
        textures.push_back(TextureRecord{texture->GetInstanceID(), texture->GetSettings().m_MipBias});
        if (texture->HasMipMap() && texture->GetDimension() == 2)
            texture->GetSettings().m_MipBias += bias;
        texture->ApplySettings();
    }

    bool allTilesRead = true;
    for (int r = 0; r < s && allTilesRead; ++r)
    {
        for (int c = 0; c < s && allTilesRead; ++c)
        {
            // Offsets in pixels, from -0.5 up to but not including 0.5. For s = 4 they are -0.5,
            // -0.25, 0 and 0.25.
            const float dx = static_cast<float>(c) / static_cast<float>(s) - 0.5f;
            const float dy = static_cast<float>(r) / static_cast<float>(s) - 0.5f;
            for (const CameraRecord& record : cameras)
            {
                Camera* camera = ResolveCamera(record.instanceID);
                if (camera == nullptr)
                    continue;
                // Starts again from the unshifted matrix; otherwise the offsets of successive
                // tiles would add up.
                camera->ResetProjectionMatrix();
                const Rectf rect = camera->GetCameraRect(true);
                Matrix4x4f projection = camera->GetProjectionMatrix();
                // Clip space spans 2 units over the camera's width, so a pixel is 2 / width. With
                // a width of 1000, dx = -0.5 becomes -0.001.
                const float ox = dx / (rect.width * 0.5f);
                const float oy = dy / (rect.height * 0.5f);
                if (camera->GetOrthographic())
                {
                    // With w = 1 the shift is a plain translation.
                    projection.Get(0, 3) -= ox;
                    projection.Get(1, 3) -= oy;
                }
                else
                {
                    // In perspective w is -z, so a term multiplied by z turns into a constant
                    // shift after the divide, with its sign flipped. Hence += here and -= above
                    // move the picture the same way.
                    projection.Get(0, 2) += ox;
                    projection.Get(1, 2) += oy;
                }
                camera->SetProjectionMatrix(projection);
            }

            GetRenderManager().RenderCameras();
            if (GUIManager* gui = GetGUIManagerPtr())
                gui->Repaint();
            if (gPlayerLoopCallbacks.CanvasManagerRenderOverlays != nullptr)
                gPlayerLoopCallbacks.CanvasManagerRenderOverlays();

            if (!device.CaptureScreenshot(x, y, width, height, tile.GetImageData()))
            {
                allTilesRead = false;
                // Leaves only the column loop; the flag ends the row loop, and the restore steps
                // below still run.
                break;
            }

            const uint8_t* source = tile.GetImageData();
            uint8_t* target = large->GetImageData();
            const size_t largeRowBytes = static_cast<size_t>(large->GetRowBytes());
            for (int j = 0; j < height; ++j)
            {
                const uint8_t* sourceRow = source + static_cast<size_t>(j) * static_cast<size_t>(tile.GetRowBytes());
                // Tile pixel (i, j) lands at (i * s + c, j * s + r). With s = 2, c = 1, r = 0,
                // pixel (3, 5) goes to column 7, row 10.
                uint8_t* targetRow = target + (static_cast<size_t>(j) * s + r) * largeRowBytes;
                for (int i = 0; i < width; ++i)
                    std::memcpy(targetRow + (static_cast<size_t>(i) * s + c) * 4, sourceRow + static_cast<size_t>(i) * 4, 4);
            }
        }
    }

    // Comes before the texture loop so that ApplySettings runs with the old limits back in place.
    TextureSettings::SetAnisoLimits(savedAnisoMin, savedAnisoMax);
    for (const TextureRecord& record : textures)
    {
        if (Texture* texture = ResolveTexture(record.instanceID))
        {
            texture->GetSettings().m_MipBias = record.mipBias;
            texture->ApplySettings();
        }
    }
    for (const CameraRecord& record : cameras)
    {
        if (Camera* camera = ResolveCamera(record.instanceID))
        {
            camera->SetNormalizedViewportRect(record.viewport);
            camera->ResetProjectionMatrix();
        }
    }

    if (!allTilesRead)
        ORVIK_DELETE(large, kMemTexture);
    return large;
}

Image* CaptureSingle(GfxDevice& device, int x, int y, int width, int height)
{
    Image* image = CreateCaptureImage(width, height);
    if (image != nullptr && !device.CaptureScreenshot(x, y, width, height, image->GetImageData()))
        ORVIK_DELETE(image, kMemTexture);
    return image;
}
} // namespace

// A second call before the next update replaces the first request. The factor is clamped, so -3
// becomes 0 and 40 becomes 16.
void QueueScreenshot(const std::string& fileName, int superSize)
{
    const std::string path = PathToAbsolutePath(fileName);
    FreePendingPath();
    gCaptureScreenshotPath = static_cast<char*>(ORVIK_MALLOC(kMemString, path.size() + 1));
    std::memcpy(gCaptureScreenshotPath, path.c_str(), path.size() + 1);
    s_CaptureSuperSize = std::clamp(superSize, 0, kMaxSuperSize);
}

// The path doubles as the pending flag. False does not mean the file exists yet, as the writer may
// still be busy.
bool IsScreenshotQueued()
{
    return gCaptureScreenshotPath != nullptr;
}

void UpdateCaptureScreenshot()
{
    if (gCaptureScreenshotPath == nullptr)
        return;

    // Stays null without a graphics device, which ends in the same error as a failed read.
    Image* image = nullptr;
    if (IsGfxDevice())
    {
        GfxDevice& device = GetGfxDevice();
        const Rectf& window = GetRenderManager().GetWindowRect();
        const int x = static_cast<int>(window.x);
        const int y = static_cast<int>(window.y);
        const int width = static_cast<int>(window.width);
        const int height = static_cast<int>(window.height);
        image = s_CaptureSuperSize < 2 ? CaptureSingle(device, x, y, width, height)
                                       : CaptureSuperSized(device, x, y, width, height, s_CaptureSuperSize);
    }

    if (image != nullptr)
    {
        WriteImageJob* job = ORVIK_NEW(WriteImageJob, kMemTexture)();
        job->path = gCaptureScreenshotPath;
        job->image = image;
        // One thread object serves all captures, so this blocks the main thread until the previous
        // file is done.
        gCaptureScreenshotThread.WaitForExit(false);
        gCaptureScreenshotThread.Run(WriteImageAsyncThread, job, 0, -1);
        if (!gCaptureScreenshotThread.GetPlatformThread().HasHandle())
        {
            // The writer never started: the job is still ours.
            ErrorString("Failed to store screen shot");
            ORVIK_DELETE(job->image, kMemTexture);
            ORVIK_DELETE(job, kMemTexture);
        }
    }
    else
    {
        ErrorString("Failed to capture screen shot");
    }

    // Runs after failures too: a failed capture is reported once and not retried.
    FreePendingPath();
    s_CaptureSuperSize = 0;
}

// Covers only a capture already handed to the writer; a request still pending is left as it is.
void FinishAllCaptureScreenshot()
{
    // The writer does not poll the quit signal; this only waits.
    gCaptureScreenshotThread.WaitForExit(true);
}

// The position is relative to the window's origin. The path is used as given, without
// PathToAbsolutePath, and a queued request is not disturbed.
void CaptureScreenshotImmediate(const std::string& path, int x, int y, int width, int height)
{
    if (!IsGfxDevice())
    {
        ErrorString("Failed to capture screen shot");
        return;
    }
    const Rectf& window = GetRenderManager().GetWindowRect();
    Image* image = CaptureSingle(GetGfxDevice(), x + static_cast<int>(window.x), y + static_cast<int>(window.y), width, height);
    if (image == nullptr)
    {
        ErrorString("Failed to capture screen shot");
        return;
    }
    WriteImage(*image, path.c_str());
    ORVIK_DELETE(image, kMemTexture);
}
