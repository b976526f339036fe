// Scripts and meshes: "OrvikEngine.Mesh" and the mesh components.
#include "Runtime/Export/GraphicsBindingsTable.h"

GraphicsInternalCallRange GetMeshFilterInternalCalls()
{
    return {nullptr, 0};
}

GraphicsInternalCallRange GetCombineInstanceInternalCalls()
{
    return {nullptr, 0};
}

GraphicsInternalCallRange GetMeshInternalCalls()
{
    return {nullptr, 0};
}

GraphicsInternalCallRange GetSkinnedMeshRendererInternalCalls()
{
    return {nullptr, 0};
}

GraphicsInternalCallRange GetMeshRendererInternalCalls()
{
    return {nullptr, 0};
}
