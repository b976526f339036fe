// "OrvikEngine.Sprite", "OrvikEngine.SpriteRenderer" and
// "OrvikEngine.Sprites.DataUtility": sprites made from textures, their
// packing and geometry, a renderer's sprite and tint, and the rectangles
// that user-interface drawing reads off a sprite.
#include <cstdint>

#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Export/BindingsRegistration.h"
#include "Runtime/Filters/Misc/SpriteRenderer.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Graphics/Sprites/Sprite.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Mono/Bindings/BindingsFrame.h"
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptingObjectServices.h"
#include "Runtime/Scripting/Backend/ScriptingBackendApi.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
// As in the shader bindings, these read the native object behind a managed argument; GetPtr() is
// used where null is an accepted input.
typedef ReadOnlyScriptingObjectOfType<Sprite> SpriteArg;
typedef ReadOnlyScriptingObjectOfType<SpriteRenderer> SpriteRendererArg;
typedef ReadOnlyScriptingObjectOfType<Texture2D> Texture2DArg;

// Packed (bit 0) with packing mode 0: the sprite's pixels are not one
// rectangle of the atlas.
bool IsTightlyPacked(const Sprite& sprite)
{
    // The mask keeps the packed bit and the packing-mode bit. A low pair of 1 (packed, mode 0) is
    // tight; 3 is packed as a rectangle; 0 and 2 are not packed at all, so neither counts as
    // tight.
    return (sprite.GetRenderData().settingsRaw & 3u) == kSpriteSettingsPacked;
}
bool IsPacked(const Sprite& sprite)
{
    return (sprite.GetRenderData().settingsRaw & kSpriteSettingsPacked) != 0;
}

// ---- Sprite

MonoObject* Sprite_CUSTOM_INTERNAL_CALL_Create(MonoObject* texture, const Rectf* rect, const Vector2fIcall* pivot, float pixelsPerUnit,
                                               uint32_t extrude, int meshType, const Vector4f* border)
{
    Texture2D* source = Texture2DArg(texture).GetPtr();
    // Without a texture the script receives null and no sprite is allocated.
    if (source == nullptr)
        return nullptr;
    Sprite* sprite = ORVIK_NEW(Sprite, kMemBaseObject)(kMemBaseObject, kCreateRegistered);
    // The constructor does not give the sprite its instance ID, so it is assigned here, before the
    // sprite is awakened or wrapped. Other bindings, such as SetSprite_INTERNAL, identify a sprite
    // by the ID its wrapper carries.
    Object::AllocateAndAssignInstanceID(sprite);
    sprite->Reset();
    sprite->AwakeFromLoad(kAwakeCreatedFromCode);
    sprite->Initialize(source, *rect, pivot->ToVector2f(), pixelsPerUnit, extrude, static_cast<SpriteMeshType>(meshType), *border);
    // The first awakening ran on a sprite that had only its defaults. This second one runs after
    // Initialize has supplied the texture, rectangle, pivot and border, so it sees the finished
    // sprite.
    sprite->AwakeFromLoad(kAwakeCreatedFromCode);
    return Scripting::ScriptingWrapperFor(sprite);
}

