// "OrvikEngine.NavMeshAgent": the agent's settings, its destination and
// path, its queries and its off-mesh links, in one table of 68 calls. A
// null or destroyed agent raises the null-reference exception and does
// nothing else; so does a null path, or one whose native path is gone,
// before the agent is looked at. Vectors come by reference, booleans as
// one byte (true when not zero). Failures without a crowd slot are the
// component's: it logs them and answers false or 0.
#include "Runtime/AI/Internal/Components/NavMeshAgent.h"
#include "Runtime/Export/BindingsRegistration.h"
#include "Runtime/Export/NavMeshBindings.h"
#include "Runtime/Mono/Bindings/BindingsFrame.h"
#include "Runtime/Scripting/ScriptingExceptions.h"

namespace
{
typedef ReadOnlyScriptingObjectOfType<NavMeshAgent> AgentArg;

unsigned char AgentBool(bool value)
{
    return value ? 1 : 0;
}

#define AGENT_FLOAT_PROPERTY(Name, Getter, Setter)                                                                                         \
    float NavMeshAgent_Get_Custom_Prop##Name(MonoObject* self)                                                                             \
    {                                                                                                                                      \
        return AgentArg(self)->Getter();                                                                                                   \
    }                                                                                                                                      \
    void NavMeshAgent_Set_Custom_Prop##Name(MonoObject* self, float value)                                                                 \
    {                                                                                                                                      \
        AgentArg(self)->Setter(value);                                                                                                     \
    }

#define AGENT_BOOL_PROPERTY(Name, Getter, Setter)                                                                                          \
    unsigned char NavMeshAgent_Get_Custom_Prop##Name(MonoObject* self)                                                                     \
    {                                                                                                                                      \
        return AgentBool(AgentArg(self)->Getter());                                                                                        \
    }                                                                                                                                      \
    void NavMeshAgent_Set_Custom_Prop##Name(MonoObject* self, unsigned char value)                                                         \
    {                                                                                                                                      \
        AgentArg(self)->Setter(value != 0);                                                                                                \
    }

#define AGENT_VECTOR_GETTER(Name, Getter)                                                                                                  \
    void NavMeshAgent_CUSTOM_INTERNAL_get_##Name(MonoObject* self, Vector3f* value)                                                        \
    {                                                                                                                                      \
        *value = AgentArg(self)->Getter();                                                                                                 \
    }

AGENT_FLOAT_PROPERTY(StoppingDistance, GetStoppingDistance, SetStoppingDistance)
AGENT_FLOAT_PROPERTY(BaseOffset, GetBaseOffset, SetBaseOffset)
AGENT_FLOAT_PROPERTY(Speed, GetSpeed, SetSpeed)
AGENT_FLOAT_PROPERTY(AngularSpeed, GetAngularSpeed, SetAngularSpeed)
AGENT_FLOAT_PROPERTY(Acceleration, GetAcceleration, SetAcceleration)
AGENT_FLOAT_PROPERTY(Radius, GetRadius, SetRadius)
AGENT_FLOAT_PROPERTY(Height, GetHeight, SetHeight)
AGENT_BOOL_PROPERTY(AutoTraverseOffMeshLink, GetAutoTraverseOffMeshLink, SetAutoTraverseOffMeshLink)
AGENT_BOOL_PROPERTY(AutoBraking, GetAutoBraking, SetAutoBraking)
AGENT_BOOL_PROPERTY(AutoRepath, GetAutoRepath, SetAutoRepath)
AGENT_BOOL_PROPERTY(UpdatePosition, GetUpdatePosition, SetUpdatePosition)
AGENT_BOOL_PROPERTY(UpdateRotation, GetUpdateRotation, SetUpdateRotation)
AGENT_VECTOR_GETTER(destination, GetDestination)
AGENT_VECTOR_GETTER(velocity, GetVelocity)
AGENT_VECTOR_GETTER(nextPosition, GetPosition)
AGENT_VECTOR_GETTER(steeringTarget, GetSteeringTarget)
AGENT_VECTOR_GETTER(desiredVelocity, GetDesiredVelocity)
AGENT_VECTOR_GETTER(pathEndPosition, GetEndPositionOfCurrentPath)

#undef AGENT_FLOAT_PROPERTY
#undef AGENT_BOOL_PROPERTY
#undef AGENT_VECTOR_GETTER

OffMeshLinkData ZeroLinkData()
{
    OffMeshLinkData data;
    data.valid = 0;
    data.activated = 0;
    data.instanceID = 0;
    data.linkType = 0;
    data.startPos = Vector3f(0.0f, 0.0f, 0.0f);
    data.endPos = Vector3f(0.0f, 0.0f, 0.0f);
    return data;
}

unsigned char NavMeshAgent_CUSTOM_INTERNAL_CALL_SetDestination(MonoObject* self, const Vector3f* target)
{
    return AgentBool(AgentArg(self)->SetDestination(*target));
}

void NavMeshAgent_CUSTOM_INTERNAL_set_destination(MonoObject* self, const Vector3f* value)
{
    AgentArg(self)->SetDestination(*value);
}

void NavMeshAgent_CUSTOM_INTERNAL_set_velocity(MonoObject* self, const Vector3f* value)
{
    AgentArg(self)->SetVelocity(*value);
}

void NavMeshAgent_CUSTOM_INTERNAL_set_nextPosition(MonoObject* self, const Vector3f* value)
{
    AgentArg(self)->SetPosition(*value);
}

float NavMeshAgent_Get_Custom_PropRemainingDistance(MonoObject* self)
{
    return AgentArg(self)->GetRemainingDistance();
}

unsigned char NavMeshAgent_Get_Custom_PropIsOnOffMeshLink(MonoObject* self)
{
    return AgentBool(AgentArg(self)->IsOnOffMeshLink());
}

void NavMeshAgent_CUSTOM_ActivateCurrentOffMeshLink(MonoObject* self, unsigned char activated)
{
    AgentArg(self)->ActivateCurrentOffMeshLink(activated != 0);
}

OffMeshLinkData NavMeshAgent_CUSTOM_GetCurrentOffMeshLinkDataInternal(MonoObject* self)
{
    NavMeshAgent& agent = *AgentArg(self);
    OffMeshLinkData data = ZeroLinkData();
    agent.GetCurrentOffMeshLinkData(data);
    return data;
}

OffMeshLinkData NavMeshAgent_CUSTOM_GetNextOffMeshLinkDataInternal(MonoObject* self)
{
    NavMeshAgent& agent = *AgentArg(self);
    OffMeshLinkData data = ZeroLinkData();
    agent.GetNextOffMeshLinkData(data);
    return data;
}

void NavMeshAgent_CUSTOM_CompleteOffMeshLink(MonoObject* self)
{
    AgentArg(self)->CompleteOffMeshLink();
}

unsigned char NavMeshAgent_Get_Custom_PropHasPath(MonoObject* self)
{
    return AgentBool(AgentArg(self)->HasPath());
}

unsigned char NavMeshAgent_Get_Custom_PropPathPending(MonoObject* self)
{
    return AgentBool(AgentArg(self)->PathPending());
}

unsigned char NavMeshAgent_Get_Custom_PropIsPathStale(MonoObject* self)
{
    return AgentBool(AgentArg(self)->IsPathStale());
}

int NavMeshAgent_Get_Custom_PropPathStatus(MonoObject* self)
{
    return AgentArg(self)->GetPathStatus();
}

unsigned char NavMeshAgent_CUSTOM_INTERNAL_CALL_Warp(MonoObject* self, const Vector3f* position)
{
    return AgentBool(AgentArg(self)->Warp(*position));
}

void NavMeshAgent_CUSTOM_INTERNAL_CALL_Move(MonoObject* self, const Vector3f* offset)
{
    AgentArg(self)->Move(*offset);
}

void NavMeshAgent_CUSTOM_StopInternal(MonoObject* self)
{
    AgentArg(self)->Stop();
}

void NavMeshAgent_CUSTOM_Resume(MonoObject* self)
{
    AgentArg(self)->Resume();
}

void NavMeshAgent_CUSTOM_ResetPath(MonoObject* self)
{
    AgentArg(self)->ResetPath();
}

unsigned char NavMeshAgent_CUSTOM_SetPath(MonoObject* self, MonoObject* path)
{
    const NavMeshPath* native = RequireNavMeshPath(path);
    if (native == nullptr)
        return 0;
    return AgentBool(AgentArg(self)->SetPath(native));
}

void NavMeshAgent_CUSTOM_CopyPathTo(MonoObject* self, MonoObject* path)
{
    NavMeshPath* native = RequireNavMeshPath(path);
    if (native == nullptr)
        return;
    AgentArg(self)->CopyPath(native);
}

unsigned char NavMeshAgent_CUSTOM_FindClosestEdge(MonoObject* self, MonoNavMeshHit* out)
{
    NavMeshAgent& agent = *AgentArg(self);
    NavMeshHit hit;
    InvalidateNavMeshHit(hit);
    const bool found = agent.DistanceToEdge(&hit);
    *out = ToMonoNavMeshHit(hit);
    return AgentBool(found);
}

unsigned char NavMeshAgent_CUSTOM_INTERNAL_CALL_Raycast(MonoObject* self, const Vector3f* target, MonoNavMeshHit* out)
{
    NavMeshAgent& agent = *AgentArg(self);
    NavMeshHit hit;
    InvalidateNavMeshHit(hit);
    const bool blocked = agent.Raycast(*target, &hit);
    *out = ToMonoNavMeshHit(hit);
    return AgentBool(blocked);
}

unsigned char NavMeshAgent_CUSTOM_INTERNAL_CALL_CalculatePathInternal(MonoObject* self, const Vector3f* target, MonoObject* path)
{
    NavMeshPath* native = RequireNavMeshPath(path);
    if (native == nullptr)
        return 0;
    return AgentBool(AgentArg(self)->CalculatePolygonPath(*target, native) > 0);
}

unsigned char NavMeshAgent_CUSTOM_SamplePathPosition(MonoObject* self, int areaMask, float maxDistance, MonoNavMeshHit* out)
{
    NavMeshAgent& agent = *AgentArg(self);
    NavMeshHit hit;
    InvalidateNavMeshHit(hit);
    const bool found = agent.SamplePathPosition(areaMask, maxDistance, &hit);
    *out = ToMonoNavMeshHit(hit);
    return AgentBool(found);
}

void NavMeshAgent_CUSTOM_SetAreaCost(MonoObject* self, int area, float cost)
{
    AgentArg(self)->SetAreaCost(static_cast<unsigned>(area), cost);
}

float NavMeshAgent_CUSTOM_GetAreaCost(MonoObject* self, int area)
{
    return AgentArg(self)->GetAreaCost(static_cast<unsigned>(area));
}

int NavMeshAgent_Get_Custom_PropAreaMask(MonoObject* self)
{
    return static_cast<int>(AgentArg(self)->GetAreaMask());
}

void NavMeshAgent_Set_Custom_PropAreaMask(MonoObject* self, int value)
{
    AgentArg(self)->SetAreaMask(static_cast<uint32_t>(value));
}

int NavMeshAgent_Get_Custom_PropObstacleAvoidanceType(MonoObject* self)
{
    return AgentArg(self)->GetObstacleAvoidanceType();
}

void NavMeshAgent_Set_Custom_PropObstacleAvoidanceType(MonoObject* self, int value)
{
    AgentArg(self)->SetObstacleAvoidanceType(value);
}

int NavMeshAgent_Get_Custom_PropAvoidancePriority(MonoObject* self)
{
    return AgentArg(self)->GetAvoidancePriority();
}

void NavMeshAgent_Set_Custom_PropAvoidancePriority(MonoObject* self, int value)
{
    AgentArg(self)->SetAvoidancePriority(value);
}

unsigned char NavMeshAgent_Get_Custom_PropIsOnNavMesh(MonoObject* self)
{
    return AgentBool(AgentArg(self)->InCrowdSystem());
}
} // namespace

