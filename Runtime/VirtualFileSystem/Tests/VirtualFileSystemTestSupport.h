// Small helpers shared by the file-system tests.
#pragma once

#include <string>

#include "Runtime/VirtualFileSystem/FileSystem.h"
#include "Testing/TestFiles.h"

namespace vfstest
{
// Writes text through the file system with the given permission.
inline bool WriteThrough(const std::string& path, const std::string& text, FilePermission permission = kWritePermission)
{
    FileAccessor file;
    uint64_t written = 0;
    return file.Open(path.c_str(), permission) && file.Write(text.size(), text.data(), written) && written == text.size() && file.Close();
}

// The whole file read through the file system; "<unreadable>" when it cannot be opened.
inline std::string ReadThrough(const std::string& path)
{
    FileAccessor file;
    if (!file.Open(path.c_str(), kReadPermission))
        return "<unreadable>";
    std::string text(static_cast<size_t>(file.Size()), '\0');
    uint64_t got = 0;
    if (!text.empty())
        file.Read(0, text.size(), &text[0], got);
    text.resize(static_cast<size_t>(got));
    return text;
}
} // namespace vfstest
