// The billboard atlas of a tree renderer: every mesh-tree prototype drawn
// once into its own area of one mip-mapped render texture by a hidden
// orthographic camera, seen at the rendering camera's pitch and yaw, and
// drawn again only when the camera turned by 0.1 degrees or more.
#pragma once

#include <limits>
#include <vector>

#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Terrain/TreeDatabase.h"

class Camera;
class RenderTexture;

class ImposterRenderTexture
{
public:
    static const int kTextureHeight = 256;
    static const int kMaxTextureWidth = 2048;
    // Renders skipped while the camera stands still before the mip-mapped
    // slot is selected again.
    static const int kStableFramesForMipmap = 16;

    explicit ImposterRenderTexture(const TreeDatabase& database);
    ~ImposterRenderTexture();
    ImposterRenderTexture(const ImposterRenderTexture&) = delete;
    ImposterRenderTexture& operator=(const ImposterRenderTexture&) = delete;

    // Draws the atlas again when the camera turned; true when the atlas
    // texture object changed.
    bool UpdateImposters(const Camera& camera);
    void UpdateImposter(const Rectf& area, const TreeDatabase::Prototype& prototype);
    // False when nothing changed.
    bool SetUseMipmap(bool useMipmap);
    // Two pitch-dependent values for the billboard shader.
    void GetBillboardParams(float& first, float& second) const;

    bool IsSupported() const { return m_Supported; }
    RenderTexture* GetTexture() const { return m_UseMipmap ? m_MipmappedTexture : m_Texture; }
    const Rectf& GetArea(size_t prototype) const { return m_Areas[prototype]; }
    size_t GetAreaCount() const { return m_Areas.size(); }
    int GetTextureWidth() const { return m_TextureWidth; }
    const Matrix4x4f& GetCameraToWorld() const { return m_CameraToWorld; }
    Camera* GetCamera() const { return m_Camera; }
    // How many times the atlas was drawn.
    int GetRenderCount() const { return m_RenderCount; }

private:
    const TreeDatabase* m_Database;
    std::vector<Rectf> m_Areas;
    Camera* m_Camera = nullptr;
    RenderTexture* m_Texture = nullptr;
    RenderTexture* m_MipmappedTexture = nullptr;
    bool m_Supported = false;
    float m_LastPitch = std::numeric_limits<float>::infinity();
    float m_LastYaw = std::numeric_limits<float>::infinity();
    bool m_UseMipmap = true;
    int m_StableFrames = 0;
    int m_TextureHeight = kTextureHeight;
    int m_MaxTextureWidth = kMaxTextureWidth;
    int m_TextureWidth = 0;
    int m_RenderCount = 0;
    Matrix4x4f m_CameraToWorld = Matrix4x4f::identity;
};
