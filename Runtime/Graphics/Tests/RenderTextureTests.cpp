// Render textures through a recording device that hands out surfaces:
// creation checks and size reduction, settings refused while created,
// loading, the size estimate, release of the active texture, and target
// activation (mip levels, the back buffer, one-shot actions, grabs).
#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <string>
#include <vector>

#include "Runtime/GfxDevice/GfxDeviceObjects.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/Tests/TextureTestSupport.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Shaders/ShaderState/FastPropertyName.h"
#include "Runtime/Shaders/ShaderState/ShaderPropertySheet.h"
#include "Testing/LogCapture.h"
#include "Testing/TransferTestSupport.h"

namespace
{
// The recording device with surfaces: every creation gives a surface of the
// asked size; bound set-ups and grabs are kept.
class SurfaceRecordingDevice : public TextureRecordingDevice
{
public:
    // One request for a surface, kept in the order of the calls. Tests rely on that order: the
    // colour surface comes first and the depth surface last.
    struct Made
    {
        TextureID id;
        int width, height, samples;
        TextureDimension dim;
        // Holds a colour or a depth format; `color` tells which.
        int format;
        uint32_t flags;
        bool color;
    };
    struct Grab
    {
        // Kept as a plain pointer so that tests can compare it with a texture's surface handle.
        RenderSurfaceBase* destination;
        int x, y, width, height;
    };

    SurfaceRecordingDevice()
    {
        // The device's own back buffer surfaces. Tests compare bound targets with their addresses
        // to see that the back buffer was chosen.
        backColor.backBuffer = backDepth.backBuffer = true;
        backDepth.colorSurface = false;
        SetBackBufferColorSurface(&backColor);
        SetBackBufferDepthSurface(&backDepth);
    }

    // Calls RecordingGfxDevice's version by name so the base recording still happens, then notes
    // the request and returns a surface of the asked size.
    RenderSurfaceHandle CreateRenderColorSurface(TextureID textureID, int width, int height, int samples, int depth, TextureDimension dim,
                                                 RenderTextureFormat format, uint32_t createFlags) override
    {
        RecordingGfxDevice::CreateRenderColorSurface(textureID, width, height, samples, depth, dim, format, createFlags);
        made.push_back(Made{textureID, width, height, samples, dim, format, createFlags, true});
        return Make(textureID, width, height, samples, true);
    }
    RenderSurfaceHandle CreateRenderDepthSurface(TextureID textureID, int width, int height, int samples, TextureDimension dim,
                                                 DepthBufferFormat depthFormat, uint32_t createFlags) override
    {
        RecordingGfxDevice::CreateRenderDepthSurface(textureID, width, height, samples, dim, depthFormat, createFlags);
        made.push_back(Made{textureID, width, height, samples, dim, depthFormat, createFlags, false});
        // The request is already in `made` at this point, so a failed depth surface still counts
        // as asked for. The empty handle is what reports the failure to the texture.
        if (failDepth)
            return RenderSurfaceHandle();
        return Make(textureID, width, height, samples, false);
    }
    void DestroyRenderSurface(RenderSurfaceHandle& rs) override
    {
        // Counts calls only. The surface object stays in m_Surfaces, so pointers a test took
        // earlier remain valid for the device's lifetime.
        ++destroyed;
        RecordingGfxDevice::DestroyRenderSurface(rs);
    }
    void SetRenderTargets(const GfxRenderTargetSetup& setup) override
    {
        // Stored by value before the base call, so a test can look at every set-up bound so far
        // and not just the current one.
        setups.push_back(setup);
        RecordingGfxDevice::SetRenderTargets(setup);
    }
    void GrabIntoRenderTexture(RenderSurfaceHandle rs, RenderSurfaceHandle rd, int x, int y, int width, int height) override
    {
        grabs.push_back(Grab{static_cast<RenderSurfaceBase*>(rs.object), x, y, width, height});
        RecordingGfxDevice::GrabIntoRenderTexture(rs, rd, x, y, width, height);
        (void)rd;
    }
    bool GetInvertProjection() const { return m_InvertProjectionMatrix; }

