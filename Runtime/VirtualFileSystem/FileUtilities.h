// File helpers over the file system's entries, and forwarders to the
// process-wide file system's folders.
#pragma once

#include <cstddef>
#include <string>

#include "Runtime/Utilities/DateTime.h"

// True when the path has no slash or the text before its last slash names an
// existing folder.
bool IsParentDirectoryCreated(const std::string& path);
// Refuses a target whose parent folder is missing, and a target that is an
// existing folder unless only the letter case differs (a rename onto itself).
bool MoveFileOrDirectory(const std::string& from, const std::string& to);
// prefix + a new GUID's 32 digits, such that nothing exists at that path.
std::string GetUniqueTempPath(const std::string& prefix);
std::string GetUniqueTempPathInProject();
// Whether a file can be created (and is deleted again) at a unique path with
// the given prefix.
bool IsDirectoryWritable(const std::string& prefix);
// The rest of the path after the current directory and a slash (compared in
// small letters); empty when the path is not under the current directory.
std::string GetProjectRelativePath(const std::string& path);
DateTime GetContentModificationDate(const std::string& path);
bool SetContentModificationDateToCurrentTime(const std::string& path);
// The link's target path, or the path unchanged when it is no resolvable link.
std::string ResolveSymlinks(const std::string& path);
bool IsSymlink(const std::string& path);
// Empty names, hidden names, "cvs", backups ("~") and ".tmp" files.
bool ShouldIgnoreFile(const char* name, size_t length);

std::string GetApplicationPath();
void SetApplicationPath(const std::string& path);
std::string GetApplicationFolder();
std::string GetApplicationContentsPath();
std::string GetApplicationManagedPath();
std::string GetUserAppDataFolder();
std::string GetUserAppCacheFolder();
std::string GetUserConfigFolder();
