/*
 * Makes a framed GUI texture and a downward-looking projector with all the assets they need, and
 * writes them into the scene. Textures are painted texel by texel from small functions, and the
 * projector's shader comes from the source text held here. Objects that are assets go into one
 * list as they are made, which the release function empties; the two game objects go to the caller
 * through `roots` instead. Unlike a cache, the list is not consulted when adding, so each add
 * makes a fresh set of assets.
 */
#include "Tools/DemoGame/DemoRenderLayers.h"

#include <cmath>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Projector.h"
#include "Runtime/Camera/RenderLayers/GUITexture.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Misc/GOCreation.h"
#include "Runtime/Shaders/ShaderState/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/OrvikPropertySheet.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Transform/Transform.h"
#include "Tools/BuiltinResources/BuiltinResourcesWriter.h"
#include "Tools/SerializedFileWriter/SerializedFileWriter.h"

const char* const kDemoGUITextureObjectName = "Demo GUI Texture";
const char* const kDemoProjectorObjectName = "Demo Projector";

namespace
{
// The cookie placed by "_Projector", cut to the projector's square and
// blended over the receiver.
const char* const kDemoProjectorShaderSource = R"(Shader "Demo/Projector" {
Properties { _ShadowTex ("Cookie", 2D) = "" {} }
SubShader { Pass {
  ZWrite Off Blend SrcAlpha OneMinusSrcAlpha Offset -1, -1
  Program "vp" { SubProgram "opengl " { Bind "vertex" Vertex Matrix 0 [_Projector] "!!GLSL
#ifdef VERTEX
uniform mat4 _Projector;
varying vec4 xlv_PROJ;
void main () { gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex; xlv_PROJ = _Projector * gl_Vertex; }
#endif
#ifdef FRAGMENT
uniform sampler2D _ShadowTex;
varying vec4 xlv_PROJ;
void main ()
{
  vec2 uv = xlv_PROJ.xy / xlv_PROJ.w;
  float inside = (uv.x >= 0.0 && uv.x <= 1.0 && uv.y >= 0.0 && uv.y <= 1.0) ? 1.0 : 0.0;
  vec4 c = texture2D (_ShadowTex, uv);
  gl_FragData[0] = vec4 (c.rgb, c.a * inside);
}
#endif
" } }
  Program "fp" { SubProgram "opengl " { SetTexture 0 [_ShadowTex] 2D 0 "!!GLSL" } }
} } })";

// The assets in the order they were made, so that whatever an asset refers to stands before it.
std::vector<Object*> s_Made;

// Produces an object, gives it its default state and records it for the release. `T` must be the
// class that `classID` names, because the cast is unchecked.
template <class T> T& Make(int classID)
{
    T* object = static_cast<T*>(Object::Produce(classID, 0, kMemBaseObject, kCreateRegistered));
    object->Reset();
    s_Made.push_back(object);
    return *object;
}

// Makes a square texture by calling `colorAt(x, y)` for each texel.
template <class ColorAt> Texture2D& MakeTexture(const char* name, int size, ColorAt colorAt)
{
    Texture2D& texture = Make<Texture2D>(CLASS_Texture2D);
    texture.SetName(name);
    texture.InitTexture(size, size, kTexFormatRGBA32);
    std::vector<ColorRGBA32> pixels;
    // Row by row with x running fastest: texel (x, y) lands at index y * size + x, the layout in
    // which the whole block is handed over below.
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            pixels.push_back(colorAt(x, y));
    texture.SetPixels32(0, pixels.data(), static_cast<int>(pixels.size()));
    texture.SetFilterMode(0);
    // Clamping keeps samples at the border from picking up texels of the opposite side.
    texture.SetWrapMode(kTexWrapClamp);
    return texture;
}
} // namespace

