// Every call of the graphics device interface, once. The order of the lines
// is the order of GfxDevice's virtual operations (the dispatch table) and
// binds every implementation. From these lines come GfxDevice's declarations
// (GfxDevice.h), the device client's overrides, encoders and routes
// (threaded/GfxDeviceClient.h and .cpp), the render-thread worker's decoders
// (threaded/GfxDeviceWorker.cpp), the command ids (threaded/GfxCommands.h)
// and the recording test device (Testing/RecordingGfxDevice.h).
//
// The includer defines GFX_CALL (and GFX_STREAM_COMMAND when it wants the
// commands that belong to no call); this file undefines both at its end, so
// it can be included any number of times.
//
// GFX_CALL(base, client, send, id, return type, name, qualifier, parameters...)
//
// base    PURE  no base behaviour: every device implements the call
//         BASE  the base behaviour is in GfxDevice.cpp
//         NOOP  the base does nothing and returns nothing, null, 0 or false
// client  KEEP  the device client keeps the base behaviour
//         GEN   the client only routes the call (send column)
//         OWN   the client's own body in GfxDeviceClient*.cpp (mirrored state,
//               client objects standing for real ones, synchronous calls,
//               large blocks, display-list recording); with an encoded command
//               it may call the generated RouteName / WriteName
// send    NONE  no command
//         HAND  a command written and read by hand
//         REC   a command encoded and decoded from this line, written while
//               the client serializes (a render thread runs the real device,
//               or a display list is recorded); otherwise the call reaches the
//               real device at once, with client objects replaced by real ones
//         RT    as REC, but written only with a render thread: without one the
//               call reaches the real device at once, also while recording
//         the writer hands the command over with a later one; with _BATCH
//               in batches (frequent commands), _NOW at once, _WAIT at once
//               and then waits until the worker has run the command
// id      the command id, 0 without a command; ids never change (display
//         lists hold them), and a new call takes one no command uses (the
//         worker's switch refuses a second case of one id)
//
// Every line is checked for columns that disagree (threaded/GfxCommands.h).
//
// A parameter is (type, name), or (type, name, Kind) where the kind tells how
// the command carries a value whose type alone does not say (gfxcall kinds in
// threaded/GfxCommands.h).
//
// Adding a plain call: one line here, and its body in the real device
// (opengl/GfxDeviceGL) and, for a PURE call, in the null device.

#include "Runtime/GfxDevice/GfxDeviceCallMacros.h"

#ifndef GFX_STREAM_COMMAND
#define GFX_STREAM_COMMAND(id, name)
#endif

// clang-format off

// ---- Lifetime and whole-state operations ----
// Drops every cached render state so that the next set reaches the driver.
GFX_CALL(BASE, OWN,  REC,       10001, void, InvalidateState, )
// Around a native plug-in's own rendering (the base invalidates the state).
GFX_CALL(BASE, OWN,  NONE,      0,     void, BeforePluginRender, )
GFX_CALL(BASE, OWN,  NONE,      0,     void, AfterPluginRender, )
GFX_CALL(BASE, OWN,  REC,       10003, void, SetMaxBufferedFrames, , (int, bufferSize))
GFX_CALL(PURE, GEN,  REC_BATCH, 10004, void, Clear, , (uint32_t, clearFlags), (const ColorRGBAf&, color), (float, depth), (uint32_t, stencil))
GFX_CALL(BASE, OWN,  REC,       10007, void, SetInvertProjectionMatrix, , (bool, enable))

