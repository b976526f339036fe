// "OrvikEngine.OffMeshLink" and "OrvikEngine.OffMeshLinkData": the link's
// settings, its two ends and the request to rebuild, in one table of 19
// calls. A null or destroyed link raises the null-reference exception;
// booleans arrive as bytes, true when not zero.
#include "Runtime/AI/Internal/Components/OffMeshLink.h"
#include "Runtime/Export/BindingsRegistration.h"
#include "Runtime/Mono/Bindings/BindingsFrame.h"
#include "Runtime/Mono/ScriptingObjectServices.h"
#include "Runtime/Transform/Transform.h"

namespace
{
// Each property call follows one path: the wrapper is resolved to its native OffMeshLink, one
// accessor is called, and the result goes back as a plain value, a byte or a wrapper. Resolving
// through the arrow or star operator is what raises the exception for a bad link, so these
// functions hold no null tests of their own.
typedef ReadOnlyScriptingObjectOfType<OffMeshLink> LinkArg;

// Gives exactly 1 or 0. Together with the setters' test against zero, a script value of 2 is
// stored as true and reads back as 1.
unsigned char LinkBool(bool value)
{
    return value ? 1 : 0;
}

MonoObject* OffMeshLinkData_Custom_GetOffMeshLinkInternal(int instanceID)
{
    // This call starts from an instance id, not a link wrapper, so the exception for a null link
    // does not apply. The cast checks the type, so an id that belongs to some other kind of object
    // is not handed out as a link.
    return Scripting::ScriptingWrapperFor(dynamic_pptr_cast<OffMeshLink*>(PPtr<Object>(instanceID)));
}

unsigned char OffMeshLink_Get_Custom_PropActivated(MonoObject* self)
{
    return LinkBool(LinkArg(self)->GetActivated());
}

void OffMeshLink_Set_Custom_PropActivated(MonoObject* self, unsigned char value)
{
    LinkArg(self)->SetActivated(value != 0);
}

unsigned char OffMeshLink_Get_Custom_PropOccupied(MonoObject* self)
{
    // Scripts can only read this state: the table below has no set_occupied entry.
    return LinkBool(LinkArg(self)->GetOccupied());
}

float OffMeshLink_Get_Custom_PropCostOverride(MonoObject* self)
{
    return LinkArg(self)->GetCostOverride();
}

void OffMeshLink_Set_Custom_PropCostOverride(MonoObject* self, float value)
{
    // The float is passed on as it comes, with no clamping here; any limit has to be kept by the
    // component.
    LinkArg(self)->SetCostOverride(value);
}

unsigned char OffMeshLink_Get_Custom_PropBiDirectional(MonoObject* self)
{
    return LinkBool(LinkArg(self)->GetBiDirectional());
}

void OffMeshLink_Set_Custom_PropBiDirectional(MonoObject* self, unsigned char value)
{
    LinkArg(self)->SetBiDirectional(value != 0);
}

void OffMeshLink_Custom_UpdatePositions(MonoObject* self)
{
    // Runs whenever a script asks; the automatic-update setting is not consulted here.
    LinkArg(self)->UpdatePositions();
}

unsigned OffMeshLink_Get_Custom_PropArea(MonoObject* self)
{
    return LinkArg(self)->GetArea();
}

void OffMeshLink_Set_Custom_PropArea(MonoObject* self, unsigned value)
{
    // Serves both set_area and set_navMeshLayer, and the getter above is shared in the same way,
    // so the two script names read and write one value. No range check is made at this level.
    LinkArg(self)->SetArea(value);
}

unsigned char OffMeshLink_Get_Custom_PropAutoUpdatePositions(MonoObject* self)
{
    return LinkBool(LinkArg(self)->GetAutoUpdatePositions());
}

void OffMeshLink_Set_Custom_PropAutoUpdatePositions(MonoObject* self, unsigned char value)
{
    LinkArg(self)->SetAutoUpdatePositions(value != 0);
}

MonoObject* OffMeshLink_Get_Custom_PropStartTransform(MonoObject* self)
{
    // The native Transform pointer cannot go to script as it is, so it is turned into its
    // scripting wrapper first.
    return Scripting::ScriptingWrapperFor(LinkArg(self)->GetStartTransform());
}

void OffMeshLink_Set_Custom_PropStartTransform(MonoObject* self, MonoObject* value)
{
    // The link is resolved first, so a bad link raises before the new end is looked at.
    OffMeshLink& link = *LinkArg(self);
    // GetPtr is used here instead of a dereference, so a null Transform is passed on to the link
    // as a null pointer and does not raise, unlike a null link.
    link.SetStartTransform(ReadOnlyScriptingObjectOfType<Transform>(value).GetPtr());
}

MonoObject* OffMeshLink_Get_Custom_PropEndTransform(MonoObject* self)
{
    return Scripting::ScriptingWrapperFor(LinkArg(self)->GetEndTransform());
}

void OffMeshLink_Set_Custom_PropEndTransform(MonoObject* self, MonoObject* value)
{
    OffMeshLink& link = *LinkArg(self);
    // Same rule as for the start: the end may be null, the link may not.
    link.SetEndTransform(ReadOnlyScriptingObjectOfType<Transform>(value).GetPtr());
}
} // namespace

