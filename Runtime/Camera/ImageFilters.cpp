/*
 * Runs a camera's image filters as two chains, one after the opaque objects and one at the end,
 * and supplies the blits that filters draw with. Prepare takes the pooled textures the camera
 * renders into; DoRender then runs for the after-opaque list and later for the final list, whose
 * run hands those textures back. Within a chain, each filter reads the previous one's output, and
 * two textures swap roles between filters. File-level state tells the blits which chain is
 * running, so that drawing into its final target can reuse the scene's depth. Targets follow the
 * HDR setting until a filter converts to LDR.
 */
#include "Runtime/Camera/ImageFilters.h"

#include <algorithm>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceObjects.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/GraphicsHelper.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Shaders/ShaderState/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/ShaderState/ShaderPropertySheet.h"
#include "Runtime/Shaders/ShaderState/ShaderSystem.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
// Set while a filter's target is prepared and its callback runs. DoRender saves and restores this
// and the two pointers below, so a camera rendered from inside a callback can run its own chain
// without disturbing the outer one.
bool s_InsideFilterChain = false;
RenderTexture* s_CurrentSrcRT = nullptr;
RenderTexture* s_CurrentFinalRT = nullptr;

const Kromel::FastPropertyName& MainTexName()
{
    static const Kromel::FastPropertyName s_Name("_MainTex");
    return s_Name;
}

// The position of the filter's component on its game object, so filters run in component order.
// Filters without a component or game object get -1 and sort first.
int SortKey(const ImageFilter& filter)
{
    Orvik::Component* component = filter.component;
    Orvik::GameObject* go = component != nullptr ? component->GetGameObjectPtr() : nullptr;
    if (go == nullptr)
        return -1;
    for (int i = 0; i < go->GetComponentCount(); ++i)
    {
        if (go->GetComponentPtrAtIndex(i) == component)
            return i;
    }
    return -1;
}

bool FiltersUsable()
{
    return gGraphicsCaps.npotRenderTextures != 0 && RenderTexture::IsEnabled();
}

bool IsLinear()
{
    return Kromel::GetShaderColorSpace() == kLinearColorSpace;
}

// Takes a texture from the pool, or returns null when there is no pool or it gives none; callers
// must cope with null. Negative sizes are camera-relative: GetTemporaryRT passes -1 for full and
// -2 for half. A non-null result has to go back through Release.
RenderTexture* TakeTemp(DepthBufferFormat depth, bool hdr, RenderTextureReadWrite readWrite, int antiAliasing, int width = -1,
                        int height = -1)
{
    RenderBufferManager* pool = GetRenderBufferManagerPtr();
    if (pool == nullptr)
        return nullptr;
    RenderTexture* rt =
        pool->GetTempBuffer(width, height, depth, hdr ? kRTFormatDefaultHDR : kRTFormatDefault, 0, readWrite, std::max(antiAliasing, 1));
    if (rt != nullptr)
    {
        rt->SetName("ImageEffects Temp");
        rt->CorrectVerticalTexelSize(true);
    }
    return rt;
}

void Release(RenderTexture* rt)
{
    if (rt != nullptr && GetRenderBufferManagerPtr() != nullptr)
        GetRenderBufferManager().ReleaseTempBuffer(rt);
}

RenderSurfaceBase* Surface(RenderSurfaceHandle handle)
{
    return static_cast<RenderSurfaceBase*>(handle.object);
}

// Chooses what to bind for a destination. Null means the back buffer, and a texture normally
// brings its own colour and depth. The final target of a running chain is instead paired with the
// depth of the chain's source, so a filter drawing there can test against the scene.
void GetDestRenderTargetSurfaces(RenderTexture* rt, RenderSurfaceHandle& color, RenderSurfaceHandle& depth)
{
    if (rt != nullptr)
        rt->Create();
    // Colour and depth bound together must agree in size, so a source of another size falls
    // through to the texture's own depth.
    if (rt != nullptr && s_InsideFilterChain && rt == s_CurrentFinalRT && s_CurrentSrcRT != nullptr &&
        rt->GetWidth() == s_CurrentSrcRT->GetWidth() && rt->GetHeight() == s_CurrentSrcRT->GetHeight())
    {
        s_CurrentSrcRT->Create();
        color = rt->GetColorSurfaceHandle();
        depth = s_CurrentSrcRT->GetDepthSurfaceHandle();
        return;
    }
    if (rt != nullptr)
    {
        color = rt->GetColorSurfaceHandle();
        depth = rt->GetDepthSurfaceHandle();
        return;
    }
    GfxDevice& device = GetGfxDevice();
    color = RenderSurfaceHandle(device.GetBackBufferColorSurface());
    depth = RenderSurfaceHandle(device.GetBackBufferDepthSurface());
}

