/*
 * Writes a drawing scene's camera, three mesh renderers, line renderer and render settings through
 * one call, and two pairs of shader and material through another. Scene objects take consecutive
 * IDs from nextID, while the assets go under fixed local IDs and are also entered in the preload
 * table. The scene's objects are handed back through roots and managers; the shaders and materials
 * stay in a list of this file until the release call destroys them.
 */
#include "Tools/DemoGame/DemoDrawing.h"

#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Misc/GOCreation.h"
#include "Runtime/Misc/PreloadData.h"
#include "Runtime/Shaders/ShaderState/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Transform/Transform.h"
#include "Tools/GameBuilderSupport/GameBuilderSupport.h"
#include "Tools/SerializedFileWriter/SerializedFileWriter.h"

const char* const kDemoDrawingCameraName = "Demo Drawing";
const char* const kDemoDrawingMaterialName = "DemoDrawingColour";
const char* const kDemoDrawingTintMaterialName = "DemoDrawingTint";

namespace
{
// Holds each shader directly ahead of the material made over it, an order the release relies on.
std::vector<Object*> s_DrawingAssets;

// The vertex colour times the material's colour through the fixed function,
// both faces, so that the scene's fog applies to everything drawn with it.
const char* const kDemoDrawingShaderSource = R"(Shader "Demo/Drawing Colour" {
Properties { _Color ("Color", Color) = (1, 1, 1, 1) _MainTex ("Base", 2D) = "white" {} }
SubShader { Pass {
  Lighting Off Cull Off
  BindChannels { Bind "vertex", vertex Bind "color", color }
  SetTexture [_MainTex] { constantColor [_Color] combine primary * constant }
} }
Fallback Off
})";

// The vertex colour times _Color through GLSL, so that property blocks
// (which reach GLSL programs only) tint it; not fogged.
const char* const kDemoDrawingTintShaderSource = R"(Shader "Demo/Drawing Tint" {
Properties { _Color ("Color", Color) = (1, 1, 1, 1) }
SubShader { Pass {
  Cull Off
  Program "vp" {
    SubProgram "opengl " {
      Bind "vertex" Vertex
      Bind "color" Color
      Vector 0 [_Color]
      "!!GLSL
#ifdef VERTEX
varying vec4 xlv_COLOR;
void main () { gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex; xlv_COLOR = gl_Color; }
#endif
#ifdef FRAGMENT
varying vec4 xlv_COLOR;
uniform vec4 _Color;
void main () { gl_FragData[0] = xlv_COLOR * _Color; }
#endif
"
    }
  }
  Program "fp" { SubProgram "opengl " { "!!GLSL" } }
} }
Fallback Off
})";

// A shader and a white material over it, both preloaded.
void AddDrawingShaderAndMaterial(SerializedFileWriter& writer, PreloadData& preload, const char* source, const char* shaderName,
                                 SInt64 shaderID, const char* materialName, SInt64 materialID)
{
    Shader* shader = static_cast<Shader*>(Object::Produce(CLASS_Shader, 0, kMemBaseObject, kCreateRegistered));
    // Without a shader the whole pair is left out: no material, no preload entry.
    if (shader == nullptr)
        return;
    // Written, not parsed: the builder has no graphics device.
    shader->SetScriptDontDirty(source);
    // The qualified call runs the base class's SetName, whatever Shader itself declares under that
    // name.
    shader->NamedObject::SetName(shaderName);
    s_DrawingAssets.push_back(shader);
    writer.AddObject(shaderID, *shader);
    preload.m_Assets.push_back(PPtr<Object>(shader->GetInstanceID()));

    Material* material = static_cast<Material*>(Object::Produce(CLASS_Material, 0, kMemBaseObject, kCreateRegistered));
    material->ResetWithShader(shader);
    material->SetName(materialName);
    // White is the neutral factor: both shaders multiply the vertex colour by _Color, so drawn
    // colours stay as they are until _Color changes.
    material->GetSavedProperties().m_Colors[Kromel::FastPropertyName("_Color")] = ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f);
    s_DrawingAssets.push_back(material);
    writer.AddObject(materialID, *material);
    preload.m_Assets.push_back(PPtr<Object>(material->GetInstanceID()));
}
} // namespace

