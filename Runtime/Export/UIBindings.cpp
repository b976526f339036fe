// "OrvikEngine.Canvas", "OrvikEngine.CanvasGroup", "OrvikEngine.CanvasRenderer"
// and "OrvikEngine.RectTransformUtility": the UI canvas as scripts reach it,
// and the frame's call of "Canvas.SendWillRenderCanvases". The UI module's
// row of the module table (StaticModules.cpp) runs the four tables when the
// modules' internal calls are registered.
#include <algorithm>
#include <cstdint>
#include <string>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Export/BindingsRegistration.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Mono/Bindings/BindingsFrame.h"
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptingObjectServices.h"
#include "Runtime/Scripting/Backend/ScriptingBackendApi.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Transform/RectTransform.h"
#include "Runtime/UI/Canvas.h"
#include "Runtime/UI/CanvasGroup.h"
#include "Runtime/UI/CanvasManager.h"
#include "Runtime/UI/CanvasRenderer.h"
#include "Runtime/UI/RectangleUtilities.h"

namespace
{
typedef ReadOnlyScriptingObjectOfType<UI::Canvas> CanvasArg;
typedef ReadOnlyScriptingObjectOfType<UI::CanvasGroup> CanvasGroupArg;
typedef ReadOnlyScriptingObjectOfType<UI::CanvasRenderer> CanvasRendererArg;
typedef ReadOnlyScriptingObjectOfType<UI::RectTransform> RectTransformArg;
typedef ReadOnlyScriptingObjectOfType<Transform> TransformArg;
typedef ReadOnlyScriptingObjectOfType<Camera> CameraArg;
typedef ReadOnlyScriptingObjectOfType<Material> MaterialArg;
typedef ReadOnlyScriptingObjectOfType<Texture> TextureArg;

// ---- OrvikEngine.CanvasGroup

float CanvasGroup_Get_Custom_PropAlpha(MonoObject* self)
{
    return CanvasGroupArg(self)->GetAlpha();
}
void CanvasGroup_Set_Custom_PropAlpha(MonoObject* self, float value)
{
    CanvasGroupArg(self)->SetAlpha(value);
}
bool CanvasGroup_Get_Custom_PropInteractable(MonoObject* self)
{
    return CanvasGroupArg(self)->GetInteractable();
}
void CanvasGroup_Set_Custom_PropInteractable(MonoObject* self, bool value)
{
    CanvasGroupArg(self)->SetInteractable(value);
}
bool CanvasGroup_Get_Custom_PropBlocksRaycasts(MonoObject* self)
{
    return CanvasGroupArg(self)->GetBlocksRaycasts();
}
void CanvasGroup_Set_Custom_PropBlocksRaycasts(MonoObject* self, bool value)
{
    CanvasGroupArg(self)->SetBlocksRaycasts(value);
}
bool CanvasGroup_Get_Custom_PropIgnoreParentGroups(MonoObject* self)
{
    return CanvasGroupArg(self)->GetIgnoreParentGroups();
}
void CanvasGroup_Set_Custom_PropIgnoreParentGroups(MonoObject* self, bool value)
{
    CanvasGroupArg(self)->SetIgnoreParentGroups(value);
}

// ---- OrvikEngine.CanvasRenderer

void CanvasRenderer_CUSTOM_INTERNAL_CALL_SetColor(MonoObject* self, const ColorRGBAf* color)
{
    CanvasRendererArg(self)->SetColor(*color);
}
ColorRGBAf CanvasRenderer_CUSTOM_GetColor(MonoObject* self)
{
    return CanvasRendererArg(self)->GetColor();
}
float CanvasRenderer_CUSTOM_GetAlpha(MonoObject* self)
{
    return CanvasRendererArg(self)->GetColor().a;
}
void CanvasRenderer_CUSTOM_SetAlpha(MonoObject* self, float alpha)
{
    UI::CanvasRenderer& renderer = *CanvasRendererArg(self);
    ColorRGBAf color = renderer.GetColor();
    color.a = alpha;
    renderer.SetColor(color);
}
bool CanvasRenderer_Get_Custom_PropIsMask(MonoObject* self)
{
    return CanvasRendererArg(self)->GetIsMask();
}
void CanvasRenderer_Set_Custom_PropIsMask(MonoObject* self, bool value)
{
    CanvasRendererArg(self)->SetIsMask(value);
}
void CanvasRenderer_CUSTOM_SetMaterial(MonoObject* self, MonoObject* material, MonoObject* texture)
{
    CanvasRendererArg(self)->SetMaterial(MaterialArg(material).GetPtr(), TextureArg(texture).GetPtr());
}
MonoObject* CanvasRenderer_CUSTOM_GetMaterial(MonoObject* self)
{
    return Scripting::ScriptingWrapperFor(CanvasRendererArg(self)->GetMaterial());
}

// The list's backing array and count are raw fields a script can leave in
// any state: a negative count or a missing array reads as no vertices, a
// count past the array is cut to its length, and a list of another element
// type is refused the same way, so nothing reads past the array.
void CanvasRenderer_CUSTOM_SetVerticesInternal(MonoObject* self, MonoObject* list)
{
    const UI::UIVertex* vertices = nullptr;
    int count = 0;
    if (list != nullptr)
    {
        MonoClass* listClass = scripting_object_get_class(list);
        MonoClassField* itemsField = Scripting::BackingArrayFieldForListOfT(listClass);
        MonoClassField* sizeField = Scripting::SizeFieldForListOfT(listClass);
        if (itemsField != nullptr && sizeField != nullptr &&
            scripting_type_get_class_or_element_class(scripting_field_get_type(itemsField)) == GetCommonScriptingClasses().uiVertex)
        {
            const char* base = reinterpret_cast<const char*>(list);
            MonoArray* items = *reinterpret_cast<MonoArray* const*>(base + scripting_field_get_offset(itemsField));
            const int32_t size = *reinterpret_cast<const int32_t*>(base + scripting_field_get_offset(sizeField));
            const int length = items != nullptr ? scripting_array_length_safe(items) : 0;
            count = std::min(std::max(size, 0), length);
            if (count > 0)
                vertices = static_cast<const UI::UIVertex*>(scripting_array_element_ptr(items, 0, sizeof(UI::UIVertex)));
        }
        // The renderer is looked at after the list.
        CanvasRendererArg(self)->SetVertices(vertices, count);
        return;
    }
    CanvasRendererArg(self)->SetVertices(nullptr, 0);
}
void CanvasRenderer_CUSTOM_SetVerticesInternalArray(MonoObject* self, MonoArray* array, int size)
{
    const int length = array != nullptr ? scripting_array_length_safe(array) : 0;
    const int count = size < 0 ? 0 : std::min(size, length);
    const UI::UIVertex* vertices =
        count > 0 ? static_cast<const UI::UIVertex*>(scripting_array_element_ptr(array, 0, sizeof(UI::UIVertex))) : nullptr;
    CanvasRendererArg(self)->SetVertices(vertices, count);
}
void CanvasRenderer_CUSTOM_Clear(MonoObject* self)
{
    CanvasRendererArg(self)->Clear();
}
int CanvasRenderer_Get_Custom_PropRelativeDepth(MonoObject* self)
{
    const UI::CanvasHandle& handle = CanvasRendererArg(self)->GetCanvasHandle();
    return handle.IsAttached() ? handle.instructionIndex : -1;
}
int CanvasRenderer_Get_Custom_PropAbsoluteDepth(MonoObject* self)
{
    const UI::CanvasHandle& handle = CanvasRendererArg(self)->GetCanvasHandle();
    return handle.IsAttached() ? handle.absoluteDepth : -1;
}

// ---- OrvikEngine.Canvas

int Canvas_Get_Custom_PropRenderMode(MonoObject* self)
{
    return CanvasArg(self)->GetRenderMode();
}
void Canvas_Set_Custom_PropRenderMode(MonoObject* self, int mode)
{
    CanvasArg(self)->SetRenderMode(static_cast<UI::Canvas::RenderMode>(mode));
}
bool Canvas_Get_Custom_PropIsRootCanvas(MonoObject* self)
{
    return CanvasArg(self)->IsRootCanvas();
}
MonoObject* Canvas_Get_Custom_PropWorldCamera(MonoObject* self)
{
    return Scripting::ScriptingWrapperFor(CanvasArg(self)->GetRootCamera());
}
void Canvas_Set_Custom_PropWorldCamera(MonoObject* self, MonoObject* camera)
{
    UI::Canvas& canvas = *CanvasArg(self);
    canvas.SetCamera(PPtr<Camera>(camera != nullptr ? Scripting::GetInstanceIDFromScriptingWrapper(camera) : 0));
}
void Canvas_CUSTOM_INTERNAL_get_pixelRect(MonoObject* self, Rectf* value)
{
    *value = CanvasArg(self)->GetPixelRect();
}
float Canvas_Get_Custom_PropScaleFactor(MonoObject* self)
{
    return CanvasArg(self)->GetScaleFactor();
}
void Canvas_Set_Custom_PropScaleFactor(MonoObject* self, float value)
{
    CanvasArg(self)->SetScaleFactor(value);
}
float Canvas_Get_Custom_PropReferencePixelsPerUnit(MonoObject* self)
{
    return CanvasArg(self)->GetReferencePixelsPerUnit();
}
void Canvas_Set_Custom_PropReferencePixelsPerUnit(MonoObject* self, float value)
{
    CanvasArg(self)->SetReferencePixelsPerUnit(value);
}
bool Canvas_Get_Custom_PropOverridePixelPerfect(MonoObject* self)
{
    return CanvasArg(self)->GetOverridePixelPerfect();
}
void Canvas_Set_Custom_PropOverridePixelPerfect(MonoObject* self, bool value)
{
    CanvasArg(self)->SetOverridePixelPerfect(value);
}
bool Canvas_Get_Custom_PropPixelPerfect(MonoObject* self)
{
    return CanvasArg(self)->GetPixelPerfect();
}
void Canvas_Set_Custom_PropPixelPerfect(MonoObject* self, bool value)
{
    CanvasArg(self)->SetPixelPerfect(value);
}
float Canvas_Get_Custom_PropPlaneDistance(MonoObject* self)
{
    return CanvasArg(self)->GetPlaneDistance();
}
void Canvas_Set_Custom_PropPlaneDistance(MonoObject* self, float value)
{
    CanvasArg(self)->SetPlaneDistance(value);
}
int Canvas_Get_Custom_PropRenderOrder(MonoObject* self)
{
    UI::Canvas& canvas = *CanvasArg(self);
    UI::CanvasManager* manager = UI::GetCanvasManager();
    return manager != nullptr ? manager->GetRenderOrder(&canvas) : 0;
}
bool Canvas_Get_Custom_PropOverrideSorting(MonoObject* self)
{
    return CanvasArg(self)->GetOverrideSorting();
}
void Canvas_Set_Custom_PropOverrideSorting(MonoObject* self, bool value)
{
    CanvasArg(self)->SetOverrideSorting(value);
}
int Canvas_Get_Custom_PropSortingOrder(MonoObject* self)
{
    return CanvasArg(self)->GetSortingOrder();
}
void Canvas_Set_Custom_PropSortingOrder(MonoObject* self, int value)
{
    // The low 16 bits, as the field stores them.
    CanvasArg(self)->SetSortingOrder(static_cast<short>(static_cast<uint16_t>(static_cast<uint32_t>(value) & 0xFFFFu)));
}
int Canvas_Get_Custom_PropSortingLayerID(MonoObject* self)
{
    return CanvasArg(self)->GetSortingLayerID();
}
void Canvas_Set_Custom_PropSortingLayerID(MonoObject* self, int value)
{
    CanvasArg(self)->SetSortingLayerID(value);
}
MonoString* Canvas_Get_Custom_PropSortingLayerName(MonoObject* self)
{
    return scripting_string_new(CanvasArg(self)->GetSortingLayerName());
}
void Canvas_Set_Custom_PropSortingLayerName(MonoObject* self, MonoString* value)
{
    UI::Canvas& canvas = *CanvasArg(self);
    canvas.SetSortingLayerName(MonoStringToCpp(value));
}
MonoObject* Canvas_CUSTOM_GetDefaultCanvasMaterial()
{
    return Scripting::ScriptingWrapperFor(UI::GetDefaultUIMaterial());
}
MonoObject* Canvas_CUSTOM_GetDefaultCanvasTextMaterial()
{
    return Scripting::ScriptingWrapperFor(UI::GetDefaultUITextMaterial());
}

// ---- OrvikEngine.RectTransformUtility: null or destroyed arguments reach
// the native functions as null; nothing raises.

bool RectTransformUtility_CUSTOM_INTERNAL_CALL_RectangleContainsScreenPoint(MonoObject* rect, const Vector2f* point, MonoObject* camera)
{
    return UI::PointInRectangle(*point, RectTransformArg(rect).GetPtr(), CameraArg(camera).GetPtr());
}
void RectTransformUtility_CUSTOM_INTERNAL_CALL_PixelAdjustPoint(const Vector2f* point, MonoObject* element, MonoObject* canvas,
                                                                Vector2f* output)
{
    *output = UI::PixelAdjustPoint(*point, TransformArg(element).GetPtr(), CanvasArg(canvas).GetPtr());
}
Rectf RectTransformUtility_CUSTOM_PixelAdjustRect(MonoObject* rect, MonoObject* canvas)
{
    return UI::PixelAdjustRect(RectTransformArg(rect).GetPtr(), CanvasArg(canvas).GetPtr());
}

// The frame's hook: looked up on every call, as the class may be reloaded.
void SendWillRenderCanvases()
{
    ScriptingInvocation invocation("OrvikEngine.dll", "OrvikEngine", "Canvas", "SendWillRenderCanvases");
    if (invocation.HasMethod())
        invocation.Invoke();
}
} // namespace

