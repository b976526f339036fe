// Test devices come and go: every loaded mesh gives its device buffers back
// and the cached vertex formats go, so that nothing a test device made is
// used after the previous device is back.
#pragma once

#include <vector>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/VertexData/MeshVertexFormat.h"

inline void UnloadAllMeshesFromGfxDevice()
{
    std::vector<Object*> meshes;
    Object::FindObjectsOfType(CLASS_Mesh, &meshes, false);
    for (Object* mesh : meshes)
        static_cast<Mesh*>(mesh)->UnloadFromGfxDevice();
    if (MeshVertexFormatManager* formats = GetMeshVertexFormatManagerPtr())
        formats->ReleaseAll();
}