// ---- Render state objects: equal descriptions give the same object ----
GFX_CALL(PURE, OWN,  HAND,      10009, DeviceBlendState*, CreateBlendState, , (const GfxBlendState&, state))
GFX_CALL(PURE, OWN,  HAND,      10010, DeviceDepthState*, CreateDepthState, , (const GfxDepthState&, state))
GFX_CALL(PURE, OWN,  HAND,      10011, DeviceStencilState*, CreateStencilState, , (const GfxStencilState&, state))
GFX_CALL(PURE, OWN,  HAND,      10012, DeviceRasterState*, CreateRasterState, , (const GfxRasterState&, state))
GFX_CALL(BASE, OWN,  NONE,      0,     void, RecordSetBlendState, , (const DeviceBlendState*, state), (const Kromel::FloatVal&, alphaRef), (const Kromel::PropertySheet*, props), (Kromel::ShaderPassContext&, passContext))
GFX_CALL(PURE, GEN,  REC,       10013, void, SetBlendState, , (const DeviceBlendState*, state), (float, alphaRef))
GFX_CALL(PURE, GEN,  REC,       10016, void, SetRasterState, , (const DeviceRasterState*, state))
GFX_CALL(PURE, GEN,  REC,       10014, void, SetDepthState, , (const DeviceDepthState*, state))
GFX_CALL(PURE, GEN,  REC,       10015, void, SetStencilState, , (const DeviceStencilState*, state), (int, stencilRef))
GFX_CALL(BASE, OWN,  NONE,      0,     void, SetStencilRefWhenStencilWasSkipped, , (int, stencilRef))
GFX_CALL(PURE, OWN,  REC,       10017, void, SetSRGBWrite, , (bool, enable))
GFX_CALL(PURE, OWN,  NONE,      0,     bool, GetSRGBWrite, )
GFX_CALL(PURE, OWN,  REC,       10005, void, SetUserBackfaceMode, , (bool, enable))
GFX_CALL(PURE, OWN,  REC,       10006, void, SetForceCullMode, , (CullMode, mode))
GFX_CALL(PURE, OWN,  REC,       10104, void, SetWireframe, , (bool, wire))
GFX_CALL(PURE, OWN,  NONE,      0,     bool, GetWireframe, const)

// ---- Transforms ----
GFX_CALL(BASE, KEEP, NONE,      0,     void, SetWorldMatrixAndType, , (const Matrix4x4f&, matrix), (TransformType, type))
GFX_CALL(PURE, OWN,  REC,       10018, void, SetWorldMatrix, , (const Matrix4x4f&, matrix))
GFX_CALL(PURE, OWN,  REC,       10019, void, SetViewMatrix, , (const Matrix4x4f&, matrix))
GFX_CALL(PURE, OWN,  REC,       10020, void, SetProjectionMatrix, , (const Matrix4x4f&, matrix))
GFX_CALL(PURE, OWN,  NONE,      0,     const Matrix4x4f&, GetWorldViewMatrix, const)
GFX_CALL(PURE, OWN,  NONE,      0,     const Matrix4x4f&, GetWorldMatrix, const)
GFX_CALL(PURE, OWN,  NONE,      0,     const Matrix4x4f&, GetViewMatrix, const)
GFX_CALL(PURE, OWN,  NONE,      0,     const Matrix4x4f&, GetProjectionMatrix, const)
// The projection sent to the driver.
GFX_CALL(PURE, OWN,  NONE,      0,     const Matrix4x4f&, GetDeviceProjectionMatrix, const)
GFX_CALL(BASE, OWN,  REC,       10021, void, SetLODFade, , (float, value))
GFX_CALL(BASE, GEN,  REC,       10022, void, SetFFLightmapScaleOffset, , (const Vector4f&, scaleOffset))
// Inverts culling for mirrored geometry.
GFX_CALL(PURE, GEN,  REC,       10023, void, SetBackfaceMode, , (bool, backface))

// ---- Fixed-function lighting, material and fog ----
// The command packs both flags into one word.
GFX_CALL(NOOP, OWN,  HAND,      10024, void, SetFFLighting, , (bool, on), (bool, separateSpecular), (ColorMaterialMode, colorMaterial))
GFX_CALL(BASE, OWN,  NONE,      0,     void, RecordSetFFMaterial, , (const Kromel::VectorVal&, ambient), (const Kromel::VectorVal&, diffuse), (const Kromel::VectorVal&, specular), (const Kromel::VectorVal&, emissive), (const Kromel::FloatVal&, shininess), (const Kromel::PropertySheet*, props), (Kromel::ShaderPassContext&, passContext))
GFX_CALL(NOOP, GEN,  REC,       10025, void, SetFFMaterial, , (const GfxMaterialParams&, params))
GFX_CALL(BASE, OWN,  NONE,      0,     void, RecordSetFFColor, , (const Kromel::VectorVal&, color), (const Kromel::PropertySheet*, props), (Kromel::ShaderPassContext&, passContext))
GFX_CALL(NOOP, GEN,  REC,       10026, void, SetFFColor, , (const ColorRGBAf&, color))
GFX_CALL(BASE, OWN,  NONE,      0,     void, RecordEnableFFFog, , (FogMode, mode), (const Kromel::FloatVal&, start), (const Kromel::FloatVal&, end), (const Kromel::FloatVal&, density), (const Kromel::VectorVal&, color), (const Kromel::PropertySheet*, props), (Kromel::ShaderPassContext&, passContext))
GFX_CALL(NOOP, OWN,  REC,       10043, void, EnableFFFog, , (const GfxFogParams&, fog))
GFX_CALL(NOOP, OWN,  REC,       10044, void, DisableFFFog, )