// Gives a flag for SetActive when the current target is multisampled. A null active texture, the
// back buffer, gives 0.
unsigned ActiveAAFlags()
{
    RenderTexture* active = RenderTexture::GetActive();
    return active != nullptr && active->GetAntiAliasing() > 1 ? 2u : 0u;
}

// "_MainTex", texel flip and scale of a blit's source.
struct BlitSource
{
    bool invertY = false;
    float uScale = 1.0f;
    float vScale = 1.0f;
    bool setMainTex = false;
};

// Binds the source to the material and works out how to sample it. When setMainTex comes back
// true, the caller has to clear "_MainTex" after drawing. A null source leaves the material alone
// and returns the defaults.
BlitSource PrepareSource(Texture* source, Material* material)
{
    BlitSource result;
    if (source == nullptr)
        return result;
    if (material != nullptr && material->HasProperty(MainTexName()))
    {
        material->SetTexture(MainTexName(), source);
        result.setMainTex = true;
    }
    // A negative texel height marks a texture that is stored upside down.
    result.invertY = source->GetTexelSizeY() < 0.0f;
    if (source->GetUsageMode() == 6 && source->GetGLWidth() > 0 && source->GetGLHeight() > 0)
    {
        // The image may fill just part of a larger texture: 600 data pixels in a width of 1024
        // give a scale of about 0.586, which keeps the quad from sampling the unused border.
        result.uScale = static_cast<float>(source->GetDataWidth()) / static_cast<float>(source->GetGLWidth());
        result.vScale = static_cast<float>(source->GetDataHeight()) / static_cast<float>(source->GetGLHeight());
    }
    return result;
}
} // namespace

// Inserts behind the last filter whose key is not greater, so equal keys keep the order they were
// added in. With keys 1, 3, 3, a new 3 goes to the end, a 2 to index 1 and a 0 to index 0.
void ImageFilters::AddImageFilter(const ImageFilter& filter)
{
    std::vector<ImageFilter>& list = filter.afterOpaque ? m_AfterOpaqueFilters : m_FinalFilters;
    const int key = SortKey(filter);
    size_t insertAt = 0;
    for (size_t i = list.size(); i > 0; --i)
    {
        if (SortKey(list[i - 1]) <= key)
        {
            insertAt = i;
            break;
        }
    }
    list.insert(list.begin() + static_cast<std::ptrdiff_t>(insertAt), filter);
}

// Matches on component and callback and searches both lists, so the afterOpaque flag of the
// argument does not matter.
void ImageFilters::RemoveImageFilter(const ImageFilter& filter)
{
    const auto same = [&filter](const ImageFilter& f) { return f.component == filter.component && f.renderFunc == filter.renderFunc; };
    m_AfterOpaqueFilters.erase(std::remove_if(m_AfterOpaqueFilters.begin(), m_AfterOpaqueFilters.end(), same), m_AfterOpaqueFilters.end());
    m_FinalFilters.erase(std::remove_if(m_FinalFilters.begin(), m_FinalFilters.end(), same), m_FinalFilters.end());
}

// The texture that holds the scene once the after-opaque filters have run. The condition is the
// one DoRender uses to pick that run's destination, and the two must stay in step; otherwise the
// final run would read a texture nobody wrote.
RenderTexture* ImageFilters::GetTargetAfterOpaque(bool needsRT, bool usesScreen) const
{
    if (!m_AfterOpaqueFilters.empty() && (!m_FinalFilters.empty() || needsRT) && (!usesScreen || needsRT))
        return m_TargetAfterOpaque;
    return m_TargetBeforeOpaque;
}