// Takes ten IDs in all. If the shader can't be produced it stops early: the GUI texture's objects
// and the cookie are already with the writer by then, and `roots` has gained one object rather
// than two.
void AddDemoRenderLayersToScene(SerializedFileWriter& writer, SInt64& nextID, std::vector<Orvik::GameObject*>& roots)
{
    // A 16 x 16 frame: a cyan 4-texel border with darker corners round a
    // translucent blue middle. No red above one half: the demo text's test
    // finds the GUI text by its red channel.
    Texture2D& frame = MakeTexture("DemoGUIFrame", 16,
                                   [](int x, int y)
                                   {
                                       // The border covers texels 0 to 3 and 12 to 15, leaving an
                                       // 8 x 8 middle. The strongest red used is 110 of 255, about
                                       // 0.43.
                                       const bool edgeX = x < 4 || x >= 12, edgeY = y < 4 || y >= 12;
                                       if (edgeX && edgeY)
                                           return ColorRGBA32(60, 60, 140, 255);
                                       return edgeX || edgeY ? ColorRGBA32(110, 210, 255, 255) : ColorRGBA32(30, 60, 180, 150);
                                   });
    writer.AddObject(nextID++, frame);
    Orvik::GameObject& guiObject = CreateGameObject(kDemoGUITextureObjectName, "Transform", "GUITexture", nullptr);
    // Near the bottom left of the camera, under the billboard trees, 120 x 40
    // pixels whatever its size.
    guiObject.GetTransform().SetLocalPosition(Vector3f(0.2f, 0.05f, 1.0f));
    // A zero scale in x and y removes the part of the size that would grow with the screen, so the
    // pixel inset alone decides it.
    guiObject.GetTransform().SetLocalScale(Vector3f(0.0f, 0.0f, 1.0f));
    GUITexture& guiTexture = *guiObject.QueryComponent<GUITexture>();
    guiTexture.SetTexture(&frame);
    guiTexture.SetColor(ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f));
    // Equal to the frame's 4-texel border, so that the corners keep their shape while the middle
    // stretches to 120 x 40. Change it together with the pattern above.
    guiTexture.SetBorders(4, 4, 4, 4);
    // Starting at -60 and -20, half the size, centres the rectangle on the object's position.
    guiTexture.SetPixelInset(RectT<float>(-60.0f, -20.0f, 120.0f, 40.0f));
    roots.push_back(&guiObject);
    writer.AddObject(nextID++, guiObject);
    writer.AddObject(nextID++, guiObject.GetTransform());
    writer.AddObject(nextID++, guiTexture);

    // A checker of orange and clear, four by four cells of 4 texels.
    Texture2D& cookie =
        MakeTexture("DemoProjectorCookie", 16,
                    [](int x, int y) { return (x / 4 + y / 4) % 2 == 0 ? ColorRGBA32(255, 140, 20, 220) : ColorRGBA32(0, 0, 0, 0); });
    // Texel (5, 6) lies in cell (1, 1), an even sum, and is orange; texel (5, 2) lies in cell (1,
    // 0) and is clear. With alpha 0 the shader's blending leaves the receiver as it was.
    writer.AddObject(nextID++, cookie);
    // Written, not parsed: the builder has no graphics device.
    const BuiltinShaderResource source = {0, "Demo/Projector.shader", "Demo/Projector", kDemoProjectorShaderSource};
    Shader* shader = ProduceBuiltinShader(source);
    if (shader == nullptr)
        return;
    // The shader did not come from Make, so it has to be recorded by hand to be destroyed with the
    // rest.
    s_Made.push_back(shader);
    writer.AddObject(nextID++, *shader);
    Material& material = Make<Material>(CLASS_Material);
    material.ResetWithShader(shader);
    material.SetName("DemoProjectorMaterial");
    // The name must match the property the shader declares and samples, or the cookie would not
    // reach it.
    material.GetSavedProperties().m_TexEnvs[Kromel::FastPropertyName("_ShadowTex")].m_Texture = PPtr<Texture>(cookie.GetInstanceID());
    writer.AddObject(nextID++, material);

    // Above the ground at the back left, looking straight down at it.
    Orvik::GameObject& projectorObject = CreateGameObject(kDemoProjectorObjectName, "Transform", "Projector", nullptr);
    projectorObject.GetTransform().SetPosition(Vector3f(-2.9f, 0.0f, 6.0f));
    // A quarter turn about x swings the forward axis from +z to -y.
    projectorObject.GetTransform().SetRotation(AxisAngleToQuaternion(Vector3f(1.0f, 0.0f, 0.0f), 0.5f * float(M_PI)));
    Projector& projector = *projectorObject.QueryComponent<Projector>();
    projector.m_Orthographic = true;
    // Half the height of the projected square: it is 3 units high, so a cookie cell covers 0.75
    // units. The ground lies 3.3 units below the projector, well within the far plane.
    projector.m_OrthographicSize = 1.5f;
    projector.m_FarClipPlane = 10.0f;
    projector.SetMaterial(&material);
    roots.push_back(&projectorObject);
    writer.AddObject(nextID++, projectorObject);
    writer.AddObject(nextID++, projectorObject.GetTransform());
    writer.AddObject(nextID++, projector);
}

void ReleaseDemoRenderLayersAssets()
{
    // Backwards, so that the material goes before the shader and the cookie it refers to.
    for (auto it = s_Made.rbegin(); it != s_Made.rend(); ++it)
        DestroySingleObject(*it);
    s_Made.clear();
}