    RenderSurfaceBase backColor, backDepth;
    std::vector<Made> made;
    std::vector<GfxRenderTargetSetup> setups;
    std::vector<Grab> grabs;
    int destroyed = 0;
    // Set by a test to make depth surfaces fail after the colour surface has already been made.
    bool failDepth = false;

private:
    // Handles carry raw pointers, so each surface is allocated on its own; surfaces held by value
    // would move when the vector grows.
    RenderSurfaceHandle Make(TextureID id, int width, int height, int samples, bool color)
    {
        m_Surfaces.push_back(std::make_unique<RenderSurfaceBase>());
        RenderSurfaceBase& surface = *m_Surfaces.back();
        surface.textureID = id;
        surface.width = width;
        surface.height = height;
        surface.samples = samples;
        surface.colorSurface = color;
        return RenderSurfaceHandle(&surface);
    }
    std::vector<std::unique_ptr<RenderSurfaceBase>> m_Surfaces;
};

// The surface device as main and real device with a render-capable set of
// capabilities (a 4096 limit, no native depth textures), restored afterwards.
struct RenderTextureScope
{
    RenderTextureScope()
    {
        // Runs after the member initialisers, so `keep`, `savedCaps` and `savedWindow` are
        // constructed before anything is changed here.
        SetGfxDevice(&device);
        SetRealGfxDevice(&device);
        gGraphicsCaps.hasRenderToTexture = true;
        gGraphicsCaps.hasRenderToCubemap = true;
        gGraphicsCaps.maxRenderTextureSize = 4096;
        gGraphicsCaps.npotRenderTextures = 2;
        gGraphicsCaps.hasMultiSample = true;
        gGraphicsCaps.hasRenderTargetMipMaps = true;
        gGraphicsCaps.hasNativeDepthTexture = false;
        gGraphicsCaps.hasNativeShadowMap = false;
        gGraphicsCaps.has3DTextures = true;
        // Format 10 is the one this loop marks unsupported; the creation test uses it to provoke a
        // refusal.
        for (int format = 0; format < GraphicsCaps::kRenderTextureFormatFlagCount; ++format)
            gGraphicsCaps.supportsRenderTextureFormat[format] = format != 10;
    }
    // The textures are destroyed in the body, while `device` still exists, since members go after
    // it. Capabilities and window rectangle are put back afterwards.
    ~RenderTextureScope()
    {
        for (RenderTexture* rt : made)
        {
            // Unset first, because releasing a texture that is still active logs an error.
            if (device.GetActiveRenderTexture() == rt)
                device.SetActiveRenderTexture(nullptr);
            DestroySingleObject(rt);
        }
        gGraphicsCaps = savedCaps;
        GetRenderManager().SetWindowRect(savedWindow);
    }
    // Returns a texture without surfaces, so a test can still change its settings. The scope owns
    // it and destroys it at the end; the reference is good until then.
    RenderTexture& Make(int width = 256, int height = 256)
    {
        RenderTexture* rt = NewTexture<RenderTexture>("RT");
        rt->AwakeFromLoad(kAwakeCreatedFromCode);
        rt->SetWidth(width);
        rt->SetHeight(height);
        made.push_back(rt);
        return *rt;
    }

    // Declared first, so it is constructed before the device members and destroyed after them.
    KeepGfxDevices keep;
    GraphicsCaps savedCaps = gGraphicsCaps;
    Rectf savedWindow = GetRenderManager().GetWindowRect();
    SurfaceRecordingDevice device;
    std::vector<RenderTexture*> made;
};

// The stored form written field by field.
struct StoredRenderTexture
{
    std::string name = "Stored";
    // These are the values a test leaves alone; the loading test overrides size, anti-aliasing and
    // the two formats.
    int width = 64, height = 64, antiAliasing = 1, depthFormat = 2, colorFormat = 0;
    bool mipMap = false, generateMips = true, srgb = false;
    TextureSettings settings;

    static const char* GetTypeString() { return "RenderTexture"; }
    // The loading test reads these bytes without a type tree, so order and types here must follow
    // what RenderTexture itself reads.
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(name, "m_Name");
        transfer.Transfer(width, "m_Width");
        transfer.Transfer(height, "m_Height");
        transfer.Transfer(antiAliasing, "m_AntiAliasing");
        transfer.Transfer(depthFormat, "m_DepthFormat");
        transfer.Transfer(colorFormat, "m_ColorFormat");
        transfer.Transfer(mipMap, "m_MipMap");
        transfer.Transfer(generateMips, "m_GenerateMips");
        transfer.Transfer(srgb, "m_SRGB");
        // Three one-byte bools precede this, so padding is needed before the settings begin.
        transfer.Align();
        transfer.Transfer(settings, "m_TextureSettings");
    }
};
} // namespace

// Every row breaks one rule. Creation has to stop with that rule's message before the device is
// asked for a surface.
TEST(RenderTexture, CreationIsRefusedWithTheReason)
{
    struct Case
    {
        int width, height;
        TextureDimension dim;
        int format;
        const char* message;
    };
    // 256 x 128 fails for a cube because the sides differ, 200 x 200 because 200 is no power of
    // two. 5000 is above the limit of 4096 and, not being a power of two, is not halved. Format 1
    // is supported by the device, so its row shows that the cube shape is what rules it out.
    const Case cases[] = {
        {0, 256, kTexDim2D, 0, "width & height must be larger than 0"},
        {256, -4, kTexDim2D, 0, "width & height must be larger than 0"},
        {256, 128, kTexDimCUBE, 0, "cube maps must be power of two and width must match height"},
        {200, 200, kTexDimCUBE, 0, "cube maps must be power of two and width must match height"},
        {5000, 300, kTexDim2D, 0, "requested size is too large."},
        {64, 64, kTexDim2D, 10, "format unsupported."},
        {64, 64, kTexDim2D, 17, "format unsupported."},
        {64, 64, kTexDim2D, 21, "format unsupported."},
        {64, 64, kTexDimCUBE, 1, "cubemap not supported."},
    };
    for (const Case& c : cases)
    {
        // A new scope for every row, so `made` starts out empty and the final check speaks for
        // this row alone.
        RenderTextureScope scope;
        RenderTexture& rt = scope.Make(c.width, c.height);
        rt.SetDimension(c.dim);
        rt.SetColorFormat(c.format);
        // Starts after the setters, so it captures messages from Create.
        LogCapture log;
        EXPECT_FALSE(rt.Create()) << c.message;
        EXPECT_FALSE(rt.IsCreated());
        EXPECT_EQ(1, log.Count(std::string("RenderTexture.Create failed: ") + c.message)) << c.width << "x" << c.height;
        EXPECT_TRUE(scope.device.made.empty());
    }
}

