// The interface through which the procedural materials' texture cache reaches
// the download cache's caching manager; published by the player core at
// start-up. Null while it is absent: then nothing is cached.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class ICachingManager
{
public:
    virtual ~ICachingManager() {}
    // The current cache's folder of that name (made when `create` is set);
    // empty when caching is disabled.
    virtual std::string GetCurrentCacheFolder(const std::string& name, bool create)
    {
        (void)name, (void)create;
        return std::string();
    }
    // Evicts until the bytes fit; false when there is no room.
    virtual bool FreeSpace(uint64_t bytes)
    {
        (void)bytes;
        return false;
    }
    virtual void UpdateTimestamp(const std::string& folder, int64_t time) { (void)folder, (void)time; }
    // The file names the folder's information file lists; false (and an
    // empty list) when there is none.
    virtual bool ReadInfoFile(const std::string& folder, std::vector<std::string>& names)
    {
        (void)folder;
        names.clear();
        return false;
    }
    // Writes the list with the time stamp; the bytes written, 0 on failure.
    virtual int WriteInfoFile(const std::string& folder, const std::vector<std::string>& names, int64_t time)
    {
        (void)folder, (void)names, (void)time;
        return 0;
    }
    virtual int64_t GenerateTimeStamp() { return 0; }
};

ICachingManager* GetICachingManager();
// Stores the interface (null on cleanup); the player core keeps ownership.
void SetICachingManager(ICachingManager* value);
