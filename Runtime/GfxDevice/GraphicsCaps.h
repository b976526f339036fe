// What the graphics hardware and driver can do. The constructor gives every
// field a conservative default (what the null device reports); the OpenGL
// device's probe fills it from the driver, and SharedCapsPostInitialize then
// derives the rendering-path flags.
#pragma once

#include <string>

struct GraphicsCaps
{
    // The driver's renderer text; the first of the record's strings.
    std::string rendererString;
    std::string vendorString;
    // "OpenGL %d.%d [%s]" on the OpenGL device.
    std::string fixedVersionString;
    std::string driverVersionString;
    std::string shaderCapsString;
    // The driver's GL_VERSION text.
    std::string versionString;

    int shaderCapsLevel = 20;
    // Shader channels (bit per ShaderChannel) the device must always be
    // given: colour by default; the OpenGL probe clears it.
    unsigned int requiredShaderChannels = 1u << 2;
    float videoMemoryMB = 16.0f;
    int maxRenderTextureSize = 128;
    int maxMRTs = 1;
    // The largest vertical-sync count a quality level may ask for.
    int maxVSyncInterval = 4;

    bool hasMultiSample = false;
    bool hasRenderToTexture = false;
    bool hasNativeDepthTexture = false;
    bool hasPackedDepthStencil = false;
    // Render targets carry stencil: the last feature the prepass and
    // deferred paths need.
    bool hasRenderTargetStencil = false;
    bool hasNativeQuad = false;
    bool hasInstancing = false;
    bool hasComputeShaders = false;
    // Vertex colours are stored BGRA.
    bool needsVertexColorSwizzle = false;
    // Immediate-mode drawing goes through the dynamic vertex buffer.
    bool hasImmediateThroughDynamicVBO = false;
    // Derived by SharedCapsPostInitialize; read when a camera picks its path.
    bool hasPrePassRenderLoop = false;
    bool hasDeferredRenderLoop = false;
    // OpenGL version x 10 (2.1 is 21).
    int glVersion = 0;

    // Frames reach the screen through a full-screen blit (the screen
    // manager's blit material).
    bool usesScreenBlitForPresent = false;
    // Framebuffers can be read and written as sRGB (linear rendering).
    bool hasSRGBReadWrite = false;
    // Blending: source/destination colour factors on the other side, separate
    // alpha factors, subtract, min/max and logical operations.
    bool hasBlendSquare = true;
    bool hasSeparateAlphaBlend = true;
    bool hasBlendSub = true;
    bool hasBlendMinMax = true;
    bool hasBlendLogicOps = false;
    bool has3DTextures = true;
    bool hasGPUSkinning = false;
    bool hasNativeShadowMap = false;
    // Directional shadows are collected into a screen-space texture.
    bool hasScreenSpaceShadows = true;

    // ---- filled by the OpenGL probe (InitGL) ----
    int vendorID = 0;
    int rendererID = 0;
    int maxLights = 8;
    int maxTextureSize = 256;
    int maxCubeMapSize = 64;
    int maxTexUnits = 1;
    int maxTexImageUnits = 8;
    int maxTexCoords = 1;
    int maxVertexAttribs = 0;
    int maxAnisoLevel = 1;
    int maxAASamples = 1;
    // 0 none, 1 restricted (no mip maps), 2 full support of non-power-of-two sizes.
    int npotTextures = 0;
    // Block-compressed textures need power-of-two sizes unless support is full.
    bool compressedTexturesNeedPOT = false;
    int npotRenderTextures = 0;
    int hasSparseTextures = 0;
    // Vertex formats the device refuses (bit per format); 0 on OpenGL.
    unsigned int vertexFormatRestrictions = 0;
    bool hasAnisoFilter = false;
    bool hasMipLevelBias = false;
    bool hasTextureEnvCombine3ATI = false;
    bool hasTextureEnvCombine4NV = false;
    bool hasS3TCCompression = false;
    // RGBM-encoded lightmaps are sampled as they are; without it (or with two
    // texture units or fewer) they are decoded when uploaded.
    bool hasRGBMLightmaps = true;
    bool hasMapBufferRange = false;
    bool hasInvalidateSubdata = false;
    bool hasFlushBufferRangeAPPLE = false;
    bool hasAppleFence = false;
    bool hasTimerQuery = false;
    bool hasRenderToCubemap = false;
    bool hasShadowCollectorPass = false;
    bool hasFramebufferBlit = false;
    bool hasSeamlessCubeMap = false;
    bool hasHalfFloatVertex = false;
    // Vertex components may be signed bytes (normalised); meshes convert
    // such channels to floats without it.
    bool hasSignedByteVertex = false;
    bool hasAutoMipMapGeneration = false;
    bool hasStencil = false;
    bool hasRenderTargetMipMaps = false;
    bool supportsHDRRendering = false;
    // The GLSL programs write every uniform without the value cache.
    bool disableUniformCache = false;
    bool isNVIDIA = false;
    bool isATI = false;
    // Driver workarounds (DetectDriverBugsGL).
    bool needsDummyColorForDepthTargets = false;
    bool buggyPackedDepthStencil = false;
    bool buggyMipmappedRenderTextures = false;
    bool buggyDeferredGBuffer = false;
    bool disableSoftShadows = false;
    // Point-light shadow cube maps must use four 8-bit channels.
    bool needs8BitCubeShadowMaps = false;

    enum
    {
        kTextureFormatFlagCount = 64,
        kRenderTextureFormatFlagCount = 17
    };
    // One flag per texture format value (true for 0-21 by default).
    bool supportsTextureFormat[kTextureFormatFlagCount] = {};
    // One flag per render-texture format value.
    bool supportsRenderTextureFormat[kRenderTextureFormatFlagCount] = {};

    // Fills the record from the current GL context and prints the console
    // summary; then DetectDriverBugsGL.
    void InitGL();
    // Treats a driver that reports a version it cannot keep as an older one.
    void AdjustBuggyVersionGL(int& version, int& major, int& minor) const;
    void DetectDriverBugsGL();

    // Derives the rendering-path flags from the filled record.
    void SharedCapsPostInitialize();
    // Empty when the GPU can run the player, else the message to show.
    std::string CheckGPUSupported() const;
};

extern GraphicsCaps gGraphicsCaps;

// Whole-word search of the current context's extension list (read once).
bool QueryExtensionGL(const char* name);
// Parses "major.minor..." of a GL_VERSION text: major x 10 + minor.
int ParseGLVersion(const char* text, int& major, int& minor);
// The video memory of the renderer in MB (0 when unknown): the
// "ORVIK_VIDEO_MEMORY_MB" environment variable stands for the renderer
// information of the OS.
int QueryRendererVideoMemoryMB();

// Whole-word search of a space-separated extension list.
bool FindGLExtension(const char* extensions, const char* name);

// The largest sample count, halving from samples, whose frame buffers fit the
// video-memory budget; 0 for no multisampling. b and d count once per sample,
// c once per pixel (bytes per pixel, as the frame statistics' screen sizes).
int ChooseSuitableFSAALevel(int width, int height, int b, int c, int d, int samples);
