#include "Runtime/Misc/ApplicationDataPaths.h"

#include <cstdlib>

#include "PlatformDependent/Linux/Foundation/SystemInfo.h"
#include "Runtime/Misc/Player.h"
#include "Runtime/Settings/PlayerSettings.h"
#include "Runtime/VirtualFileSystem/FileUtilities.h"
#include "Runtime/VirtualFileSystem/FileVFS.h"
#include "Runtime/Utilities/PathNameUtility.h"

namespace
{
// As the C locale classifies: letters, digits and " \t\n\v\f\r".
bool IsLegalPathNameCharacter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ' ' || (c >= '\t' && c <= '\r');
}

// Whether the appendix names a folder of the game's own below a base. Empty
// company and product names (or names of "." only) would otherwise make the
// shared base folder itself the game's folder.
bool NamesOwnFolder(const std::string& appendix)
{
    bool ownComponent = false;
    size_t start = 0;
    while (start <= appendix.size())
    {
        size_t end = appendix.find('/', start);
        if (end == std::string::npos)
            end = appendix.size();
        const std::string component = appendix.substr(start, end - start);
        if (component == "..")
            return false;
        if (!component.empty() && component != ".")
            ownComponent = true;
        start = end + 1;
    }
    return ownComponent;
}

// The legacy folder when it exists, else the one named by the identifier.
std::string ApplicationSpecificFolderBelow(const std::string& base)
{
    const std::string legacyAppendix = GetApplicationSpecificDataPathAppendix(true);
    if (NamesOwnFolder(legacyAppendix))
    {
        std::string legacy = AppendPathName(base, legacyAppendix);
        if (IsDirectoryCreated(legacy))
            return legacy;
    }
    return AppendPathName(base, GetApplicationSpecificDataPathAppendix(false));
}
} // namespace

void ConvertToLegalPathNameBroken(std::string& name)
{
    // Walk backwards so that each test sees the character as it was before.
    for (size_t k = name.size() >= 2 ? name.size() - 1 : 0; k-- > 0;)
    {
        if (!IsLegalPathNameCharacter(name[k]))
            name[k + 1] = '_';
    }
}

void ConvertToLegalPathNameCorrectly(std::string& name)
{
    for (char& c : name)
    {
        if (!IsLegalPathNameCharacter(c))
            c = '_';
    }
}

std::string GetApplicationSpecificDataPathAppendix(bool legacyNaming)
{
    if (!legacyNaming)
        return GetMainBundleIdentifier();
    std::string company;
    std::string product;
    if (PlayerSettings* settings = GetPlayerSettingsPtr())
    {
        company = settings->companyName;
        product = settings->productName;
    }
    ConvertToLegalPathNameBroken(company);
    ConvertToLegalPathNameBroken(product);
    return AppendPathName(company, product);
}

std::string GetAppDataPath()
{
    return AppendPathName(GetApplicationPath(), "Contents");
}

std::string GetStreamingAssetsPath()
{
    return AppendPathName(SelectDataFolder(), "StreamingAssets");
}

std::string GetPersistentDataPathApplicationSpecific()
{
    const std::string base = systeminfo::GetPersistentDataPath();
    if (base.empty())
        return std::string();

    // Folders that older players used.
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] != '\0')
    {
        const std::string caches = AppendPathName(home, "Library/Caches");
        for (bool legacyNaming : {true, false})
        {
            const std::string appendix = GetApplicationSpecificDataPathAppendix(legacyNaming);
            if (!NamesOwnFolder(appendix))
                continue;
            std::string older = AppendPathName(caches, appendix);
            if (IsDirectoryCreated(older))
                return older;
        }
    }

    std::string path = ApplicationSpecificFolderBelow(base);
    return CreateDirectoryRecursive(path) ? path : std::string();
}

std::string GetTemporaryCachePathApplicationSpecific()
{
    const std::string base = systeminfo::GetTemporaryCachePath();
    if (base.empty())
        return std::string();
    std::string path = ApplicationSpecificFolderBelow(base);
    return CreateDirectoryRecursive(path) ? path : std::string();
}