// ---- Viewport, scissor, texture combiners, textures, programs, lights ----
GFX_CALL(PURE, OWN,  REC,       10027, void, SetViewport, , (const RectT<int>&, rect))
GFX_CALL(PURE, OWN,  NONE,      0,     RectT<int>, GetViewport, const)
GFX_CALL(PURE, OWN,  REC,       10028, void, SetScissorRect, , (const RectT<int>&, rect))
GFX_CALL(PURE, OWN,  REC,       10029, void, DisableScissor, )
GFX_CALL(PURE, OWN,  NONE,      0,     bool, IsScissorEnabled, const)
GFX_CALL(PURE, OWN,  NONE,      0,     RectT<int>, GetScissorRect, const)
GFX_CALL(PURE, OWN,  HAND,      10030, TextureCombinersHandle, CreateTextureCombiners, , (int, count), (const Kromel::TextureBinding*, texEnvs), (const Kromel::PropertySheet*, props), (bool, hasVertexColorOrLighting), (bool, usesAddSpecular))
GFX_CALL(PURE, OWN,  HAND,      10031, void, DeleteTextureCombiners, , (TextureCombinersHandle&, textureCombiners))
GFX_CALL(NOOP, OWN,  HAND,      10032, void, SetTextureCombiners, , (TextureCombinersHandle, textureCombiners), (const Kromel::PropertySheet*, props), (Kromel::ShaderPassContext&, passContext))
GFX_CALL(PURE, GEN,  REC,       10033, void, SetTexture, , (ShaderType, shaderType, Align8), (int, unit), (int, samplerUnit), (TextureID, texture), (TextureDimension, dim), (float, bias))
GFX_CALL(PURE, OWN,  REC_BATCH, 10034, void, SetTextureParams, , (TextureID, texture), (TextureDimension, texDim), (TextureFilterMode, filter), (TextureWrapMode, wrap), (int, anisoLevel), (bool, hasMipMap), (TextureColorSpace, colorSpace))
GFX_CALL(PURE, OWN,  HAND,      10035, void, SetMaterialProperties, , (const MaterialPropertyBlock&, block))
GFX_CALL(BASE, OWN,  HAND,      10036, GpuProgram*, CreateGpuProgram, , (const char*, source), (CreateGpuProgramOutput&, output))
// One sub-program per shader stage (kShaderTypeCount), or null.
GFX_CALL(PURE, OWN,  HAND,      10037, void, SetShadersMainThread, , (Kromel::SubProgram**, programs), (const Kromel::PropertySheet*, props), (Kromel::ShaderPassContext&, passContext))
GFX_CALL(PURE, OWN,  NONE,      0,     bool, IsShaderActive, const, (ShaderType, type))
GFX_CALL(PURE, OWN,  REC,       10038, void, DestroySubProgram, , (Kromel::SubProgram*, subprogram))
GFX_CALL(BASE, KEEP, NONE,      0,     void, DestroyGpuProgram, , (const GpuProgram*, program))
GFX_CALL(NOOP, GEN,  REC,       10039, void, SetConstantBufferInfo, , (int, id), (int, size))
GFX_CALL(PURE, GEN,  REC,       10040, void, DisableLights, , (int, startLight))
GFX_CALL(PURE, OWN,  REC,       10041, void, SetLight, , (int, light), (const GfxVertexLight&, data))
GFX_CALL(PURE, GEN,  REC,       10042, void, SetAmbient, , (const ColorRGBAf&, ambient))