TEST(RenderTexture, PowerOfTwoAboveTheLimitIsHalvedAndAFailedSurfaceUndoesCreation)
{
    RenderTextureScope scope;
    // Twice the limit of 4096, so a single halving makes it fit.
    RenderTexture& rt = scope.Make(8192, 8192);
    ASSERT_TRUE(rt.Create());
    EXPECT_EQ(4096, rt.GetWidth());
    EXPECT_EQ(4096, rt.GetHeight());
    EXPECT_EQ(4096, scope.device.made[0].width);
    // The total is shared by all render textures, so this holds just when no other created texture
    // is alive.
    EXPECT_EQ(static_cast<int64_t>(rt.GetRuntimeMemorySize()), RenderTexture::GetCreatedRenderTextureBytes());
    rt.Release();
    EXPECT_EQ(0, RenderTexture::GetCreatedRenderTextureBytes());

    // A device refusing every size stops at 4 x 4 instead of looping.
    gGraphicsCaps.maxRenderTextureSize = 4096;
    struct RefusingDevice : SurfaceRecordingDevice
    {
        bool IsRenderTargetConfigValid(int, int, RenderTextureFormat, DepthBufferFormat) override { return false; }
    } refusing;
    // Swapped in for this block and swapped back below. `refusing` is destroyed before `scope`,
    // whose destructor still destroys textures and needs a live device.
    SetGfxDevice(&refusing);
    RenderTexture& small = scope.Make(64, 64);
    {
        LogCapture log;
        EXPECT_FALSE(small.Create());
        EXPECT_EQ(1, log.Count("RenderTexture.Create failed: requested size is too large."));
    }
    SetGfxDevice(&scope.device);

    // The colour surface succeeds and the depth surface fails. The checks below make sure the
    // colour surface is given up again and nothing is added to the byte total.
    scope.device.failDepth = true;
    RenderTexture& failing = scope.Make(32, 32);
    {
        LogCapture log;
        EXPECT_FALSE(failing.Create());
        EXPECT_EQ(1, log.Count("RenderTexture.Create failed"));
    }
    EXPECT_FALSE(failing.GetColorSurfaceHandle().IsValid());
    EXPECT_EQ(0, RenderTexture::GetCreatedRenderTextureBytes());
}

// Asks for a depth-format texture without a depth buffer, once on a device without native depth
// textures and once with them.
TEST(RenderTexture, DepthTextureWithoutDepthBufferIsPromotedOnlyWhenNative)
{
    for (bool native : {false, true})
    {
        RenderTextureScope scope;
        // Set after the scope's constructor, which turns it off, and restored with the other
        // capabilities.
        gGraphicsCaps.hasNativeDepthTexture = native;
        RenderTexture& rt = scope.Make(64, 64);
        rt.SetColorFormat(kRTFormatDepth);
        rt.SetDepthFormat(kDepthFormatNone);
        LogCapture log;
        ASSERT_TRUE(rt.Create());
        // Changing the requested depth format is announced in the log; without native support
        // neither the format nor the log changes.
        EXPECT_EQ(native ? 1 : 0, log.Count("Changing to a 16 bit depth buffer."));
        EXPECT_EQ(native ? kDepthFormat16 : kDepthFormatNone, rt.GetDepthFormat());
        // A native depth texture samples the depth surface.
        const SurfaceRecordingDevice::Made& depth = scope.device.made.back();
        EXPECT_FALSE(depth.color);
        // In the native case the depth surface carries the texture's own ID, so sampling the
        // texture reads depth. Otherwise the IDs differ.
        EXPECT_EQ(native, depth.id == rt.GetTextureID());
    }
}

// Three surfaces are made: a 4-sample colour surface for drawing, a 1-sample one that holds the
// resolved picture, and the depth surface.
TEST(RenderTexture, AntiAliasedTextureSamplesAResolvedSurface)
{
    RenderTextureScope scope;
    RenderTexture& rt = scope.Make(64, 64);
    rt.SetAntiAliasing(4);
    ASSERT_TRUE(rt.Create());
    ASSERT_EQ(3u, scope.device.made.size());
    EXPECT_EQ(4, scope.device.made[0].samples);
    // The multi-sample surface has no texture ID. The texture's ID belongs to the resolved
    // surface, so that is the one shaders sample.
    EXPECT_FALSE(scope.device.made[0].id.IsValid());
    EXPECT_EQ(1, scope.device.made[1].samples);
    EXPECT_EQ(rt.GetTextureID(), scope.device.made[1].id);
    EXPECT_TRUE(rt.GetResolvedColorSurfaceHandle().IsValid());
    rt.Release();
    // As many as were made: Release also has to give back the resolved surface.
    EXPECT_EQ(3, scope.device.destroyed);
}

