// The image-filter chain on the recording device: the order of filters, the
// textures each filter reads and writes, the temporaries a chain takes and
// gives back, and the blit utilities' failures and screen grab.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Runtime/Camera/ImageFilters.h"
#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Testing/CameraTestSupport.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderState/ShaderPropertySheet.h"
#include "Runtime/Shaders/ShaderState/ShaderSystem.h"
#include "Testing/LogCapture.h"

namespace
{
// Runs filter chains whose callbacks record their textures instead of drawing, so a test can
// follow the picture from one filter to the next. The usual path is to add filters, call Prepare
// to take the chain's targets from the temporary pool, then call DoRender and compare the recorded
// calls and the pool's taken count with the values from before. The fixture installs a device that
// hands out surfaces of real sizes and makes a camera current, because both the temporaries and
// the screen grab depend on them. The call list is shared by the whole process and is emptied
// before each test.
struct FilterCall
{
    int tag;
    RenderTexture* source;
    RenderTexture* destination;
};
// Static because the callbacks are plain functions without a place for state.
std::vector<FilterCall> s_Calls;

// Each tag gives a separate function with its own address. That lets tests compare callbacks by
// pointer and lets removal tell apart two filters on one component.
template <int Tag> void RecordFilter(Orvik::Component*, Object* source, Object* destination)
{
    s_Calls.push_back(FilterCall{Tag, static_cast<RenderTexture*>(source), static_cast<RenderTexture*>(destination)});
}

ImageFilter MakeFilter(Orvik::Component* component, ImageFilter::RenderFunc* func, bool toLDR = false, bool afterOpaque = false)
{
    ImageFilter filter;
    filter.component = component;
    filter.renderFunc = func;
    filter.transformsToLDR = toLDR;
    filter.afterOpaque = afterOpaque;
    return filter;
}

// Adds to the recording device what the chain needs: render surfaces that know their size, and a
// list of the rectangles grabbed from the screen.
class GrabDevice : public CameraTestDevice
{
public:
    void GrabIntoRenderTexture(RenderSurfaceHandle rs, RenderSurfaceHandle rd, int x, int y, int width, int height) override
    {
        grabs.push_back(RectInt(x, y, width, height));
        CameraTestDevice::GrabIntoRenderTexture(rs, rd, x, y, width, height);
    }
    // Surfaces the sizes they were asked for, so render textures can be made.
    RenderSurfaceHandle CreateRenderColorSurface(TextureID textureID, int width, int height, int samples, int depth, TextureDimension dim,
                                                 RenderTextureFormat format, uint32_t createFlags) override
    {
        // The base call is kept for its recording; its returned surface is dropped in favour of
        // one with the requested size.
        CameraTestDevice::CreateRenderColorSurface(textureID, width, height, samples, depth, dim, format, createFlags);
        return Make(width, height, samples, true);
    }
    RenderSurfaceHandle CreateRenderDepthSurface(TextureID textureID, int width, int height, int samples, TextureDimension dim,
                                                 DepthBufferFormat depthFormat, uint32_t createFlags) override
    {
        CameraTestDevice::CreateRenderDepthSurface(textureID, width, height, samples, dim, depthFormat, createFlags);
        return Make(width, height, samples, false);
    }
    std::vector<RectInt> grabs;

private:
    RenderSurfaceHandle Make(int width, int height, int samples, bool color)
    {
        // The device owns the surfaces through unique_ptr, so a handle stays valid while the
        // vector grows and until the device is destroyed.
        surfaces.emplace_back(new RenderSurfaceBase());
        RenderSurfaceBase& surface = *surfaces.back();
        surface.width = width;
        surface.height = height;
        surface.samples = samples;
        surface.colorSurface = color;
        return RenderSurfaceHandle(&surface);
    }
    std::vector<std::unique_ptr<RenderSurfaceBase>> surfaces;
};

// Render textures on, a temporary pool, and a current camera whose viewport
// sizes the chain's temporaries.
class ImageFiltersTest : public ::testing::Test
{
protected:
    // The device and its capabilities are set before the pool and any texture exist, since
    // creating render textures depends on both.
    void SetUp() override
    {
        SetGfxDevice(&device);
        SetRealGfxDevice(&device);
        gGraphicsCaps.hasRenderToTexture = true;
        gGraphicsCaps.npotRenderTextures = 2;
        gGraphicsCaps.maxRenderTextureSize = 4096;
        gGraphicsCaps.maxTextureSize = 4096;
        for (bool& supported : gGraphicsCaps.supportsRenderTextureFormat)
            supported = true;
        // Another test may have left a pool in the process. The fixture creates one only if there
        // is none, and then cleans up only its own.
        ownsPool = GetRenderBufferManagerPtr() == nullptr;
        if (ownsPool)
            RenderBufferManager::InitRenderBufferManager();
        camera = &scope.MakeCamera();
        GetRenderManager().SetCurrentCamera(camera);
        s_Calls.clear();
    }
    // The pool is cleaned up while this fixture's device is still installed, as its textures live
    // there. The globals then go back to the scope's device, because the member device is
    // destroyed before the scope.
    void TearDown() override
    {
        RenderTexture::SetActive(nullptr);
        if (ownsPool)
            RenderBufferManager::CleanupRenderBufferManager();
        SetGfxDevice(&scope.device);
        SetRealGfxDevice(&scope.device);
    }
    // Counts the temporaries now out of the pool, including those a test took itself. Tests
    // therefore mostly compare it with an earlier reading.
    int Taken() const { return GetRenderBufferManager().GetTakenCount(); }

