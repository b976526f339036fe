// Fuzzes asset-bundle creation from memory: the container is decompressed
// through a web stream, its serialized files registered and the bundle object
// found; a bundle that loads is queried and unloaded with its objects. The
// streams' files may hold 16 MiB at most. No memory file, registration or
// mount may stay behind.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "Fuzz/FuzzSupport.h"
#include "Runtime/Misc/AssetBundle.h"
#include "Runtime/Misc/AssetBundleManager.h"
#include "Runtime/Misc/AssetBundleUtility.h"
#include "Runtime/Misc/WebStreamFileStream.h"
#include "Runtime/Serialize/PathNamePersistentManager.h"
#include "Runtime/VirtualFileSystem/FileVFS.h"
#include "Runtime/VirtualFileSystem/AssetBundleFileSystem/AssetBundleFileSystem.h"
#include "Runtime/VirtualFileSystem/FileSystem.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (InitializeFuzzEngine(kFuzzWithClasses))
    {
        InitPathNamePersistentManager();
        GetFileSystem().MountMemoryFileSystem();
        SetWebStreamWriteLimit(16u << 20);
    }
    AssetBundle* bundle = ExtractAssetBundle(data, int(size), true);
    if (bundle != nullptr)
    {
        std::vector<std::string> names;
        GetAllAssetNamesFromAssetBundle(*bundle, names);
        for (const std::string& name : names)
            bundle->GetPathRange(name);
        LoadMainObjectFromAssetBundle(*bundle);
        UnloadAssetBundle(*bundle, true);
    }
    std::set<std::string> left;
    GetDeepFolderContentsAtPath("mem:/", left);
    if (!left.empty() || GetAssetBundleManager().GetRegisteredCount() != 0 || GetAssetBundleFileSystem()->IsMounted() ||
        GetWebStreamBytesHeld() != 0)
    {
        std::fprintf(stderr, "fuzz_bundle: a bundle left files, a registration or a mount behind\n");
        std::abort();
    }
    return 0;
}