// ---- Buffers and drawing ----
GFX_CALL(NOOP, OWN,  HAND,      10106, IndexBuffer*, CreateIndexBuffer, )
GFX_CALL(NOOP, OWN,  HAND,      10107, void, UpdateIndexBuffer, , (IndexBuffer*, buffer), (GfxBufferMode, mode), (GfxBufferLabel, label), (size_t, size), (const void*, data), (uint32_t, flags))
GFX_CALL(NOOP, OWN,  NONE,      0,     void*, BeginWriteIndices, , (IndexBuffer*, buffer), (size_t, offset), (size_t, size))
GFX_CALL(NOOP, OWN,  HAND,      10108, void, EndWriteIndices, , (IndexBuffer*, buffer), (size_t, bytesWritten))
GFX_CALL(NOOP, OWN,  HAND,      10109, void, DeleteIndexBuffer, , (IndexBuffer*, buffer))
GFX_CALL(NOOP, OWN,  HAND,      10110, VertexBuffer*, CreateVertexBuffer, )
GFX_CALL(NOOP, OWN,  HAND,      10111, void, UpdateVertexBuffer, , (VertexBuffer*, buffer), (GfxBufferMode, mode), (GfxBufferLabel, label), (size_t, size), (const void*, data), (uint32_t, flags))
GFX_CALL(NOOP, OWN,  NONE,      0,     void*, BeginWriteVertices, , (VertexBuffer*, buffer), (size_t, offset), (size_t, size))
GFX_CALL(NOOP, OWN,  HAND,      10112, void, EndWriteVertices, , (VertexBuffer*, buffer), (size_t, bytesWritten))
GFX_CALL(NOOP, OWN,  HAND,      10113, void, DeleteVertexBuffer, , (VertexBuffer*, buffer))
GFX_CALL(NOOP, OWN,  HAND,      10114, VertexDeclaration*, GetVertexDeclaration, , (const VertexChannelsInfo&, declKey))
GFX_CALL(NOOP, OWN,  HAND,      10115, void, DrawBuffers, , (IndexBuffer*, indexBuf), (const VertexStreamSource*, vertexStreams), (int, vertexStreamCount), (const DrawBuffersRange*, drawRanges), (int, drawRangeCount), (VertexDeclaration*, vertexDecl), (const ChannelAssigns&, channels))
GFX_CALL(BASE, KEEP, NONE,      0,     void, DrawBuffersCustomIndices, , (const uint16_t*, indices), (uint32_t, indexCount), (GfxPrimitiveType, topology), (const VertexStreamSource*, vertexStreams), (int, vertexStreamCount), (uint32_t, firstVertex), (uint32_t, vertexCount), (VertexDeclaration*, vertexDecl), (const ChannelAssigns&, channels))
GFX_CALL(BASE, OWN,  HAND,      10047, void, ScheduleGeometryJobsInternal, , (GeometryJobFunc*, jobFunction), (const GeometryJobInstruction*, instructions), (uint32_t, count))
GFX_CALL(BASE, OWN,  HAND,      10046, void, SyncGeometryJob, , (UniqueSmallID, fence))
GFX_CALL(BASE, OWN,  HAND,      10045, void, EndGeometryJobFrame, )
GFX_CALL(BASE, GEN,  RT,        10049, void, AddStaticBatchStats, , (int, batchedTris), (int, batchedVerts), (int, batchedCalls))
GFX_CALL(BASE, GEN,  RT,        10048, void, BeginDynamicBatching, , (const ChannelAssigns&, shaderChannels), (uint32_t, channelsInVBO), (uint32_t, stride), (VertexDeclaration*, vertexDecl), (size_t, maxVertices), (size_t, maxIndices), (GfxPrimitiveType, topology))
GFX_CALL(BASE, GEN,  RT_BATCH,  10050, void, DynamicBatchMesh, , (const Matrix4x4f&, matrix), (const VertexBufferData&, vertices), (uint32_t, firstVertex), (uint32_t, vertexCount), (const uint16_t*, indices), (uint32_t, indexCount), (uint32_t, transformFlags))
GFX_CALL(BASE, GEN,  RT_BATCH,  10053, void, EndDynamicBatching, , (TransformType, transformType))
GFX_CALL(BASE, OWN,  HAND,      10051, void, DynamicBatchBillboards, , (const void* const*, billboards), (uint32_t, count), (const float*, instanceData), (uint32_t, floatCount))
GFX_CALL(BASE, GEN,  RT_BATCH,  10052, void, DynamicBatchSprite, , (const Matrix4x4f&, matrix), (const SpriteVertex*, vertices), (uint32_t, vertexCount), (const uint16_t*, indices), (uint32_t, indexCount), (ColorRGBA32, color))
GFX_CALL(BASE, GEN,  RT,        10054, void, AddBatchingStats, , (int, batchedTris), (int, batchedVerts), (int, batchedCalls))
GFX_CALL(BASE, GEN,  RT,        10055, void, AddSetPassStat, )
GFX_CALL(BASE, GEN,  RT,        10056, void, ReleaseSharedMeshData, , (SharedMeshData*, data))
GFX_CALL(BASE, GEN,  RT,        10057, void, ReleaseSharedTextureData, , (SharedTextureData*, data))
GFX_CALL(NOOP, OWN,  HAND,      10058, void*, CreateGPUSkinPoseBuffer, )
GFX_CALL(NOOP, OWN,  HAND,      10059, void, DeleteGPUSkinPoseBuffer, , (void*, poseBuffer))
GFX_CALL(NOOP, OWN,  HAND,      10060, void, UpdateSkinPoseBuffer, , (void*, poseBuffer), (const Matrix4x4f*, boneMatrices), (uint32_t, boneCount))
GFX_CALL(NOOP, GEN,  RT_BATCH,  10061, void, SkinOnGPU, , (const VertexStreamSource&, source), (VertexBuffer*, destination), (void*, poseBuffer, PoseBuffer), (VertexBuffer*, secondSource), (uint32_t, vertexCount), (uint32_t, boneCount), (uint32_t, channelMask), (bool, lastThisFrame))