TEST(RenderTexture, EverySetterOnACreatedTextureLogsAndChangesNothing)
{
    RenderTextureScope scope;
    RenderTexture& rt = scope.Make(64, 64);
    ASSERT_TRUE(rt.Create());
    struct Case
    {
        const char* message;
        // A plain function pointer is enough, as the lambdas in the table capture nothing.
        void (*set)(RenderTexture&);
    };
    const Case cases[] = {
        {"Can't resize already created RenderTexture", [](RenderTexture& t) { t.SetWidth(32); }},
        {"Can't resize already created RenderTexture", [](RenderTexture& t) { t.SetHeight(32); }},
        {"Setting anti-aliasing of already created render texture is not supported!", [](RenderTexture& t) { t.SetAntiAliasing(2); }},
        {"Setting volume depth of already created render texture is not supported!", [](RenderTexture& t) { t.SetVolumeDepth(4); }},
        {"Can't change color format of already created RenderTexture", [](RenderTexture& t) { t.SetColorFormat(kRTFormatARGBHalf); }},
        {"Can't change depth format of already created RenderTexture", [](RenderTexture& t) { t.SetDepthFormat(kDepthFormat16); }},
        {"Setting dimension of already created render texture is not supported!", [](RenderTexture& t) { t.SetDimension(kTexDimCUBE); }},
        {"Setting mipmap mode of already render texture is not supported!", [](RenderTexture& t) { t.SetMipMap(true); }},
        {"Can't change mipmap generation of already created RenderTexture", [](RenderTexture& t) { t.SetGenerateMips(false); }},
        {"Can't change sRGB mode of already created RenderTexture", [](RenderTexture& t) { t.SetSRGBReadWrite(false); }},
        {"Can't change random write mode of already created render texture", [](RenderTexture& t) { t.SetEnableRandomWrite(true); }},
    };
    // All rows work on the same created texture. Since no setter may take effect, the order of the
    // rows does not matter.
    for (const Case& c : cases)
    {
        LogCapture log;
        c.set(rt);
        EXPECT_EQ(1, log.Count(c.message)) << c.message;
    }
    // The values from before the loop: 64 x 64 from Make and defaults for the rest. Each differs
    // from what the setters tried to store.
    EXPECT_EQ(64, rt.GetWidth());
    EXPECT_EQ(64, rt.GetHeight());
    EXPECT_EQ(1, rt.GetAntiAliasing());
    EXPECT_EQ(1, rt.GetVolumeDepth());
    EXPECT_EQ(kRTFormatARGB32, rt.GetColorFormat());
    EXPECT_EQ(kDepthFormat24, rt.GetDepthFormat());
    EXPECT_EQ(kTexDim2D, rt.GetDimension());
    EXPECT_FALSE(rt.GetMipMap());
    EXPECT_TRUE(rt.GetGenerateMips());
    EXPECT_FALSE(rt.GetEnableRandomWrite());
}

// Setters on a texture that is not yet created: bad values are refused with a message, while
// missing mip map support is handled silently.
TEST(RenderTexture, InvalidValuesAndUnsupportedMipMaps)
{
    RenderTextureScope scope;
    RenderTexture& rt = scope.Make(64, 64);
    // 3 lies within the range but is no power of two, 16 is above the highest allowed count of 8,
    // and 0 is below 1.
    for (int samples : {3, 16, 0})
    {
        LogCapture log;
        rt.SetAntiAliasing(samples);
        EXPECT_EQ(1, log.Count("Invalid antiAliasing value (must be 1, 2, 4 or 8)")) << samples;
    }
    {
        LogCapture log;
        // 22 is already refused by the setter. 21 in the creation test gets past the setter and is
        // refused by Create.
        rt.SetColorFormat(22);
        rt.SetDepthFormat(static_cast<DepthBufferFormat>(3));
        EXPECT_EQ(1, log.Count("Invalid RenderTextureFormat!"));
        EXPECT_EQ(1, log.Count("Invalid DepthBufferFormat!"));
    }
    EXPECT_EQ(kRTFormatARGB32, rt.GetColorFormat());
    gGraphicsCaps.hasRenderTargetMipMaps = false;
    LogCapture log;
    rt.SetMipMap(true);
    EXPECT_FALSE(rt.GetMipMap());
    // The request is dropped without a message, so a caller has to read GetMipMap to learn the
    // outcome.
    EXPECT_EQ(0u, log.Lines().size());
}

// Stored values do not pass through the setters, so out-of-range ones have to be corrected while
// loading. Inputs come first in each row, then the expected results.
TEST(RenderTexture, LoadingNormalisesTheStoredSettings)
{
    struct Case
    {
        int width, antiAliasing, colorFormat, depthFormat;
        int expectedAA, expectedColor, expectedDepth, wrap;
        // In the last row both formats are out of range, which gives two errors. Correcting the
        // anti-aliasing count logs none.
        int errors;
    };
    const Case cases[] = {
        {64, 16, 0, 2, 8, 0, 2, 0, 0}, // anti-aliasing above 8
        {64, 0, 0, 2, 1, 0, 2, 0, 0},  // and below 1
        {100, 1, 0, 2, 1, 0, 2, 1, 0}, // non-power-of-two sizes clamp
        {64, 1, 1, 2, 1, 1, 2, 1, 0},  // depth formats clamp
        {64, 1, 99, 2, 1, 0, 2, 0, 1}, // out-of-range formats are reset
        {64, 1, -1, 7, 1, 0, 2, 0, 2},
    };
    for (const Case& c : cases)
    {
        RenderTextureScope scope;
        StoredRenderTexture stored;
        stored.width = stored.height = c.width;
        stored.antiAliasing = c.antiAliasing;
        stored.colorFormat = c.colorFormat;
        stored.depthFormat = c.depthFormat;
        dynamic_array<UInt8> bytes = WriteToBytes(stored);
        // Starts at 256 x 256, so the size checked at the end must come from the stored bytes.
        RenderTexture& rt = scope.Make();
        LogCapture log;
        ReadFromBytes(rt, bytes);
        // Completes the load after the fields were read. The log capture spans both steps, so it
        // does not matter which of them reports an error.
        rt.AwakeFromLoad(kDefaultAwakeFromLoad);
        EXPECT_EQ(c.expectedAA, rt.GetAntiAliasing());
        EXPECT_EQ(c.expectedColor, rt.GetColorFormat());
        EXPECT_EQ(c.expectedDepth, rt.GetDepthFormat());
        EXPECT_EQ(c.wrap, rt.GetSettings().m_WrapMode);
        EXPECT_EQ(c.errors, static_cast<int>(log.Lines(LogType_Error).size()));
        // Exact comparison is possible because the same division is expected: 1 / 100 for the row
        // with 100.
        EXPECT_EQ(1.0f / c.width, rt.GetTexelSizeX());
    }
}