void ImageFilters::Prepare(bool force, bool hdr, int antiAliasing)
{
    // Without filters the camera draws straight into its own target unless
    // it needs a texture to draw into (the deferred paths); the final
    // list's run then copies that texture into the camera's target.
    if (IsEmpty() && !force)
        return;
    if (!FiltersUsable())
    {
        // Prepare runs again and again, so the message is logged the first time only.
        static bool s_Reported = false;
        if (!s_Reported)
            ErrorString("can't use image filters (npot-RT are not supported or RT are disabled completely)");
        s_Reported = true;
        return;
    }
    const bool linear = IsLinear();
    bool hdrAfter = hdr;
    // One filter that converts to LDR is enough to make the texture after the opaque chain LDR.
    for (const ImageFilter& filter : m_AfterOpaqueFilters)
        hdrAfter = hdrAfter && !filter.transformsToLDR;
    // The camera draws the scene into the first texture, so it gets a depth buffer; the second is
    // filled by filters and has none. In linear colour space, LDR textures use sRGB storage, while
    // HDR ones hold linear values directly.
    m_TargetBeforeOpaque = TakeTemp(kDepthFormat24, hdr, linear && !hdr ? kRTReadWriteSRGB : kRTReadWriteLinear, antiAliasing);
    m_TargetAfterOpaque = TakeTemp(kDepthFormatNone, hdrAfter, linear && !hdrAfter ? kRTReadWriteSRGB : kRTReadWriteLinear, antiAliasing);
}

// Swaps an HDR texture for an LDR one. The replacement is taken before the old texture is
// released, so the pool cannot return the same one. Members that pointed at the old texture
// follow, or DoRender's clean-up would release it a second time.
RenderTexture* ImageFilters::SwitchTargetToLDR(RenderTexture* rt, bool linear)
{
    if (rt == nullptr)
        return nullptr;
    RenderTexture* replacement = TakeTemp(kDepthFormatNone, false, linear ? kRTReadWriteSRGB : kRTReadWriteLinear, 1);
    Release(rt);
    if (rt == m_TargetBeforeOpaque)
        m_TargetBeforeOpaque = replacement;
    if (rt == m_TargetAfterOpaque)
        m_TargetAfterOpaque = replacement;
    return replacement;
}

// Clears the caller's pointer and both members along with the release, so that no later step can
// release the same texture again.
void ImageFilters::ReleaseTargetForLDR(RenderTexture** rt)
{
    if (*rt == nullptr)
        return;
    Release(*rt);
    if (*rt == m_TargetBeforeOpaque)
        m_TargetBeforeOpaque = nullptr;
    if (*rt == m_TargetAfterOpaque)
        m_TargetAfterOpaque = nullptr;
    *rt = nullptr;
}