// ---- Render surfaces and textures ----
GFX_CALL(PURE, OWN,  HAND,      10062, RenderSurfaceHandle, CreateRenderColorSurface, , (TextureID, textureID), (int, width), (int, height), (int, samples), (int, depth), (TextureDimension, dim), (RenderTextureFormat, format), (uint32_t, createFlags))
GFX_CALL(PURE, OWN,  HAND,      10063, RenderSurfaceHandle, CreateRenderDepthSurface, , (TextureID, textureID), (int, width), (int, height), (int, samples), (TextureDimension, dim), (DepthBufferFormat, depthFormat), (uint32_t, createFlags))
GFX_CALL(PURE, OWN,  HAND,      10064, void, DestroyRenderSurface, , (RenderSurfaceHandle&, rs))
GFX_CALL(PURE, OWN,  HAND,      10066, void, SetRenderTargets, , (const GfxRenderTargetSetup&, setup))
GFX_CALL(PURE, GEN,  REC_BATCH, 10067, void, ResolveColorSurface, , (RenderSurfaceHandle, source, Surface), (RenderSurfaceHandle, destination, Surface))
GFX_CALL(PURE, OWN,  REC_BATCH, 10065, void, DiscardContents, , (RenderSurfaceHandle&, rs, Surface))
GFX_CALL(NOOP, OWN,  NONE,      0,     void, IgnoreNextUnresolveOnCurrentRenderTarget, )
GFX_CALL(NOOP, OWN,  NONE,      0,     void, IgnoreNextUnresolveOnRS, , (RenderSurfaceHandle, rs))
GFX_CALL(NOOP, GEN,  REC_BATCH, 10068, void, ResolveDepthIntoTexture, , (RenderSurfaceHandle, colorHandle, Surface), (RenderSurfaceHandle, depthHandle, Surface))
GFX_CALL(PURE, OWN,  NONE,      0,     RenderSurfaceHandle, GetActiveRenderColorSurface, const, (int, index))
GFX_CALL(PURE, OWN,  NONE,      0,     RenderSurfaceHandle, GetActiveRenderDepthSurface, const)
GFX_CALL(PURE, OWN,  NONE,      0,     int, GetActiveRenderTargetCount, const)
GFX_CALL(BASE, KEEP, NONE,      0,     RenderSurfaceBase*, GetBackBufferColorSurface, )
GFX_CALL(BASE, KEEP, NONE,      0,     RenderSurfaceBase*, GetBackBufferDepthSurface, )
GFX_CALL(BASE, KEEP, NONE,      0,     void, SetBackBufferColorSurface, , (RenderSurfaceBase*, color))
GFX_CALL(BASE, KEEP, NONE,      0,     void, SetBackBufferDepthSurface, , (RenderSurfaceBase*, depth))
GFX_CALL(BASE, OWN,  NONE,      0,     bool, IsRenderTargetConfigValid, , (int, width), (int, height), (RenderTextureFormat, colorFormat), (DepthBufferFormat, depthFormat))
GFX_CALL(PURE, GEN,  REC_BATCH, 10069, void, SetSurfaceFlags, , (RenderSurfaceHandle, surf, Surface), (uint32_t, flags), (uint32_t, keepFlags))
GFX_CALL(BASE, KEEP, NONE,      0,     TextureID, CreateTextureID, )
GFX_CALL(NOOP, KEEP, NONE,      0,     void, FreeTextureID, , (TextureID, texture))
GFX_CALL(BASE, GEN,  REC_NOW,   10070, void, RegisterNativeTexture, , (TextureID, texture), (intptr_t, nativeTex))
GFX_CALL(BASE, GEN,  REC_NOW,   10071, void, UnregisterNativeTexture, , (TextureID, texture))
GFX_CALL(PURE, OWN,  HAND,      10072, void, UploadTexture2D, , (TextureID, texture), (TextureDimension, dimension), (const uint8_t*, srcData), (int, srcSize), (int, width), (int, height), (TextureFormat, format), (int, mipCount), (uint32_t, uploadFlags), (TextureUsageMode, usageMode), (TextureColorSpace, colorSpace))
GFX_CALL(PURE, OWN,  HAND,      10073, void, UploadTextureSubData2D, , (TextureID, texture), (const uint8_t*, srcData), (int, srcSize), (int, mipLevel), (int, x), (int, y), (int, width), (int, height), (TextureFormat, format), (TextureColorSpace, colorSpace))
GFX_CALL(PURE, OWN,  HAND,      10074, void, UploadTextureCube, , (TextureID, texture), (const uint8_t*, srcData), (int, srcSize), (int, faceDataSize), (int, size), (TextureFormat, format), (int, mipCount), (uint32_t, uploadFlags), (TextureColorSpace, colorSpace))
GFX_CALL(PURE, OWN,  HAND,      10075, void, UploadTexture3D, , (TextureID, texture), (const uint8_t*, srcData), (int, srcSize), (int, width), (int, height), (int, depth), (TextureFormat, format), (int, mipCount), (uint32_t, uploadFlags))
GFX_CALL(PURE, GEN,  REC,       10076, void, DeleteTexture, , (TextureID, texture))
// Returns the tile size (1 x 1 in the base).
GFX_CALL(BASE, OWN,  HAND,      10077, void, CreateSparseTexture, , (TextureID, texture), (int, width), (int, height), (TextureFormat, format), (int, mipCount), (TextureColorSpace, colorSpace), (int*, tileWidth), (int*, tileHeight))
GFX_CALL(NOOP, OWN,  HAND,      10078, void, UploadSparseTextureTile, , (TextureID, texture), (int, tileX), (int, tileY), (int, mip), (const uint8_t*, srcData), (int, srcSize), (int, srcPitch))

