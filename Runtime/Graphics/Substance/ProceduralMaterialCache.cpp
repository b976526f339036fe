// Generated textures kept on disk: a folder per material in the current
// download cache (named by the material's hash), a file per output texture,
// and the folder's information file listing the files that belong to it.
// Everything here but IsCachedDataAvailable runs on the procedural worker,
// inside one generation.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/File/File.h"
#include "Runtime/Graphics/Image/Image.h"
#include "Runtime/Graphics/Substance/ProceduralCache.h"
#include "Runtime/Graphics/Substance/ProceduralMaterial.h"
#include "Runtime/Graphics/Substance/ProceduralTexture.h"
#include "Runtime/Graphics/Substance/SubstanceSystem.h"
#include "Runtime/Interfaces/ICachingManager.h"
#include "Runtime/VirtualFileSystem/FileVFS.h"

std::map<ProceduralTexture*, SubstanceTexture_> ProceduralMaterial::unusedMap;

namespace
{
bool IsCachingBehavior(int behavior)
{
    return behavior == kProceduralLoadQueuedCached || behavior == kProceduralLoadNotQueuedCached;
}

void RemoveName(std::vector<std::string>& list, const std::string& name)
{
    list.erase(std::remove(list.begin(), list.end(), name), list.end());
}

// The header of an open cache file: its description and N, when the file's
// length matches what the description says the pixels of the format take.
bool ReadCacheHeader(File& file, TextureFormat format, SubstanceTexture_& description, int32_t& bytes)
{
    if (file.Read(0, &description, sizeof(description)) != static_cast<int64_t>(sizeof(description)) ||
        file.Read(sizeof(description), &bytes, sizeof(bytes)) != static_cast<int64_t>(sizeof(bytes)))
        return false;
    description.buffer = nullptr;
    const int64_t expected = GetProceduralCachePixelBytes(description, format);
    return bytes >= 0 && expected == bytes && file.GetFileLength() == bytes + kProceduralCacheHeaderSize;
}
} // namespace

int64_t GetProceduralCachePixelBytes(const SubstanceTexture_& description, TextureFormat format)
{
    const int width = description.level0Width, height = description.level0Height;
    if (width == 0 || height == 0 || width > kProceduralCacheMaxEdge || height > kProceduralCacheMaxEdge)
        return -1;
    const int chain = CalculateMipMapCount3D(width, height, 1);
    const int mips = description.mipmapCount == 0 ? chain : description.mipmapCount;
    if (mips > chain)
        return -1;
    int64_t bytes = 0;
    for (int level = 0; level < mips; ++level)
        bytes += CalculateImageMipLevelSize(width, height, format, level);
    return bytes;
}

std::string ProceduralMaterial::GetCacheFolder() const
{
    ICachingManager* caching = GetICachingManager();
    if (caching == nullptr)
        return std::string();
    std::string name;
    for (uint8_t byte : m_Hash.hashData.bytes)
    {
        char digits[6];
        std::snprintf(digits, sizeof(digits), "%d", byte);
        name += digits;
    }
    return caching->GetCurrentCacheFolder(name, true);
}

std::string ProceduralMaterial::GetCacheFilename(const ProceduralTexture& texture)
{
    char name[24];
    std::snprintf(name, sizeof(name), "%u.cache", texture.GetSubstancePackageUID());
    return name;
}

bool ProceduralMaterial::ReadCachedTexture(std::string& path, std::map<ProceduralTexture*, SubstanceTexture_>& results,
                                           const std::string& folder, ProceduralTexture& texture, bool checkOnly) const
{
    path = folder + "/" + GetCacheFilename(texture);
    if (!IsFileCreated(path))
        return false;
    File file;
    if (!file.Open(path, File::kReadPermission, File::kSilentReturnOnOpenFail))
        return false;
    SubstanceTexture_ description{};
    int32_t bytes = 0;
    // A damaged header allocates nothing: the length must match first.
    bool read = ReadCacheHeader(file, texture.GetRuntimeFormat(), description, bytes);
    if (read && !checkOnly)
    {
        void* pixels = SubstanceSystem::OnMalloc(static_cast<size_t>(bytes), 16);
        read = pixels != nullptr && file.Read(kProceduralCacheHeaderSize, pixels, bytes) == bytes;
        if (read)
        {
            description.buffer = pixels;
            SubstanceTexture_& entry = results[&texture];
            if (entry.buffer != nullptr)
                ORVIK_FREE(kMemSubstance, entry.buffer);
            entry = description;
        }
        else if (pixels != nullptr)
            ORVIK_FREE(kMemSubstance, pixels);
    }
    file.Close();
    return read;
}

