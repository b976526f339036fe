// The capability probe of the OpenGL device: fills gGraphicsCaps from the GL
// strings, limits and extensions, prints the console summary and applies the
// known driver workarounds.
#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>
#include <strings.h>
#include <vector>

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengl/GLDispatch.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
// Cached GL extension string, valid only while s_ExtensionsRead is true. InitGL clears the flag so
// that a new context is not answered from the old context's list.
std::string s_ExtensionsGL;
bool s_ExtensionsRead = false;

// GetString can return null, for instance without a current context; the empty string stands in
// because callers build std::string objects from the result.
const char* GLString(GLenum name)
{
    const GLubyte* text = gGL.GetString(name);
    return text != nullptr ? reinterpret_cast<const char*>(text) : "";
}

// GL leaves the output untouched when it rejects a name, so the value starts as the fallback and
// survives an unsupported query.
int GLInteger(GLenum name, int fallback)
{
    GLint value = fallback;
    gGL.GetIntegerv(name, &value);
    return value;
}

// Only the word yes counts, in any letter case; values such as 1 or true leave the workarounds on.
bool WorkaroundsDisabledGL()
{
    const char* value = std::getenv("ORVIK_DISABLE_GRAPHICS_DRIVER_WORKAROUNDS");
    return value != nullptr && strcasecmp(value, "yes") == 0;
}

// The compressed formats the S3TC flag needs, terminated by -1.
const int requiredCompressedFormats[] = {GL_COMPRESSED_RGB_S3TC_DXT1_EXT, GL_COMPRESSED_RGBA_S3TC_DXT3_EXT,
                                         GL_COMPRESSED_RGBA_S3TC_DXT5_EXT, -1};

bool HasRequiredCompressedFormats()
{
    const int count = std::max(0, GLInteger(GL_NUM_COMPRESSED_TEXTURE_FORMATS, 0));
    // One spare element keeps the vector non-empty when the driver reports no formats. The
    // searches below stop at begin plus count, so the spare zero is never matched.
    std::vector<GLint> formats(static_cast<size_t>(count) + 1, 0);
    if (count > 0)
        gGL.GetIntegerv(GL_COMPRESSED_TEXTURE_FORMATS, formats.data());
    for (const int* required = requiredCompressedFormats; *required != -1; ++required)
        if (std::find(formats.begin(), formats.begin() + count, *required) == formats.begin() + count)
            return false;
    return true;
}
} // namespace

// The first query after InitGL resets the flag reads the whole extension string; later ones search
// the cached copy. A GL context must be current for that first call.
bool QueryExtensionGL(const char* name)
{
    if (!s_ExtensionsRead)
    {
        s_ExtensionsGL = GLString(GL_EXTENSIONS);
        s_ExtensionsRead = true;
    }
    return FindGLExtension(s_ExtensionsGL.c_str(), name);
}

// Returns major times ten plus minor, the scale that the glVersion comparisons use: "2.1 Mesa"
// gives major 2, minor 1 and the result 21. Null text, or text that does not start with a digit,
// gives 0.
int ParseGLVersion(const char* text, int& major, int& minor)
{
    major = 0;
    minor = 0;
    const char* p = text != nullptr ? text : "";
    while (std::isdigit(static_cast<unsigned char>(*p)))
        major = major * 10 + (*p++ - '0');
    // Only one digit of the minor number is read, which keeps it below ten: "3.10" yields minor 1
    // and the result 31.
    if (*p == '.' && std::isdigit(static_cast<unsigned char>(p[1])))
        minor = p[1] - '0';
    return major * 10 + minor;
}

// Zero stands for unset or unusable, and InitGL then falls back to its own default.
int QueryRendererVideoMemoryMB()
{
    const char* value = std::getenv("ORVIK_VIDEO_MEMORY_MB");
    if (value == nullptr)
        return 0;
    const long megabytes = std::strtol(value, nullptr, 10);
    // strtol stops at the first character that is not part of the number, so 512MB reads as 512
    // and plain words read as 0. Values from 1 to 1048575 pass; the upper bound also keeps the
    // cast to int in range.
    return megabytes > 0 && megabytes < (1 << 20) ? static_cast<int>(megabytes) : 0;
}

