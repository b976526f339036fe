/*
 * Builds a UI scene of one camera and three canvases (overlay, camera and world space), and
 * separately the textures and stencil material its script draws with. The scene step first makes
 * the whole hierarchy, collecting every game object in one list, and then writes that list with
 * running IDs. The asset step writes its objects under fixed IDs and enters them in the preload
 * table. It keeps them in a static list until the release step destroys them, while the scene's
 * objects are left to the caller through the roots.
 */
#include "Tools/DemoGame/DemoUI.h"

#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Misc/GOCreation.h"
#include "Runtime/Misc/PreloadData.h"
#include "Runtime/Shaders/ShaderState/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Transform/RectTransform.h"
#include "Runtime/UI/Canvas.h"
#include "Tools/DemoGame/DemoShaders.h"
#include "Tools/SerializedFileWriter/SerializedFileWriter.h"

const char* const kDemoUICameraName = "Demo UI";
const char* const kDemoUICheckerName = "DemoUIChecker";
const char* const kDemoUIWhiteName = "DemoUIWhite";
const char* const kDemoUIClippedMaterialName = "DemoUIClipped";

namespace
{
// The textures and the material made by the asset step, in order of creation.
std::vector<Object*> s_UIAssets;

// A game object with a RectTransform laid out in its parent's rectangle:
// anchored at one point of it, its pivot at the given place of its own.
Orvik::GameObject& Element(const char* name, Orvik::GameObject* parent, Vector2f anchor, Vector2f pivot, Vector2f position, Vector2f size,
                           const char* second = nullptr, const char* third = nullptr)
{
    // The null after the names ends the component list, so a missing second or third name just
    // ends it sooner. A third name given without a second would be dropped.
    Orvik::GameObject& go = CreateGameObject(name, "RectTransform", second, third, nullptr);
    UI::RectTransform& rect = static_cast<UI::RectTransform&>(go.GetTransform());
    // The parent comes first, as the values set below are measured against its rectangle.
    if (parent != nullptr)
        rect.SetParent(&parent->GetTransform(), kKeepLocalValues);
    // With both anchors at one point the parent's size adds nothing, so the size delta is the
    // element's size. An element anchored and pivoted at the upper right, at (-16, -16) and 300 x
    // 40 in size, ends 16 units inside that corner and reaches 316 units left of the parent's
    // right edge.
    rect.SetAnchorMin(anchor);
    rect.SetAnchorMax(anchor);
    rect.SetPivot(pivot);
    rect.SetAnchoredPosition(position);
    rect.SetSizeDelta(size);
    return go;
}

// The game object must have been made with a Canvas, as the result is dereferenced directly.
UI::Canvas& CanvasOf(Orvik::GameObject& go)
{
    return *static_cast<UI::Canvas*>(go.QueryComponentExactTypeImplementation(CLASS_Canvas));
}

// A 4 x 4 texture, plain white or a checker starting with red at texel (0, 0) and blue at (1, 0).
// It joins s_UIAssets here, so callers must not destroy it.
Texture2D* MakeTexture(const char* name, bool checker)
{
    Texture2D* texture = static_cast<Texture2D*>(Object::Produce(CLASS_Texture2D, 0, kMemBaseObject, kCreateRegistered));
    texture->Reset();
    texture->SetName(name);
    texture->InitTexture(4, 4, kTexFormatRGBA32);
    std::vector<ColorRGBA32> pixels;
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            pixels.push_back(!checker           ? ColorRGBA32(255, 255, 255, 255)
                             : (x + y) % 2 == 0 ? ColorRGBA32(230, 60, 50, 255)
                                                : ColorRGBA32(50, 80, 230, 255));
    texture->SetPixels32(0, pixels.data(), static_cast<int>(pixels.size()));
    texture->SetFilterMode(0);
    s_UIAssets.push_back(texture);
    return texture;
}
} // namespace

