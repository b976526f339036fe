// The everyday file helpers. Every path is bound through the virtual file
// system, so these work on every mounted handler, not only on the disk.
#pragma once

#include <cstddef>
#include <cstdint>
#include <set>
#include <string>

#include "Runtime/Utilities/dynamic_array.h"

// True when the folder exists already or was created together with any
// missing parents; false when a file stands in its place or a creation fails.
bool CreateDirectoryRecursive(const std::string& path);
// Creates the last component only; its parent must exist. True when the
// folder exists already.
bool CreateDirectory(const std::string& path);
// The path is made absolute against the current directory first.
bool IsDirectoryCreated(const std::string& path);
// A file (not a folder) exists at the absolute path.
bool IsFileCreated(const std::string& path);
// A file or folder exists.
bool IsPathCreated(const std::string& path);
bool isHiddenFile(const std::string& path);
// Another party holds the file, or a file of the folder.
bool IsFileOrDirectoryInUse(const std::string& path);
bool IsAbsoluteFilePath(const std::string& path);
std::string PathToAbsolutePath(const std::string& path);
// Inserts each member's full path; true even when the folder cannot be listed.
bool GetFolderContentsAtPath(const std::string& path, std::set<std::string>& paths);
bool GetDeepFolderContentsAtPath(const std::string& path, std::set<std::string>& paths);
// Length of the file in bytes; 0 when it cannot be read.
size_t GetFileLength(const std::string& path);
bool SetFileFlags(const std::string& path, uint32_t mask, uint32_t flags);
// Reads up to size bytes at the position; false when the file cannot be
// opened or read at that position. A read that ends early succeeds with fewer
// bytes on the local disk.
bool ReadFromFile(const std::string& path, void* buffer, uint64_t position, uint64_t size);
// The whole file; on failure the array is emptied (left alone when the file
// cannot be opened).
bool ReadBufferFromFile(dynamic_array<uint8_t>& buffer, const std::string& path);
bool ReadStringFromFile(std::string& data, const std::string& path);
// Creates or empties the file and writes the bytes.
bool WriteBytesToFile(const void* data, size_t size, const std::string& path);
// Creates an empty file in an existing folder.
bool CreateFile(const std::string& path, int = 0, int = 0);
bool DeleteFile(const std::string& path);
bool DeleteFileOrDirectory(const std::string& path);
// Renames within one handler, else copies (replacing the destination) and
// deletes the source. Refuses a folder as source.
bool MoveReplaceFile(const std::string& source, const std::string& destination);
// Raises the process's open-file limits to 10240.
void SetupFileLimits();
// The file system's current directory (empty until the player sets it).
std::string GetCurrentDirectory();