// Runs one of the two lists. Take filters A, B, C on source S without LDR conversion: A draws S
// into a new texture T, B draws T into S, and C draws S into the destination. T is then released
// as the set-aside texture, while S stays until the final run ends.
void ImageFilters::DoRender(RenderTexture* finalRT, bool needsRT, bool afterOpaque, bool usesScreen, bool hdr)
{
    // Without filters (and so without targets) there is nothing to run.
    if (!FiltersUsable() || (IsEmpty() && m_TargetBeforeOpaque == nullptr))
        return;
    GfxDevice& device = GetGfxDevice();
    // Assumes for now that nothing gets drawn; the destination replaces this once a filter or the
    // copy has run.
    m_TargetFinal = RenderTexture::GetActive();

    RenderTexture* source;
    RenderTexture* dest;
    // A copy: a filter callback may add or remove filters.
    std::vector<ImageFilter> list;
    if (afterOpaque)
    {
        source = m_TargetBeforeOpaque;
        dest = ((!usesScreen && !m_FinalFilters.empty()) || needsRT) ? m_TargetAfterOpaque : finalRT;
        list = m_AfterOpaqueFilters;
    }
    else
    {
        source = GetTargetAfterOpaque(needsRT, usesScreen);
        dest = finalRT;
        list = m_FinalFilters;
    }

    const bool savedInside = s_InsideFilterChain;
    RenderTexture* const savedSrc = s_CurrentSrcRT;
    RenderTexture* const savedFinal = s_CurrentFinalRT;
    s_InsideFilterChain = false;
    s_CurrentSrcRT = source;
    s_CurrentFinalRT = dest;
    // The variable source moves along the chain, while this one keeps naming the texture whose
    // depth belongs to the scene.
    RenderTexture* const firstSource = source;

    const bool linear = IsLinear();
    bool chainHDR = hdr;
    RenderTexture* spare = nullptr;
    RenderTexture* setAside = nullptr;
    for (size_t i = 0; i < list.size(); ++i)
    {
        const ImageFilter& filter = list[i];
        RenderTexture* target;
        // The last filter writes straight to the destination. The spare is no longer needed as a
        // target, so it is set aside for release instead of being lost when spare is overwritten
        // below.
        if (i + 1 == list.size())
        {
            target = dest;
            setAside = spare;
            spare = nullptr;
        }
        else
        {
            // From this filter on the chain is LDR. A spare left from earlier is HDR and has to be
            // exchanged; with no spare, the call returns null and a new LDR texture is taken just
            // below.
            if (filter.transformsToLDR && chainHDR)
            {
                spare = SwitchTargetToLDR(spare, linear);
                chainHDR = false;
            }
            if (spare == nullptr)
                spare = TakeTemp(kDepthFormatNone, chainHDR, linear && !chainHDR ? kRTReadWriteSRGB : kRTReadWriteLinear, 1);
            target = spare;
        }

        s_InsideFilterChain = true;
        RenderSurfaceHandle color, depth;
        GetDestRenderTargetSurfaces(target, color, depth);
        // The filter is expected to cover its whole target, so old colour need not be loaded. The
        // back buffer is exempt, since it may hold other content.
        if (color.IsValid() && !Surface(color)->backBuffer)
            device.DiscardContents(color);
        if (depth.IsValid())
        {
            // The scene's depth and the back buffer's depth must survive, as the camera can still
            // draw with them after the filters. Any other depth is scratch and is discarded.
            if (firstSource != nullptr && (depth.object == firstSource->GetDepthSurfaceHandle().object || Surface(depth)->backBuffer))
                device.IgnoreNextUnresolveOnRS(depth);
            else
                device.DiscardContents(depth);
        }
        if (filter.renderFunc != nullptr)
            filter.renderFunc(filter.component, source, target);
        s_InsideFilterChain = false;

        // The source of a converting filter is not recycled as a spare, because it may be HDR.
        // Members naming it are cleared before the release, so the clean-up at the end does not
        // release it again; the next filter takes a new texture.
        if (filter.transformsToLDR && hdr && !chainHDR)
        {
            if (source == m_TargetBeforeOpaque)
                m_TargetBeforeOpaque = nullptr;
            if (source == m_TargetAfterOpaque)
                m_TargetAfterOpaque = nullptr;
            Release(source);
            spare = nullptr;
        }
        else
        {
            // The texture just read becomes the next target. Its texel direction is set again, as
            // TakeTemp does for a new texture.
            spare = source;
            if (spare != nullptr)
                spare->CorrectVerticalTexelSize(true);
        }
        source = target;
    }

    // Nothing to copy when the pool gave no source.
    const bool copied = !afterOpaque && needsRT && list.empty() && source != nullptr;
    // The final list is empty but the camera drew into a texture, so the picture still has to get
    // to the camera's target.
    if (copied)
        Blit(source, dest);

    // After the filters, the camera may go on drawing, and that must be tested against the scene's
    // depth. If another depth surface is bound, the source's is bound in its place with the
    // current colour, provided that width, height and sample count all match.
    if (s_CurrentSrcRT != nullptr && s_CurrentFinalRT != nullptr)
    {
        RenderSurfaceBase* srcDepth = Surface(s_CurrentSrcRT->GetDepthSurfaceHandle());
        RenderSurfaceHandle activeDepthHandle = device.GetActiveRenderDepthSurface();
        RenderSurfaceBase* activeDepth = Surface(activeDepthHandle);
        const int w = activeDepth != nullptr ? activeDepth->width : 0;
        const int h = activeDepth != nullptr ? activeDepth->height : 0;
        const int samples = activeDepth != nullptr ? activeDepth->samples : 1;
        if (srcDepth != nullptr && srcDepth != activeDepth && srcDepth->width == w && srcDepth->height == h && srcDepth->samples == samples)
        {
            RenderSurfaceHandle activeColor = device.GetActiveRenderColorSurface(0);
            RenderTexture::SetActive(1, &activeColor, s_CurrentSrcRT->GetDepthSurfaceHandle(), s_CurrentFinalRT, 0, kCubeFaceUnknown, 0);
        }
    }

    if (!list.empty() || copied)
        m_TargetFinal = dest;

    // Every texture the run took and did not end in goes back (each once).
    RenderTexture* leftovers[3] = {setAside, spare, source};
    // The three names can refer to the same texture, so repeats are skipped. The two member
    // textures are left to the block below and the destination belongs to the caller.
    for (int i = 0; i < 3; ++i)
    {
        RenderTexture* rt = leftovers[i];
        const bool seen = (i > 0 && rt == leftovers[0]) || (i > 1 && rt == leftovers[1]);
        if (rt != nullptr && !seen && rt != m_TargetBeforeOpaque && rt != m_TargetAfterOpaque && rt != dest)
            Release(rt);
    }

    // The final run ends the life of both camera textures. m_TargetFinal is cleared if it names
    // the after-opaque texture, as it would otherwise point at a released one, and the inequality
    // test prevents a double release when both members are the same.
    if (!afterOpaque)
    {
        if (m_TargetFinal == m_TargetAfterOpaque)
            m_TargetFinal = nullptr;
        Release(m_TargetBeforeOpaque);
        if (m_TargetAfterOpaque != m_TargetBeforeOpaque)
            Release(m_TargetAfterOpaque);
        m_TargetBeforeOpaque = nullptr;
        m_TargetAfterOpaque = nullptr;
    }

    // A blit in the chain may have left sRGB writing on; later drawing starts with it off.
    device.SetSRGBWrite(false);
    s_InsideFilterChain = savedInside;
    s_CurrentSrcRT = savedSrc;
    s_CurrentFinalRT = savedFinal;
}