#define ICALL(name) reinterpret_cast<const void*>(&name)

void ExportCanvasGroupBindings()
{
    static const Scripting::InternalCall s_InternalCalls[] = {
        {"OrvikEngine.CanvasGroup::get_alpha", ICALL(CanvasGroup_Get_Custom_PropAlpha)},
        {"OrvikEngine.CanvasGroup::set_alpha", ICALL(CanvasGroup_Set_Custom_PropAlpha)},
        {"OrvikEngine.CanvasGroup::get_interactable", ICALL(CanvasGroup_Get_Custom_PropInteractable)},
        {"OrvikEngine.CanvasGroup::set_interactable", ICALL(CanvasGroup_Set_Custom_PropInteractable)},
        {"OrvikEngine.CanvasGroup::get_blocksRaycasts", ICALL(CanvasGroup_Get_Custom_PropBlocksRaycasts)},
        {"OrvikEngine.CanvasGroup::set_blocksRaycasts", ICALL(CanvasGroup_Set_Custom_PropBlocksRaycasts)},
        {"OrvikEngine.CanvasGroup::get_ignoreParentGroups", ICALL(CanvasGroup_Get_Custom_PropIgnoreParentGroups)},
        {"OrvikEngine.CanvasGroup::set_ignoreParentGroups", ICALL(CanvasGroup_Set_Custom_PropIgnoreParentGroups)},
    };
    Scripting::RegisterInternalCalls(s_InternalCalls);
}

