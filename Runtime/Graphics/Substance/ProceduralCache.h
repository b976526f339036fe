// What the procedural cache files need of the download cache. The cache
// manager lives in the player core, above this library, so the player core
// installs these calls at start-up (InstallProceduralCacheHooks); without them
// nothing is cached.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "External/Substance/SubstanceKit.h"
#include "Runtime/Graphics/Image/TextureFormat.h"

struct ProceduralCacheHooks
{
    // The current cache's folder of that name (made when `create` is set);
    // empty when caching is disabled.
    std::string (*getFolder)(const std::string& name, bool create);
    // Evicts until the bytes fit; false when there is no room.
    bool (*freeSpace)(uint64_t bytes);
    void (*updateTimestamp)(const std::string& folder, int64_t time);
    // The file names the folder's information file lists; false (and an
    // empty list) when there is none.
    bool (*readInfoFile)(const std::string& folder, std::vector<std::string>& names);
    // Writes the list with the time stamp; the bytes written, 0 on failure.
    int (*writeInfoFile)(const std::string& folder, const std::vector<std::string>& names, int64_t time);
    int64_t (*generateTimeStamp)();
};

// Null removes them.
void SetProceduralCacheHooks(const ProceduralCacheHooks* hooks);
const ProceduralCacheHooks* GetProceduralCacheHooks();

// A cache file: the kit's 16-byte texture description, the pixel byte count
// N (signed 32-bit) and N bytes of pixels of every mip level.
constexpr int64_t kProceduralCacheHeaderSize = 20;
constexpr int kProceduralCacheMaxEdge = 16384;

// The pixel bytes of the description's levels in the format (0 mips: the
// full chain), in 64 bits; -1 when the description cannot be a texture
// (an edge of 0 or above 16384, more mips than the full chain).
int64_t GetProceduralCachePixelBytes(const SubstanceTexture_& description, TextureFormat format);
