/*
 * Turns a component's text settings into a mesh that the MeshRenderer on the same game object
 * draws. Setters store a changed value and go straight to ApplyToMesh, while loading fills the
 * fields first and builds once in AwakeFromLoad if the component is active. ApplyToMesh asks
 * TextMeshGenerator for a laid-out entry and copies its mesh, scaled, flipped and shifted, into a
 * mesh the component keeps for itself. That mesh is created on first use and destroyed in
 * MainThreadCleanup.
 */
#include "Runtime/TextRendering/TextMesh.h"

#include <cstring>
#include <vector>

#include "Runtime/BaseClasses/ClassRegistrationFunctions.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/Filters/Mesh/MeshRenderer.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/TextRendering/Font.h"
#include "Runtime/TextRendering/TextMeshGenerator.h"

namespace TextRenderingPrivate
{
namespace
{
void OnDidAddComponentHandler(void* receiver, int, MessageData&)
{
    // The void pointer goes back to Component first and then down to TextMesh. Casting it directly
    // to TextMesh would skip any address adjustment between base and derived class.
    static_cast<TextMesh*>(static_cast<Orvik::Component*>(receiver))->DidAddComponent();
}

// Returns null without a game object or a renderer, so callers must check. The lookup is by exact
// type, so a class derived from MeshRenderer is not found.
MeshRenderer* FindMeshRenderer(const Orvik::Component& component)
{
    Orvik::GameObject* go = component.GetGameObjectPtr();
    return go != nullptr ? static_cast<MeshRenderer*>(go->QueryComponentExactTypeImplementation(CLASS_MeshRenderer)) : nullptr;
}

// Floats compare by inequality: a NaN on either side is a change.
template <class T> bool Differs(const T& a, const T& b)
{
    return a != b;
}
// Overload resolution prefers this non-template version for two floats. Setting NaN therefore
// rebuilds the mesh each time, while a change from 0.0 to -0.0 counts as no change.
inline bool Differs(float a, float b)
{
    return !(a == b);
}
} // namespace

TextMesh::TextMesh(MemLabelId label, ObjectCreationMode mode) : Orvik::Component(label, mode) {}

TextMesh::~TextMesh() {}

void TextMesh::RegisterClass()
{
    // The base class has to be known before a class that names it as parent. The check keeps it
    // from being registered twice.
    if (Object::ClassIDToRTTI(CLASS_Component) == nullptr)
        Orvik::Component::RegisterClass();
    Object::RegisterClass(CLASS_TextMesh, CLASS_Component, "TextMesh", sizeof(TextMesh), PRODUCE, false, false);
}

void TextMesh::InitializeClass()
{
    Orvik::GameObject::RegisterMessageHandler(CLASS_TextMesh, kDidAddComponent, OnDidAddComponentHandler, CLASS_Component);
    SetApplyToMeshesHook(&TextMesh::ApplyToAllTextMeshes);
}

Object* TextMesh::PRODUCE(MemLabelId label, ObjectCreationMode mode)
{
    return ORVIK_NEW(TextMesh, label)(label, mode);
}

// Restores layout defaults only; text, font, font size, style, rich text flag and color are not
// assigned here. It doesn't call ApplyToMesh, so an existing mesh keeps its look until the next
// rebuild.
void TextMesh::Reset()
{
    Orvik::Component::Reset();
    m_OffsetZ = 0.0f;
    m_CharacterSize = 1.0f;
    m_Anchor = 0;
    m_Alignment = 0;
    m_LineSpacing = 1.0f;
    m_TabSize = 4.0f;
}

// The order of these calls is the order of the data, so moving, adding or removing one changes the
// stored layout. Align follows the string and the bool because either can end off an alignment
// boundary.
template <class TransferFunction> void TextMesh::Transfer(TransferFunction& transfer)
{
    Orvik::Component::Transfer(transfer);
    transfer.SetVersion(3);
    transfer.Transfer(m_Text, "m_Text");
    transfer.Align();
    transfer.Transfer(m_OffsetZ, "m_OffsetZ");
    transfer.Transfer(m_CharacterSize, "m_CharacterSize");
    transfer.Transfer(m_LineSpacing, "m_LineSpacing");
    transfer.Transfer(m_Anchor, "m_Anchor");
    transfer.Transfer(m_Alignment, "m_Alignment");
    transfer.Transfer(m_TabSize, "m_TabSize");
    transfer.Transfer(m_FontSize, "m_FontSize");
    transfer.Transfer(m_FontStyle, "m_FontStyle");
    transfer.Transfer(m_RichText, "m_RichText");
    transfer.Align();
    // The stored type is given as PPtr<Font>, although the member is assigned as PPtr<Object>. The
    // compiler thus can't vouch for the type, and GetFont checks it before casting.
    transfer.TransferWithTypeString(m_Font, "m_Font", "PPtr<Font>", kNoTransferFlags);
    transfer.Transfer(m_Color, "m_Color");
}

IMPLEMENT_OBJECT_SERIALIZE(TextMesh)

Font* TextMesh::GetFont() const
{
    // Id 0 means no font was chosen. That case, a reference that resolves to null and an object
    // that isn't a Font all end at the default font.
    if (m_Font.GetInstanceID() != 0)
    {
        Object* object = m_Font;
        if (object != nullptr && object->IsDerivedFrom(CLASS_Font))
            return static_cast<Font*>(object);
    }
    return TextMeshGenerator::GetDefaultFont();
}

// Creates the mesh on first call and returns the same one afterwards. A non-null m_Mesh also tells
// ApplyToAllTextMeshes that this component has been built.
Mesh* TextMesh::GetMesh()
{
    if (m_Mesh == nullptr)
    {
        m_Mesh = static_cast<Mesh*>(Object::Produce(CLASS_Mesh, 0, kMemBaseObject, kCreateRegistered));
        m_Mesh->Reset();
        m_Mesh->AwakeFromLoad(kDefaultAwakeFromLoad);
        m_Mesh->SetHideFlags(61);
    }
    return m_Mesh;
}

// Connects the renderer to the mesh and supplies a material only where slot 0 exists and is empty.
// A material already set is kept, and a renderer with no slots gets none.
void TextMesh::SetupMeshRenderer()
{
    if (!IsActive())
        return;
    MeshRenderer* renderer = FindMeshRenderer(*this);
    if (renderer == nullptr)
        return;
    renderer->SetSharedMesh(PPtr<Mesh>(GetMesh()));
    if (renderer->GetMaterialCount() >= 1)
    {
        Material* first = renderer->GetMaterial(0);
        if (first == nullptr)
        {
            if (Font* font = GetFont())
                renderer->SetMaterial(font->m_DefaultMaterial, 0);
        }
    }
}

void TextMesh::ApplyToMesh()
{
    // Fetched before the checks below because the mesh must exist even when it is only going to be
    // emptied.
    Mesh* own = GetMesh();
    Font* font = GetFont();
    TextMeshGenerator* entry = TextMeshGenerator::Get(UTF16String(m_Text.c_str()), font, m_Anchor, m_Alignment, 0.0f, m_TabSize,
                                                      m_LineSpacing, m_RichText, false, m_Color, m_FontSize, m_FontStyle);
    // Without any font there is nothing to show: the mesh is emptied.
    if (entry == nullptr || entry->mesh == nullptr || font == nullptr)
    {
        own->Clear(true);
        return;
    }
    const float w = entry->bounds.width, h = entry->bounds.height;
    Vector2f o = entry->GetTextOffset(RectT<float>(0.0f, 0.0f, -w, 2.0f * h));
    // Moves the origin to match the alignment. With w = 10, alignment 1 adds 5 to x and alignment
    // 2 adds 10; other values leave x alone.
    if (m_Alignment == 1)
        o.x += w * 0.5f;
    else if (m_Alignment == 2)
        o.x += w;

    // The offset is in layout units, so it is multiplied by s like the vertices, while m_OffsetZ
    // is used unscaled. Layout y runs downwards, hence the -s. With s = 0.5 and o = (4, 2), the
    // layout point (10, 6) lands at x = 2 + 5 = 7 and y = 1 - 3 = -2.
    const float s = m_CharacterSize * font->m_PixelScale;
    Matrix4x4f matrix;
    matrix.SetTranslate(Vector3f(s * o.x, s * o.y, m_OffsetZ));
    matrix.Scale(Vector3f(s, -s, s));
    own->CopyTransformed(*entry->mesh, matrix);
    AABB bounds;
    // The box must go through the same matrix as the vertices, or it would no longer enclose the
    // text.
    TransformAABB(entry->mesh->GetLocalAABB(), matrix, bounds);
    own->SetLocalAABB(bounds);

    // Repeated on each rebuild, so a renderer added after the mesh was made is still connected.
    if (MeshRenderer* renderer = FindMeshRenderer(*this))
        renderer->SetSharedMesh(PPtr<Mesh>(own));
}

void TextMesh::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Orvik::Component::AwakeFromLoad(mode);
    // An inactive component builds nothing here. Setters don't test for activity, so changing a
    // value can still create its mesh.
    if (IsActive())
    {
        SetupMeshRenderer();
        ApplyToMesh();
    }
}