#define ICALL(name) reinterpret_cast<const void*>(&name)
void ExportOffMeshLinkBindings()
{
    // Each string must match the script class and method name exactly, since the runtime finds the
    // function by that text. A new accessor needs a row here as well as its function, and a getter
    // and its setter are separate rows.
    static const Scripting::InternalCall kCalls[] = {
        {"OrvikEngine.OffMeshLinkData::GetOffMeshLinkInternal", ICALL(OffMeshLinkData_Custom_GetOffMeshLinkInternal)},
        {"OrvikEngine.OffMeshLink::get_activated", ICALL(OffMeshLink_Get_Custom_PropActivated)},
        {"OrvikEngine.OffMeshLink::set_activated", ICALL(OffMeshLink_Set_Custom_PropActivated)},
        {"OrvikEngine.OffMeshLink::get_occupied", ICALL(OffMeshLink_Get_Custom_PropOccupied)},
        {"OrvikEngine.OffMeshLink::get_costOverride", ICALL(OffMeshLink_Get_Custom_PropCostOverride)},
        {"OrvikEngine.OffMeshLink::set_costOverride", ICALL(OffMeshLink_Set_Custom_PropCostOverride)},
        {"OrvikEngine.OffMeshLink::get_biDirectional", ICALL(OffMeshLink_Get_Custom_PropBiDirectional)},
        {"OrvikEngine.OffMeshLink::set_biDirectional", ICALL(OffMeshLink_Set_Custom_PropBiDirectional)},
        {"OrvikEngine.OffMeshLink::UpdatePositions", ICALL(OffMeshLink_Custom_UpdatePositions)},
        {"OrvikEngine.OffMeshLink::get_navMeshLayer", ICALL(OffMeshLink_Get_Custom_PropArea)},
        {"OrvikEngine.OffMeshLink::set_navMeshLayer", ICALL(OffMeshLink_Set_Custom_PropArea)},
        {"OrvikEngine.OffMeshLink::get_area", ICALL(OffMeshLink_Get_Custom_PropArea)},
        {"OrvikEngine.OffMeshLink::set_area", ICALL(OffMeshLink_Set_Custom_PropArea)},
        {"OrvikEngine.OffMeshLink::get_autoUpdatePositions", ICALL(OffMeshLink_Get_Custom_PropAutoUpdatePositions)},
        {"OrvikEngine.OffMeshLink::set_autoUpdatePositions", ICALL(OffMeshLink_Set_Custom_PropAutoUpdatePositions)},
        {"OrvikEngine.OffMeshLink::get_startTransform", ICALL(OffMeshLink_Get_Custom_PropStartTransform)},
        {"OrvikEngine.OffMeshLink::set_startTransform", ICALL(OffMeshLink_Set_Custom_PropStartTransform)},
        {"OrvikEngine.OffMeshLink::get_endTransform", ICALL(OffMeshLink_Get_Custom_PropEndTransform)},
        {"OrvikEngine.OffMeshLink::set_endTransform", ICALL(OffMeshLink_Set_Custom_PropEndTransform)},
    };
    Scripting::RegisterInternalCalls(kCalls);
}
#undef ICALL

// Gathers the AI module's exports in one call. Each one registers its own table, so a new binding
// file for this module has to be added here before scripts can reach its functions.
void RegisterModuleICalls_AI()
{
    ExportNavMeshBindings();
    ExportNavMeshPathBindings();
    ExportNavMeshAgentBindings();
    ExportNavMeshObstacleBindings();
    ExportOffMeshLinkBindings();
}