void AddDemoUIToScene(SerializedFileWriter& writer, SInt64& nextID, std::vector<Orvik::GameObject*>& roots)
{
    // Every game object in the order it is to be written, children included; `roots` gets only
    // those without a parent. The camera has to stay first.
    std::vector<Orvik::GameObject*> all;

    // The camera, ten units back, looking along +z at the two scene canvases.
    Orvik::GameObject& cameraGO = CreateGameObject(kDemoUICameraName, "Transform", "Camera", nullptr);
    Camera* camera = cameraGO.QueryComponent<Camera>();
    camera->SetClearFlags(Camera::kSolidColor);
    camera->SetBackgroundColor(ColorRGBAf(0.12f, 0.14f, 0.2f, 1.0f));
    cameraGO.GetTransform().SetPosition(Vector3f(0.0f, 0.0f, -10.0f));
    roots.push_back(&cameraGO);
    all.push_back(&cameraGO);

    // The overlay canvas and its elements, one group per corner.
    Orvik::GameObject& overlay = CreateGameObject("UI Overlay", "RectTransform", "Canvas", nullptr);
    CanvasOf(overlay).SetRenderMode(UI::Canvas::kScreenSpaceOverlay);
    roots.push_back(&overlay);
    all.push_back(&overlay);
    const Vector2f lowerLeft(0, 0), upperLeft(0, 1), upperRight(1, 1), lowerRight(1, 0), centre(0.5f, 0.5f);
    all.push_back(&Element("Checker", &overlay, lowerLeft, lowerLeft, Vector2f(16, 16), Vector2f(96, 96), "CanvasRenderer"));
    // Covers 64 to 160 on both axes and the checker 16 to 112, so they overlap in a square of 48
    // units where the fading can be seen.
    all.push_back(&Element("Faded", &overlay, lowerLeft, lowerLeft, Vector2f(64, 64), Vector2f(96, 96), "CanvasRenderer", "CanvasGroup"));
    Orvik::GameObject& mask = Element("Mask", &overlay, upperLeft, upperLeft, Vector2f(16, -16), Vector2f(120, 48), "CanvasRenderer");
    all.push_back(&mask);
    // At 220 wide, centred in the 120 wide mask, the bar sticks out 50 units on each side, which
    // is what the mask has to cut off. Its height of 20 fits within the mask's 48.
    all.push_back(&Element("Clipped", &mask, centre, centre, Vector2f(0, 0), Vector2f(220, 20), "CanvasRenderer"));
    all.push_back(&Element("Label", &overlay, upperRight, upperRight, Vector2f(-16, -16), Vector2f(300, 40), "CanvasRenderer"));
    // A nested canvas (the script sorts it above its parent), then an
    // element of the parent that covers it in the hierarchy.
    Orvik::GameObject& sorted = Element("Sorted", &overlay, lowerRight, lowerRight, Vector2f(-24, 24), Vector2f(64, 64), "Canvas");
    all.push_back(&sorted);
    all.push_back(&Element("On Top", &sorted, centre, centre, Vector2f(0, 0), Vector2f(48, 48), "CanvasRenderer"));
    // Spans 8 to 120 units from the corner and so covers the nested canvas (24 to 88) completely.
    // It is made after it, and as a later sibling it would hide it in plain hierarchy order; only
    // the sorting brings the nested canvas out on top.
    all.push_back(&Element("Under", &overlay, lowerRight, lowerRight, Vector2f(-8, 8), Vector2f(112, 112), "CanvasRenderer"));

    // The camera canvas five units in front of the camera, a panel at its centre.
    Orvik::GameObject& onCamera = CreateGameObject("UI Camera Canvas", "RectTransform", "Canvas", nullptr);
    CanvasOf(onCamera).SetRenderMode(UI::Canvas::kScreenSpaceCamera);
    CanvasOf(onCamera).SetCamera(PPtr<Camera>(camera));
    // With the camera at z = -10 this plane lies at z = -5, one unit nearer than the world canvas
    // at z = -4.
    CanvasOf(onCamera).SetPlaneDistance(5.0f);
    roots.push_back(&onCamera);
    all.push_back(&onCamera);
    all.push_back(&Element("Camera Panel", &onCamera, centre, centre, Vector2f(0, 0), Vector2f(240, 160), "CanvasRenderer"));

    // The world canvas: 200 x 150 canvas units at a hundredth of a unit each,
    // farther than the camera canvas, turned 30 degrees.
    Orvik::GameObject& world = CreateGameObject("UI World Canvas", "RectTransform", "Canvas", nullptr);
    CanvasOf(world).SetRenderMode(UI::Canvas::kWorldSpace);
    UI::RectTransform& worldRect = static_cast<UI::RectTransform&>(world.GetTransform());
    worldRect.SetSizeDelta(Vector2f(200, 150));
    // A root RectTransform's x and y are its anchored position.
    worldRect.SetPosition(Vector3f(2.2f, 0.4f, -4.0f));
    // Sets x and y to the same values as the position above, which is still needed for the depth.
    worldRect.SetAnchoredPosition(Vector2f(2.2f, 0.4f));
    worldRect.SetLocalEulerAngles(Vector3f(0.0f, 30.0f, 0.0f));
    // Scales the 200 x 150 rectangle down to 2 x 1.5 scene units; left at scale 1 it would dwarf
    // the camera's view.
    worldRect.SetLocalScale(Vector3f(0.01f, 0.01f, 0.01f));
    roots.push_back(&world);
    all.push_back(&world);
    all.push_back(&Element("World Panel", &world, centre, centre, Vector2f(0, 0), Vector2f(200, 150), "CanvasRenderer"));

    // Runs once the hierarchy is complete, so that no parent is written before its children exist.
    // Each game object takes one ID and its components the next ones: with nextID at 10, the
    // camera's object gets 10, its transform 11, the camera 12, and the overlay starts at 13.
    for (Orvik::GameObject* go : all)
    {
        writer.AddObject(nextID++, *go);
        for (int i = 0; i < go->GetComponentCount(); ++i)
            writer.AddObject(nextID++, go->GetComponentAtIndex(i));
    }
}