TEST(RenderTexture, SizeEstimate)
{
    RenderTextureScope scope;
    // 65536 pixels with 4 bytes of colour and 4 of depth: 65536 * 8 = 524288.
    EXPECT_EQ(524288, EstimateRenderTextureSize(256, 256, 1, kRTFormatARGB32, kDepthFormat24, kTexDim2D, false));
    // Mip maps add a third to the colour part, 262144 * 4 / 3 = 349525 rounded down. The depth
    // part stays at 262144, as it has no mip levels.
    EXPECT_EQ(349525 + 262144, EstimateRenderTextureSize(256, 256, 1, kRTFormatARGB32, kDepthFormat24, kTexDim2D, true));
    // Six faces of 64 * 64 pixels at 4 bytes, and nothing for depth.
    EXPECT_EQ(6 * 4 * 64 * 64, EstimateRenderTextureSize(64, 64, 1, kRTFormatARGB32, kDepthFormatNone, kTexDimCUBE, false));
    // 4 GiB of float colour does not wrap into a negative figure.
    EXPECT_EQ(int64_t(16384) * 16384 * 16,
              EstimateRenderTextureSize(16384, 16384, 1, kRTFormatARGBFloat, kDepthFormatNone, kTexDim2D, false));
    // Loaded sides near 2^31 saturate instead of wrapping.
    EXPECT_EQ(INT64_MAX, EstimateRenderTextureSize(INT_MAX, INT_MAX, INT_MAX, kRTFormatARGBFloat, kDepthFormat24, kTexDim3D, true));
    gGraphicsCaps.hasNativeDepthTexture = true;
    // With native depth textures just the depth surface counts: 2 bytes per pixel and no colour on
    // top.
    EXPECT_EQ(64 * 64 * 2, EstimateRenderTextureSize(64, 64, 1, kRTFormatDepth, kDepthFormat16, kTexDim2D, false));
}

TEST(RenderTexture, ReleasingTheActiveTextureLogsAndClearsIt)
{
    RenderTextureScope scope;
    RenderTexture& rt = scope.Make(64, 64);
    // Activation also creates the surfaces, so Release below has something to free.
    ASSERT_TRUE(RenderTexture::SetActive(&rt));
    EXPECT_EQ(&rt, RenderTexture::GetActive());
    LogCapture log;
    rt.Release();
    EXPECT_EQ(1, log.Count("Releasing render texture that is set to be RenderTexture.active!"));
    // Release must drop the active reference as well, or later code would go on drawing to a
    // target without surfaces.
    EXPECT_EQ(nullptr, RenderTexture::GetActive());
    EXPECT_FALSE(rt.IsCreated());
}

// A global property shows the texture with its own texel size and without
// the tiling an earlier texture of that name had.
TEST(RenderTexture, SetGlobalPropertyBindsTheTextureWithoutTiling)
{
    RenderTextureScope scope;
    RenderTexture& rt = scope.Make(128, 32);
    // Differs from the first texture in size and gets its own tiling, so any value left over from
    // it would be visible in the checks.
    RenderTexture& earlier = scope.Make(16, 16);
    ASSERT_TRUE(rt.Create());
    ASSERT_TRUE(earlier.Create());
    Kromel::PropertySheet& globals = Kromel::GetSharedPassContext().properties;
    const int name = Kromel::FastPropertyName("_GlobalTargetTest").index;
    globals.SetTextureWithPlacement(name, &earlier, Vector2f(2, 3), Vector2f(0.5f, 0.25f));

    rt.SetGlobalProperty(Kromel::FastPropertyName("_GlobalTargetTest"));
    const Kromel::PropertySheet::TextureProperty* property = globals.FindTextureProperty(name);
    ASSERT_NE(nullptr, property);
    EXPECT_EQ(rt.GetTextureID(), property->texEnv->GetTextureID());
    EXPECT_EQ(Vector2f(1, 1), property->texEnv->GetScale());
    EXPECT_EQ(Vector2f(0, 0), property->texEnv->GetOffset());
    // Scale in the first two components, offset in the last two.
    EXPECT_EQ(Vector4f(1, 1, 0, 0), *property->scaleOffsetValue);
    // Laid out as 1 / width, 1 / height, width, height.
    EXPECT_EQ(Vector4f(1.0f / 128, 1.0f / 32, 128, 32), *property->texelSizeValue);
    // The sheet is shared beyond this test and still refers to a texture the scope is about to
    // destroy, so it is emptied here.
    globals.MainThreadCleanup();
    globals.Clear();
}

TEST(RenderTexture, LiveListAndSwitchingOff)
{
    RenderTextureScope scope;
    // Other tests may have textures alive, so the count is compared with this starting value and
    // not with a fixed number.
    const int before = RenderTexture::GetLiveRenderTextureCount();
    RenderTexture& a = scope.Make(32, 32);
    RenderTexture& b = scope.Make(32, 32);
    EXPECT_EQ(before + 2, RenderTexture::GetLiveRenderTextureCount());
    ASSERT_TRUE(a.Create());
    // Creates `b` by activating it, so the switch-off has to deal with an idle created texture and
    // an active one.
    ASSERT_TRUE(RenderTexture::SetActive(&b));
    RenderTexture::SetEnabled(false);
    EXPECT_FALSE(a.IsCreated());
    EXPECT_FALSE(b.IsCreated());
    EXPECT_EQ(nullptr, RenderTexture::GetActive());
    {
        // Switched off: the back buffer binds and creation fails silently.
        LogCapture log;
        EXPECT_FALSE(a.Create());
        RenderTexture::SetActive(&a);
        EXPECT_EQ(&scope.device.backColor, scope.device.setups.back().color[0]);
        EXPECT_EQ(0u, log.Lines().size());
    }
    // The switch is static and would otherwise stay off for the tests that follow.
    RenderTexture::SetEnabled(true);
    EXPECT_TRUE(a.Create());
}

