// Skyboxes. The skybox component and the render settings are not built yet:
// no camera finds a skybox material, and drawing one draws nothing.
#pragma once

class Camera;
class Material;

class Skybox
{
public:
    static void RenderSkybox(Material* material, const Camera& camera) { (void)material, (void)camera; }
    // The material of an enabled skybox component on the camera's game
    // object, else the render settings' skybox material; null when neither.
    static Material* FindSkyboxMaterial(const Camera& camera)
    {
        (void)camera;
        return nullptr;
    }
};
