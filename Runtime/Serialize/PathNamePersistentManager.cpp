/*
 * Numbers paths in the order they are first inserted and maps each number back to its path. A path
 * ID indexes m_StreamIDToPath here and the stream arrays of the base class, so an insertion has to
 * extend both together.
 */
#include "Runtime/Serialize/PathNamePersistentManager.h"

PathNamePersistentManager::PathNamePersistentManager(int cacheCount) : PersistentManager(cacheCount) {}

PathNamePersistentManager::~PathNamePersistentManager() = default;

int PathNamePersistentManager::InsertFileIdentifierInternal(const FileIdentifier& file, bool create)
{
    return InsertPathNameInternal(file.pathName, create);
}

int PathNamePersistentManager::InsertPathNameInternal(const std::string& path, bool create)
{
    // Only the lookup key is lowercased, so "Data/A" and "data/a" share one path ID.
    std::string key = path;
    for (char& c : key)
    {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    std::map<std::string, int>::const_iterator found = m_PathToStreamID.find(key);
    if (found != m_PathToStreamID.end())
        return found->second;
    // Without create an unknown path adds nothing and yields -1.
    if (!create)
        return -1;
    const int pathID = static_cast<int>(m_StreamIDToPath.size());
    m_PathToStreamID.insert(std::make_pair(key, pathID));
    m_StreamIDToPath.push_back(path);
    AddStream();
    return pathID;
}

std::string PathNamePersistentManager::PathIDToPathNameInternal(int pathID)
{
    if (pathID < 0 || static_cast<size_t>(pathID) >= m_StreamIDToPath.size())
        return std::string();
    return m_StreamIDToPath[pathID];
}

FileIdentifier PathNamePersistentManager::PathIDToFileIdentifierInternal(int pathID)
{
    // Only the path is known here; type and GUID keep their defaults.
    FileIdentifier identifier;
    identifier.pathName = PathIDToPathNameInternal(pathID);
    return identifier;
}
