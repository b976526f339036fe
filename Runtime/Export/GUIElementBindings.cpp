// "OrvikEngine.GUIElement", "OrvikEngine.GUITexture" and
// "OrvikEngine.GUILayer": the legacy screen GUI's elements, hit tests in
// pixels against a camera's rectangle (or the window's), and a GUI texture's
// tint, texture, inset and borders.
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderLayers/GUIElement.h"
#include "Runtime/Camera/RenderLayers/GUILayer.h"
#include "Runtime/Camera/RenderLayers/GUITexture.h"
#include "Runtime/Export/BindingsRegistration.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Mono/RectOffset.h"
#include "Runtime/Mono/Bindings/BindingsFrame.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptingObjectServices.h"
#include "Runtime/Scripting/Backend/ScriptingBackendApi.h"

namespace
{
typedef ReadOnlyScriptingObjectOfType<GUIElement> GUIElementArg;
typedef ReadOnlyScriptingObjectOfType<GUITexture> GUITextureArg;
typedef ReadOnlyScriptingObjectOfType<GUILayer> GUILayerArg;
typedef ReadOnlyScriptingObjectOfType<Camera> GUICameraArg;
typedef ReadOnlyScriptingObjectOfType<Texture> GUITextureImageArg;
typedef ScriptingObjectWithIntPtrField<RectOffset> GUIBorderArg;

// A null or destroyed camera means the window.
Rectf ReferenceRect(MonoObject* camera)
{
    return GetCameraOrWindowRect(GUICameraArg(camera).GetPtr());
}

// Only x and y of the screen position count.
bool GUIElement_CUSTOM_INTERNAL_CALL_HitTest(MonoObject* self, const Vector3f* screenPosition, MonoObject* camera)
{
    GUIElement& element = *GUIElementArg(self);
    return element.HitTest(Vector2f(screenPosition->x, screenPosition->y), ReferenceRect(camera));
}
RectT<float> GUIElement_CUSTOM_GetScreenRect(MonoObject* self, MonoObject* camera)
{
    GUIElement& element = *GUIElementArg(self);
    return element.GetScreenRect(ReferenceRect(camera));
}

void GUITexture_CUSTOM_INTERNAL_get_color(MonoObject* self, ColorRGBAf* value)
{
    *value = GUITextureArg(self)->GetColor();
}
void GUITexture_CUSTOM_INTERNAL_set_color(MonoObject* self, const ColorRGBAf* value)
{
    GUITextureArg(self)->SetColor(*value);
}
MonoObject* GUITexture_Get_Custom_PropTexture(MonoObject* self)
{
    return Scripting::ScriptingWrapperFor(GUITextureArg(self)->GetTexture());
}
void GUITexture_Set_Custom_PropTexture(MonoObject* self, MonoObject* value)
{
    GUITexture& texture = *GUITextureArg(self);
    texture.SetTexture(GUITextureImageArg(value).GetPtr());
}
void GUITexture_CUSTOM_INTERNAL_get_pixelInset(MonoObject* self, RectT<float>* value)
{
    *value = GUITextureArg(self)->GetPixelInset();
}
void GUITexture_CUSTOM_INTERNAL_set_pixelInset(MonoObject* self, const RectT<float>* value)
{
    GUITextureArg(self)->SetPixelInset(*value);
}

// A copy the new managed object owns: its Cleanup (the style bindings' own)
// gives the record back, so changing it leaves the GUI texture as it is.
MonoObject* GUITexture_Get_Custom_PropBorder(MonoObject* self)
{
    const GUITexture& texture = *GUITextureArg(self);
    MonoObject* border = scripting_object_new(GetCommonScriptingClasses().rectOffset);
    RectOffset* record = ORVIK_NEW(RectOffset, kMemDefault)();
    record->left = texture.GetLeftBorder();
    record->right = texture.GetRightBorder();
    record->top = texture.GetTopBorder();
    record->bottom = texture.GetBottomBorder();
    GUIBorderArg(border).SetPtr(record);
    return border;
}
// The offset is looked at before the GUI texture: a missing one raises
// "GetRef" even on a destroyed GUI texture.
void GUITexture_Set_Custom_PropBorder(MonoObject* self, MonoObject* value)
{
    const RectOffset& border = GUIBorderArg(value).GetRef();
    GUITextureArg(self)->SetBorders(border.left, border.right, border.top, border.bottom);
}

MonoObject* GUILayer_CUSTOM_INTERNAL_CALL_HitTest(MonoObject* self, const Vector3f* screenPosition)
{
    GUILayer& layer = *GUILayerArg(self);
    return Scripting::ScriptingWrapperFor(layer.HitTest(Vector2f(screenPosition->x, screenPosition->y)));
}
} // namespace

#define ICALL(name) reinterpret_cast<const void*>(&name)
void ExportGUIElementBindings()
{
    static const Scripting::InternalCall s_InternalCalls[] = {
        {"OrvikEngine.GUIElement::INTERNAL_CALL_HitTest", ICALL(GUIElement_CUSTOM_INTERNAL_CALL_HitTest)},
        {"OrvikEngine.GUIElement::GetScreenRect", ICALL(GUIElement_CUSTOM_GetScreenRect)},
        {"OrvikEngine.GUITexture::INTERNAL_get_color", ICALL(GUITexture_CUSTOM_INTERNAL_get_color)},
        {"OrvikEngine.GUITexture::INTERNAL_set_color", ICALL(GUITexture_CUSTOM_INTERNAL_set_color)},
        {"OrvikEngine.GUITexture::get_texture", ICALL(GUITexture_Get_Custom_PropTexture)},
        {"OrvikEngine.GUITexture::set_texture", ICALL(GUITexture_Set_Custom_PropTexture)},
        {"OrvikEngine.GUITexture::INTERNAL_get_pixelInset", ICALL(GUITexture_CUSTOM_INTERNAL_get_pixelInset)},
        {"OrvikEngine.GUITexture::INTERNAL_set_pixelInset", ICALL(GUITexture_CUSTOM_INTERNAL_set_pixelInset)},
        {"OrvikEngine.GUITexture::get_border", ICALL(GUITexture_Get_Custom_PropBorder)},
        {"OrvikEngine.GUITexture::set_border", ICALL(GUITexture_Set_Custom_PropBorder)},
        {"OrvikEngine.GUILayer::INTERNAL_CALL_HitTest", ICALL(GUILayer_CUSTOM_INTERNAL_CALL_HitTest)},
    };
    Scripting::RegisterInternalCalls(s_InternalCalls);
}
#undef ICALL
