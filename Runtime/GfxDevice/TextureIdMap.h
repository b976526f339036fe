// The process-wide map from engine texture IDs to the API objects behind them
// (OpenGL texture names, or textures made outside the engine and registered
// by plug-ins). Used by the thread that owns the real device; no lock.
#pragma once

#include <cstdint>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"

class TextureIdMap
{
public:
    // Sets the map's empty and deleted keys on the first call.
    static void Initialize();
    // The map lives until the process ends.
    static void Uninitialize() {}

    static void UpdateTexture(TextureID texture, intptr_t nativeHandle);
    static void RemoveTexture(TextureID texture);
    // The native handle, or 0 when the ID is not in the map.
    static intptr_t QueryNativeTexture(TextureID texture);
};