// Rewrites all three numbers together so that the printed version and the one used for feature
// tests agree. InitGL calls it once the renderer and vendor strings are stored, since it matches
// against both.
void GraphicsCaps::AdjustBuggyVersionGL(int& version, int& major, int& minor) const
{
    if (WorkaroundsDisabledGL())
    {
        printf_console("GL: disabling graphics workarounds\n");
        return;
    }
    if (vendorString.compare(0, 3, "SiS") == 0)
    {
        const bool wrong =
            rendererString.find("Compatible VGA") != std::string::npos || rendererString.find("630/730") != std::string::npos;
        if (wrong && version >= 20)
        {
            printf_console("GL: Wrong GL version reported, treating as GL 1.1\n");
            version = 11;
            major = 1;
            minor = 1;
        }
    }
}

// Order matters here: strings come first, then the version correction, then limits and extensions,
// some of which are gated by glVersion, and near the end the driver workarounds, which override
// values already set. The context to be probed must be current.
void GraphicsCaps::InitGL()
{
    // The extension list of this context is read afresh.
    s_ExtensionsRead = false;

    versionString = GLString(GL_VERSION);
    int major = 0, minor = 0;
    int version = ParseGLVersion(versionString.c_str(), major, minor);
    rendererString = GLString(GL_RENDERER);
    vendorString = GLString(GL_VENDOR);
    isNVIDIA = vendorString.find("NVIDIA") != std::string::npos || vendorString.find("Nvidia") != std::string::npos;
    isATI = vendorString.find("ATI") != std::string::npos || vendorString.find("Advanced Micro Devices") != std::string::npos ||
            vendorString.find("X.Org R300 Project") != std::string::npos;
    // Runs before glVersion is stored, because tests such as glVersion > 13 below must see the
    // corrected number.
    AdjustBuggyVersionGL(version, major, minor);
    glVersion = version;
    fixedVersionString = Format("OpenGL %d.%d [%s]", major, minor, versionString.c_str());
    driverVersionString = versionString;

    // No PCI ids without the OS's device registry.
    vendorID = 0;
    rendererID = 0;
    const int videoMemory = QueryRendererVideoMemoryMB();
    videoMemoryMB = videoMemory > 0 ? static_cast<float>(videoMemory) : 64.0f;

    // The answer is dropped; the call is there to fill s_ExtensionsGL before it is printed below.
    QueryExtensionGL("");
    printf_console("OpenGL:\n");
    printf_console("    Version:  %s\n", fixedVersionString.c_str());
    printf_console("    Renderer: %s\n", rendererString.c_str());
    printf_console("    Vendor:   %s\n", vendorString.c_str());
    printf_console("    VRAM:     %i MB\n", static_cast<int>(videoMemoryMB));
    printf_console("    Extensions: %s\n", s_ExtensionsGL.c_str());

    maxVSyncInterval = 4;
    maxLights = std::clamp(GLInteger(GL_MAX_LIGHTS, 0), 0, 8);
    maxTextureSize = GLInteger(GL_MAX_TEXTURE_SIZE, 0);
    maxCubeMapSize = GLInteger(GL_MAX_CUBE_MAP_TEXTURE_SIZE, 0);
    maxRenderTextureSize = maxTextureSize;
    maxTexUnits = std::clamp(GLInteger(GL_MAX_TEXTURE_UNITS, 1), 1, 32);
    maxTexImageUnits = std::min(GLInteger(GL_MAX_TEXTURE_IMAGE_UNITS, 0), 32);
    maxTexCoords = std::min(GLInteger(GL_MAX_TEXTURE_COORDS, 0), 8);
    maxVertexAttribs = std::min(GLInteger(GL_MAX_VERTEX_ATTRIBS, 0), 16);

    hasAnisoFilter = QueryExtensionGL("GL_EXT_texture_filter_anisotropic");
    maxAnisoLevel = hasAnisoFilter ? GLInteger(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, 1) : 1;
    maxMRTs = QueryExtensionGL("GL_ARB_draw_buffers") ? std::clamp(GLInteger(GL_MAX_DRAW_BUFFERS_ARB, 1), 1, 8) : 1;
    // Above 13 means GL 1.4 or later, where the bias is part of core GL and the extension need not
    // be listed.
    hasMipLevelBias = glVersion > 13 || QueryExtensionGL("GL_EXT_texture_lod_bias");
    hasMultiSample = QueryExtensionGL("GL_ARB_multisample") && QueryExtensionGL("GL_EXT_framebuffer_multisample");
    maxAASamples = hasMultiSample ? GLInteger(GL_MAX_SAMPLES_EXT, 1) : 1;
    hasBlendSquare = QueryExtensionGL("GL_NV_blend_square");
    hasSeparateAlphaBlend = QueryExtensionGL("GL_EXT_blend_func_separate");
    // Subtract and min/max blending need separate equations only when separate blend functions
    // exist. With GL_EXT_blend_func_separate but no GL_EXT_blend_equation_separate this is false,
    // and both features go off.
    const bool equationSeparate = !hasSeparateAlphaBlend || QueryExtensionGL("GL_EXT_blend_equation_separate");
    hasBlendSub = QueryExtensionGL("GL_EXT_blend_subtract") && equationSeparate;
    hasBlendMinMax = QueryExtensionGL("GL_EXT_blend_minmax") && equationSeparate;
    hasTextureEnvCombine3ATI = QueryExtensionGL("GL_ATI_texture_env_combine3");
    hasTextureEnvCombine4NV = QueryExtensionGL("GL_NV_texture_env_combine4");
    // The extension name alone is not enough: the driver must also list each format in
    // requiredCompressedFormats.
    hasS3TCCompression = QueryExtensionGL("GL_EXT_texture_compression_s3tc") && HasRequiredCompressedFormats();
    hasMapBufferRange = QueryExtensionGL("GL_ARB_map_buffer_range");
    hasInvalidateSubdata = QueryExtensionGL("GL_ARB_invalidate_subdata");
    hasFlushBufferRangeAPPLE = QueryExtensionGL("GL_APPLE_flush_buffer_range");
    hasAppleFence = QueryExtensionGL("GL_APPLE_fence");
    has3DTextures = QueryExtensionGL("GL_EXT_texture3D") || glVersion > 11;
    npotTextures = npotRenderTextures = QueryExtensionGL("GL_ARB_texture_non_power_of_two") ? 2 : 0;
    hasTimerQuery = false;
    if (QueryExtensionGL("GL_EXT_timer_query") || QueryExtensionGL("GL_ARB_timer_query") || glVersion > 32)
    {
        // A driver may expose timer queries with a counter of zero bits, so the width is asked for
        // too. At least 30 bits are required; counting nanoseconds, 30 bits wrap after about 1.07
        // seconds.
        GLint bits = 0;
        gGL.GetQueryiv(GL_TIME_ELAPSED, GL_QUERY_COUNTER_BITS, &bits);
        hasTimerQuery = bits > 29;
    }
    hasSRGBReadWrite = QueryExtensionGL("GL_EXT_texture_sRGB") && QueryExtensionGL("GL_EXT_framebuffer_sRGB");
    hasRenderToTexture = hasRenderToCubemap = QueryExtensionGL("GL_EXT_framebuffer_object");
    hasPackedDepthStencil = QueryExtensionGL("GL_EXT_packed_depth_stencil");
    hasNativeShadowMap = hasShadowCollectorPass = QueryExtensionGL("GL_ARB_depth_texture");
    hasFramebufferBlit = QueryExtensionGL("GL_EXT_framebuffer_blit");
    hasSeamlessCubeMap = QueryExtensionGL("GL_ARB_seamless_cube_map");
    hasHalfFloatVertex = QueryExtensionGL("GL_ARB_half_float_vertex");
    hasAutoMipMapGeneration = glVersion > 13 || QueryExtensionGL("GL_SGIS_generate_mipmap");
    hasSparseTextures = QueryExtensionGL("GL_ARB_texture_storage") && QueryExtensionGL("GL_ARB_sparse_texture") &&
                                QueryExtensionGL("GL_ARB_internalformat_query")
                            ? 1
                            : 0;
    // Compute programs with storage buffers, image units and barriers.
    hasComputeShaders =
        (glVersion >= 43 || (QueryExtensionGL("GL_ARB_compute_shader") && QueryExtensionGL("GL_ARB_shader_storage_buffer_object") &&
                             QueryExtensionGL("GL_ARB_shader_image_load_store"))) &&
        gGL.DispatchCompute != nullptr && gGL.MemoryBarrier != nullptr && gGL.BindBufferBase != nullptr &&
        gGL.GetBufferSubData != nullptr && gGL.BindImageTexture != nullptr;
    hasStencil = hasRenderTargetMipMaps = hasNativeDepthTexture = hasNativeQuad = true;
    usesScreenBlitForPresent = supportsHDRRendering = true;
    needsVertexColorSwizzle = disableUniformCache = false;
    // What the deferred path and the immediate-mode collector read.
    hasRenderTargetStencil = true;
    hasImmediateThroughDynamicVBO = true;
    vertexFormatRestrictions = 0;
    requiredShaderChannels = 0;

    const bool floatTextures = glVersion > 29 || QueryExtensionGL("GL_ARB_texture_float");
    const bool rg = QueryExtensionGL("GL_ARB_texture_rg");
    // Formats 0 to 21 start as supported and higher ones as unsupported; the lines after the loop
    // then narrow the float formats by extension.
    for (int format = 0; format < kTextureFormatFlagCount; ++format)
        supportsTextureFormat[format] = format <= 21;
    supportsTextureFormat[6] = floatTextures;
    supportsTextureFormat[15] = supportsTextureFormat[16] = supportsTextureFormat[18] = supportsTextureFormat[19] = floatTextures && rg;
    supportsTextureFormat[17] = supportsTextureFormat[20] = floatTextures;

    const bool fbo = hasRenderToTexture;
    const bool depth = QueryExtensionGL("GL_ARB_depth_texture");
    const bool half = floatTextures && QueryExtensionGL("GL_ARB_half_float_pixel");
    const bool floatPixels = floatTextures && (QueryExtensionGL("GL_ARB_color_buffer_float") || QueryExtensionGL("GL_APPLE_float_pixels"));
    // Indexed by render texture format number, so the order of entries must match the rows of
    // kRenderColorFormats. A true entry is not sufficient by itself: CreateRenderColorSurfaceGL
    // also needs hasRenderToTexture and, for colour formats, a non-empty row there.
    const bool renderFormats[kRenderTextureFormatFlagCount] = {fbo,
                                                               depth,
                                                               fbo && half,
                                                               depth,
                                                               fbo,
                                                               fbo,
                                                               fbo,
                                                               fbo,
                                                               true,
                                                               true,
                                                               false,
                                                               fbo && floatPixels,
                                                               fbo && rg && floatPixels,
                                                               fbo && rg && half,
                                                               fbo && rg && floatPixels,
                                                               fbo && rg && half,
                                                               fbo && rg};
    std::copy(renderFormats, renderFormats + kRenderTextureFormatFlagCount, supportsRenderTextureFormat);

    // Comes after the probing above because it reads isATI, hasPackedDepthStencil and
    // videoMemoryMB and overwrites some of the results.
    DetectDriverBugsGL();
    shaderCapsLevel = glVersion < 20 ? 20 : 30;
}

