// Files and folders of tests, read and written with the C library alone (not
// through the engine's file system, which the tests check).
#pragma once

#include <string>

// The folder "<test HOME>/<name>", made when missing.
std::string ScratchFolder(const std::string& name);
// A new folder "<base>/<name>-XXXXXX" of its own; empty when it cannot be made.
std::string MakeTempFolder(const std::string& base, const char* name);
// Replaces the file's content; false when it cannot be written.
bool WriteFileContent(const std::string& path, const std::string& content);
// The whole file; empty when it cannot be read.
std::string ReadFileContent(const std::string& path);
bool PathExists(const std::string& path);