// ---- Frames and presentation ----
GFX_CALL(PURE, OWN,  NONE,      0,     GfxPresentMode, GetPresentMode, )
GFX_CALL(PURE, OWN,  REC,       10079, void, BeginFrame, )
GFX_CALL(PURE, OWN,  REC,       10080, void, EndFrame, )
GFX_CALL(PURE, OWN,  HAND,      10081, void, PresentFrame, )
// Channels are those of the screen blit pass, or null.
GFX_CALL(BASE, OWN,  NONE,      0,     void, PresentFrame, , (const ChannelAssigns*, channels))
// False while the device is lost.
GFX_CALL(PURE, OWN,  NONE,      0,     bool, IsValidState, )
// Tries to recover a lost device.
GFX_CALL(BASE, OWN,  NONE,      0,     bool, HandleInvalidState, )
GFX_CALL(NOOP, OWN,  NONE,      0,     void, ResetDynamicResources, )
// Waits until the GPU is done.
GFX_CALL(PURE, GEN,  REC_WAIT,  10083, void, FinishRendering, )
GFX_CALL(NOOP, OWN,  HAND,      10084, uint32_t, InsertCPUFence, )
GFX_CALL(NOOP, OWN,  NONE,      0,     uint32_t, GetNextCPUFence, )
GFX_CALL(NOOP, OWN,  NONE,      0,     void, WaitOnCPUFence, , (uint32_t, fence))
GFX_CALL(NOOP, OWN,  HAND,      10127, void, AcquireThreadOwnership, )
GFX_CALL(NOOP, OWN,  HAND,      10126, void, ReleaseThreadOwnership, )

// ---- Immediate mode ----
GFX_CALL(BASE, KEEP, NONE,      0,     void, ImmediateShape, , (float, x), (float, y), (float, z), (float, scale), (ImmediateShapeType, shape))
GFX_CALL(NOOP, GEN,  REC_BATCH, 10085, void, ImmediateVertex, , (float, x), (float, y), (float, z))
GFX_CALL(NOOP, GEN,  REC,       10086, void, ImmediateNormal, , (float, x), (float, y), (float, z))
GFX_CALL(NOOP, GEN,  REC,       10087, void, ImmediateColor, , (float, r), (float, g), (float, b), (float, a))
GFX_CALL(NOOP, GEN,  REC,       10088, void, ImmediateTexCoordAll, , (float, x), (float, y), (float, z))
GFX_CALL(NOOP, GEN,  REC,       10089, void, ImmediateTexCoord, , (int, unit), (float, x), (float, y), (float, z))
GFX_CALL(NOOP, GEN,  REC_BATCH, 10090, void, ImmediateBegin, , (GfxPrimitiveType, type), (const ChannelAssigns*, channels, Optional))
GFX_CALL(NOOP, GEN,  REC_BATCH, 10091, void, ImmediateEnd, )