void TextMesh::MainThreadCleanup()
{
    if (m_Mesh != nullptr)
    {
        DestroySingleObject(m_Mesh);
        // Clearing the pointer prevents a second destroy and lets GetMesh make a new mesh if it is
        // called again.
        m_Mesh = nullptr;
    }
    Orvik::Component::MainThreadCleanup();
}

void TextMesh::ApplyToAllTextMeshes()
{
    std::vector<Object*> meshes;
    Object::FindObjectsOfType(CLASS_TextMesh, &meshes, false);
    for (Object* object : meshes)
    {
        TextMesh* textMesh = static_cast<TextMesh*>(object);
        // Components never built are skipped, since ApplyToMesh would create a mesh for each of
        // them.
        if (textMesh->m_Mesh != nullptr)
            textMesh->ApplyToMesh();
    }
}

void TextMesh::SetText(const std::string& text)
{
    // Equal lengths are established first, so memcmp never reads past the shorter string.
    if (text.size() == m_Text.size() && std::memcmp(text.data(), m_Text.data(), text.size()) == 0)
        return;
    m_Text = text;
    ApplyToMesh();
}

void TextMesh::SetFont(Font* font)
{
    // Fonts are compared by instance id, and a null font becomes id 0, which selects the default
    // font in GetFont.
    const int id = font != nullptr ? font->GetInstanceID() : 0;
    if (id == m_Font.GetInstanceID())
        return;
    m_Font = PPtr<Object>(id);
    ApplyToMesh();
}