// Gives out a pooled texture with filter settings: linear storage for HDR or gamma colour space,
// sRGB for LDR in linear space. The result can be null.
RenderTexture* GetTemporaryRT(bool depth, bool hdr, bool linear, int antiAliasing, bool halfWidth, bool halfHeight)
{
    return TakeTemp(depth ? kDepthFormat24 : kDepthFormatNone, hdr, hdr || !linear ? kRTReadWriteLinear : kRTReadWriteSRGB, antiAliasing,
                    halfWidth ? -2 : -1, halfHeight ? -2 : -1);
}

// Creates the material on first success and keeps it from then on. A failure is not remembered, so
// a call made before the shader is available logs an error and a later one tries again.
Material* ImageFilters::GetBlitCopyMaterial()
{
    static Material* s_BlitMaterial = nullptr;
    if (s_BlitMaterial != nullptr)
        return s_BlitMaterial;
    ScriptMapper* mapper = GetScriptMapperPtr();
    Shader* shader = mapper != nullptr ? mapper->FindShader("Hidden/BlitCopy") : nullptr;
    if (shader == nullptr)
    {
        ErrorString("Unable to use Blit. Shader is not yet initialized!");
        return nullptr;
    }
    s_BlitMaterial = Material::CreateMaterial(*shader, 61);
    return s_BlitMaterial;
}

// Copies source to dest with the plain copy shader; a null dest is the screen. A null source with
// a real dest means the reverse, reading the current target's pixels back into dest.
void ImageFilters::Blit(Texture* source, RenderTexture* dest)
{
    if (source != nullptr || dest == nullptr)
    {
        if (Material* material = GetBlitCopyMaterial())
            Blit(source, dest, material, -1, true, kCubeFaceUnknown);
        return;
    }
    dest->Create();
    // The area to grab is the current camera's rectangle, or the full size of dest when no camera
    // is rendering.
    Rectf rect(0.0f, 0.0f, static_cast<float>(dest->GetGLWidth()), static_cast<float>(dest->GetGLHeight()));
    if (Camera* camera = GetRenderManager().GetCurrentCameraPtr())
        rect = camera->GetRenderRectangle();
    const RectInt r = RectfToRectInt(rect);
    dest->GrabPixels(r.x, r.y, r.width, r.height);
}

// Draws a full-screen quad with the given material. Pass -1 draws all passes in order; otherwise
// the index must be below the pass count, so with 3 passes 2 is accepted and 3 logs an error and
// draws nothing.
void ImageFilters::Blit(Texture* source, RenderTexture* dest, Material* material, int pass, bool setRT, CubemapFace face)
{
    if (material == nullptr)
        return;
    GfxDevice& device = GetGfxDevice();
    const unsigned aaFlags = ActiveAAFlags();
    // With setRT false the caller's target stays bound, except when the active target is
    // multisampled: then dest is bound anyway, with the flag.
    if (aaFlags != 0 || setRT)
    {
        RenderSurfaceHandle color, depth;
        GetDestRenderTargetSurfaces(dest, color, depth);
        RenderTexture::SetActive(1, &color, depth, dest, 0, face, aaFlags);
        RenderTexture::FindAndSetSRGBWrite(dest);
    }
    const BlitSource src = PrepareSource(source, material);
    {
        DeviceMVPMatricesState saved(device);
        LoadFullScreenOrthoMatrix(-1.0f, 100.0f, false, device);
        const int passCount = material->GetPassCount();
        Kromel::ShaderPassContext& context = Kromel::GetSharedPassContext();
        if (pass == -1)
        {
            for (int i = 0; i < passCount; ++i)
                DrawQuad(device, material->SetPass(i, context, 0, true), src.invertY, src.uScale, src.vScale);
        }
        else if (pass >= 0 && pass < passCount)
            DrawQuad(device, material->SetPass(pass, context, 0, true), src.invertY, src.uScale, src.vScale);
        else
            ErrorStringMsg("Invalid pass number (%d) for Graphics.Blit. Material=%s, npasses=%d", pass, material->GetName(), passCount);
    }
    // Unhooks the source, which is often a pooled texture, so the material does not keep a pointer
    // to it after it has been released.
    if (src.setMainTex)
        material->SetTexture(MainTexName(), nullptr);
}

