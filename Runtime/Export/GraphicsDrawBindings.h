// Render targets from the colour and depth buffers scripts hand over, and the
// immediate-mode matrix stacks of the drawing bindings.
#pragma once

#include "Runtime/Camera/Camera.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"

// False, with the error logged, when one buffer comes from a render texture
// and the other from the screen.
bool CheckBuffersRT(const ScriptingRenderBuffer& color, const ScriptingRenderBuffer& depth);

// Fills the set-up for the first colourCount buffers (at most eight; the
// back buffer's surfaces, without actions, when render textures are off).
void CreateRenderTargetSetup(GfxRenderTargetSetup& setup, int colorCount, const ScriptingRenderBuffer* colors,
                             const ScriptingRenderBuffer& depth, int mip, CubemapFace face, const int* colorLoads, const int* colorStores,
                             int depthLoad, int depthStore);

// Makes the first colour buffer's render texture the target with the set-up
// (at most eight colour buffers), or the back buffer when the buffer names
// none. A released render texture is logged and leaves the target alone.
// The forms without actions take the surfaces' pending actions, and reset
// them.
void SetRenderTargetScript(const ScriptingRenderBuffer& color, const ScriptingRenderBuffer& depth, int mip, CubemapFace face, int colorLoad,
                           int colorStore, int depthLoad, int depthStore);
void SetRenderTargetScript(const ScriptingRenderBuffer& color, const ScriptingRenderBuffer& depth, int mip, CubemapFace face);
void SetRenderTargetScript(int colorCount, const ScriptingRenderBuffer* colors, const ScriptingRenderBuffer& depth, int mip,
                           CubemapFace face, const int* colorLoads, const int* colorStores, int depthLoad, int depthStore);
void SetRenderTargetScript(int colorCount, const ScriptingRenderBuffer* colors, const ScriptingRenderBuffer& depth, int mip,
                           CubemapFace face);

// Puts the three GL save-and-restore stacks back to depth 1 with the identity
// (as at program start).
void ResetScriptingMatrixStacks();
