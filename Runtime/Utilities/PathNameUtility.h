// Path names inside the engine: "/" is the separator on every platform, and a
// path's extension is the text after the last dot of its last component.
// None of these functions touches the disk.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

// b when a is empty, a when b is empty, else a and b joined by exactly one
// slash (one is inserted or, when both have one, dropped).
std::string AppendPathName(const std::string& a, const std::string& b);
std::string PlatformAppendPathName(const std::string& a, const std::string& b);
// path + "." + extension, or the path unchanged when the extension is empty.
std::string AppendPathNameExtension(const std::string& path, const std::string& extension);

// The text after the last dot when no slash follows it; else empty.
std::string GetPathNameExtension(const std::string& path);
// Pointer into text (text + length when there is no extension).
const char* GetPathNameExtension(const char* text, size_t length);
// The path up to its last dot when that dot follows the last slash.
std::string DeletePathNameExtension(const std::string& path);

// The text after the last slash (the whole path when it has none).
std::string GetLastPathNameComponent(const std::string& path);
std::string PlatformGetLastPathNameComponent(const std::string& path);
const char* GetLastPathNameComponent(const char* text, size_t length);
// The text before the last slash; empty when there is no slash.
std::string DeleteLastPathNameComponent(const std::string& path);
std::string PlatformDeleteLastPathNameComponent(const std::string& path);
// The text after the first slash; empty when there is no slash.
std::string DeleteFirstPathNameComponent(const std::string& path);

// The pieces between separators; empty pieces are left out.
std::vector<std::string> FindSeparatedPathComponents(const char* text, size_t length, char separator);

// Drops a single leading slash before a name ("/a" -> "a"); "/" and "//a" stay.
std::string StandardizePathName(const std::string& path);
// False for an empty path or when any component starts with a dot.
bool IsPathNameVisible(const std::string& path);
// The path begins with the prefix (ASCII letters compared without case) and
// the match ends at a component boundary.
bool StartsWithPath(const std::string& path, const std::string& prefix);
// With atStart, skips the prefix when the text begins with it; otherwise skips
// past its first occurrence anywhere. Then skips any slashes. Returns a
// pointer into text (a zero-terminated string).
const char* SkipPathPrefix(const char* text, const char* prefix, size_t prefixLength, bool atStart);

// Backslashes become slashes, in place.
void ConvertSeparatorsToOrvik(char* text);
// Nothing to do: the slash is this platform's separator.
void ConvertSeparatorsToPlatform(char* text);

// Turns a URL-like path into one file-name-safe string ("a:/b//c d?x" ->
// "a_3a-b-c d"); DecodePath turns "_xx" groups back into bytes.
std::string EncodePath(const std::string& text);
std::string DecodePath(const std::string& text);
