// The generated skybox geometry. Nothing is generated yet, so there are no
// vertex buffers to release at shutdown.
#pragma once

class SkyboxGenerator
{
public:
    static void ReleaseSkyboxVertexBuffers() {}
};