// ---- Recording, read-back, draw hooks, statistics and the rest ----
GFX_CALL(NOOP, OWN,  NONE,      0,     bool, BeginRecording, )
GFX_CALL(NOOP, OWN,  NONE,      0,     bool, EndRecording, , (GfxDisplayList**, outDisplayList), (const Kromel::ShaderPassContext&, passContext))
// Reads the rectangle (from the bottom left) of the back buffer as 4-byte
// RGBA, bottom row first. False when the device cannot read it.
GFX_CALL(PURE, OWN,  HAND,      10092, bool, CaptureScreenshot, , (int, left), (int, bottom), (int, width), (int, height), (uint8_t*, rgba32))
GFX_CALL(PURE, OWN,  HAND,      10093, bool, ReadbackImage, , (ImageReference&, image), (int, left), (int, bottom), (int, width), (int, height), (int, destX), (int, destY))
GFX_CALL(PURE, GEN,  REC_BATCH, 10094, void, GrabIntoRenderTexture, , (RenderSurfaceHandle, rs, Surface), (RenderSurfaceHandle, rd, Surface), (int, x), (int, y), (int, width), (int, height))
// The implementation uploads pending matrices and parameters.
GFX_CALL(PURE, OWN,  NONE,      0,     void, BeforeDrawCall, )
GFX_CALL(NOOP, KEEP, NONE,      0,     void, AfterDrawCall, )
GFX_CALL(NOOP, GEN,  REC_WAIT,  10095, void, SetActiveContext, , (void*, context))
GFX_CALL(BASE, OWN,  REC,       10096, void, ResetFrameStats, )
GFX_CALL(BASE, OWN,  HAND,      10097, void, BeginFrameStats, )
GFX_CALL(BASE, OWN,  HAND,      10098, void, EndFrameStats, )
GFX_CALL(BASE, OWN,  REC,       10099, void, SaveDrawStats, )
GFX_CALL(BASE, OWN,  REC,       10100, void, RestoreDrawStats, )
GFX_CALL(NOOP, OWN,  HAND,      10101, void, SynchronizeStats, )
GFX_CALL(BASE, OWN,  REC,       10102, void, SetGlobalDepthBias, , (float, bias), (float, slopeBias))
GFX_CALL(BASE, KEEP, NONE,      0,     void, CalculateDeviceProjectionMatrix, const, (Matrix4x4f&, m), (bool, usesOpenGLTextureCoords), (bool, invertY))
GFX_CALL(NOOP, KEEP, NONE,      0,     void, UnbindObjects, )
GFX_CALL(NOOP, OWN,  NONE,      0,     RenderTextureFormat, GetDefaultRTFormat, const)
GFX_CALL(BASE, OWN,  NONE,      0,     RenderTextureFormat, GetDefaultHDRRTFormat, const)
// The native interface's device object; OpenGL has none.
GFX_CALL(NOOP, OWN,  NONE,      0,     void*, GetNativeGfxDevice, )
GFX_CALL(NOOP, OWN,  NONE,      0,     void*, GetNativeTexturePointer, , (TextureID, id))
GFX_CALL(BASE, OWN,  NONE,      0,     uint32_t, GetNativeTextureID, , (TextureID, id))
// Hands a render event to the native plug-ins, around each the real
// device's BeforePluginRender and AfterPluginRender.
GFX_CALL(BASE, GEN,  REC,       10137, void, InsertCustomMarker, , (int, eventID))

