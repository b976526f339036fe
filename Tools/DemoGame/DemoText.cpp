#include "Tools/DemoGame/DemoText.h"

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Filters/Mesh/MeshRenderer.h"
#include "Runtime/BaseClasses/BuiltinResourceManager.h"
#include "Runtime/Misc/GOCreation.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Serialize/FileIdentifier.h"
#include "Runtime/Serialize/SerializedFileFormat.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/TextRendering/Font.h"
#include "Runtime/TextRendering/GUIText.h"
#include "Runtime/TextRendering/TextMesh.h"
#include "Runtime/TextRendering/TextMeshGenerator.h"
#include "Runtime/Transform/Transform.h"
#include "Tools/DemoGame/DemoFont.h"
#include "Tools/SerializedFileWriter/SerializedFileWriter.h"

const char* const kDemoTextMeshObjectName = "Demo Text Mesh";
const char* const kDemoGUITextObjectName = "Demo GUI Text";
const char* const kDemoTextMeshText = "Orvik\nText";
const char* const kDemoGUITextText = "GUI text";

namespace
{
// Objects standing for the built-in font and its material: only their
// instance IDs matter, mapped to the built-in file's rows.
Object* s_Font = nullptr;
Object* s_Material = nullptr;

Object* StandIn(int classID)
{
    Object* object = Object::Produce(classID, 0, kMemBaseObject, kCreateRegistered);
    object->Reset();
    object->SetHideFlags(61);
    return object;
}
} // namespace

void AddDemoTextToScene(SerializedFileWriter& writer, SInt64& nextID, std::vector<Orvik::GameObject*>& roots, Orvik::GameObject& camera)
{
    using TextRenderingPrivate::Font;
    using TextRenderingPrivate::GUIText;
    using TextRenderingPrivate::TextMesh;
    if (s_Font == nullptr)
    {
        s_Font = StandIn(CLASS_Font);
        s_Material = StandIn(CLASS_Material);
    }
    const int resources = writer.AddExternal(FileIdentifier(kDefaultResourcesPath, OrvikGUID(), 0));
    writer.MapReference(s_Font->GetInstanceID(), resources, kBuiltinFontLocalID);
    writer.MapReference(s_Material->GetInstanceID(), resources, kBuiltinFontMaterialLocalID);

    // At the left of the demo cameras' view, above the lit cube, upright,
    // centred on its origin.
    // The text mesh gets its font before it joins the game object, so that
    // it never looks for the default font here.
    Orvik::GameObject& textObject = CreateGameObject(kDemoTextMeshObjectName, "Transform", "MeshRenderer", nullptr);
    textObject.GetTransform().SetLocalPosition(Vector3f(-2.6f, 3.8f, 0.0f));
    MeshRenderer& renderer = *textObject.QueryComponent<MeshRenderer>();
    renderer.SetMaterialCount(1);
    renderer.SetMaterial(PPtr<Material>(s_Material->GetInstanceID()), 0);
    TextMesh& textMesh = *static_cast<TextMesh*>(Object::Produce(CLASS_TextMesh, 0, kMemBaseObject, kCreateRegistered));
    textMesh.Reset();
    textMesh.SetFont(static_cast<Font*>(s_Font));
    textMesh.SetCharacterSize(0.25f);
    textMesh.SetAnchor(4);
    textMesh.SetAlignment(1);
    textMesh.SetColor(ColorRGBA32(255, 230, 120, 255));
    textMesh.SetText(kDemoTextMeshText);
    textObject.AddComponentInternal(&textMesh);
    // The text mesh's own mesh is made again when the scene loads.
    renderer.SetSharedMesh(PPtr<Mesh>());
    roots.push_back(&textObject);
    writer.AddObject(nextID++, textObject);
    writer.AddObject(nextID++, textObject.GetTransform());
    writer.AddObject(nextID++, renderer);
    writer.AddObject(nextID++, textMesh);

    // In viewport units: beside the text mesh, above the middle.
    Orvik::GameObject& guiObject = CreateGameObject(kDemoGUITextObjectName, "Transform", "GUIText", nullptr);
    guiObject.GetTransform().SetLocalPosition(Vector3f(kDemoGUITextViewportPosition[0], kDemoGUITextViewportPosition[1], 0.0f));
    GUIText& guiText = *guiObject.QueryComponent<GUIText>();
    guiText.SetFont(static_cast<Font*>(s_Font));
    guiText.SetText(kDemoGUITextText);
    guiText.SetAnchor(4);
    guiText.SetAlignment(1);
    roots.push_back(&guiObject);
    writer.AddObject(nextID++, guiObject);
    writer.AddObject(nextID++, guiObject.GetTransform());
    writer.AddObject(nextID++, guiText);

    // The camera's GUI layer draws the GUI text over its image.
    Orvik::Component* layer = AddComponentUnchecked(camera, CLASS_GUILayer, static_cast<MonoClass*>(nullptr), nullptr);
    if (layer != nullptr)
        writer.AddObject(nextID++, *layer);
}

void ReleaseDemoTextReferences()
{
    // The text meshes' generation filled the text mesh cache.
    TextRenderingPrivate::TextMeshGenerator::Flush();
    DestroySingleObject(s_Font);
    DestroySingleObject(s_Material);
    s_Font = s_Material = nullptr;
}
