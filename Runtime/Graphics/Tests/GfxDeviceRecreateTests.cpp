// Releasing and re-creating every device resource on the recording device
// (made through the device factory, as start-up makes it): the callback
// slots run in slot order with empty ones skipped, the capabilities start
// from their defaults, the global keywords and texture properties come back
// (a texture destroyed between the steps leaves its property without one),
// and textures and render textures are uploaded again. The device and the
// shared pass context are process-wide, so the case runs in a forked child.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Runtime/Camera/GfxDeviceRecreate.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/Tests/TextureTestSupport.h"
#include "Runtime/Shaders/ShaderState/FastPropertyName.h"
#include "Runtime/Shaders/ShaderState/ShaderPropertySheet.h"
#include "Testing/ChildProcess.h"
#include "Testing/LogCapture.h"

namespace
{
// The callbacks take no arguments, so what they record goes to file-level variables. Each case
// runs in its own child process and finds the list empty and the count at 0.
std::vector<std::string> s_CallbackOrder;
int s_DevicesMade = 0;

// The recording device with surfaces behind render textures and a back
// buffer of its own.
class SurfaceDevice : public TextureRecordingDevice
{
public:
    // The base class is given the addresses of members, so the back buffer surfaces live exactly
    // as long as the device. The second one is marked as not being a colour surface and serves as
    // depth.
    SurfaceDevice()
    {
        m_Back[0].backBuffer = m_Back[1].backBuffer = true;
        m_Back[1].colorSurface = false;
        SetBackBufferColorSurface(&m_Back[0]);
        SetBackBufferDepthSurface(&m_Back[1]);
    }
    RenderSurfaceHandle CreateRenderColorSurface(TextureID textureID, int width, int height, int samples, int depth, TextureDimension dim,
                                                 RenderTextureFormat format, uint32_t createFlags) override
    {
        // The base version still runs, but its return value is dropped: the caller gets a surface
        // owned by this device.
        TextureRecordingDevice::CreateRenderColorSurface(textureID, width, height, samples, depth, dim, format, createFlags);
        return Make(textureID, width, height, true);
    }
    RenderSurfaceHandle CreateRenderDepthSurface(TextureID textureID, int width, int height, int samples, TextureDimension dim,
                                                 DepthBufferFormat depthFormat, uint32_t createFlags) override
    {
        TextureRecordingDevice::CreateRenderDepthSurface(textureID, width, height, samples, dim, depthFormat, createFlags);
        return Make(textureID, width, height, false);
    }

private:
    RenderSurfaceHandle Make(TextureID id, int width, int height, bool color)
    {
        // Each surface has its own allocation, so the handles given out earlier stay valid when
        // the vector grows. The surfaces are freed together with the device.
        m_Surfaces.push_back(std::make_unique<RenderSurfaceBase>());
        RenderSurfaceBase& surface = *m_Surfaces.back();
        surface.textureID = id;
        surface.width = width;
        surface.height = height;
        surface.colorSurface = color;
        return RenderSurfaceHandle(&surface);
    }
    RenderSurfaceBase m_Back[2];
    std::vector<std::unique_ptr<RenderSurfaceBase>> m_Surfaces;
};

GfxDevice* MakeRecordingDevice(GfxDeviceRenderer, uint32_t)
{
    // Counting here lets the tests tell how many devices were made, and MakeOneDevice depends on
    // it.
    ++s_DevicesMade;
    return ORVIK_NEW(SurfaceDevice, kMemGfxDevice)();
}

// The first device only.
GfxDevice* MakeOneDevice(GfxDeviceRenderer renderer, uint32_t flags)
{
    // The first call finds the count at 0 and raises it to 1 through MakeRecordingDevice; later
    // calls see 1 and return null.
    return s_DevicesMade == 0 ? MakeRecordingDevice(renderer, flags) : nullptr;
}

// A callback isn't told its slot, so the slot number is compiled in as the template argument.
template <int N> void CleanupSlot()
{
    s_CallbackOrder.push_back("cleanup " + std::to_string(N));
}
template <int N> void InitializeSlot()
{
    // The presence of a device is noted at the moment of the call, so the recorded text also
    // proves that the device existed before the initialisers ran.
    s_CallbackOrder.push_back("initialize " + std::to_string(N) + (IsGfxDevice() ? " with device" : " without device"));
}

// Reads the texture ID bound to a global property, or a default ID when the property does not
// exist.
TextureID GlobalTexture(const char* name)
{
    const Kromel::TexEnv* slot = Kromel::GetSharedPassContext().properties.FindTexEnv(Kromel::FastPropertyName(name).index);
    return slot != nullptr ? slot->GetTextureID() : TextureID();
}

Texture2D* MakeUploadedTexture(const char* name)
{
    Texture2D* texture = NewTexture<Texture2D>(name);
    texture->InitTexture(4, 4, kTexFormatRGBA32);
    texture->UpdateImageData();
    return texture;
}

// What the recording device is taken to offer for render textures (the GL
// device's probe sets these; re-creation starts the record from defaults).
void AllowRenderTextures()
{
    gGraphicsCaps.hasRenderToTexture = true;
    gGraphicsCaps.maxRenderTextureSize = 4096;
    gGraphicsCaps.npotRenderTextures = 2;
    // Each format is switched on, so creating a render texture can't fail for want of format
    // support.
    for (int format = 0; format < GraphicsCaps::kRenderTextureFormatFlagCount; ++format)
        gGraphicsCaps.supportsRenderTextureFormat[format] = true;
}

bool WasUploaded(const GfxDevice& device, TextureID id)
{
    // The cast holds because the factories in these tests make nothing but SurfaceDevice, which
    // derives from the recording device.
    for (const TextureRecordingDevice::Upload& upload : static_cast<const TextureRecordingDevice&>(device).uploads)
        if (upload.id == id)
            return true;
    return false;
}

// Returns the text of the failed checks, which the test expects to be empty.
std::string ReleaseAndRecreate()
{
    ChildReport report;
    KeepGfxDevices keep;
    // Both device pointers are cleared before the factory is set, so that InitializeGfxDevice
    // makes its device through the factory and the count begins with that one.
    SetGfxDevice(nullptr);
    SetRealGfxDevice(nullptr);
    SetGfxDeviceFactoryForTesting(MakeRecordingDevice);
    report.Check(InitializeGfxDevice(), "the first device");
    GfxDevice* first = GetUncheckedGfxDevice();

    // The slots are filled out of order, 7 before 2, so that running them in order of registration
    // would give a different list from running them in slot order.
    GfxDevice::CleanupGfxDeviceResourcesCallbacks[7] = CleanupSlot<7>;
    GfxDevice::CleanupGfxDeviceResourcesCallbacks[2] = CleanupSlot<2>;
    GfxDevice::CleanupGfxDeviceResourcesCallbacks[19] = CleanupSlot<19>;
    GfxDevice::InitializeGfxDeviceResourcesCallbacks[5] = InitializeSlot<5>;
    GfxDevice::InitializeGfxDeviceResourcesCallbacks[0] = InitializeSlot<0>;

    Texture2D* kept = MakeUploadedTexture("Kept");
    Texture2D* doomed = MakeUploadedTexture("Doomed");
    // The render texture's Create below depends on these capabilities, so they are set first.
    AllowRenderTextures();
    RenderTexture* target = NewTexture<RenderTexture>("Target");
    target->SetWidth(16);
    target->SetHeight(16);
    target->AwakeFromLoad(kAwakeCreatedFromCode);
    report.Check(target->Create(), "the render texture is created");
    Kromel::ShaderPassContext& context = Kromel::GetSharedPassContext();
    context.properties.SetTexture(Kromel::FastPropertyName("_KeptTex").index, kept);
    context.properties.SetTexture(Kromel::FastPropertyName("_DoomedTex").index, doomed);
    // This property is bound through the render texture itself, while the two above go straight
    // into the property sheet. Both ways have to survive the re-creation.
    target->SetGlobalProperty(Kromel::FastPropertyName("_TargetTex"));
    context.keywords.Enable(5);
    // Kept for comparison, since the word count must come back along with the keyword.
    const int wordCount = context.keywordWordCount;

    CleanupAllGfxDeviceResources();
    report.Check(!IsGfxDevice(), "no device between the steps");
    report.Check(!target->IsCreated(), "the render texture is released");
    report.Check(!context.keywords.IsEnabled(5) && context.properties.GetTexturePropertyCount() == 0, "the pass context is emptied");
    // The ID has to be read before the texture is destroyed, as the pointer is dead afterwards.
    const TextureID doomedID = doomed->GetTextureID();
    DestroySingleObject(doomed);
    // A recognisable wrong value, planted after the release: if re-creation kept the old
    // capabilities, 17 would still be there.
    gGraphicsCaps.maxTextureSize = 17;

    RecreateAllGfxDeviceResources();
    report.Check(IsGfxDevice(), "a device again");
    report.Equal(s_DevicesMade, 2, "devices made");
    // The new device may be allocated at the address of the old one, so equal pointers prove
    // nothing and the count decides.
    report.Check(GetUncheckedGfxDevice() != first || s_DevicesMade == 2, "a new device");
    // Expected are the cleanup slots in rising order and then the initialise slots in rising
    // order, although slot 7 was set first and slot 5 before slot 0.
    const std::vector<std::string> order = {"cleanup 2", "cleanup 7", "cleanup 19", "initialize 0 with device", "initialize 5 with device"};
    report.Check(s_CallbackOrder == order, "callbacks out of slot order");
    report.Check(gGraphicsCaps.maxTextureSize != 17, "the capabilities start from their defaults");
    report.Check(context.keywords.IsEnabled(5), "the global keyword is back");
    report.Equal(context.keywordWordCount, wordCount, "keyword word count");
    report.Check(GlobalTexture("_KeptTex") == kept->GetTextureID(), "the kept global texture is back");
    // The property must neither hold a valid texture nor still carry the ID of the destroyed one.
    report.Check(!GlobalTexture("_DoomedTex").IsValid() && GlobalTexture("_DoomedTex") != doomedID,
                 "the destroyed global texture's property has no texture");
    report.Check(GlobalTexture("_TargetTex") == target->GetTextureID(), "the render texture's global property is back");
    // The upload list belongs to the device, so an entry on the new one must come from the
    // re-creation and not from the first upload.
    report.Check(WasUploaded(GetGfxDevice(), kept->GetTextureID()), "the readable texture is uploaded to the new device");
    // Re-creation has reset the capabilities, so render textures must be allowed again before
    // Create.
    AllowRenderTextures();
    report.Check(target->Create() && target->IsCreated(), "the render texture can be created again");

    // The slots are emptied before the device is destroyed, so the recording callbacks take no
    // part in the teardown. The textures go next, while there is still a device.
    for (int i = 0; i < GfxDevice::kMaxResourceCallbacks; ++i)
        GfxDevice::CleanupGfxDeviceResourcesCallbacks[i] = GfxDevice::InitializeGfxDeviceResourcesCallbacks[i] = nullptr;
    DestroySingleObject(target);
    DestroySingleObject(kept);
    DestroyGfxDevice();
    SetGfxDeviceFactoryForTesting(nullptr);
    return report.Text();
}

// Without a new device the re-creation says so and stops; the textures keep
// their data for a later attempt.
std::string RecreateWithoutADevice()
{
    ChildReport report;
    KeepGfxDevices keep;
    SetGfxDevice(nullptr);
    SetRealGfxDevice(nullptr);
    // InitializeGfxDevice uses up the one device this factory gives, so the re-creation below gets
    // null.
    SetGfxDeviceFactoryForTesting(MakeOneDevice);
    report.Check(InitializeGfxDevice(), "the first device");
    Texture2D* texture = MakeUploadedTexture("Kept");
    Kromel::GetSharedPassContext().properties.SetTexture(Kromel::FastPropertyName("_KeptTex").index, texture);
    // Capturing starts after the set-up, so the count covers messages from the re-creation
    // onwards.
    LogCapture log;
    RecreateGfxDevice();
    report.Equal(log.Count("RecreateGfxDevice: no graphics device could be made"), 1, "the error");
    report.Check(!IsGfxDevice(), "no device");
    report.Check(texture->HasTextureData(), "the texture keeps its data");
    DestroySingleObject(texture);
    SetGfxDeviceFactoryForTesting(nullptr);
    return report.Text();
}
} // namespace

// The child process is needed for more than the device: MakeOneDevice works only while
// s_DevicesMade is still 0, which a fresh child guarantees.
TEST(GfxDeviceRecreate, WithoutANewDeviceItStopsWithAnError)
{
    const ChildResult child = RunInChild(RecreateWithoutADevice);
    EXPECT_EQ(0, child.exitCode) << "signal " << child.signal;
    EXPECT_EQ("", child.report);
}

TEST(GfxDeviceRecreate, ReleasesAndRecreatesOnTheRecordingDevice)
{
    // The exit code shows a child that crashed or stopped early, and the report shows checks that
    // failed in a child that ran to its end.
    const ChildResult child = RunInChild(ReleaseAndRecreate);
    EXPECT_EQ(0, child.exitCode) << "signal " << child.signal;
    EXPECT_EQ("", child.report);
}
