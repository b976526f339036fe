// Native libraries loaded by path, cached so that each path is opened once.
// Main-thread state.
#pragma once

#include <string>

// The path with the platform's shared-library extension appended.
std::string GetPathWithPlatformSpecificDllExtension(const std::string& path);

// The cached handle, or the newly opened one; null (without a message) when
// the library cannot be opened.
void* LoadDynamicLibrary(const std::string& path);
// The symbol's address, or null with a logged error.
void* LookupSymbol(void* library, const std::string& name);
void* LoadAndLookupSymbol(const std::string& path, const std::string& name);
// Pairs of (symbol name, void** target) ended by a null name. Fills the
// targets in order and stops with false at the first missing symbol (its
// target is set to null, later targets are untouched).
bool LoadAndLookupSymbols(const char* path, ...);
void UnloadDynamicLibrary(void* handle);
void UnloadDynamicLibrary(const std::string& path);