void AddDemoDrawingToScene(SerializedFileWriter& writer, SInt64& nextID, std::vector<Orvik::GameObject*>& roots,
                           std::vector<Object*>& managers)
{
    // A list apart from roots, which may already hold the caller's other objects; those must not
    // be written again here.
    std::vector<Orvik::GameObject*> all;

    // The camera, ten units back, looking along +z.
    Orvik::GameObject& cameraGO = CreateGameObject(kDemoDrawingCameraName, "Transform", "Camera", nullptr);
    Camera* camera = cameraGO.QueryComponent<Camera>();
    camera->SetClearFlags(Camera::kSolidColor);
    camera->SetBackgroundColor(ColorRGBAf(0.1f, 0.12f, 0.25f, 1.0f));
    cameraGO.GetTransform().SetPosition(Vector3f(0.0f, 0.0f, -10.0f));
    roots.push_back(&cameraGO);
    all.push_back(&cameraGO);

    // The renderers in a row across the upper half; the line below them.
    const char* const renderers[] = {"Drawing Built", "Drawing Block", "Drawing Material"};
    for (int i = 0; i < 3; ++i)
    {
        Orvik::GameObject& go = CreateGameObject(renderers[i], "Transform", "MeshFilter", "MeshRenderer", nullptr);
        // The x positions come out as -2.6, 0 and 2.6, so the row is centred on the camera's axis.
        go.GetTransform().SetPosition(Vector3f(-2.6f + 2.6f * i, 1.3f, 0.0f));
        roots.push_back(&go);
        all.push_back(&go);
    }
    Orvik::GameObject& line = CreateGameObject("Drawing Line", "Transform", "LineRenderer", nullptr);
    roots.push_back(&line);
    all.push_back(&line);

    // Each game object is followed directly by its components, one ID apiece. With just the named
    // components, the camera takes three IDs, each mesh renderer object four and the line three,
    // 18 in all.
    for (Orvik::GameObject* go : all)
    {
        writer.AddObject(nextID++, *go);
        for (int i = 0; i < go->GetComponentCount(); ++i)
            writer.AddObject(nextID++, go->GetComponentAtIndex(i));
    }

    // Fog off until the script turns it on; no sky (the camera clears).
    RenderSettings* settings = static_cast<RenderSettings*>(ProduceBuilderObject(CLASS_RenderSettings));
    // By now the objects above are written and nextID has moved past them, so a failure here costs
    // the scene its render settings only.
    if (settings == nullptr)
        return;
    settings->Reset();
    settings->m_Fog = false;
    // The settings are no game object, so they go back to the caller through managers instead of
    // roots.
    managers.push_back(settings);
    writer.AddObject(nextID++, *settings);
}

void AddDemoDrawingAssetsToSharedAssets(SerializedFileWriter& writer, Object& preloadData)
{
    // The cast below is unchecked, so the type is tested first; for any other object nothing is
    // added.
    if (!preloadData.IsDerivedFrom(CLASS_PreloadData))
        return;
    PreloadData& preload = static_cast<PreloadData&>(preloadData);
    AddDrawingShaderAndMaterial(writer, preload, kDemoDrawingShaderSource, "Demo/Drawing Colour", kDemoDrawingShaderLocalID,
                                kDemoDrawingMaterialName, kDemoDrawingMaterialLocalID);
    AddDrawingShaderAndMaterial(writer, preload, kDemoDrawingTintShaderSource, "Demo/Drawing Tint", kDemoDrawingTintShaderLocalID,
                                kDemoDrawingTintMaterialName, kDemoDrawingTintMaterialLocalID);
}

void ReleaseDemoDrawingAssets()
{
    // Backwards, so that a material goes before the shader it uses: second material, second
    // shader, first material, first shader.
    for (auto it = s_DrawingAssets.rbegin(); it != s_DrawingAssets.rend(); ++it)
        DestroySingleObject(*it);
    // Emptied so that no destroyed pointer remains and a second call does nothing.
    s_DrawingAssets.clear();
}
