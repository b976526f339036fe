// What the navigation bindings share: the managed path's handle, the hit
// record as scripts lay it out, and the corners of a path as a new array.
#pragma once

#include <cstdint>

#include "Runtime/AI/Internal/NavMeshPath.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Mono/Bindings/BindingsFrame.h"
#include "Runtime/Scripting/Backend/ScriptingTypes.h"

// OrvikEngine.NavMeshPath: the native path's address, then the cached corners.
typedef ScriptingObjectWithIntPtrField<NavMeshPath> NavMeshPathArg;

// OrvikEngine.NavMeshHit (36 bytes): the hit flag as a whole int, so no
// padding byte of the native record reaches the script.
struct MonoNavMeshHit
{
    Vector3f position;
    Vector3f normal;
    float distance;
    int32_t mask;
    int32_t hit;
};
static_assert(sizeof(MonoNavMeshHit) == 36, "the managed record's size");

// The native path of a managed one; raises the null-reference exception
// (and answers null) for a null path or one without its native object.
NavMeshPath* RequireNavMeshPath(MonoObject* path);
MonoNavMeshHit ToMonoNavMeshHit(const NavMeshHit& hit);
// A new Vector3[] of the path's corners (at most its polygons + 2; empty for
// a path without polygons).
MonoArray* CalculatePathCornersArray(const NavMeshPath& path);
// The two-array triangulation: each array made only where its slot is given.
void NavMesh_CUSTOM_Triangulate(MonoArray** vertices, MonoArray** indices);