// Covers how the requested mip level is limited and where the viewport comes from: the texture,
// the window or a camera.
TEST(RenderTextureActivation, MipLevelsViewportAndFlip)
{
    RenderTextureScope scope;
    RenderTexture& mipped = scope.Make(256, 256);
    mipped.SetMipMap(true);
    RenderTexture& plain = scope.Make(256, 128);
    // 256 is 2 to the power 8, so the levels run from 0 to 8. Level 20 is lowered to 8, where 256
    // >> 8 leaves a 1 x 1 viewport.
    RenderTexture::SetActive(&mipped, 20);
    EXPECT_EQ(8, scope.device.setups.back().mipLevel);
    EXPECT_EQ(RectT<int>(0, 0, 1, 1), scope.device.GetViewport());
    // Level 2 would be 64 x 64. The flag keeps the viewport from the previous call, so it still
    // reads 1 x 1.
    RenderTexture::SetActive(&mipped, 2, kCubeFaceUnknown, kRTFlagKeepViewport);
    EXPECT_EQ(2, scope.device.setups.back().mipLevel);
    EXPECT_EQ(RectT<int>(0, 0, 1, 1), scope.device.GetViewport());
    // Without mip maps level 0 is the only one, so the 5 is ignored and the viewport has the full
    // size.
    RenderTexture::SetActive(&plain, 5);
    EXPECT_EQ(0, scope.device.setups.back().mipLevel);
    EXPECT_EQ(RectT<int>(0, 0, 256, 128), scope.device.GetViewport());

    // The back buffer with no camera rendering: the window rectangle, rounded.
    GetRenderManager().SetWindowRect(Rectf(0.0f, 0.0f, 639.6f, 480.2f));
    RenderTexture::SetActive(nullptr);
    // Rounded to the nearest integer: 639.6 goes up to 640 and 480.2 goes down to 480.
    EXPECT_EQ(RectT<int>(0, 0, 640, 480), scope.device.GetViewport());
    EXPECT_EQ(&scope.device.backDepth, scope.device.setups.back().depth);
    EXPECT_FALSE(scope.device.GetInvertProjection());

    // A camera that is rendering gives its pixel viewport.
    Camera* camera = ORVIK_NEW(Camera, kMemBaseObject)(kMemBaseObject, kCreateRegistered);
    Object::AllocateAndAssignInstanceID(camera);
    camera->SetNormalizedViewportRect(Rectf(0.5f, 0.0f, 0.5f, 0.5f));
    GetRenderManager().SetWindowRect(Rectf(0.0f, 0.0f, 640.0f, 480.0f));
    GetRenderManager().SetCurrentCamera(camera);
    // Being the current camera is not enough. Until it is marked as rendering, the window
    // rectangle is still used.
    RenderTexture::SetActive(nullptr);
    EXPECT_EQ(RectT<int>(0, 0, 640, 480), scope.device.GetViewport()) << "not rendering yet";
    camera->SetCurrentlyRendering(true);
    RenderTexture::SetActive(nullptr);
    // Half of 640 x 480 starting at x = 0.5 * 640: offset 320, size 320 x 240.
    EXPECT_EQ(RectT<int>(320, 0, 320, 240), scope.device.GetViewport());
    // Taken out of the manager before deletion, so that the manager does not keep a pointer to a
    // deleted camera.
    GetRenderManager().SetCurrentCamera(nullptr);
    delete_object_internal(camera);
}

// Load and store actions are placed on the surfaces and must reach the device with the next
// activation, but not with the one after.
TEST(RenderTextureActivation, SurfacesActionsAndFlags)
{
    RenderTextureScope scope;
    RenderTexture& rt = scope.Make(64, 64);
    ASSERT_TRUE(rt.Create());
    RenderSurfaceBase* color = static_cast<RenderSurfaceBase*>(rt.GetColorSurfaceHandle().object);
    RenderSurfaceBase* depth = static_cast<RenderSurfaceBase*>(rt.GetDepthSurfaceHandle().object);

    // Two colour surfaces, the second null: the back buffer's.
    RenderSurfaceHandle colors[2] = {rt.GetColorSurfaceHandle(), RenderSurfaceHandle()};
    color->loadAction = 1;
    color->storeAction = 1;
    depth->loadAction = 1;
    // Takes two colour surfaces at once. The null second entry is not passed on as null but
    // replaced by the back buffer's colour surface.
    ASSERT_TRUE(RenderTexture::SetActive(2, colors, rt.GetDepthSurfaceHandle(), &rt, 0, kCubeFaceUnknown, kRTFlagDeviceOption));
    const GfxRenderTargetSetup& first = scope.device.setups.back();
    EXPECT_EQ(2, first.colorCount);
    EXPECT_EQ(&scope.device.backColor, first.color[1]);
    EXPECT_EQ(1, first.colorLoadAction[0]);
    EXPECT_EQ(1, first.colorStoreAction[0]);
    EXPECT_EQ(1, first.depthLoadAction);
    EXPECT_EQ(8u, first.flags);
    // Consumed once.
    RenderTexture::SetActive(&rt, 0, kCubeFaceUnknown, kRTFlagColorLoadAction2);
    // The 2 comes from the flag of this call. The store and depth actions are back at 0, since the
    // previous activation used them up.
    EXPECT_EQ(2, scope.device.setups.back().colorLoadAction[0]);
    EXPECT_EQ(0, scope.device.setups.back().colorStoreAction[0]);
    EXPECT_EQ(0, scope.device.setups.back().depthLoadAction);
    EXPECT_EQ(1u, scope.device.setups.back().flags);

    // Counts outside 1-8 bind nothing.
    const size_t bound = scope.device.setups.size();
    // Nine handles, so that a count of 9 stays inside the array even if it were read.
    RenderSurfaceHandle many[9];
    for (int count : {0, 9})
    {
        LogCapture log;
        EXPECT_FALSE(RenderTexture::SetActive(count, many, RenderSurfaceHandle(), nullptr));
        EXPECT_EQ(1u, log.Lines(LogType_Error).size());
    }
    // An unchanged number of set-ups shows that the refusal came before the device was called.
    EXPECT_EQ(bound, scope.device.setups.size());
}