AABB Sprite_Get_Custom_PropBounds(MonoObject* self)
{
    return SpriteArg(self)->GetBounds(Vector2f(0.0f, 0.0f));
}
Rectf Sprite_Get_Custom_PropRect(MonoObject* self)
{
    return SpriteArg(self)->GetRect();
}
float Sprite_Get_Custom_PropPixelsPerUnit(MonoObject* self)
{
    return SpriteArg(self)->GetPixelsToUnits();
}
Vector4f Sprite_Get_Custom_PropBorder(MonoObject* self)
{
    return SpriteArg(self)->GetBorder();
}
MonoObject* Sprite_Get_Custom_PropTexture(MonoObject* self)
{
    // The render data refers to its texture through a general pointer. The checked cast yields
    // null if the object is not a Texture2D, and that null goes to the wrapper call.
    return Scripting::ScriptingWrapperFor(dynamic_pptr_cast<Texture2D*>(SpriteArg(self)->GetRenderData().texture));
}
Rectf Sprite_Get_Custom_PropTextureRect(MonoObject* self)
{
    const Sprite& sprite = *SpriteArg(self);
    // A tightly packed sprite has no single rectangle in the atlas to report, so script gets an
    // exception instead of a misleading one. Unpacked and rectangle-packed sprites both pass.
    if (IsTightlyPacked(sprite))
        Scripting::RaiseMonoException("Sprite is not rectangle-packed. TextureRect is invalid.");
    return sprite.GetRenderData().textureRect;
}
void Sprite_CUSTOM_Internal_GetTextureRectOffset(MonoObject* self, Vector2fIcall* output)
{
    const Sprite& sprite = *SpriteArg(self);
    if (IsTightlyPacked(sprite))
        Scripting::RaiseMonoException("Sprite is not rectangle-packed. TextureRectOffset is invalid.");
    output->Set(sprite.GetRenderData().textureRectOffset);
}
bool Sprite_Get_Custom_PropPacked(MonoObject* self)
{
    return IsPacked(*SpriteArg(self));
}
int Sprite_Get_Custom_PropPackingMode(MonoObject* self)
{
    const Sprite& sprite = *SpriteArg(self);
    // The mode has a meaning only for a packed sprite, so an unpacked one raises. Scripts should
    // read the packed property first.
    if (!IsPacked(sprite))
        Scripting::RaiseMonoException("Sprite is not packed.");
    // Reduces the mode bit to 0 or 1, whatever its position in the word: 0 is tight and 1 is
    // rectangle, in line with IsTightlyPacked.
    return (sprite.GetRenderData().settingsRaw & kSpriteSettingsPackingMode) != 0 ? 1 : 0;
}
int Sprite_Get_Custom_PropPackingRotation(MonoObject* self)
{
    const Sprite& sprite = *SpriteArg(self);
    if (!IsPacked(sprite))
        Scripting::RaiseMonoException("Sprite is not packed.");
    // Moves the rotation field down to bit 0 and keeps four bits, so the result lies in 0..15.
    // Field bits 0010 give 2, and higher settings bits are cut off by the mask.
    return static_cast<int>((sprite.GetRenderData().settingsRaw >> kSpriteSettingsPackingRotationShift) & 0xFu);
}
void Sprite_CUSTOM_Internal_GetPivot(MonoObject* self, Vector2fIcall* output)
{
    output->Set(SpriteArg(self)->GetPivot());
}

MonoArray* Sprite_Get_Custom_PropVertices(MonoObject* self)
{
    const SpriteRenderData& data = SpriteArg(self)->GetRenderData();
    // A new array is made on each call, so script edits a copy; OverrideGeometry is the way to
    // write geometry back.
    MonoArray* array = scripting_array_new(GetCommonScriptingClasses().vector2, sizeof(Vector2f), data.vertices.size());
    for (size_t i = 0; i < data.vertices.size(); ++i)
    {
        // Sprite vertices are stored with three components and script gets two: (1, 2, 0.5)
        // becomes (1, 2).
        const Vector3f& position = data.vertices[i].pos;
        *static_cast<Vector2f*>(scripting_array_element_ptr(array, static_cast<int>(i), sizeof(Vector2f))) =
            Vector2f(position.x, position.y);
    }
    return array;
}
MonoArray* Sprite_Get_Custom_PropTriangles(MonoObject* self)
{
    const SpriteRenderData& data = SpriteArg(self)->GetRenderData();
    // The indices are copied as 16-bit values in stored order, and they refer to positions in the
    // array get_vertices returns.
    MonoArray* array = scripting_array_new(GetCommonScriptingClasses().uInt16, sizeof(uint16_t), data.indices.size());
    for (size_t i = 0; i < data.indices.size(); ++i)
        *static_cast<uint16_t*>(scripting_array_element_ptr(array, static_cast<int>(i), sizeof(uint16_t))) = data.indices[i];
    return array;
}
MonoArray* Sprite_Get_Custom_PropUv(MonoObject* self)
{
    SpriteRenderData& data = SpriteArg(self)->GetRenderData();
    // The coordinates are computed into the vertices before they are copied out, so this call has
    // to stay ahead of the loop. It also means that this getter writes to the sprite's render
    // data, which is why the reference is not const.
    data.CalculateUVs(true);
    MonoArray* array = scripting_array_new(GetCommonScriptingClasses().vector2, sizeof(Vector2f), data.vertices.size());
    for (size_t i = 0; i < data.vertices.size(); ++i)
        *static_cast<Vector2f*>(scripting_array_element_ptr(array, static_cast<int>(i), sizeof(Vector2f))) = data.vertices[i].uv;
    return array;
}