void ExportCanvasRendererBindings()
{
    static const Scripting::InternalCall s_InternalCalls[] = {
        {"OrvikEngine.CanvasRenderer::INTERNAL_CALL_SetColor", ICALL(CanvasRenderer_CUSTOM_INTERNAL_CALL_SetColor)},
        {"OrvikEngine.CanvasRenderer::GetColor", ICALL(CanvasRenderer_CUSTOM_GetColor)},
        {"OrvikEngine.CanvasRenderer::GetAlpha", ICALL(CanvasRenderer_CUSTOM_GetAlpha)},
        {"OrvikEngine.CanvasRenderer::SetAlpha", ICALL(CanvasRenderer_CUSTOM_SetAlpha)},
        {"OrvikEngine.CanvasRenderer::get_isMask", ICALL(CanvasRenderer_Get_Custom_PropIsMask)},
        {"OrvikEngine.CanvasRenderer::set_isMask", ICALL(CanvasRenderer_Set_Custom_PropIsMask)},
        {"OrvikEngine.CanvasRenderer::SetMaterial", ICALL(CanvasRenderer_CUSTOM_SetMaterial)},
        {"OrvikEngine.CanvasRenderer::GetMaterial", ICALL(CanvasRenderer_CUSTOM_GetMaterial)},
        {"OrvikEngine.CanvasRenderer::SetVerticesInternal", ICALL(CanvasRenderer_CUSTOM_SetVerticesInternal)},
        {"OrvikEngine.CanvasRenderer::SetVerticesInternalArray", ICALL(CanvasRenderer_CUSTOM_SetVerticesInternalArray)},
        {"OrvikEngine.CanvasRenderer::Clear", ICALL(CanvasRenderer_CUSTOM_Clear)},
        {"OrvikEngine.CanvasRenderer::get_relativeDepth", ICALL(CanvasRenderer_Get_Custom_PropRelativeDepth)},
        {"OrvikEngine.CanvasRenderer::get_absoluteDepth", ICALL(CanvasRenderer_Get_Custom_PropAbsoluteDepth)},
    };
    Scripting::RegisterInternalCalls(s_InternalCalls);
}