// Draws one quad that samples the source at count shifted positions, with tap t in texture
// coordinate t. Offsets are in source pixels: 2 pixels on a width of 256 shift u by 0.0078125.
void ImageFilters::BlitMultiTap(Texture* source, RenderTexture* dest, Material* material, int count, const Vector2f* offsets,
                                CubemapFace face)
{
    GfxDevice& device = GetGfxDevice();
    RenderSurfaceHandle color, depth;
    const unsigned aaFlags = ActiveAAFlags();
    GetDestRenderTargetSurfaces(dest, color, depth);
    RenderTexture::SetActive(1, &color, depth, dest, 0, face, aaFlags);
    RenderTexture::FindAndSetSRGBWrite(dest);
    // Checked after the target is bound, so dest becomes active even if nothing can be drawn.
    if (material == nullptr || count < 1 || offsets == nullptr)
        return;
    const BlitSource src = PrepareSource(source, material);
    const float w = source != nullptr ? static_cast<float>(source->GetGLWidth()) : 0.0f;
    const float h = source != nullptr ? static_cast<float>(source->GetGLHeight()) : 0.0f;
    {
        DeviceMVPMatricesState saved(device);
        LoadFullScreenOrthoMatrix(-1.0f, 100.0f, false, device);
        Kromel::ShaderPassContext& context = Kromel::GetSharedPassContext();
        static const Kromel::FastPropertyName s_BlurOffsets("_BlurOffsets");
        const float corners[4][2] = {{0.0f, 0.0f}, {0.0f, 1.0f}, {1.0f, 1.0f}, {1.0f, 0.0f}};
        for (int p = 0; p < material->GetPassCount(); ++p)
        {
            // Passes the first offset and, in the last component, whether the source is upside
            // down. It has to be set before SetPass, which applies the material's values.
            material->SetColor(s_BlurOffsets, ColorRGBAf(offsets[0].x, offsets[0].y, 0.0f, src.invertY ? 1.0f : 0.0f));
            const ChannelAssigns* channels = material->SetPass(p, context, 0, true);
            device.ImmediateBegin(kPrimitiveQuads, channels);
            for (const auto& corner : corners)
            {
                for (int t = 0; t < count; ++t)
                {
                    // A null source has size 0 here, so the offset becomes 0 instead of dividing
                    // by zero.
                    const float ox = w != 0.0f ? offsets[t].x / w : 0.0f;
                    const float oy = h != 0.0f ? offsets[t].y / h : 0.0f;
                    // An upside-down source flips the offset together with the coordinate: corner
                    // 0 with oy = 0.01 gives v = 0.99.
                    const float v = src.invertY ? (1.0f - corner[1]) - oy : corner[1] + oy;
                    device.ImmediateTexCoord(t, corner[0] + ox, v, 0.0f);
                }
                // The vertex comes after its texture coordinates, because in immediate mode it
                // takes the coordinates set so far. Depth 0.1 lies inside the -1 to 100 range of
                // the projection.
                device.ImmediateVertex(corner[0], corner[1], 0.1f);
            }
            device.ImmediateEnd();
        }
    }
    if (src.setMainTex)
        material->SetTexture(MainTexName(), nullptr);
}

void ImageFilters::DrawQuad(GfxDevice& device, const ChannelAssigns* channels, bool invertY, float uScale, float vScale)
{
    GraphicsHelper::DrawQuad(device, channels, invertY, uScale, vScale);
}

// Binds rt by the same rules as the blits, so a filter callback that targets the chain's final
// texture also gets the scene's depth. Null binds the back buffer.
void ImageFilters::SetCurrentRenderTarget(RenderTexture* rt, unsigned flags, CubemapFace face)
{
    RenderSurfaceHandle color, depth;
    GetDestRenderTargetSurfaces(rt, color, depth);
    RenderTexture::SetActive(1, &color, depth, rt, 0, face, flags);
    RenderTexture::FindAndSetSRGBWrite(rt);
}
