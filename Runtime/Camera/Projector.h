// The projector component (class 119): draws every visible renderer inside
// its frustum once more with its material, the shader reading "_Projector",
// "_ProjectorDistance" and "_ProjectorClip" to place the projected texture.
// While enabled and active it is a camera renderable keyed by its material's
// render queue. Main thread only.
#pragma once

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Math/Matrix4x4.h"

class Material;
class Shader;

struct ProjectorRenderSettings
{
    Matrix4x4f projectorMatrix;
    Matrix4x4f distanceMatrix;
    Matrix4x4f clipMatrix;
    Matrix4x4f frustumMatrix;
    Material* material = nullptr;
    Shader* shader = nullptr;
    int subShaderIndex = 0;
    int passCount = 0;
};

class Projector : public Behaviour, public Renderable
{
public:
    Projector(MemLabelId label, ObjectCreationMode mode);
    ~Projector() override;

    void Reset() override;
    // Keeps the near and far planes apart and the sizes away from zero.
    void CheckConsistency() override;
    void AddToManager() override;
    void RemoveFromManager() override;
    void RenderRenderable(const CullResults& cullResults, Kromel::ShaderPassContext& passContext) override;

    Matrix4x4f CalculateProjectionMatrix() const;
    // World space to the projector's clip space.
    Matrix4x4f GetProjectorToPerspectiveMatrix() const;
    void SetupProjectorSettings(Material* material, ProjectorRenderSettings& settings);

    // The material when the reference names one, else null.
    Material* GetMaterial() const;
    void SetMaterial(Material* material);

    float m_NearClipPlane = 0.1f;
    float m_FarClipPlane = 100.0f;
    float m_FieldOfView = 60.0f;
    float m_AspectRatio = 1.0f;
    bool m_Orthographic = false;
    float m_OrthographicSize = 10.0f;
    UInt32 m_IgnoreLayers = 0;
    // A "PPtr<Material>", checked on use.
    PPtr<Object> m_Material;

    int GetClassIDVirtualInternal() const override { return CLASS_Projector; }
    static int GetClassIDStatic() { return CLASS_Projector; }
    static void RegisterClass();
    static void InitializeClass();
    static Object* PRODUCE(MemLabelId label, ObjectCreationMode mode);

    DECLARE_OBJECT_SERIALIZE()
};