void Sprite_CUSTOM_OverrideGeometry(MonoObject* self, MonoArray* vertices, MonoArray* triangles)
{
    Sprite& sprite = *SpriteArg(self);
    // A sprite that scripts may not access is left unchanged. The error names it and carries its
    // instance ID, and script gets no exception.
    if (!sprite.CanAccessFromScript())
    {
        DebugStringToFile(Format("Not allowed to override geometry on sprite '%s'", sprite.GetName()).c_str(), 0, __FILE__, __LINE__,
                          kError, sprite.GetInstanceID());
        return;
    }
    const int vertexCount = mono_array_length_safe_wrapper(vertices);
    const int indexCount = mono_array_length_safe_wrapper(triangles);
    // An empty array has no element 0 to take the address of, so a count of 0 goes with a null
    // pointer. Otherwise the pointer leads straight into the managed array, without a copy, and so
    // does the index pointer below.
    const Vector2f* vertexData =
        vertexCount > 0 ? static_cast<const Vector2f*>(scripting_array_element_ptr(vertices, 0, sizeof(Vector2f))) : nullptr;
    const uint16_t* indexData =
        indexCount > 0 ? static_cast<const uint16_t*>(scripting_array_element_ptr(triangles, 0, sizeof(uint16_t))) : nullptr;
    sprite.OverrideGeometry(vertexData, vertexCount, indexData, indexCount);
}

// ---- SpriteRenderer

MonoObject* SpriteRenderer_CUSTOM_GetSprite_INTERNAL(MonoObject* self)
{
    // The renderer holds a reference that is resolved here, in contrast to the setter below. If it
    // does not lead to a Sprite, the cast gives null.
    return Scripting::ScriptingWrapperFor(dynamic_pptr_cast<Sprite*>(SpriteRendererArg(self)->GetSprite()));
}
// The sprite is named by its wrapper's instance ID, not resolved.
void SpriteRenderer_CUSTOM_SetSprite_INTERNAL(MonoObject* self, MonoObject* sprite)
{
    SpriteRendererArg(self)->SetSprite(PPtr<Sprite>(ScriptingObjectOfType<Sprite>(sprite).GetInstanceID()));
}
void SpriteRenderer_CUSTOM_INTERNAL_get_color(MonoObject* self, ColorRGBAf* value)
{
    *value = SpriteRendererArg(self)->GetColor();
}
void SpriteRenderer_CUSTOM_INTERNAL_set_color(MonoObject* self, const ColorRGBAf* value)
{
    SpriteRendererArg(self)->SetColor(*value);
}

// ---- Sprites.DataUtility

Vector4f DataUtility_CUSTOM_GetInnerUV(MonoObject* sprite)
{
    return SpriteArg(sprite)->GetInnerUVs(true);
}
Vector4f DataUtility_CUSTOM_GetOuterUV(MonoObject* sprite)
{
    return SpriteArg(sprite)->GetOuterUVs(true);
}
Vector4f DataUtility_CUSTOM_GetPadding(MonoObject* sprite)
{
    return SpriteArg(sprite)->GetPadding(true);
}
void DataUtility_CUSTOM_Internal_GetMinSize(MonoObject* sprite, Vector2fIcall* output)
{
    // The minimum size is the sum of opposite borders, so a border of (4, 5, 6, 7) gives 4 + 6 =
    // 10 by 5 + 7 = 12. Without borders the result is (0, 0).
    const Vector4f& border = SpriteArg(sprite)->GetBorder();
    output->Set(Vector2f(border.x + border.z, border.y + border.w));
}
} // namespace