    CameraTestScope scope;
    GrabDevice device;
    Camera* camera = nullptr;
    bool ownsPool = false;
};

TEST_F(ImageFiltersTest, FiltersRunInComponentOrderThenOrderOfAddition)
{
    // A game object with components at indices 0 (its transform), 1, 2.
    Orvik::GameObject& go = camera->GetGameObject();
    // A second camera serves merely as one more component, which gives the object an index 2.
    Camera& second = scope.objects.Make<Camera>(CLASS_Camera);
    go.AddComponentInternal(&second);
    Orvik::Component* at[3] = {go.GetComponentPtrAtIndex(0), go.GetComponentPtrAtIndex(1), go.GetComponentPtrAtIndex(2)};

    ImageFilters filters;
    // Added in the order 2, 0, 1, 0. Sorting by component index gives 0, 0, 1, 2, and the two
    // filters at index 0 keep their order of addition, so tag 10 follows tag 0.
    filters.AddImageFilter(MakeFilter(at[2], &RecordFilter<2>));
    filters.AddImageFilter(MakeFilter(at[0], &RecordFilter<0>));
    filters.AddImageFilter(MakeFilter(at[1], &RecordFilter<1>));
    filters.AddImageFilter(MakeFilter(at[0], &RecordFilter<10>));
    // One after-opaque filter lands in the other list only.
    filters.AddImageFilter(MakeFilter(at[0], &RecordFilter<20>, false, true));
    std::vector<ImageFilter::RenderFunc*> order;
    for (const ImageFilter& filter : filters.GetFinalFilters())
        order.push_back(filter.renderFunc);
    const std::vector<ImageFilter::RenderFunc*> expected = {&RecordFilter<0>, &RecordFilter<10>, &RecordFilter<1>, &RecordFilter<2>};
    EXPECT_EQ(expected, order);
    ASSERT_EQ(1u, filters.GetAfterOpaqueFilters().size());

    // Removal takes that component's filters with that callback from both lists.
    filters.RemoveImageFilter(MakeFilter(at[0], &RecordFilter<0>));
    // This filter is built without the after-opaque flag and still removes the after-opaque entry:
    // component and callback alone decide the match.
    filters.RemoveImageFilter(MakeFilter(at[0], &RecordFilter<20>));
    ASSERT_EQ(3u, filters.GetFinalFilters().size());
    EXPECT_EQ(&RecordFilter<10>, filters.GetFinalFilters()[0].renderFunc);
    EXPECT_TRUE(filters.GetAfterOpaqueFilters().empty());
}

TEST_F(ImageFiltersTest, OneFilterWritesStraightIntoTheDestinationWithoutATemporary)
{
    RenderTexture* final = GetTemporaryRT(false, false, false, 1);
    ASSERT_NE(nullptr, final);
    ImageFilters filters;
    filters.AddImageFilter(MakeFilter(camera, &RecordFilter<0>));
    filters.Prepare(false, false, 1);
    RenderTexture* scene = filters.GetTargetBeforeOpaque();
    ASSERT_NE(nullptr, scene);
    // Read after Prepare, so it counts the caller's final texture and the two targets of the
    // chain: 3 from an empty pool, and 1 once the chain has given its two back.
    const int takenBefore = Taken();
    filters.DoRender(final, false, false, false, false);

    ASSERT_EQ(1u, s_Calls.size());
    EXPECT_EQ(scene, s_Calls[0].source);
    EXPECT_EQ(final, s_Calls[0].destination);
    EXPECT_EQ(final, filters.GetTargetFinal());
    // The chain's two targets went back; nothing else was taken.
    EXPECT_EQ(takenBefore - 2, Taken());
    EXPECT_EQ(nullptr, filters.GetTargetBeforeOpaque());
}

// Two textures are enough for a chain of this length, because each filter can write over the input
// of the one before it: scene to temp, temp back to scene, scene to final.
TEST_F(ImageFiltersTest, ThreeFiltersPingPongThroughOneExtraTemporary)
{
    RenderTexture* final = GetTemporaryRT(false, false, false, 1);
    ImageFilters filters;
    filters.AddImageFilter(MakeFilter(camera, &RecordFilter<0>));
    filters.AddImageFilter(MakeFilter(camera, &RecordFilter<1>));
    filters.AddImageFilter(MakeFilter(camera, &RecordFilter<2>));
    filters.Prepare(false, false, 1);
    RenderTexture* scene = filters.GetTargetBeforeOpaque();
    const int takenBefore = Taken();
    filters.DoRender(final, false, false, false, false);

    ASSERT_EQ(3u, s_Calls.size());
    RenderTexture* temp = s_Calls[0].destination;
    EXPECT_EQ(scene, s_Calls[0].source);
    EXPECT_NE(nullptr, temp);
    EXPECT_NE(scene, temp);
    EXPECT_NE(final, temp);
    EXPECT_EQ(temp, s_Calls[1].source);
    // The scene texture is reused as a target here; its first contents were already consumed by
    // the first filter.
    EXPECT_EQ(scene, s_Calls[1].destination);
    EXPECT_EQ(scene, s_Calls[2].source);
    EXPECT_EQ(final, s_Calls[2].destination);
    // Everything the chain took is back in the pool.
    EXPECT_EQ(takenBefore - 2, Taken());
}

// A camera that needs a texture to draw into (the deferred paths) gets the
// chain's targets without filters; the final run copies the picture into the
// camera's target and gives both back.
TEST_F(ImageFiltersTest, ACameraThatNeedsATextureGetsTheTargetsWithoutFilters)
{
    RenderTexture* final = GetTemporaryRT(false, false, false, 1);
    // Without the force flag and without filters the chain takes nothing and has no final target.
    // With it, Prepare takes two textures and DoRender returns both.
    for (const bool force : {false, true})
    {
        SCOPED_TRACE(force);
        ImageFilters filters;
        const int takenBefore = Taken();
        filters.Prepare(force, false, 1);
        EXPECT_EQ(force, filters.GetTargetBeforeOpaque() != nullptr);
        EXPECT_EQ(takenBefore + (force ? 2 : 0), Taken());
        // Captures what the copy logs when no copy shader is loaded.
        LogCapture log;
        filters.DoRender(final, force, false, false, false);
        EXPECT_EQ(takenBefore, Taken());
        EXPECT_EQ(force ? final : nullptr, filters.GetTargetFinal());
    }

    // Through the camera: a deferred camera on a device with the deferred
    // loop draws into the chain's first target.
    gGraphicsCaps.hasDeferredRenderLoop = true;
    // The capability above must be on first, as the need for a texture is worked out from the path
    // the device can really run.
    camera->SetRenderingPath(kRenderPathDeferred);
    ASSERT_TRUE(camera->CalculateNeedsToRenderIntoRT());
    camera->SetupRender(Kromel::GetSharedPassContext(), kRenderFlagPrepareImageFilters);
    ImageFilters& chain = camera->GetRenderLoop().GetImageFilters();
    ASSERT_NE(nullptr, chain.GetTargetBeforeOpaque());
    EXPECT_EQ(chain.GetTargetBeforeOpaque(), camera->GetCurrentTargetTexture());
    LogCapture log;
    chain.DoRender(nullptr, true, false, false, false);
    // The one texture left is the final one taken at the top of the test; both targets of the
    // camera's chain are back.
    EXPECT_EQ(1, Taken());
}

TEST_F(ImageFiltersTest, AnEmptyFinalListCopiesOnlyWhenATextureIsNeeded)
{
    RenderTexture* final = GetTemporaryRT(false, false, false, 1);
    RenderTexture* active = GetTemporaryRT(false, false, false, 1);
    struct Case
    {
        bool needsRT;
        bool copies;
    };
    for (const Case& c : {Case{false, false}, Case{true, true}})
    {
        SCOPED_TRACE(c.needsRT);
        RenderTexture::SetActive(active);
        ImageFilters filters;
        // Only an after-opaque filter: the final list is empty.
        filters.AddImageFilter(MakeFilter(camera, &RecordFilter<0>, false, true));
        // Targets are forced in both cases, so the flag given to DoRender is the one thing that
        // decides whether a copy is made.
        filters.Prepare(true, false, 1);
        LogCapture log;
        device.ClearCalls();
        filters.DoRender(final, c.needsRT, false, false, false);
        // A copy draws a quad, or says it cannot when no copy shader is loaded
        // (the copy material is the process's once another test made it).
        const int attempts = log.Count("Unable to use Blit. Shader is not yet initialized!") + device.CountCalls("DrawBuffers") +
                             device.CountCalls("ImmediateEnd");
        EXPECT_EQ(c.copies, attempts > 0);
        // Without a copy the picture stays where it was, and the chain reports the texture that
        // was active before the run as its final target.
        EXPECT_EQ(c.copies ? final : active, filters.GetTargetFinal());
    }
}

TEST_F(ImageFiltersTest, TheLDRSwitchHappensOnlyBeforeTheLastFilter)
{
    // With equal formats the temporary would look the same in both cases and the test could prove
    // nothing.
    if (device.GetDefaultHDRRTFormat() == device.GetDefaultRTFormat())
        GTEST_SKIP() << "the device's HDR format is its default format";
    RenderTexture* final = GetTemporaryRT(false, false, false, 1);
    struct Case
    {
        bool firstToLDR;
        bool lastToLDR;
        bool tempIsHDR;
    };
    // A transform-to-LDR filter at the end of an HDR chain switches nothing;
    // at its start the temporary it writes is LDR.
    for (const Case& c : {Case{false, true, true}, Case{true, false, false}})
    {
        SCOPED_TRACE(c.firstToLDR);
        s_Calls.clear();
        ImageFilters filters;
        filters.AddImageFilter(MakeFilter(camera, &RecordFilter<0>, c.firstToLDR));
        filters.AddImageFilter(MakeFilter(camera, &RecordFilter<1>, c.lastToLDR));
        filters.Prepare(false, true, 1);
        const int takenBefore = Taken();
        filters.DoRender(final, false, false, false, true);
        ASSERT_EQ(2u, s_Calls.size());
        EXPECT_EQ(final, s_Calls[1].destination);
        // The temporary is back in the pool by now, so this relies on the pool keeping returned
        // textures alive.
        EXPECT_EQ(c.tempIsHDR ? device.GetDefaultHDRRTFormat() : device.GetDefaultRTFormat(), s_Calls[0].destination->GetColorFormat());
        EXPECT_EQ(takenBefore - 2, Taken());
    }
}

TEST_F(ImageFiltersTest, AfterOpaqueFiltersLeaveTheirResultInTheAfterOpaqueTarget)
{
    ImageFilters filters;
    filters.AddImageFilter(MakeFilter(camera, &RecordFilter<0>, false, true));
    filters.AddImageFilter(MakeFilter(camera, &RecordFilter<1>));
    filters.Prepare(false, false, 1);
    RenderTexture* before = filters.GetTargetBeforeOpaque();
    RenderTexture* after = filters.GetTargetAfterOpaque(false, false);
    ASSERT_NE(before, after);
    // The third argument picks the after-opaque list, so just the first filter runs here. The
    // second run starts from what this one left in the after-opaque target.
    filters.DoRender(nullptr, false, true, false, false);
    ASSERT_EQ(1u, s_Calls.size());
    EXPECT_EQ(before, s_Calls[0].source);
    EXPECT_EQ(after, s_Calls[0].destination);
    filters.DoRender(nullptr, false, false, false, false);
    ASSERT_EQ(2u, s_Calls.size());
    EXPECT_EQ(after, s_Calls[1].source);
    // A null destination is passed on to the last filter unchanged.
    EXPECT_EQ(nullptr, s_Calls[1].destination);
    EXPECT_EQ(nullptr, filters.GetTargetAfterOpaque(false, false));
}

// The callback can take no extra arguments and a local struct cannot reach the test's automatic
// variables, so the chains and the result travel through function statics.
TEST_F(ImageFiltersTest, AFilterRenderingAnotherChainKeepsTheOuterChainsDepthSharing)
{
    // The outer final destination has the source's size: while its filter
    // runs, drawing into it uses the scene's depth buffer. An inner chain run
    // from the callback must not disturb that.
    static ImageFilters* s_Inner = nullptr;
    static RenderTexture* s_Outer = nullptr;
    static RenderTexture* s_Scene = nullptr;
    static bool s_SharedAfterInner = false;
    struct Nested
    {
        static void Run(Orvik::Component*, Object*, Object* destination)
        {
            RenderTexture* rt = static_cast<RenderTexture*>(destination);
            s_Inner->DoRender(nullptr, false, false, false, false);
            // This static call names no chain, so what it knows about the source and its depth
            // comes from state that all chains share. The inner run has to put that state back
            // before returning, or the depth surface compared below would not be the outer
            // scene's.
            ImageFilters::SetCurrentRenderTarget(rt, 0);
            s_SharedAfterInner = GetGfxDevice().GetActiveRenderDepthSurface().object == s_Scene->GetDepthSurfaceHandle().object;
        }
    };
    ImageFilters inner;
    inner.AddImageFilter(MakeFilter(camera, &RecordFilter<0>));
    inner.Prepare(false, false, 1);
    s_Inner = &inner;
    ImageFilters outer;
    outer.AddImageFilter(MakeFilter(camera, &Nested::Run));
    outer.Prepare(false, false, 1);
    s_Scene = outer.GetTargetBeforeOpaque();
    s_Outer = GetTemporaryRT(false, false, false, 1);
    outer.DoRender(s_Outer, false, false, false, false);
    // The outer callback records nothing, so the single entry proves that the inner chain ran
    // inside it.
    EXPECT_EQ(1u, s_Calls.size());
    EXPECT_TRUE(s_SharedAfterInner);
}

TEST_F(ImageFiltersTest, BlitRefusesAPassOutsideTheMaterialButStillSetsTheTarget)
{
    // Two passes make 0 and 1 the valid numbers; 2 is the first one past the end.
    Material* material = Material::CreateMaterial("Shader \"Test/TwoPasses\" { SubShader { Pass { } Pass { } } }", 0);
    ASSERT_NE(nullptr, material);
    RenderTexture* dest = GetTemporaryRT(false, false, false, 1);
    LogCapture log;
    // Cleared after the texture is made, so the draw count below covers the blit alone.
    device.ClearCalls();
    ImageFilters::Blit(nullptr, dest, material, 2, true);
    EXPECT_EQ(1, log.Count("Invalid pass number (2) for Graphics.Blit. Material=" + std::string(material->GetName()) + ", npasses=2"));
    // The target is switched before the pass is checked, so code that draws after a refused blit
    // still draws into the destination.
    EXPECT_EQ(dest, RenderTexture::GetActive());
    EXPECT_EQ(0, device.CountCalls("DrawBuffers"));
    DestroySingleObject(material);
}

TEST_F(ImageFiltersTest, BlitWithoutSourceGrabsTheCurrentCamerasRectangle)
{
    // The right half and lower half of an 800 by 600 screen: x = 0.5 * 800 = 400, width 400,
    // height 0.5 * 600 = 300. The grab must use this rectangle in pixels, not the whole screen.
    camera->SetNormalizedViewportRect(Rectf(0.5f, 0.0f, 0.5f, 0.5f));
    RenderTexture* dest = GetTemporaryRT(false, false, false, 1);
    ImageFilters::Blit(nullptr, dest);
    ASSERT_EQ(1u, device.grabs.size());
    EXPECT_EQ(RectInt(400, 0, 400, 300), device.grabs[0]);
}
} // namespace
