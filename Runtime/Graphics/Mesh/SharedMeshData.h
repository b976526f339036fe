// Vertex and index storage shared between copies of a mesh, released by the
// last holder. The mesh subsystem is not built yet: only the shared base.
#pragma once

#include "Runtime/Threads/ThreadSharedObject.h"

class SharedMeshData : public ThreadSharedObject
{
};