// As in the shader bindings, the cast hides the signature from the compiler, so each function must
// be kept in step with its managed declaration by hand.
#define ICALL(name) reinterpret_cast<const void*>(&name)
void ExportSpritesBindings()
{
    static const Scripting::InternalCall s_InternalCalls[] = {
        {"OrvikEngine.Sprite::INTERNAL_CALL_Create", ICALL(Sprite_CUSTOM_INTERNAL_CALL_Create)},
        {"OrvikEngine.Sprite::get_bounds", ICALL(Sprite_Get_Custom_PropBounds)},
        {"OrvikEngine.Sprite::get_rect", ICALL(Sprite_Get_Custom_PropRect)},
        {"OrvikEngine.Sprite::get_pixelsPerUnit", ICALL(Sprite_Get_Custom_PropPixelsPerUnit)},
        {"OrvikEngine.Sprite::get_texture", ICALL(Sprite_Get_Custom_PropTexture)},
        {"OrvikEngine.Sprite::get_textureRect", ICALL(Sprite_Get_Custom_PropTextureRect)},
        {"OrvikEngine.Sprite::Internal_GetTextureRectOffset", ICALL(Sprite_CUSTOM_Internal_GetTextureRectOffset)},
        {"OrvikEngine.Sprite::get_packed", ICALL(Sprite_Get_Custom_PropPacked)},
        {"OrvikEngine.Sprite::get_packingMode", ICALL(Sprite_Get_Custom_PropPackingMode)},
        {"OrvikEngine.Sprite::get_packingRotation", ICALL(Sprite_Get_Custom_PropPackingRotation)},
        {"OrvikEngine.Sprite::Internal_GetPivot", ICALL(Sprite_CUSTOM_Internal_GetPivot)},
        {"OrvikEngine.Sprite::get_border", ICALL(Sprite_Get_Custom_PropBorder)},
        {"OrvikEngine.Sprite::get_vertices", ICALL(Sprite_Get_Custom_PropVertices)},
        {"OrvikEngine.Sprite::get_triangles", ICALL(Sprite_Get_Custom_PropTriangles)},
        {"OrvikEngine.Sprite::get_uv", ICALL(Sprite_Get_Custom_PropUv)},
        {"OrvikEngine.Sprite::OverrideGeometry", ICALL(Sprite_CUSTOM_OverrideGeometry)},
        {"OrvikEngine.SpriteRenderer::GetSprite_INTERNAL", ICALL(SpriteRenderer_CUSTOM_GetSprite_INTERNAL)},
        {"OrvikEngine.SpriteRenderer::SetSprite_INTERNAL", ICALL(SpriteRenderer_CUSTOM_SetSprite_INTERNAL)},
        {"OrvikEngine.SpriteRenderer::INTERNAL_get_color", ICALL(SpriteRenderer_CUSTOM_INTERNAL_get_color)},
        {"OrvikEngine.SpriteRenderer::INTERNAL_set_color", ICALL(SpriteRenderer_CUSTOM_INTERNAL_set_color)},
        {"OrvikEngine.Sprites.DataUtility::GetInnerUV", ICALL(DataUtility_CUSTOM_GetInnerUV)},
        {"OrvikEngine.Sprites.DataUtility::GetOuterUV", ICALL(DataUtility_CUSTOM_GetOuterUV)},
        {"OrvikEngine.Sprites.DataUtility::GetPadding", ICALL(DataUtility_CUSTOM_GetPadding)},
        {"OrvikEngine.Sprites.DataUtility::Internal_GetMinSize", ICALL(DataUtility_CUSTOM_Internal_GetMinSize)},
    };
    // Guards only the number of entries: 16 for Sprite, 4 for SpriteRenderer and 4 for
    // DataUtility. A new binding needs its table line and a new count here.
    static_assert(std::size(s_InternalCalls) == 24, "24 sprite members");
    Scripting::RegisterInternalCalls(s_InternalCalls);
}
#undef ICALL
