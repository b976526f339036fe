// The pair of render textures a reflection probe is captured into (faces in
// the first, its blurred mip chain built with the second as scratch) and the
// driving of the probe manager's hidden capture camera: six perspective faces
// for a cube probe, one orthographic view for a quad probe. Pooled by the
// probe manager and lent to one probe per render. Main thread only.
#pragma once

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Camera/CullingParameters.h"
#include "Runtime/Utilities/Hash128.h"

class ReflectionProbe;
class RenderTexture;

class ProbeRenderer
{
public:
    ProbeRenderer() {}
    ProbeRenderer(RenderTexture* capture, RenderTexture* scratch);

    // A quad probe renders its quad, a cube probe (or none: the skybox
    // alone) the faces of the mask; other types render nothing.
    void Render(ReflectionProbe* probe, int faceMask, bool useOcclusionCulling);
    static void RenderCube(ReflectionProbe* probe, RenderTexture* target, int faceMask, bool useOcclusionCulling);
    static void RenderQuad(ReflectionProbe* probe, RenderTexture* target, int faceMask, bool useOcclusionCulling);

    // Blurs mips firstMip..lastMip (-1: to the last) of the capture texture;
    // nothing when it has no mip chain.
    void Convolve(bool skipCopy, int faceMask, int firstMip, int lastMip, bool finalStep);
    void Convolve() { Convolve(false, 63, 0, -1, true); }

    // The cull post-process of a skybox-only capture: nothing stays visible.
    static void PostProcessCullResultsForSkyboxProbes(const SceneNode* nodes, const AABB* boxes, IndexList& visible, void* userData);

    const Hash128& GetKey() const { return m_Key; }
    void SetKey(const Hash128& key) { m_Key = key; }
    bool IsFree() const { return m_Free; }
    void SetFree(bool isFree) { m_Free = isFree; }
    // Null once the texture is gone (the player's shutdown destroys every
    // object before the probe manager).
    RenderTexture* GetCaptureTexture() const;
    RenderTexture* GetScratchTexture() const;

private:
    Hash128 m_Key;
    bool m_Free = true;
    PPtr<RenderTexture> m_Capture;
    PPtr<RenderTexture> m_Scratch;
};