void ExportUICanvasBindings()
{
    static const Scripting::InternalCall s_InternalCalls[] = {
        {"OrvikEngine.Canvas::get_renderMode", ICALL(Canvas_Get_Custom_PropRenderMode)},
        {"OrvikEngine.Canvas::set_renderMode", ICALL(Canvas_Set_Custom_PropRenderMode)},
        {"OrvikEngine.Canvas::get_isRootCanvas", ICALL(Canvas_Get_Custom_PropIsRootCanvas)},
        {"OrvikEngine.Canvas::get_worldCamera", ICALL(Canvas_Get_Custom_PropWorldCamera)},
        {"OrvikEngine.Canvas::set_worldCamera", ICALL(Canvas_Set_Custom_PropWorldCamera)},
        {"OrvikEngine.Canvas::INTERNAL_get_pixelRect", ICALL(Canvas_CUSTOM_INTERNAL_get_pixelRect)},
        {"OrvikEngine.Canvas::get_scaleFactor", ICALL(Canvas_Get_Custom_PropScaleFactor)},
        {"OrvikEngine.Canvas::set_scaleFactor", ICALL(Canvas_Set_Custom_PropScaleFactor)},
        {"OrvikEngine.Canvas::get_referencePixelsPerUnit", ICALL(Canvas_Get_Custom_PropReferencePixelsPerUnit)},
        {"OrvikEngine.Canvas::set_referencePixelsPerUnit", ICALL(Canvas_Set_Custom_PropReferencePixelsPerUnit)},
        {"OrvikEngine.Canvas::get_overridePixelPerfect", ICALL(Canvas_Get_Custom_PropOverridePixelPerfect)},
        {"OrvikEngine.Canvas::set_overridePixelPerfect", ICALL(Canvas_Set_Custom_PropOverridePixelPerfect)},
        {"OrvikEngine.Canvas::get_pixelPerfect", ICALL(Canvas_Get_Custom_PropPixelPerfect)},
        {"OrvikEngine.Canvas::set_pixelPerfect", ICALL(Canvas_Set_Custom_PropPixelPerfect)},
        {"OrvikEngine.Canvas::get_planeDistance", ICALL(Canvas_Get_Custom_PropPlaneDistance)},
        {"OrvikEngine.Canvas::set_planeDistance", ICALL(Canvas_Set_Custom_PropPlaneDistance)},
        {"OrvikEngine.Canvas::get_renderOrder", ICALL(Canvas_Get_Custom_PropRenderOrder)},
        {"OrvikEngine.Canvas::get_overrideSorting", ICALL(Canvas_Get_Custom_PropOverrideSorting)},
        {"OrvikEngine.Canvas::set_overrideSorting", ICALL(Canvas_Set_Custom_PropOverrideSorting)},
        {"OrvikEngine.Canvas::get_sortingOrder", ICALL(Canvas_Get_Custom_PropSortingOrder)},
        {"OrvikEngine.Canvas::set_sortingOrder", ICALL(Canvas_Set_Custom_PropSortingOrder)},
        {"OrvikEngine.Canvas::get_sortingLayerID", ICALL(Canvas_Get_Custom_PropSortingLayerID)},
        {"OrvikEngine.Canvas::set_sortingLayerID", ICALL(Canvas_Set_Custom_PropSortingLayerID)},
        {"OrvikEngine.Canvas::get_sortingLayerName", ICALL(Canvas_Get_Custom_PropSortingLayerName)},
        {"OrvikEngine.Canvas::set_sortingLayerName", ICALL(Canvas_Set_Custom_PropSortingLayerName)},
        {"OrvikEngine.Canvas::GetDefaultCanvasMaterial", ICALL(Canvas_CUSTOM_GetDefaultCanvasMaterial)},
        {"OrvikEngine.Canvas::GetDefaultCanvasTextMaterial", ICALL(Canvas_CUSTOM_GetDefaultCanvasTextMaterial)},
    };
    Scripting::RegisterInternalCalls(s_InternalCalls);
}

void ExportRectTransformUtilBindings()
{
    static const Scripting::InternalCall s_InternalCalls[] = {
        {"OrvikEngine.RectTransformUtility::INTERNAL_CALL_RectangleContainsScreenPoint",
         ICALL(RectTransformUtility_CUSTOM_INTERNAL_CALL_RectangleContainsScreenPoint)},
        {"OrvikEngine.RectTransformUtility::INTERNAL_CALL_PixelAdjustPoint",
         ICALL(RectTransformUtility_CUSTOM_INTERNAL_CALL_PixelAdjustPoint)},
        {"OrvikEngine.RectTransformUtility::PixelAdjustRect", ICALL(RectTransformUtility_CUSTOM_PixelAdjustRect)},
    };
    Scripting::RegisterInternalCalls(s_InternalCalls);
}
#undef ICALL

void RegisterModuleICalls_UI()
{
    ExportCanvasGroupBindings();
    ExportCanvasRendererBindings();
    ExportUICanvasBindings();
    ExportRectTransformUtilBindings();
    UI::SetWillRenderCanvasesFunction(&SendWillRenderCanvases);
}
