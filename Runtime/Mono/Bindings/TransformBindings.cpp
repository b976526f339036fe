// "OrvikEngine.Transform" and "OrvikEngine.RectTransform".
#include <algorithm>
#include <cmath>

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Mono/Bindings/BindingsFrame.h"
#include "Runtime/Mono/ScriptingObjectServices.h"
#include "Runtime/Transform/RectTransform.h"
#include "Runtime/Transform/Transform.h"

namespace
{
// Turns the MonoObject reference an internal call receives into the native Transform. The -> and *
// operators reach the object for use here, while GetPtr hands out the raw pointer for arguments
// that are only passed on.
typedef ReadOnlyScriptingObjectOfType<Transform> TransformArg;
typedef ReadOnlyScriptingObjectOfType<UI::RectTransform> RectTransformArg;

// The INTERNAL_get_ functions return nothing and write their result through value without testing
// it, so the managed declaration has to supply storage of the matching type.
void Transform_CUSTOM_INTERNAL_get_position(MonoObject* self, Vector3f* value)
{
    *value = TransformArg(self)->GetPosition();
}
// Struct arguments of the setters arrive by const reference, so the managed side has to pass their
// address rather than a copy of the struct.
void Transform_CUSTOM_INTERNAL_set_position(MonoObject* self, const Vector3f& value)
{
    TransformArg(self)->SetPosition(value);
}
void Transform_CUSTOM_INTERNAL_get_localPosition(MonoObject* self, Vector3f* value)
{
    *value = TransformArg(self)->GetLocalPosition();
}
void Transform_CUSTOM_INTERNAL_set_localPosition(MonoObject* self, const Vector3f& value)
{
    TransformArg(self)->SetLocalPosition(value);
}
void Transform_CUSTOM_INTERNAL_get_localEulerAngles(MonoObject* self, Vector3f* value)
{
    *value = TransformArg(self)->GetLocalEulerAngles();
}
void Transform_CUSTOM_INTERNAL_set_localEulerAngles(MonoObject* self, const Vector3f& value)
{
    TransformArg(self)->SetLocalEulerAngles(value);
}
void Transform_CUSTOM_INTERNAL_get_rotation(MonoObject* self, Quaternionf* value)
{
    *value = TransformArg(self)->GetRotation();
}
void Transform_CUSTOM_INTERNAL_set_rotation(MonoObject* self, const Quaternionf& value)
{
    // Managed code can put any four floats into a quaternion, so the value goes through
    // SetRotationSafe, the same entry that LookAt ends in.
    TransformArg(self)->SetRotationSafe(value);
}
void Transform_CUSTOM_INTERNAL_get_localRotation(MonoObject* self, Quaternionf* value)
{
    *value = TransformArg(self)->GetLocalRotation();
}
void Transform_CUSTOM_INTERNAL_set_localRotation(MonoObject* self, const Quaternionf& value)
{
    TransformArg(self)->SetLocalRotationSafe(value);
}
void Transform_CUSTOM_INTERNAL_get_localScale(MonoObject* self, Vector3f* value)
{
    *value = TransformArg(self)->GetLocalScale();
}
void Transform_CUSTOM_INTERNAL_set_localScale(MonoObject* self, const Vector3f& value)
{
    TransformArg(self)->SetLocalScale(value);
}
MonoObject* Transform_Get_Custom_PropParentInternal(MonoObject* self)
{
    // The parent is a pointer and can be absent, so the wrapper comes from ScriptingWrapperFor.
    // WrapperOfHeldObject is used in these bindings where the native call returns a reference.
    return Scripting::ScriptingWrapperFor(TransformArg(self)->GetParent());
}
void Transform_Set_Custom_PropParentInternal(MonoObject* self, MonoObject* parent)
{
    // Assigning the parent property gives the same result as SetParent with worldPositionStays set
    // to true. The new parent travels as a raw pointer, and nullptr is what DetachChildren passes
    // to remove a parent.
    TransformArg(self)->SetParent(TransformArg(parent).GetPtr(), kKeepWorldPose);
}
void Transform_CUSTOM_SetParent(MonoObject* self, MonoObject* parent, bool worldPositionStays)
{
    // Take an unparented child at x = 1 that moves under an unrotated, unscaled parent at x = 10.
    // With true it stays at world x = 1 and its local x becomes -9; with false its local x stays 1
    // and its world x becomes 11.
    TransformArg(self)->SetParent(TransformArg(parent).GetPtr(), worldPositionStays ? kKeepWorldPose : kKeepLocalValues);
}
void Transform_CUSTOM_INTERNAL_get_worldToLocalMatrix(MonoObject* self, Matrix4x4f* value)
{
    *value = TransformArg(self)->GetWorldToLocalMatrix();
}
void Transform_CUSTOM_INTERNAL_get_localToWorldMatrix(MonoObject* self, Matrix4x4f* value)
{
    *value = TransformArg(self)->GetLocalToWorldMatrix();
}
void Transform_CUSTOM_INTERNAL_CALL_RotateAroundInternal(MonoObject* self, const Vector3f& axis, float angle)
{
    // INTERNAL_CALL_RotateAround makes the identical call under a second managed name, so a change
    // in behaviour has to be made in both functions.
    TransformArg(self)->RotateAroundSafe(axis, angle);
}
// Points the transform's +Z axis at a world position. It first tries a look rotation that honours
// up, then falls back to a plain from-to rotation, and leaves the transform as it was when there
// is no usable direction.
void Transform_CUSTOM_INTERNAL_CALL_LookAt(MonoObject* self, const Vector3f& worldPosition, const Vector3f& up)
{
    // Both points are in world space, which matches the world rotation written at the end. With
    // the transform at (1, 2, 3) and a target of (1, 2, 8), forward is (0, 0, 5).
    const Vector3f forward = worldPosition - TransformArg(self)->GetPosition();
    Quaternionf rotation(0.0f, 0.0f, 0.0f, 1.0f);
    // forward goes in with its full length; it is normalised only in the fallback. A true result
    // means rotation has been filled in and the fallback is skipped.
    if (!LookRotationToQuaternion(forward, up, &rotation))
    {
        const float length = Magnitude(forward);
        // The negated test also returns for a NaN length, because every ordered comparison with
        // NaN is false. Writing it as length <= epsilon would let NaN through to the division
        // below.
        if (!(length > Vector3f::epsilon))
            return;
        Matrix3x3f m;
        // up plays no part here, so the roll around the new direction is whatever the from-to
        // rotation yields. Dividing (0, 0, 5) by its length 5 gives the unit vector (0, 0, 1) as
        // the target axis.
        m.SetFromToRotation(Vector3f(0.0f, 0.0f, 1.0f), forward / length);
        MatrixToQuaternion(m, rotation);
    }
    TransformArg(self)->SetRotationSafe(rotation);
}
// This and the five conversions after it return the vector by value, unlike the property getters
// above, so their managed declarations need a return value instead of an out parameter.
Vector3f Transform_CUSTOM_INTERNAL_CALL_TransformDirection(MonoObject* self, const Vector3f& v)
{
    return TransformArg(self)->TransformDirection(v);
}
Vector3f Transform_CUSTOM_INTERNAL_CALL_InverseTransformDirection(MonoObject* self, const Vector3f& v)
{
    return TransformArg(self)->InverseTransformDirection(v);
}
Vector3f Transform_CUSTOM_INTERNAL_CALL_TransformVector(MonoObject* self, const Vector3f& v)
{
    return TransformArg(self)->TransformVector(v);
}
Vector3f Transform_CUSTOM_INTERNAL_CALL_InverseTransformVector(MonoObject* self, const Vector3f& v)
{
    return TransformArg(self)->InverseTransformVector(v);
}
Vector3f Transform_CUSTOM_INTERNAL_CALL_TransformPoint(MonoObject* self, const Vector3f& v)
{
    return TransformArg(self)->TransformPoint(v);
}
Vector3f Transform_CUSTOM_INTERNAL_CALL_InverseTransformPoint(MonoObject* self, const Vector3f& v)
{
    return TransformArg(self)->InverseTransformPoint(v);
}
MonoObject* Transform_Get_Custom_PropRoot(MonoObject* self)
{
    // GetRoot returns a reference, so there is an object to wrap in every case and its address can
    // go straight to WrapperOfHeldObject.
    return WrapperOfHeldObject(&TransformArg(self)->GetRoot());
}
int Transform_Get_Custom_PropChildCount(MonoObject* self)
{
    return TransformArg(self)->GetChildrenCount();
}
void Transform_CUSTOM_DetachChildren(MonoObject* self)
{
    Transform& transform = *TransformArg(self);
    // Each successful SetParent shortens the list and the next child moves down to index 0, so
    // three children give counts of 3, 2, 1 and 0. A rising index would skip every second child.
    while (transform.GetChildrenCount() > 0)
    {
        // A refused SetParent leaves the count unchanged, so without the break the loop would
        // retry child 0 forever. The refused child and those behind it stay attached.
        if (!transform.GetChild(0).SetParent(nullptr, kKeepWorldPose))
            break;
    }
}
void Transform_CUSTOM_SetAsFirstSibling(MonoObject* self)
{
    TransformArg(self)->SetSiblingIndexInternal(0, true);
}
void Transform_CUSTOM_SetAsLastSibling(MonoObject* self)
{
    // This is the largest 32-bit int, so the request lies at or past the end of any child list and
    // the number of siblings need not be looked up here.
    TransformArg(self)->SetSiblingIndexInternal(2147483647, true);
}
void Transform_CUSTOM_SetSiblingIndex(MonoObject* self, int index)
{
    // The index is handed on as given; its range is a matter for SetSiblingIndexInternal, whereas
    // GetChild compares its own index with the child count first.
    TransformArg(self)->SetSiblingIndexInternal(index, true);
}
int Transform_CUSTOM_GetSiblingIndex(MonoObject* self)
{
    return TransformArg(self)->GetOrder();
}
MonoObject* Transform_CUSTOM_Find(MonoObject* self, MonoString* name)
{
    Transform& transform = *TransformArg(self);
    Transform* found;
    {
        // The inner block ends the life of path before the wrapper is requested. found points at a
        // Transform and not into the string, so it outlives the block.
        const std::string path = ICallString(name);
        found = FindRelativeTransformWithPath(transform, path.c_str(), false);
    }
    // A path that matches nothing leaves no object to wrap, hence the wrapper call that is also
    // used for an absent parent.
    return Scripting::ScriptingWrapperFor(found);
}
void Transform_CUSTOM_INTERNAL_get_lossyScale(MonoObject* self, Vector3f* value)
{
    *value = TransformArg(self)->GetWorldScaleLossy();
}
bool Transform_CUSTOM_IsChildOf(MonoObject* self, MonoObject* parent)
{
    // Resolving self in its own statement fixes the order: self first, then parent. Inside a
    // single call C++ leaves the order of argument evaluation open.
    Transform& transform = *TransformArg(self);
    return IsChildOrSameTransform(transform, *TransformArg(parent));
}
bool Transform_Get_Custom_PropHasChanged(MonoObject* self)
{
    return TransformArg(self)->GetHasChanged();
}
void Transform_Set_Custom_PropHasChanged(MonoObject* self, bool value)
{
    TransformArg(self)->SetHasChanged(value);
}
void Transform_CUSTOM_INTERNAL_CALL_RotateAround(MonoObject* self, const Vector3f& axis, float angle)
{
    TransformArg(self)->RotateAroundSafe(axis, angle);
}
void Transform_CUSTOM_INTERNAL_CALL_RotateAroundLocal(MonoObject* self, const Vector3f& axis, float angle)
{
    TransformArg(self)->RotateAroundLocalSafe(axis, angle);
}
MonoObject* Transform_CUSTOM_GetChild(MonoObject* self, int index)
{
    Transform& transform = *TransformArg(self);
    // With three children, 0 to 2 pass while -1 and 3 raise; with no children even 0 raises. The
    // test has to come before the native GetChild, which returns a reference and so has no way to
    // report a missing child.
    if (index < 0 || index >= transform.GetChildrenCount())
        Scripting::RaiseMonoException("Transform child out of bounds");
    return WrapperOfHeldObject(&transform.GetChild(index));
}
int Transform_CUSTOM_GetChildCount(MonoObject* self)
{
    return TransformArg(self)->GetChildrenCount();
}

// The cast drops the function's signature, so the compiler cannot check it against the managed
// declaration. A changed parameter or return type has to be matched by hand on both sides. The
// macro stays defined until the RectTransform table has used it too.
#define ICALL(name) reinterpret_cast<const void*>(&name)
// The string, not the C++ name, ties a managed method to its function, so it has to match the
// managed namespace, class and method exactly. A new binding is unreachable until it has a row
// here.
const Scripting::InternalCall s_Transform_InternalCalls[] = {
    {"OrvikEngine.Transform::INTERNAL_get_position", ICALL(Transform_CUSTOM_INTERNAL_get_position)},
    {"OrvikEngine.Transform::INTERNAL_set_position", ICALL(Transform_CUSTOM_INTERNAL_set_position)},
    {"OrvikEngine.Transform::INTERNAL_get_localPosition", ICALL(Transform_CUSTOM_INTERNAL_get_localPosition)},
    {"OrvikEngine.Transform::INTERNAL_set_localPosition", ICALL(Transform_CUSTOM_INTERNAL_set_localPosition)},
    {"OrvikEngine.Transform::INTERNAL_get_localEulerAngles", ICALL(Transform_CUSTOM_INTERNAL_get_localEulerAngles)},
    {"OrvikEngine.Transform::INTERNAL_set_localEulerAngles", ICALL(Transform_CUSTOM_INTERNAL_set_localEulerAngles)},
    {"OrvikEngine.Transform::INTERNAL_get_rotation", ICALL(Transform_CUSTOM_INTERNAL_get_rotation)},
    {"OrvikEngine.Transform::INTERNAL_set_rotation", ICALL(Transform_CUSTOM_INTERNAL_set_rotation)},
    {"OrvikEngine.Transform::INTERNAL_get_localRotation", ICALL(Transform_CUSTOM_INTERNAL_get_localRotation)},
    {"OrvikEngine.Transform::INTERNAL_set_localRotation", ICALL(Transform_CUSTOM_INTERNAL_set_localRotation)},
    {"OrvikEngine.Transform::INTERNAL_get_localScale", ICALL(Transform_CUSTOM_INTERNAL_get_localScale)},
    {"OrvikEngine.Transform::INTERNAL_set_localScale", ICALL(Transform_CUSTOM_INTERNAL_set_localScale)},
    {"OrvikEngine.Transform::get_parentInternal", ICALL(Transform_Get_Custom_PropParentInternal)},
    {"OrvikEngine.Transform::set_parentInternal", ICALL(Transform_Set_Custom_PropParentInternal)},
    {"OrvikEngine.Transform::SetParent", ICALL(Transform_CUSTOM_SetParent)},
    {"OrvikEngine.Transform::INTERNAL_get_worldToLocalMatrix", ICALL(Transform_CUSTOM_INTERNAL_get_worldToLocalMatrix)},
    {"OrvikEngine.Transform::INTERNAL_get_localToWorldMatrix", ICALL(Transform_CUSTOM_INTERNAL_get_localToWorldMatrix)},
    {"OrvikEngine.Transform::INTERNAL_CALL_RotateAroundInternal", ICALL(Transform_CUSTOM_INTERNAL_CALL_RotateAroundInternal)},
    {"OrvikEngine.Transform::INTERNAL_CALL_LookAt", ICALL(Transform_CUSTOM_INTERNAL_CALL_LookAt)},
    {"OrvikEngine.Transform::INTERNAL_CALL_TransformDirection", ICALL(Transform_CUSTOM_INTERNAL_CALL_TransformDirection)},
    {"OrvikEngine.Transform::INTERNAL_CALL_InverseTransformDirection", ICALL(Transform_CUSTOM_INTERNAL_CALL_InverseTransformDirection)},
    {"OrvikEngine.Transform::INTERNAL_CALL_TransformVector", ICALL(Transform_CUSTOM_INTERNAL_CALL_TransformVector)},
    {"OrvikEngine.Transform::INTERNAL_CALL_InverseTransformVector", ICALL(Transform_CUSTOM_INTERNAL_CALL_InverseTransformVector)},
    {"OrvikEngine.Transform::INTERNAL_CALL_TransformPoint", ICALL(Transform_CUSTOM_INTERNAL_CALL_TransformPoint)},
    {"OrvikEngine.Transform::INTERNAL_CALL_InverseTransformPoint", ICALL(Transform_CUSTOM_INTERNAL_CALL_InverseTransformPoint)},
    {"OrvikEngine.Transform::get_root", ICALL(Transform_Get_Custom_PropRoot)},
    {"OrvikEngine.Transform::get_childCount", ICALL(Transform_Get_Custom_PropChildCount)},
    {"OrvikEngine.Transform::DetachChildren", ICALL(Transform_CUSTOM_DetachChildren)},
    {"OrvikEngine.Transform::SetAsFirstSibling", ICALL(Transform_CUSTOM_SetAsFirstSibling)},
    {"OrvikEngine.Transform::SetAsLastSibling", ICALL(Transform_CUSTOM_SetAsLastSibling)},
    {"OrvikEngine.Transform::SetSiblingIndex", ICALL(Transform_CUSTOM_SetSiblingIndex)},
    {"OrvikEngine.Transform::GetSiblingIndex", ICALL(Transform_CUSTOM_GetSiblingIndex)},
    {"OrvikEngine.Transform::Find", ICALL(Transform_CUSTOM_Find)},
    {"OrvikEngine.Transform::INTERNAL_get_lossyScale", ICALL(Transform_CUSTOM_INTERNAL_get_lossyScale)},
    {"OrvikEngine.Transform::IsChildOf", ICALL(Transform_CUSTOM_IsChildOf)},
    {"OrvikEngine.Transform::get_hasChanged", ICALL(Transform_Get_Custom_PropHasChanged)},
    {"OrvikEngine.Transform::set_hasChanged", ICALL(Transform_Set_Custom_PropHasChanged)},
    {"OrvikEngine.Transform::INTERNAL_CALL_RotateAround", ICALL(Transform_CUSTOM_INTERNAL_CALL_RotateAround)},
    {"OrvikEngine.Transform::INTERNAL_CALL_RotateAroundLocal", ICALL(Transform_CUSTOM_INTERNAL_CALL_RotateAroundLocal)},
    {"OrvikEngine.Transform::GetChild", ICALL(Transform_CUSTOM_GetChild)},
    {"OrvikEngine.Transform::GetChildCount", ICALL(Transform_CUSTOM_GetChildCount)},
};

// Rect-transform setters store only a change beyond the tolerance.
bool NearlyEqual(float n, float s)
{
    // The fixed and the relative bound meet at a magnitude of 80, since 80 * 0.000001 = 0.00008.
    // At 1000 the tolerance is 0.001, so 1000.0005 equals 1000; near 0.5 it is 0.00008, so 0.5001
    // differs from 0.5.
    const float scale = std::max(std::fabs(n), std::fabs(s)) * 0.000001f;
    // A NaN on either side makes this comparison false, so the values count as different and
    // SetRectVector passes the new one to the setter.
    return std::fabs(n - s) < std::max(0.00008f, scale);
}
// Taking the setter as a member pointer lets one comparison serve all the RECT_VECTOR properties.
// When the write is skipped the native setter does not run at all, nor does any work it would do.
void SetRectVector(UI::RectTransform& rect, const Vector2f& stored, const Vector2fIcall& value,
                   void (UI::RectTransform::*setter)(const Vector2f&))
{
    // Both components have to be close for the write to be dropped. With (0.5, 0.5) stored, a
    // value of (0.50001, 0.7) is stored whole, including the tiny step in x.
    if (NearlyEqual(value.x, stored.x) && NearlyEqual(value.y, stored.y))
        return;
    (rect.*setter)(value.ToVector2f());
}

// The rectangle is read-only for managed code: the table in ExportRectTransformBindings has a
// getter for it and no setter.
void RectTransform_CUSTOM_INTERNAL_get_rect(MonoObject* self, Rectf* value)
{
    *value = RectTransformArg(self)->GetRect();
}
// Name is pasted into both the binding names and the Get and Set members of UI::RectTransform, so
// it must be spelled as those members are, with a capital first letter. Vector2fIcall is the form
// in which the vectors cross the managed boundary; Set and ToVector2f convert it.
#define RECT_VECTOR(Name)                                                                                                                  \
    void RectTransform_CUSTOM_INTERNAL_get_##Name(MonoObject* self, Vector2fIcall* value)                                                  \
    {                                                                                                                                      \
        value->Set(RectTransformArg(self)->Get##Name());                                                                                   \
    }                                                                                                                                      \
    void RectTransform_CUSTOM_INTERNAL_set_##Name(MonoObject* self, const Vector2fIcall& value)                                            \
    {                                                                                                                                      \
        UI::RectTransform& rect = *RectTransformArg(self);                                                                                 \
        SetRectVector(rect, rect.Get##Name(), value, &UI::RectTransform::Set##Name);                                                       \
    }
// Every line here defines a getter and a setter, ten functions in all, and each of them needs its
// own row in the RectTransform table.
RECT_VECTOR(AnchorMin)
RECT_VECTOR(AnchorMax)
RECT_VECTOR(AnchoredPosition)
RECT_VECTOR(SizeDelta)
RECT_VECTOR(Pivot)
#undef RECT_VECTOR
MonoObject* RectTransform_Get_Custom_PropDrivenByObject(MonoObject* self)
{
    PPtr<Object> driver = RectTransformArg(self)->GetDrivenByObject();
    // The cast turns the PPtr into a plain Object pointer, which is what the wrapper lookup takes.
    // A rect transform may have no driver, so the result can be absent.
    return Scripting::ScriptingWrapperFor(static_cast<Object*>(driver));
}
void RectTransform_Set_Custom_PropDrivenByObject(MonoObject* self, MonoObject* driver)
{
    // The driver may be an Object of any type, so it is resolved as Object and not as a transform.
    // Only its pointer is taken; nothing here reads the driver itself.
    RectTransformArg(self)->SetDrivenByObject(PPtr<Object>(ReadOnlyScriptingObjectOfType<Object>(driver).GetPtr()));
}
int RectTransform_Get_Custom_PropDrivenProperties(MonoObject* self)
{
    return RectTransformArg(self)->GetDrivenProperties();
}
void RectTransform_Set_Custom_PropDrivenProperties(MonoObject* self, int properties)
{
    RectTransformArg(self)->SetDrivenProperties(properties);
}
} // namespace

void ExportOrvikEngineTransform()
{
    // Mono resolves an internal call by its registered name, so this has to run before managed
    // code first calls into Transform.
    Scripting::RegisterInternalCalls(s_Transform_InternalCalls);
}

void ExportRectTransformBindings()
{
    // Being static, the table outlives this function, as the file-level Transform table does. Its
    // names start in lower case after get_ or set_, while the macro-made functions keep the
    // capital.
    static const Scripting::InternalCall s_InternalCalls[] = {
        {"OrvikEngine.RectTransform::INTERNAL_get_rect", ICALL(RectTransform_CUSTOM_INTERNAL_get_rect)},
        {"OrvikEngine.RectTransform::INTERNAL_get_anchorMin", ICALL(RectTransform_CUSTOM_INTERNAL_get_AnchorMin)},
        {"OrvikEngine.RectTransform::INTERNAL_set_anchorMin", ICALL(RectTransform_CUSTOM_INTERNAL_set_AnchorMin)},
        {"OrvikEngine.RectTransform::INTERNAL_get_anchorMax", ICALL(RectTransform_CUSTOM_INTERNAL_get_AnchorMax)},
        {"OrvikEngine.RectTransform::INTERNAL_set_anchorMax", ICALL(RectTransform_CUSTOM_INTERNAL_set_AnchorMax)},
        {"OrvikEngine.RectTransform::INTERNAL_get_anchoredPosition", ICALL(RectTransform_CUSTOM_INTERNAL_get_AnchoredPosition)},
        {"OrvikEngine.RectTransform::INTERNAL_set_anchoredPosition", ICALL(RectTransform_CUSTOM_INTERNAL_set_AnchoredPosition)},
        {"OrvikEngine.RectTransform::INTERNAL_get_sizeDelta", ICALL(RectTransform_CUSTOM_INTERNAL_get_SizeDelta)},
        {"OrvikEngine.RectTransform::INTERNAL_set_sizeDelta", ICALL(RectTransform_CUSTOM_INTERNAL_set_SizeDelta)},
        {"OrvikEngine.RectTransform::INTERNAL_get_pivot", ICALL(RectTransform_CUSTOM_INTERNAL_get_Pivot)},
        {"OrvikEngine.RectTransform::INTERNAL_set_pivot", ICALL(RectTransform_CUSTOM_INTERNAL_set_Pivot)},
        {"OrvikEngine.RectTransform::get_drivenByObject", ICALL(RectTransform_Get_Custom_PropDrivenByObject)},
        {"OrvikEngine.RectTransform::set_drivenByObject", ICALL(RectTransform_Set_Custom_PropDrivenByObject)},
        {"OrvikEngine.RectTransform::get_drivenProperties", ICALL(RectTransform_Get_Custom_PropDrivenProperties)},
        {"OrvikEngine.RectTransform::set_drivenProperties", ICALL(RectTransform_Set_Custom_PropDrivenProperties)},
    };
    Scripting::RegisterInternalCalls(s_InternalCalls);
}
#undef ICALL