TEST(RenderTextureActivation, GrabClipsTheRectangleAndAntiAliasedGrabsResolved)
{
    RenderTextureScope scope;
    RenderTexture& rt = scope.Make(64, 64);
    // The request spans x from -10 to 90. Clipped to a 64-wide texture it starts at 0 and is 64
    // wide; the height of 50 fits and is kept. The texture was not created before, so the grab has
    // to do that too.
    rt.GrabPixels(-10, 0, 100, 50);
    ASSERT_EQ(1u, scope.device.grabs.size());
    EXPECT_EQ(rt.GetColorSurfaceHandle().object, scope.device.grabs[0].destination);
    EXPECT_EQ(0, scope.device.grabs[0].x);
    EXPECT_EQ(0, scope.device.grabs[0].y);
    EXPECT_EQ(64, scope.device.grabs[0].width);
    EXPECT_EQ(50, scope.device.grabs[0].height);

    RenderTexture& aa = scope.Make(32, 32);
    aa.SetAntiAliasing(2);
    aa.GrabPixels(4, 4, 8, 8);
    // The grab writes to the surface that is sampled, not to the multi-sample one.
    EXPECT_EQ(aa.GetResolvedColorSurfaceHandle().object, scope.device.grabs.back().destination);
}

namespace
{
// A pool of its own, the surface device, and optionally a current camera
// covering a 1280 x 720 window.
struct PoolScope
{
    explicit PoolScope(bool withCamera)
    {
        // Without a camera the pool has nothing to measure relative sizes against; one test row
        // depends on that.
        if (withCamera)
        {
            camera = ORVIK_NEW(Camera, kMemBaseObject)(kMemBaseObject, kCreateRegistered);
            Object::AllocateAndAssignInstanceID(camera);
            camera->SetNormalizedViewportRect(Rectf(0.0f, 0.0f, 1.0f, 1.0f));
            GetRenderManager().SetWindowRect(Rectf(0.0f, 0.0f, 1280.0f, 720.0f));
            GetRenderManager().SetCurrentCamera(camera);
        }
    }
    // The pool's textures go first, while the device still exists. The camera is taken out of the
    // manager before it is deleted.
    ~PoolScope()
    {
        pool.Cleanup();
        GetRenderManager().SetCurrentCamera(nullptr);
        if (camera != nullptr)
            delete_object_internal(camera);
    }
    // Fixes depth, colour format and colour space, so requests differ in size, flags and sample
    // count alone.
    RenderTexture* Get(int width, int height, unsigned flags = 0, int antiAliasing = 1)
    {
        return pool.GetTempBuffer(width, height, kDepthFormat24, kRTFormatARGB32, flags, kRTReadWriteLinear, antiAliasing);
    }
    // Declared before `pool`, so the recording device is in place before the pool is built and
    // outlives it.
    RenderTextureScope scope;
    RenderBufferManager pool;
    Camera* camera = nullptr;
};
} // namespace

// A side of 0 means the camera's full size and a negative side a fraction of it. Requests that
// cannot be met return null.
TEST(RenderBufferManager, RelativeSizesAndRefusedRequests)
{
    struct Case
    {
        bool camera;
        int width, height;
        unsigned flags;
        int antiAliasing;
        int expectedWidth, expectedHeight; // 0: refused
    };
    // -2 halves 1280 x 720 to 640 x 360. A single 0 makes both sides full size, even next to 256.
    // Dividing by 100000 gives 0, which is raised to 1. Cube maps accept neither camera-sized nor
    // unequal sides, and sample counts of 3 and 0 are refused.
    const Case cases[] = {
        {true, -2, -2, 0, 1, 640, 360},
        {true, 256, 0, 0, 1, 1280, 720},
        {true, 0, 0, 0, 1, 1280, 720},
        {true, INT_MIN, -100000, 0, 1, 1, 1}, // no overflow, a side is at least 1
        {false, 0, 256, 0, 1, 0, 0},
        {true, 0, 0, RenderBufferManager::kTempBufferCubemap, 1, 0, 0},
        {true, 256, 128, RenderBufferManager::kTempBufferCubemap, 1, 0, 0},
        {true, 128, 128, RenderBufferManager::kTempBufferCubemap, 1, 128, 128},
        {true, 64, 64, 0, 3, 0, 0},
        {true, 64, 64, 0, 0, 0, 0},
        {true, 64, 64, 0, 8, 64, 64},
    };
    for (const Case& c : cases)
    {
        PoolScope pool(c.camera);
        LogCapture log;
        RenderTexture* rt = pool.Get(c.width, c.height, c.flags, c.antiAliasing);
        // Refusals are silent as well, so the null pointer is the caller's only sign.
        EXPECT_EQ(0u, log.Lines().size());
        if (c.expectedWidth == 0)
        {
            EXPECT_EQ(nullptr, rt) << c.width << "x" << c.height;
            continue;
        }
        ASSERT_NE(nullptr, rt) << c.width << "x" << c.height;
        EXPECT_EQ(c.expectedWidth, rt->GetWidth());
        EXPECT_EQ(c.expectedHeight, rt->GetHeight());
        EXPECT_EQ((c.flags & RenderBufferManager::kTempBufferCubemap) ? kTexDimCUBE : kTexDim2D, rt->GetDimension());
    }
}

