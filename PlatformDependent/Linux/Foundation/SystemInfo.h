// Facts about the machine the player runs on, read from procfs, sysfs,
// sysconf and uname.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace systeminfo
{
// "Linux <major>.<minor>.<fix>" from the kernel release (uname), e.g. "Linux 6.1.0".
std::string GetOperatingSystem();
// major * 100 + minor * 10 + fix of the kernel release (6.1.0 gives 610).
int GetOperatingSystemNumeric();
// "Linux".
std::string GetDeviceSystemName();
// The same text as GetOperatingSystem().
std::string GetDeviceSystemVersion();
// The processor's model name with runs of white space collapsed, or "Unknown".
std::string GetProcessorType();
// The processor's highest frequency in MHz, or 0 when unknown.
int GetProcessorSpeed();
// Processors online.
int GetProcessorCount();
// Processors the process may run on (its affinity mask), or 1 when unknown.
int GetNumberOfCores();
// GetNumberOfCores() as the first call found it, kept for the process's life:
// what the engine's worker pools are sized by (no system call after the first).
int GetWorkerProcessorCount();
// Physical memory in megabytes, or 0 when unknown.
int GetPhysicalMemoryMB();
// 0: not measured on this platform.
int GetUsedVirtualMemoryMB();
// (executable size + sizes of the loaded libraries) / 1 MiB.
int GetExecutableSizeMB();

// $HOME joined with "Library/Application Support"; empty when HOME is unset or empty.
std::string GetPersistentDataPath();
// The value of TMPDIR; empty when it is unset.
std::string GetTemporaryCachePath();

// The engine's language value for the user's first language (LANGUAGE, then
// LC_ALL, LC_MESSAGES, LANG), read once; 42 for any other or none.
int GetSystemLanguage();
// The language value for a locale or language name ("pt_BR.UTF-8" gives 28).
int GetLanguageFromLocaleName(const char* name);

// The SHA-1 of the machine-id file in hexadecimal (never the id itself), read once;
// empty when there is no machine id.
std::string GetDeviceUniqueIdentifier();
// The host name, read once.
std::string GetDeviceName();
// The machine's product name (DMI), else the hardware name from uname; read once.
std::string GetDeviceModel();
// The first non-loopback interface's hardware address "xx:xx:xx:xx:xx:xx", or empty.
std::string GetMacAddress();

// Collapses every run of white space to its last character.
std::string CollapseWhiteSpace(const std::string& text);
// major * 100 + minor * 10 + fix of a release text such as "6.1.0-18-amd64".
int ParseReleaseNumbers(const char* release, int& major, int& minor, int& fix);
} // namespace systeminfo

// The executable's path (/proc/self/exe).
std::string GetApplicationExecutablePath();
// The size in bytes from stat, or -1.
int64_t GetApplicationExecutableFileSize();
int64_t GetFileSize(const std::string& path);
// The files of every loaded shared object in load order, without the executable.
std::vector<std::string> GetLoadedDylibs();
// The sum of their sizes; one that cannot be read counts 0.
int64_t GetLoadedDylibFileSize();
