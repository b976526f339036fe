// "OrvikEngine.NavMeshObstacle": the obstacle's shape and carving settings
// in one table of 21 calls. Height and size cross as full lengths while
// the component keeps half extents. A null or destroyed obstacle raises
// the null-reference exception and does nothing else.
#include "Runtime/AI/Internal/Components/NavMeshObstacle.h"
#include "Runtime/Export/BindingsRegistration.h"
#include "Runtime/Mono/Bindings/BindingsFrame.h"

namespace
{
typedef ReadOnlyScriptingObjectOfType<NavMeshObstacle> ObstacleArg;

unsigned char ObstacleBool(bool value)
{
    return value ? 1 : 0;
}

float NavMeshObstacle_Get_Custom_PropHeight(MonoObject* self)
{
    return ObstacleArg(self)->GetExtents().y * 2.0f;
}

void NavMeshObstacle_Set_Custom_PropHeight(MonoObject* self, float value)
{
    ObstacleArg(self)->SetHeight(value);
}

float NavMeshObstacle_Get_Custom_PropRadius(MonoObject* self)
{
    return ObstacleArg(self)->GetExtents().x;
}

void NavMeshObstacle_Set_Custom_PropRadius(MonoObject* self, float value)
{
    ObstacleArg(self)->SetRadius(value);
}

void NavMeshObstacle_CUSTOM_INTERNAL_get_velocity(MonoObject* self, Vector3f* value)
{
    *value = ObstacleArg(self)->GetVelocity();
}

void NavMeshObstacle_CUSTOM_INTERNAL_set_velocity(MonoObject* self, const Vector3f* value)
{
    ObstacleArg(self)->SetVelocity(*value);
}

unsigned char NavMeshObstacle_Get_Custom_PropCarving(MonoObject* self)
{
    return ObstacleBool(ObstacleArg(self)->GetCarving());
}

void NavMeshObstacle_Set_Custom_PropCarving(MonoObject* self, unsigned char value)
{
    ObstacleArg(self)->SetCarving(value != 0);
}

unsigned char NavMeshObstacle_Get_Custom_PropCarveOnlyStationary(MonoObject* self)
{
    return ObstacleBool(ObstacleArg(self)->GetCarveOnlyStationary());
}

void NavMeshObstacle_Set_Custom_PropCarveOnlyStationary(MonoObject* self, unsigned char value)
{
    ObstacleArg(self)->SetCarveOnlyStationary(value != 0);
}

float NavMeshObstacle_Get_Custom_PropCarvingMoveThreshold(MonoObject* self)
{
    return ObstacleArg(self)->GetMoveThreshold();
}

void NavMeshObstacle_Set_Custom_PropCarvingMoveThreshold(MonoObject* self, float value)
{
    ObstacleArg(self)->SetMoveThreshold(value);
}

float NavMeshObstacle_Get_Custom_PropCarvingTimeToStationary(MonoObject* self)
{
    return ObstacleArg(self)->GetTimeToStationary();
}

void NavMeshObstacle_Set_Custom_PropCarvingTimeToStationary(MonoObject* self, float value)
{
    ObstacleArg(self)->SetTimeToStationary(value);
}

int NavMeshObstacle_Get_Custom_PropShape(MonoObject* self)
{
    return ObstacleArg(self)->GetShape();
}

// Only the two shapes exist: any other value is taken as the capsule.
void NavMeshObstacle_Set_Custom_PropShape(MonoObject* self, int value)
{
    ObstacleArg(self)->SetShape(value == kObstacleShapeBox ? kObstacleShapeBox : kObstacleShapeCapsule);
}

void NavMeshObstacle_CUSTOM_INTERNAL_get_center(MonoObject* self, Vector3f* value)
{
    *value = ObstacleArg(self)->GetCenter();
}

void NavMeshObstacle_CUSTOM_INTERNAL_set_center(MonoObject* self, const Vector3f* value)
{
    ObstacleArg(self)->SetCenter(*value);
}

void NavMeshObstacle_CUSTOM_INTERNAL_get_size(MonoObject* self, Vector3f* value)
{
    *value = ObstacleArg(self)->GetExtents() * 2.0f;
}

void NavMeshObstacle_CUSTOM_INTERNAL_set_size(MonoObject* self, const Vector3f* value)
{
    ObstacleArg(self)->SetExtents(*value * 0.5f);
}

void NavMeshObstacle_CUSTOM_FitExtents(MonoObject* self)
{
    ObstacleArg(self)->FitExtents();
}
} // namespace