// The value is converted to the field's type before the comparison, so it is compared exactly as
// it would be stored. Each real change rebuilds at once, so setting five properties can mean five
// rebuilds.
#define TEXTMESH_SETTER(Name, field, Type)                                                                                                 \
    void TextMesh::Set##Name(Type value)                                                                                                   \
    {                                                                                                                                      \
        if (!Differs(field, static_cast<decltype(field)>(value)))                                                                          \
            return;                                                                                                                        \
        field = static_cast<decltype(field)>(value);                                                                                       \
        ApplyToMesh();                                                                                                                     \
    }

TEXTMESH_SETTER(FontSize, m_FontSize, int)
TEXTMESH_SETTER(FontStyle, m_FontStyle, int)
TEXTMESH_SETTER(Alignment, m_Alignment, int)
TEXTMESH_SETTER(OffsetZ, m_OffsetZ, float)
TEXTMESH_SETTER(Anchor, m_Anchor, int)
TEXTMESH_SETTER(CharacterSize, m_CharacterSize, float)
TEXTMESH_SETTER(LineSpacing, m_LineSpacing, float)
TEXTMESH_SETTER(TabSize, m_TabSize, float)
TEXTMESH_SETTER(RichText, m_RichText, bool)
#undef TEXTMESH_SETTER

void TextMesh::SetColor(ColorRGBA32 color)
{
    // Compares all four channels in one step as a packed 32-bit value, so a change in alpha alone
    // also rebuilds.
    if (color.AsUInt32() == m_Color.AsUInt32())
        return;
    m_Color = color;
    ApplyToMesh();
}
} // namespace TextRenderingPrivate

void RegisterClass_TextMesh()
{
    using TextRenderingPrivate::TextMesh;
    // Passes the two functions on as pointers; neither is called directly here.
    RegisterInitializeClassCallback(CLASS_TextMesh, TextMesh::RegisterClass, TextMesh::InitializeClass, nullptr, nullptr);
}
