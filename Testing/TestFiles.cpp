/*
 * Small helpers over stdio and POSIX calls that report failure through their return value and
 * leave it to the test to react.
 */
#include "Testing/TestFiles.h"

#include <cstdio>
#include <cstdlib>
#include <sys/stat.h>

#include "Testing/TestSupport.h"

std::string ScratchFolder(const std::string& name)
{
    const std::string folder = GetTestHome() + "/" + name;
    // The result is ignored so that an existing folder is reused. Only the last level is made, so
    // a name with several levels needs its parents first.
    mkdir(folder.c_str(), 0755);
    return folder;
}

std::string MakeTempFolder(const std::string& base, const char* name)
{
    std::string pattern = base + "/" + name + "-XXXXXX";
    // mkdtemp replaces the X characters in place, so pattern then holds the real name.
    if (mkdtemp(&pattern[0]) == nullptr)
        return std::string();
    return pattern;
}

bool WriteFileContent(const std::string& path, const std::string& content)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        return false;
    const bool written = content.empty() || std::fwrite(content.data(), 1, content.size(), file) == content.size();
    // fclose comes first in the expression so that the file is closed even after a short write. It
    // also reports errors that appear only when buffered data is flushed.
    return std::fclose(file) == 0 && written;
}

std::string ReadFileContent(const std::string& path)
{
    std::string content;
    FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr)
        return content;
    char buffer[4096];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof(buffer), file)) > 0)
        content.append(buffer, got);
    std::fclose(file);
    return content;
}

bool PathExists(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}
