#include "Runtime/VirtualFileSystem/AssetBundleFileSystem/AssetBundleFileSystem.h"

#include <atomic>
#include <cstring>
#include <mutex>

#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"
#include "Runtime/VirtualFileSystem/ArchiveFileSystem/ArchiveFileSystem.h"
#include "Runtime/VirtualFileSystem/FileSystem.h"
#include "Runtime/VirtualFileSystem/LocalFileSystem/LocalFileSystemHandler.h"

namespace
{
const char* const kAssetBundleRootPath = "archive:/";

std::atomic<AssetBundleFileSystem*> s_AssetBundleFileSystem{nullptr};
std::mutex s_CreateMutex;

RegisterRuntimeInitializeAndCleanup s_ArchiveRedirectCleanup(nullptr, ArchiveRedirectFileSystemStaticDestroy, 0);
} // namespace

AssetBundleFileSystem* GetAssetBundleFileSystem()
{
    AssetBundleFileSystem* fileSystem = s_AssetBundleFileSystem.load(std::memory_order_acquire);
    if (fileSystem != nullptr)
        return fileSystem;
    std::lock_guard<std::mutex> lock(s_CreateMutex);
    fileSystem = s_AssetBundleFileSystem.load(std::memory_order_relaxed);
    if (fileSystem == nullptr)
    {
        fileSystem = ORVIK_NEW(AssetBundleFileSystem, kMemFile)(kAssetBundleRootPath);
        s_AssetBundleFileSystem.store(fileSystem, std::memory_order_release);
    }
    return fileSystem;
}

void ArchiveRedirectFileSystemStaticDestroy()
{
    std::lock_guard<std::mutex> lock(s_CreateMutex);
    AssetBundleFileSystem* fileSystem = s_AssetBundleFileSystem.exchange(nullptr, std::memory_order_acq_rel);
    if (fileSystem != nullptr)
        ORVIK_DELETE(fileSystem, kMemFile);
}

AssetBundleFileSystem::AssetBundleFileSystem(const char* root) : m_ArchiveFileSystem(nullptr), m_Root(root ? root : ""), m_Mounted(false)
{
    m_Redirects.set_empty_key(std::string());
    m_Redirects.set_deleted_key(std::string("<>"));
}

AssetBundleFileSystem::~AssetBundleFileSystem()
{
    Mutex::AutoLock lock(m_Mutex);
    if (m_Mounted && FileSystemIsMounted())
        GetFileSystem().UnmountHandler(this);
    m_Mounted = false;
    if (m_ArchiveFileSystem != nullptr)
        ORVIK_DELETE(m_ArchiveFileSystem, kMemFile);
}

const char* AssetBundleFileSystem::GetRelativeFileSystemPath(const char* path) const
{
    return SkipPathPrefix(path, m_Root.c_str(), m_Root.size(), true);
}

void AssetBundleFileSystem::MountLocked()
{
    if (m_Mounted)
        return;
    GetFileSystem().MountHandler(this);
    m_Mounted = true;
}

void AssetBundleFileSystem::TryUnmountLocked()
{
    if (m_ArchiveFileSystem != nullptr && !m_ArchiveFileSystem->HasMountedArchives())
        ORVIK_DELETE(m_ArchiveFileSystem, kMemFile);
    if (m_Mounted && m_Redirects.empty() && m_ArchiveFileSystem == nullptr)
    {
        GetFileSystem().UnmountHandler(this);
        m_Mounted = false;
    }
}

void AssetBundleFileSystem::EnsureArchiveHandlerLocked()
{
    if (m_ArchiveFileSystem == nullptr)
        m_ArchiveFileSystem = ORVIK_NEW(ArchiveFileSystem, kMemFile)(m_Root.c_str());
}

void AssetBundleFileSystem::AddPath(const char* path, const char* targetPath)
{
    if (path == nullptr || targetPath == nullptr)
        return;
    Mutex::AutoLock lock(m_Mutex);
    MountLocked();
    m_Redirects[GetRelativeFileSystemPath(path)] = targetPath;
}