// ---- Compute, procedural geometry, stereo and displays ----
GFX_CALL(BASE, KEEP, NONE,      0,     ComputeBufferID, CreateComputeBufferID, )
GFX_CALL(NOOP, KEEP, NONE,      0,     void, FreeComputeBufferID, , (ComputeBufferID, id))
GFX_CALL(NOOP, OWN,  HAND,      10138, void, SetComputeBufferData, , (ComputeBufferID, bufferHandle), (const void*, data), (size_t, size))
GFX_CALL(NOOP, GEN,  REC_WAIT,  10139, void, GetComputeBufferData, , (ComputeBufferID, bufferHandle, ComputeBuffer), (void*, dest), (size_t, destSize))
GFX_CALL(NOOP, GEN,  REC,       10140, void, CopyComputeBufferCount, , (ComputeBufferID, srcBuffer, ComputeBuffer), (ComputeBufferID, dstBuffer, ComputeBuffer), (uint32_t, dstOffset))
GFX_CALL(NOOP, GEN,  REC,       10141, void, SetRandomWriteTargetTexture, , (int, index), (TextureID, tid))
GFX_CALL(NOOP, GEN,  REC,       10142, void, SetRandomWriteTargetBuffer, , (int, index), (ComputeBufferID, bufferHandle, ComputeBuffer))
GFX_CALL(NOOP, GEN,  REC,       10143, void, ClearRandomWriteTargets, )
GFX_CALL(NOOP, OWN,  HAND,      10144, ComputeProgramHandle, CreateComputeProgram, , (const uint8_t*, code), (size_t, codeSize))
GFX_CALL(NOOP, OWN,  HAND,      10145, void, DestroyComputeProgram, , (ComputeProgramHandle&, cpHandle))
GFX_CALL(NOOP, OWN,  HAND,      10146, void, CreateComputeConstantBuffers, , (unsigned, count), (const uint32_t*, sizes), (ConstantBufferHandle*, outCBs))
GFX_CALL(NOOP, OWN,  HAND,      10147, void, DestroyComputeConstantBuffers, , (unsigned, count), (ConstantBufferHandle*, cbs))
GFX_CALL(NOOP, GEN,  REC,       10148, void, CreateComputeBuffer, , (ComputeBufferID, id, ComputeBuffer), (size_t, count), (size_t, stride), (uint32_t, flags))
GFX_CALL(NOOP, OWN,  REC,       10149, void, DestroyComputeBuffer, , (ComputeBufferID, handle, ComputeBuffer))
GFX_CALL(NOOP, OWN,  HAND,      10150, void, UpdateComputeConstantBuffers, , (unsigned, count), (ConstantBufferHandle*, cbs), (uint32_t, cbDirty), (size_t, dataSize), (const uint8_t*, data), (const uint32_t*, cbSizes), (const uint32_t*, cbOffsets), (const int*, bindPoints))
GFX_CALL(NOOP, OWN,  HAND,      10152, void, UpdateComputeResources, , (unsigned, texCount), (const TextureID*, textures), (const int*, texBindPoints), (unsigned, samplerCount), (const unsigned*, samplers), (unsigned, inBufferCount), (const ComputeBufferID*, inBuffers), (const int*, inBufferBindPoints), (unsigned, outBufferCount), (const ComputeBufferID*, outBuffers), (const TextureID*, outTextures), (const uint32_t*, outBufferBindPoints))
GFX_CALL(NOOP, OWN,  REC,       10151, void, SetComputeProgram, , (ComputeProgramHandle, cpHandle, ComputeProgram))
GFX_CALL(NOOP, OWN,  REC,       10153, void, DispatchComputeProgram, , (ComputeProgramHandle, cpHandle, ComputeProgram), (unsigned, threadsX), (unsigned, threadsY), (unsigned, threadsZ))
GFX_CALL(NOOP, GEN,  REC,       10154, void, DrawNullGeometry, , (GfxPrimitiveType, topology), (int, vertexCount), (int, instanceCount))
GFX_CALL(NOOP, GEN,  REC,       10155, void, DrawNullGeometryIndirect, , (GfxPrimitiveType, topology), (ComputeBufferID, bufferHandle, ComputeBuffer), (uint32_t, bufferOffset))
GFX_CALL(NOOP, GEN,  REC,       10158, void, SetStereoTarget, , (StereoscopicEye, eye))
GFX_CALL(BASE, OWN,  NONE,      0,     int, GetMultiGPUCount, const)
GFX_CALL(NOOP, OWN,  NONE,      0,     int, GetCurrentGPU, const)
GFX_CALL(NOOP, KEEP, NONE,      0,     void, ActivateDisplay, , (uint32_t, displayId))
GFX_CALL(NOOP, GEN,  REC_NOW,   10159, void, SetDisplayTarget, , (uint32_t, displayId))
// A new dynamic vertex buffer for this device.
GFX_CALL(PURE, OWN,  NONE,      0,     DynamicVBO*, CreateDynamicVBO, )

// ---- Commands that belong to no call ----
// The client's destructor: the worker stops.
GFX_STREAM_COMMAND(10105, Quit)
// The threaded dynamic vertex buffer: a chunk of geometry, and its draw.
GFX_STREAM_COMMAND(10116, DynamicVBOReleaseChunk)
GFX_STREAM_COMMAND(10117, DynamicVBODrawChunk)
// Display lists: a call (with its patch values), and the end of every list.
GFX_STREAM_COMMAND(10118, CallDisplayList)
GFX_STREAM_COMMAND(10119, EndDisplayList)

// clang-format on

#undef GFX_CALL
#undef GFX_STREAM_COMMAND