bool ProceduralMaterial::WriteCachedTexture(std::string& path, const std::string& folder, const ProceduralTexture& texture,
                                            const SubstanceTexture_& result) const
{
    path = folder + "/" + GetCacheFilename(texture);
    const int state = texture.GetUploadState();
    if (IsFileCreated(path) && (state == kProceduralTextureBaked || state == kProceduralTextureGenerated))
        return true;
    const int64_t bytes = GetProceduralCachePixelBytes(result, texture.GetRuntimeFormat());
    if (result.buffer == nullptr || bytes < 0 || bytes > INT32_MAX)
        return false;
    ICachingManager* caching = GetICachingManager();
    if (caching == nullptr || !caching->FreeSpace(static_cast<uint64_t>(bytes + kProceduralCacheHeaderSize)))
        return false;
    // The description as the kit gave it, but without its buffer's address,
    // which means nothing in a file.
    SubstanceTexture_ description = result;
    description.buffer = nullptr;
    const int32_t count = static_cast<int32_t>(bytes);
    File file;
    if (!file.Open(path, File::kWritePermission, File::kSilentReturnOnOpenFail))
        return false;
    const bool written =
        file.Write(&description, sizeof(description)) && file.Write(&count, sizeof(count)) && file.Write(result.buffer, bytes);
    return file.Close() && written;
}

bool ProceduralMaterial::PreProcess(std::set<uint32_t>& cached)
{
    ICachingManager* caching = GetICachingManager();
    if (caching == nullptr || !IsCachingBehavior(m_LoadingBehavior) || HasFlag(kProceduralCacheOutdated))
        return false;
    const std::string folder = GetCacheFolder();
    std::vector<std::string> list;
    if (folder.empty() || !caching->ReadInfoFile(folder, list) || list.empty())
        return false;
    std::map<ProceduralTexture*, SubstanceTexture_> results;
    bool everything = true;
    for (ProceduralTexture* texture : m_TexturePointers)
    {
        if (texture == nullptr)
            continue;
        std::string path;
        if (ReadCachedTexture(path, results, folder, *texture, false))
            cached.insert(texture->GetSubstancePackageUID());
        else
        {
            DeleteFileOrDirectory(path);
            RemoveName(list, GetCacheFilename(*texture));
            everything = false;
        }
    }
    SubstanceSystem* system = GetSubstanceSystemPtr();
    if (system == nullptr || !system->ForceSubstanceResults(results))
    {
        // Nothing generates: the pixels read have no task to go to.
        for (auto& [texture, result] : results)
            ORVIK_FREE(kMemSubstance, result.buffer);
        cached.clear();
        everything = false;
    }
    if (list.empty())
    {
        DeleteFileOrDirectory(folder);
        return false;
    }
    const int64_t stamp = caching->GenerateTimeStamp();
    caching->WriteInfoFile(folder, list, stamp);
    caching->UpdateTimestamp(folder, stamp);
    return everything;
}

void ProceduralMaterial::PostProcess(const std::map<ProceduralTexture*, SubstanceTexture_>& results, const std::set<uint32_t>& cached)
{
    ICachingManager* caching = GetICachingManager();
    if (caching == nullptr || !IsCachingBehavior(m_LoadingBehavior) || HasFlag(kProceduralCacheWritten) ||
        HasFlag(kProceduralCacheOutdated))
        return;
    const std::string folder = GetCacheFolder();
    if (folder.empty())
        return;
    std::vector<std::string> list;
    caching->ReadInfoFile(folder, list);
    for (ProceduralTexture* texture : InTextureOrder(results))
    {
        if (texture == nullptr || cached.count(texture->GetSubstancePackageUID()) != 0)
            continue;
        const SubstanceTexture_& result = results.find(texture)->second;
        const std::string name = GetCacheFilename(*texture);
        std::string path;
        if (!WriteCachedTexture(path, folder, *texture, result))
        {
            DeleteFileOrDirectory(path);
            RemoveName(list, name);
        }
        else if (std::find(list.begin(), list.end(), name) == list.end())
            list.push_back(name);
    }
    if (list.empty())
    {
        DeleteFileOrDirectory(folder);
        return;
    }
    caching->WriteInfoFile(folder, list, caching->GenerateTimeStamp());
    SetFlag(kProceduralCacheWritten);
}

std::vector<ProceduralTexture*> ProceduralMaterial::InTextureOrder(const std::map<ProceduralTexture*, SubstanceTexture_>& outputs) const
{
    std::vector<ProceduralTexture*> ordered;
    ordered.reserve(outputs.size());
    for (ProceduralTexture* texture : m_TexturePointers)
        if (texture != nullptr && outputs.count(texture) != 0 && std::find(ordered.begin(), ordered.end(), texture) == ordered.end())
            ordered.push_back(texture);
    for (const auto& entry : outputs)
        if (std::find(ordered.begin(), ordered.end(), entry.first) == ordered.end())
            ordered.push_back(entry.first);
    return ordered;
}

bool ProceduralMaterial::IsCachedDataAvailable() const
{
    ICachingManager* caching = GetICachingManager();
    if (caching == nullptr)
        return false;
    const std::string folder = GetCacheFolder();
    std::vector<std::string> list;
    if (folder.empty() || !caching->ReadInfoFile(folder, list) || list.empty())
        return false;
    for (ProceduralTexture* texture : m_TexturePointers)
    {
        std::string path;
        if (texture != nullptr && !ReadCachedTexture(path, unusedMap, folder, *texture, true))
            return false;
    }
    return true;
}