void AssetBundleFileSystem::RemovePath(const char* path)
{
    Mutex::AutoLock lock(m_Mutex);
    if (path != nullptr)
        m_Redirects.erase(std::string(GetRelativeFileSystemPath(path)));
    TryUnmountLocked();
}

bool AssetBundleFileSystem::AddArchive(ArchiveFileSystemStorage* storage)
{
    Mutex::AutoLock lock(m_Mutex);
    MountLocked();
    EnsureArchiveHandlerLocked();
    const bool mounted = m_ArchiveFileSystem->MountArchive(storage);
    if (!mounted)
        TryUnmountLocked();
    return mounted;
}

bool AssetBundleFileSystem::AddArchive(const char* archivePath)
{
    Mutex::AutoLock lock(m_Mutex);
    MountLocked();
    EnsureArchiveHandlerLocked();
    const bool mounted = m_ArchiveFileSystem->MountArchive(archivePath, nullptr);
    if (!mounted)
        TryUnmountLocked();
    return mounted;
}

void AssetBundleFileSystem::RemoveArchive(ArchiveFileSystemStorage* storage)
{
    Mutex::AutoLock lock(m_Mutex);
    if (m_ArchiveFileSystem == nullptr)
        return;
    m_ArchiveFileSystem->UnmountArchive(storage);
    TryUnmountLocked();
}

void AssetBundleFileSystem::RemoveArchive(const char* archivePath)
{
    Mutex::AutoLock lock(m_Mutex);
    if (m_ArchiveFileSystem == nullptr)
        return;
    m_ArchiveFileSystem->UnmountArchive(archivePath);
    TryUnmountLocked();
}

void AssetBundleFileSystem::MountToGlobalFileSystem()
{
    Mutex::AutoLock lock(m_Mutex);
    MountLocked();
}

void AssetBundleFileSystem::TryUnmountFromGlobalFileSystem()
{
    Mutex::AutoLock lock(m_Mutex);
    TryUnmountLocked();
}

bool AssetBundleFileSystem::IsMounted() const
{
    Mutex::AutoLock lock(m_Mutex);
    return m_Mounted;
}

bool AssetBundleFileSystem::HasArchiveHandler() const
{
    Mutex::AutoLock lock(m_Mutex);
    return m_ArchiveFileSystem != nullptr;
}

bool AssetBundleFileSystem::CanHandle(const char* path)
{
    return path != nullptr && std::strncmp(path, m_Root.c_str(), m_Root.size()) == 0;
}

std::string AssetBundleFileSystem::ToAbsolute(const char* path)
{
    if (path == nullptr)
        return m_Root;
    return IsAbsoluteFilePath(path) ? std::string(path) : AppendPathName(m_Root, path);
}

bool AssetBundleFileSystem::IsAbsoluteFilePath(const char* path)
{
    return CanHandle(path);
}

void AssetBundleFileSystem::InitializeFileEntry(FileEntryData& entry)
{
    std::string target;
    {
        Mutex::AutoLock lock(m_Mutex);
        auto it = m_Redirects.find(std::string(GetRelativeFileSystemPath(entry.m_Path)));
        if (it == m_Redirects.end())
        {
            if (m_ArchiveFileSystem != nullptr)
            {
                m_ArchiveFileSystem->InitializeFileEntry(entry);
                return;
            }
        }
        else
            target = it->second;
    }
    FileSystem& fileSystem = GetFileSystem();
    if (target.empty())
    {
        fileSystem.LocalFileSystem()->InitializeFileEntry(entry);
        return;
    }
    CopyPathCut(entry.m_Path, target.c_str());
    FileSystemHandler* handler = fileSystem.GetHandlerForPath(entry.m_Path);
    // A target under the root again would bind through this handler without
    // end: it is served by the archives, else the disk, as it stands.
    if (handler == this)
    {
        Mutex::AutoLock lock(m_Mutex);
        if (m_ArchiveFileSystem != nullptr)
        {
            m_ArchiveFileSystem->InitializeFileEntry(entry);
            return;
        }
        handler = fileSystem.LocalFileSystem();
    }
    handler->InitializeFileEntry(entry);
}