void AddDemoUIAssetsToSharedAssets(SerializedFileWriter& writer, Object& preloadData)
{
    // Checked before anything is made, so on a wrong type the file gets none of these assets.
    if (!preloadData.IsDerivedFrom(CLASS_PreloadData))
        return;
    PreloadData& preload = static_cast<PreloadData&>(preloadData);
    Texture2D* checker = MakeTexture(kDemoUICheckerName, true);
    Texture2D* white = MakeTexture(kDemoUIWhiteName, false);
    writer.AddObject(kDemoUICheckerLocalID, *checker);
    writer.AddObject(kDemoUIWhiteLocalID, *white);
    // No object of the scene step refers to these textures, so this table is what gets them loaded
    // for the script.
    preload.m_Assets.push_back(PPtr<Object>(checker->GetInstanceID()));
    preload.m_Assets.push_back(PPtr<Object>(white->GetInstanceID()));

    // The default UI shader drawing only where the stencil holds the first
    // mask's bit (comparison 3, equal).
    Shader* shader = GetDemoUIDefaultShader();
    // Without the shader only the material is left out; both textures are already written and
    // preloaded, and the material's ID stays unused.
    if (shader == nullptr)
        return;
    Material* clipped = static_cast<Material*>(Object::Produce(CLASS_Material, 0, kMemBaseObject, kCreateRegistered));
    clipped->ResetWithShader(shader);
    clipped->SetName(kDemoUIClippedMaterialName);
    // The reference value is 1, the lowest stencil bit. Indexing adds the entry if the material
    // has none yet.
    clipped->GetSavedProperties().m_Floats[Kromel::FastPropertyName("_Stencil")] = 1.0f;
    clipped->GetSavedProperties().m_Floats[Kromel::FastPropertyName("_StencilComp")] = 3.0f;
    s_UIAssets.push_back(clipped);
    writer.AddObject(kDemoUIClippedMaterialLocalID, *clipped);
    preload.m_Assets.push_back(PPtr<Object>(clipped->GetInstanceID()));
}

void ReleaseDemoUIAssets()
{
    // Newest first: the material, if it was made, then the white texture and the checker.
    for (auto it = s_UIAssets.rbegin(); it != s_UIAssets.rend(); ++it)
        DestroySingleObject(*it);
    // Leaves the list empty, so that a second call does nothing and a later asset step starts
    // afresh.
    s_UIAssets.clear();
}