void GraphicsCaps::DetectDriverBugsGL()
{
    // Cleared before the early return, so turning the workarounds off leaves both flags false.
    needsDummyColorForDepthTargets = false;
    buggyPackedDepthStencil = false;
    if (WorkaroundsDisabledGL())
    {
        printf_console("GL: disabling graphics workarounds\n");
        return;
    }
    // The OS-version condition of the timer-query workaround names systems
    // this platform never reports.
    if (rendererString == "NVIDIA GeForce 8600M GT OpenGL Engine")
    {
        printf_console(
            "GL: disabling mip map calculation on Render Textures due to memory leak on NVIDIA GeForce 8600 graphics drivers.\n");
        hasAutoMipMapGeneration = false;
    }
    if (rendererString == "NVIDIA GeForce GT 650M OpenGL Engine")
        maxTextureSize = 4096;
    // With buggyPackedDepthStencil set, CreateRenderDepthSurfaceGL stores 24-bit depth textures
    // without stencil, and SetRenderTargetGL does not attach a depth texture as stencil.
    if (hasPackedDepthStencil && isATI)
    {
        printf_console("GL: buggy packed depth stencil; Deferred rendering will use slower rendering path\n");
        buggyPackedDepthStencil = true;
        buggyMipmappedRenderTextures = true;
    }
    if (isATI)
        buggyDeferredGBuffer = true;
    // Applies whatever the vendor: unless workarounds are disabled, a depth-format colour surface
    // gets an RGBA8 renderbuffer of its own.
    needsDummyColorForDepthTargets = true;
    if (rendererString == "Intel GMA 950 OpenGL Engine")
    {
        printf_console("GL: Disabling soft shadows because of GMA950 driver bugs\n");
        disableSoftShadows = true;
        printf_console("GL: disabling mip map calculation on Render Textures due to GMA950 driver bugs\n");
        hasAutoMipMapGeneration = false;
        hasPackedDepthStencil = false;
        buggyMipmappedRenderTextures = true;
    }
    printf_console("GL: Detected %d MB VRAM\n", static_cast<int>(videoMemoryMB));
    // InitGL's default of 64 does not get here; an ORVIK_VIDEO_MEMORY_MB setting from 1 to 31
    // does. A value of 16 is raised to 32.
    if (videoMemoryMB < 32.0f)
    {
        printf_console("GL: VRAM amount suspiciously low (less than 32MB for fragment program card)\n");
        videoMemoryMB = 32.0f;
    }
}