#define ICALL(name) reinterpret_cast<const void*>(&name)
#define AGENT(name) "OrvikEngine.NavMeshAgent::" name
void ExportNavMeshAgentBindings()
{
    static const Scripting::InternalCall kCalls[] = {
        {AGENT("INTERNAL_CALL_SetDestination"), ICALL(NavMeshAgent_CUSTOM_INTERNAL_CALL_SetDestination)},
        {AGENT("INTERNAL_get_destination"), ICALL(NavMeshAgent_CUSTOM_INTERNAL_get_destination)},
        {AGENT("INTERNAL_set_destination"), ICALL(NavMeshAgent_CUSTOM_INTERNAL_set_destination)},
        {AGENT("get_stoppingDistance"), ICALL(NavMeshAgent_Get_Custom_PropStoppingDistance)},
        {AGENT("set_stoppingDistance"), ICALL(NavMeshAgent_Set_Custom_PropStoppingDistance)},
        {AGENT("INTERNAL_get_velocity"), ICALL(NavMeshAgent_CUSTOM_INTERNAL_get_velocity)},
        {AGENT("INTERNAL_set_velocity"), ICALL(NavMeshAgent_CUSTOM_INTERNAL_set_velocity)},
        {AGENT("INTERNAL_get_nextPosition"), ICALL(NavMeshAgent_CUSTOM_INTERNAL_get_nextPosition)},
        {AGENT("INTERNAL_set_nextPosition"), ICALL(NavMeshAgent_CUSTOM_INTERNAL_set_nextPosition)},
        {AGENT("INTERNAL_get_steeringTarget"), ICALL(NavMeshAgent_CUSTOM_INTERNAL_get_steeringTarget)},
        {AGENT("INTERNAL_get_desiredVelocity"), ICALL(NavMeshAgent_CUSTOM_INTERNAL_get_desiredVelocity)},
        {AGENT("get_remainingDistance"), ICALL(NavMeshAgent_Get_Custom_PropRemainingDistance)},
        {AGENT("get_baseOffset"), ICALL(NavMeshAgent_Get_Custom_PropBaseOffset)},
        {AGENT("set_baseOffset"), ICALL(NavMeshAgent_Set_Custom_PropBaseOffset)},
        {AGENT("get_isOnOffMeshLink"), ICALL(NavMeshAgent_Get_Custom_PropIsOnOffMeshLink)},
        {AGENT("ActivateCurrentOffMeshLink"), ICALL(NavMeshAgent_CUSTOM_ActivateCurrentOffMeshLink)},
        {AGENT("GetCurrentOffMeshLinkDataInternal"), ICALL(NavMeshAgent_CUSTOM_GetCurrentOffMeshLinkDataInternal)},
        {AGENT("GetNextOffMeshLinkDataInternal"), ICALL(NavMeshAgent_CUSTOM_GetNextOffMeshLinkDataInternal)},
        {AGENT("CompleteOffMeshLink"), ICALL(NavMeshAgent_CUSTOM_CompleteOffMeshLink)},
        {AGENT("get_autoTraverseOffMeshLink"), ICALL(NavMeshAgent_Get_Custom_PropAutoTraverseOffMeshLink)},
        {AGENT("set_autoTraverseOffMeshLink"), ICALL(NavMeshAgent_Set_Custom_PropAutoTraverseOffMeshLink)},
        {AGENT("get_autoBraking"), ICALL(NavMeshAgent_Get_Custom_PropAutoBraking)},
        {AGENT("set_autoBraking"), ICALL(NavMeshAgent_Set_Custom_PropAutoBraking)},
        {AGENT("get_autoRepath"), ICALL(NavMeshAgent_Get_Custom_PropAutoRepath)},
        {AGENT("set_autoRepath"), ICALL(NavMeshAgent_Set_Custom_PropAutoRepath)},
        {AGENT("get_hasPath"), ICALL(NavMeshAgent_Get_Custom_PropHasPath)},
        {AGENT("get_pathPending"), ICALL(NavMeshAgent_Get_Custom_PropPathPending)},
        {AGENT("get_isPathStale"), ICALL(NavMeshAgent_Get_Custom_PropIsPathStale)},
        {AGENT("get_pathStatus"), ICALL(NavMeshAgent_Get_Custom_PropPathStatus)},
        {AGENT("INTERNAL_get_pathEndPosition"), ICALL(NavMeshAgent_CUSTOM_INTERNAL_get_pathEndPosition)},
        {AGENT("INTERNAL_CALL_Warp"), ICALL(NavMeshAgent_CUSTOM_INTERNAL_CALL_Warp)},
        {AGENT("INTERNAL_CALL_Move"), ICALL(NavMeshAgent_CUSTOM_INTERNAL_CALL_Move)},
        {AGENT("StopInternal"), ICALL(NavMeshAgent_CUSTOM_StopInternal)},
        {AGENT("Resume"), ICALL(NavMeshAgent_CUSTOM_Resume)},
        {AGENT("ResetPath"), ICALL(NavMeshAgent_CUSTOM_ResetPath)},
        {AGENT("SetPath"), ICALL(NavMeshAgent_CUSTOM_SetPath)},
        {AGENT("CopyPathTo"), ICALL(NavMeshAgent_CUSTOM_CopyPathTo)},
        {AGENT("FindClosestEdge"), ICALL(NavMeshAgent_CUSTOM_FindClosestEdge)},
        {AGENT("INTERNAL_CALL_Raycast"), ICALL(NavMeshAgent_CUSTOM_INTERNAL_CALL_Raycast)},
        {AGENT("INTERNAL_CALL_CalculatePathInternal"), ICALL(NavMeshAgent_CUSTOM_INTERNAL_CALL_CalculatePathInternal)},
        {AGENT("SamplePathPosition"), ICALL(NavMeshAgent_CUSTOM_SamplePathPosition)},
        {AGENT("SetLayerCost"), ICALL(NavMeshAgent_CUSTOM_SetAreaCost)},
        {AGENT("GetLayerCost"), ICALL(NavMeshAgent_CUSTOM_GetAreaCost)},
        {AGENT("SetAreaCost"), ICALL(NavMeshAgent_CUSTOM_SetAreaCost)},
        {AGENT("GetAreaCost"), ICALL(NavMeshAgent_CUSTOM_GetAreaCost)},
        {AGENT("get_walkableMask"), ICALL(NavMeshAgent_Get_Custom_PropAreaMask)},
        {AGENT("set_walkableMask"), ICALL(NavMeshAgent_Set_Custom_PropAreaMask)},
        {AGENT("get_areaMask"), ICALL(NavMeshAgent_Get_Custom_PropAreaMask)},
        {AGENT("set_areaMask"), ICALL(NavMeshAgent_Set_Custom_PropAreaMask)},
        {AGENT("get_speed"), ICALL(NavMeshAgent_Get_Custom_PropSpeed)},
        {AGENT("set_speed"), ICALL(NavMeshAgent_Set_Custom_PropSpeed)},
        {AGENT("get_angularSpeed"), ICALL(NavMeshAgent_Get_Custom_PropAngularSpeed)},
        {AGENT("set_angularSpeed"), ICALL(NavMeshAgent_Set_Custom_PropAngularSpeed)},
        {AGENT("get_acceleration"), ICALL(NavMeshAgent_Get_Custom_PropAcceleration)},
        {AGENT("set_acceleration"), ICALL(NavMeshAgent_Set_Custom_PropAcceleration)},
        {AGENT("get_updatePosition"), ICALL(NavMeshAgent_Get_Custom_PropUpdatePosition)},
        {AGENT("set_updatePosition"), ICALL(NavMeshAgent_Set_Custom_PropUpdatePosition)},
        {AGENT("get_updateRotation"), ICALL(NavMeshAgent_Get_Custom_PropUpdateRotation)},
        {AGENT("set_updateRotation"), ICALL(NavMeshAgent_Set_Custom_PropUpdateRotation)},
        {AGENT("get_radius"), ICALL(NavMeshAgent_Get_Custom_PropRadius)},
        {AGENT("set_radius"), ICALL(NavMeshAgent_Set_Custom_PropRadius)},
        {AGENT("get_height"), ICALL(NavMeshAgent_Get_Custom_PropHeight)},
        {AGENT("set_height"), ICALL(NavMeshAgent_Set_Custom_PropHeight)},
        {AGENT("get_obstacleAvoidanceType"), ICALL(NavMeshAgent_Get_Custom_PropObstacleAvoidanceType)},
        {AGENT("set_obstacleAvoidanceType"), ICALL(NavMeshAgent_Set_Custom_PropObstacleAvoidanceType)},
        {AGENT("get_avoidancePriority"), ICALL(NavMeshAgent_Get_Custom_PropAvoidancePriority)},
        {AGENT("set_avoidancePriority"), ICALL(NavMeshAgent_Set_Custom_PropAvoidancePriority)},
        {AGENT("get_isOnNavMesh"), ICALL(NavMeshAgent_Get_Custom_PropIsOnNavMesh)},
    };
    static_assert(std::size(kCalls) == 68, "the agent's table");
    Scripting::RegisterInternalCalls(kCalls);
}
#undef AGENT
#undef ICALL