// Follows one buffer through release, two requests that must not match it and one that must.
TEST(RenderBufferManager, NamesReuseAndMatching)
{
    PoolScope pool(false);
    RenderTexture* first = pool.Get(256, 256);
    // The first buffer is still handed out, so an identical request has to produce another
    // texture.
    RenderTexture* second = pool.Get(256, 256);
    ASSERT_NE(nullptr, first);
    ASSERT_NE(first, second);
    EXPECT_STREQ("TempBuffer 1 256x256", first->GetName());
    EXPECT_STREQ("TempBuffer 2 256x256", second->GetName());
    EXPECT_EQ(61, first->GetHideFlags());

    // Created so that the reuse check can show that the surfaces survive a stay in the pool.
    ASSERT_TRUE(first->Create());
    // Changed from the pool's setting of 1, so that the reset on reuse becomes visible.
    first->GetSettings().m_FilterMode = 2;
    pool.pool.ReleaseTempBuffer(first);
    // Neither another sample count nor the depth-resolve option reuses it.
    RenderTexture* aa = pool.Get(256, 256, 0, 2);
    RenderTexture* resolve = pool.Get(256, 256, RenderBufferManager::kTempBufferDepthResolve);
    EXPECT_NE(first, aa);
    EXPECT_NE(first, resolve);
    EXPECT_TRUE(resolve->GetDepthResolveTarget());
    // The same request does, with its surfaces and reset sampling settings.
    const int discards = pool.scope.device.CountCalls("DiscardContents");
    // The user flag does not prevent a match; it marks the reused texture as user managed.
    EXPECT_EQ(first, pool.Get(256, 256, RenderBufferManager::kTempBufferUser));
    EXPECT_TRUE(first->IsCreated());
    EXPECT_TRUE(first->GetUserManaged());
    EXPECT_EQ(1, first->GetSettings().m_FilterMode);
    EXPECT_EQ(1, first->GetSettings().m_WrapMode);
    EXPECT_EQ(0, first->GetSettings().m_Aniso);
    EXPECT_EQ(discards + 2, pool.scope.device.CountCalls("DiscardContents")) << "colour and depth";
    // The first, the second, the 2-sample and the depth-resolve buffer are all handed out at this
    // point.
    EXPECT_EQ(4, pool.pool.GetTempBufferCount());

    pool.pool.ReleaseTempBuffer(second);
    LogCapture log;
    // The second release of the same buffer is reported and does not add it to the free list
    // twice. Releasing null logs nothing.
    pool.pool.ReleaseTempBuffer(second);
    pool.pool.ReleaseTempBuffer(nullptr);
    EXPECT_EQ(1, log.Count("Attempting to release RenderTexture that were not gotten as a temp buffer"));
    EXPECT_EQ(1, pool.pool.GetFreeCount());
}

TEST(RenderBufferManager, CollectionDestroysAfterTheAge)
{
    PoolScope pool(false);
    RenderTexture* rt = pool.Get(64, 64);
    // The ID is kept because the pointer must not be used once the texture is destroyed; looking
    // up the ID then gives null.
    const int id = rt->GetInstanceID();
    pool.pool.ReleaseTempBuffer(rt);
    // Each collection ages a free buffer by one. After 15 its age equals the limit, and only a
    // greater age leads to destruction.
    for (int i = 0; i < 15; ++i)
        pool.pool.GarbageCollect(15);
    EXPECT_NE(nullptr, Object::IDToPointer(id)) << "the 15th collection keeps it";
    pool.pool.GarbageCollect(15);
    EXPECT_EQ(nullptr, Object::IDToPointer(id)) << "the 16th destroys it";
    EXPECT_EQ(0, pool.pool.GetFreeCount());

    RenderTexture* a = pool.Get(64, 64);
    RenderTexture* b = pool.Get(32, 32);
    const int aID = a->GetInstanceID(), bID = b->GetInstanceID();
    pool.pool.ReleaseTempBuffer(a);
    pool.pool.ReleaseTempBuffer(b);
    // A texture destroyed elsewhere is skipped by reuse and collection.
    DestroySingleObject(b);
    // The free list still has an entry for the destroyed 32 x 32 texture. The request has to pass
    // over it and make a new one, hence the different ID.
    EXPECT_NE(bID, pool.Get(32, 32)->GetInstanceID());
    // With a limit of 0 a single collection is enough to destroy `a`, and the entry left behind by
    // `b` is dropped with it.
    pool.pool.GarbageCollect(0);
    EXPECT_EQ(nullptr, Object::IDToPointer(aID));
    EXPECT_EQ(nullptr, Object::IDToPointer(bID));
    EXPECT_EQ(0, pool.pool.GetFreeCount());
}