#define ICALL(name) reinterpret_cast<const void*>(&name)
#define OBSTACLE(name) "OrvikEngine.NavMeshObstacle::" name
void ExportNavMeshObstacleBindings()
{
    static const Scripting::InternalCall kCalls[] = {
        {OBSTACLE("get_height"), ICALL(NavMeshObstacle_Get_Custom_PropHeight)},
        {OBSTACLE("set_height"), ICALL(NavMeshObstacle_Set_Custom_PropHeight)},
        {OBSTACLE("get_radius"), ICALL(NavMeshObstacle_Get_Custom_PropRadius)},
        {OBSTACLE("set_radius"), ICALL(NavMeshObstacle_Set_Custom_PropRadius)},
        {OBSTACLE("INTERNAL_get_velocity"), ICALL(NavMeshObstacle_CUSTOM_INTERNAL_get_velocity)},
        {OBSTACLE("INTERNAL_set_velocity"), ICALL(NavMeshObstacle_CUSTOM_INTERNAL_set_velocity)},
        {OBSTACLE("get_carving"), ICALL(NavMeshObstacle_Get_Custom_PropCarving)},
        {OBSTACLE("set_carving"), ICALL(NavMeshObstacle_Set_Custom_PropCarving)},
        {OBSTACLE("get_carveOnlyStationary"), ICALL(NavMeshObstacle_Get_Custom_PropCarveOnlyStationary)},
        {OBSTACLE("set_carveOnlyStationary"), ICALL(NavMeshObstacle_Set_Custom_PropCarveOnlyStationary)},
        {OBSTACLE("get_carvingMoveThreshold"), ICALL(NavMeshObstacle_Get_Custom_PropCarvingMoveThreshold)},
        {OBSTACLE("set_carvingMoveThreshold"), ICALL(NavMeshObstacle_Set_Custom_PropCarvingMoveThreshold)},
        {OBSTACLE("get_carvingTimeToStationary"), ICALL(NavMeshObstacle_Get_Custom_PropCarvingTimeToStationary)},
        {OBSTACLE("set_carvingTimeToStationary"), ICALL(NavMeshObstacle_Set_Custom_PropCarvingTimeToStationary)},
        {OBSTACLE("get_shape"), ICALL(NavMeshObstacle_Get_Custom_PropShape)},
        {OBSTACLE("set_shape"), ICALL(NavMeshObstacle_Set_Custom_PropShape)},
        {OBSTACLE("INTERNAL_get_center"), ICALL(NavMeshObstacle_CUSTOM_INTERNAL_get_center)},
        {OBSTACLE("INTERNAL_set_center"), ICALL(NavMeshObstacle_CUSTOM_INTERNAL_set_center)},
        {OBSTACLE("INTERNAL_get_size"), ICALL(NavMeshObstacle_CUSTOM_INTERNAL_get_size)},
        {OBSTACLE("INTERNAL_set_size"), ICALL(NavMeshObstacle_CUSTOM_INTERNAL_set_size)},
        {OBSTACLE("FitExtents"), ICALL(NavMeshObstacle_CUSTOM_FitExtents)},
    };
    static_assert(std::size(kCalls) == 21, "the obstacle's table");
    Scripting::RegisterInternalCalls(kCalls);
}
#undef OBSTACLE
#undef ICALL
