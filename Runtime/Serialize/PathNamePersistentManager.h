// The player's persistent manager: streams are named by path, looked up
// without regard to the case of ASCII letters; the path as first given is the
// one reported.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "Runtime/Serialize/PersistentManager.h"

class PathNamePersistentManager : public PersistentManager
{
public:
    explicit PathNamePersistentManager(int cacheCount);
    ~PathNamePersistentManager() override;

    int InsertFileIdentifierInternal(const FileIdentifier& file, bool create) override;
    int InsertPathNameInternal(const std::string& path, bool create) override;
    std::string PathIDToPathNameInternal(int pathID) override;
    FileIdentifier PathIDToFileIdentifierInternal(int pathID) override;

private:
    std::map<std::string, int> m_PathToStreamID;
    std::vector<std::string> m_StreamIDToPath;
};
