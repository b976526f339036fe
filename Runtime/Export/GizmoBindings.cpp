// "OrvikEngine.Gizmos": the player draws no gizmos. The draw and set members
// ignore their arguments; the colour reads white and the matrix the identity
// whatever was set.
#include "Runtime/Export/BindingsRegistration.h"

#include "Runtime/Math/Color.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Mono/Bindings/BindingsFrame.h"

namespace
{
// The bodies are empty, but the parameter lists still have to match the managed declarations: the
// functions are called through untyped pointers from the table below. The vectors arrive by
// reference, the radius and the other plain numbers by value.
void Gizmos_CUSTOM_INTERNAL_CALL_DrawLine(const Vector3f&, const Vector3f&) {}
void Gizmos_CUSTOM_INTERNAL_CALL_DrawWireSphere(const Vector3f&, float) {}
void Gizmos_CUSTOM_INTERNAL_CALL_DrawSphere(const Vector3f&, float) {}
void Gizmos_CUSTOM_INTERNAL_CALL_DrawWireCube(const Vector3f&, const Vector3f&) {}
void Gizmos_CUSTOM_INTERNAL_CALL_DrawCube(const Vector3f&, const Vector3f&) {}
void Gizmos_CUSTOM_INTERNAL_CALL_DrawMesh(MonoObject*, const Vector3f&, const Quaternionf&, const Vector3f&, int) {}
void Gizmos_CUSTOM_INTERNAL_CALL_DrawWireMesh(MonoObject*, const Vector3f&, const Quaternionf&, const Vector3f&, int) {}
void Gizmos_CUSTOM_INTERNAL_CALL_DrawIcon(const Vector3f&, MonoString*, bool) {}
void Gizmos_CUSTOM_INTERNAL_CALL_DrawGUITexture(const RectT<float>&, MonoObject*, int, int, int, int, MonoObject*) {}
// The result goes out through the reference. The value must be written even though no colour is
// kept, or the script would read whatever its variable held before.
void Gizmos_CUSTOM_INTERNAL_get_color(ColorRGBAf& value)
{
    value = ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f);
}
// Nothing is stored. After a script sets red (1, 0, 0, 1), the getter above still gives (1, 1, 1,
// 1).
void Gizmos_CUSTOM_INTERNAL_set_color(const ColorRGBAf&) {}
// A script that reads the matrix to put it back later gets the identity here, whatever it set
// before, and handing that to the setter changes nothing.
void Gizmos_CUSTOM_INTERNAL_get_matrix(Matrix4x4f& value)
{
    value = Matrix4x4f::identity;
}
void Gizmos_CUSTOM_INTERNAL_set_matrix(const Matrix4x4f&) {}
void Gizmos_CUSTOM_INTERNAL_CALL_DrawFrustum(const Vector3f&, float, float, float, float) {}
} // namespace

// The cast removes the function type, so a row that pairs a name with the wrong function still
// compiles.
#define ICALL(name) reinterpret_cast<const void*>(&name)
void ExportGizmoBindings()
{
    // 14 rows, one for each function above. An empty function needs its row as well: it is the row
    // that ties the managed name to a native function.
    static const Scripting::InternalCall s_InternalCalls[] = {
        {"OrvikEngine.Gizmos::INTERNAL_CALL_DrawLine", ICALL(Gizmos_CUSTOM_INTERNAL_CALL_DrawLine)},
        {"OrvikEngine.Gizmos::INTERNAL_CALL_DrawWireSphere", ICALL(Gizmos_CUSTOM_INTERNAL_CALL_DrawWireSphere)},
        {"OrvikEngine.Gizmos::INTERNAL_CALL_DrawSphere", ICALL(Gizmos_CUSTOM_INTERNAL_CALL_DrawSphere)},
        {"OrvikEngine.Gizmos::INTERNAL_CALL_DrawWireCube", ICALL(Gizmos_CUSTOM_INTERNAL_CALL_DrawWireCube)},
        {"OrvikEngine.Gizmos::INTERNAL_CALL_DrawCube", ICALL(Gizmos_CUSTOM_INTERNAL_CALL_DrawCube)},
        {"OrvikEngine.Gizmos::INTERNAL_CALL_DrawMesh", ICALL(Gizmos_CUSTOM_INTERNAL_CALL_DrawMesh)},
        {"OrvikEngine.Gizmos::INTERNAL_CALL_DrawWireMesh", ICALL(Gizmos_CUSTOM_INTERNAL_CALL_DrawWireMesh)},
        {"OrvikEngine.Gizmos::INTERNAL_CALL_DrawIcon", ICALL(Gizmos_CUSTOM_INTERNAL_CALL_DrawIcon)},
        {"OrvikEngine.Gizmos::INTERNAL_CALL_DrawGUITexture", ICALL(Gizmos_CUSTOM_INTERNAL_CALL_DrawGUITexture)},
        {"OrvikEngine.Gizmos::INTERNAL_get_color", ICALL(Gizmos_CUSTOM_INTERNAL_get_color)},
        {"OrvikEngine.Gizmos::INTERNAL_set_color", ICALL(Gizmos_CUSTOM_INTERNAL_set_color)},
        {"OrvikEngine.Gizmos::INTERNAL_get_matrix", ICALL(Gizmos_CUSTOM_INTERNAL_get_matrix)},
        {"OrvikEngine.Gizmos::INTERNAL_set_matrix", ICALL(Gizmos_CUSTOM_INTERNAL_set_matrix)},
        {"OrvikEngine.Gizmos::INTERNAL_CALL_DrawFrustum", ICALL(Gizmos_CUSTOM_INTERNAL_CALL_DrawFrustum)},
    };
    Scripting::RegisterInternalCalls(s_InternalCalls);
}
#undef ICALL
