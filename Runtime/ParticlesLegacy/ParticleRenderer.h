// The legacy particle renderer (class 26): one quad per particle of the
// emitter on its game object (camera-facing, stretched along the velocity,
// sorted back to front, or axis-aligned), with an optional texture-sheet
// animation over each particle's life. Main thread only, inside a camera's
// render loop.
#pragma once

#include "Runtime/Math/Rect.h"
#include "Runtime/Graphics/Renderer.h"
#include "Runtime/ParticlesLegacy/Particle.h"

class ParticleEmitter;
class MeshVertexFormat;

class ParticleRenderer : public Renderer
{
public:
    enum StretchMode
    {
        kBillboard = 0,
        kStretchAhead = 1,
        kSortedBillboard = 2,
        kStretchBehind = 3,
        kHorizontal = 4,
        kVertical = 5,
    };
    // The most frames a sheet may have (1024 x 1024); more builds no table.
    static const int64_t kMaxUVFrames = 1048576;

    // One corner: view-space position, normal (0, 0, 1), colour, uv.
    struct Vertex
    {
        Vector3f position;
        Vector3f normal;
        ColorRGBA32 color;
        float u, v;
    };

    ParticleRenderer(MemLabelId label, ObjectCreationMode mode);
    ~ParticleRenderer() override;

    int GetClassIDVirtualInternal() const override { return 26; }
    static int GetClassIDStatic() { return 26; }
    static void RegisterClass();
    static Object* PRODUCE(MemLabelId label, ObjectCreationMode mode);
    // Version 2; older data stored only "m_AnimatedTextureCount", the columns.
    DECLARE_OBJECT_SERIALIZE()

    void Reset() override;
    void CheckConsistency() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void UpdateTransformInfo() override;
    void UpdateRenderer() override;
    void Render(int subsetIndex, const ChannelAssigns& channels) override;
    bool AllowsBatching() const override { return false; }
    void RenderMultiple(const RenderMultipleMeshData&, const ChannelAssigns&) override {}

    void GenerateUVFrames();
    void SetUVAnimationXTile(int n);
    void SetUVAnimationYTile(int n);
    void SetUVAnimationCycles(float cycles);
    void AllocateUVFrames(int n);
    void SetUVFrames(const Rectf* frames, int n);
    void UpdateParticleRenderer();
    void AdjustBoundsForStretch(const ParticleEmitter& emitter, MinMaxAABB& bounds) const;

    int GetUVFrameCount() const { return m_UVFrameCount; }
    const Rectf* GetUVFrames() const { return m_UVFrames; }
    int GetXTile() const { return m_XTile; }
    int GetYTile() const { return m_YTile; }
    float GetCycles() const { return m_Cycles; }
    // Reorders the particles by ascending depth d = position . (third row of
    // M) with a gnome sort over the process-wide key array; the order a
    // previous call left is the next call's start.
    static void SortBackToFront(ParticleArray& particles, const Matrix4x4f& M);
    // The frame of a particle at energy ratio t for a whole count T.
    static int FrameForRatio(float t, int wholeFrames, int frameCount);

    int m_StretchParticles;
    float m_LengthScale;
    float m_VelocityScale;
    float m_MaxParticleSize;
    float m_CameraVelocityScale;

private:
    void FreeUVFrames();
    int m_XTile;
    int m_YTile;
    float m_Cycles;
    int m_UVFrameCount;
    Rectf* m_UVFrames;
};
static_assert(sizeof(ParticleRenderer::Vertex) == 36, "the legacy particle corner is 36 bytes");
