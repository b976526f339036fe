// The skybox component (class 45): a material a camera draws as its sky
// instead of the render settings' skybox. Also the drawing of a skybox
// material for a camera (six faces for a six-sided material, the sphere for
// any other) and the sun and lighting state skybox shaders see. The component
// is found by the camera, never kept in a list. Main thread only.
#pragma once

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/GameCode/Behaviour.h"

class Camera;
class GfxDevice;
class Material;

class Skybox : public Behaviour
{
public:
    Skybox(MemLabelId label = kMemBaseObject, ObjectCreationMode mode = kCreateRegistered);
    ~Skybox() override;

    // The custom material when the reference names a material, else null.
    Material* GetMaterial() const;
    void SetMaterial(Material* material);

    void AddToManager() override {}
    void RemoveFromManager() override {}

    // Draws the material as the camera's sky; nothing for a null material.
    static void RenderSkybox(Material* material, const Camera& camera);
    // One face (0-5) of a six-sided material.
    static void RenderSingleFace(Material* material, int face);
    // Every normal pass with light mode "ALWAYS", "VERTEX" or "FORWARDBASE", on the sphere.
    static void RenderAllFaces(Material* material);
    // The sun's direction and colour, no fixed-function lights, zero
    // spherical-harmonics constants.
    static void SetupSun(const Camera& camera, GfxDevice& device);
    // The material of an enabled skybox component with a material on the
    // camera's game object, else the render settings' skybox material; null
    // when neither.
    static Material* FindSkyboxMaterial(const Camera& camera);

    // While not 0 skyboxes see a black sun (reflection-probe captures raise it).
    static int m_DisableSun;

    int GetClassIDVirtualInternal() const override { return CLASS_Skybox; }
    static int GetClassIDStatic() { return CLASS_Skybox; }
    static void RegisterClass();
    static Object* PRODUCE(MemLabelId label, ObjectCreationMode mode);

    DECLARE_OBJECT_SERIALIZE()

    // A "PPtr<Material>", checked on use.
    PPtr<Object> m_CustomSkybox;
};
