/*
 * Answers questions about the system, processor, memory, identity and loaded files, mostly by
 * reading the kernel's text files or calling libc afresh. A source that cannot be read gives an
 * empty text, 0, 1 or another fixed fallback rather than an error. The language, identifier, host
 * name and model are found once under a shared mutex and then kept. The size functions at the end
 * build on each other: the loaded objects are listed, each file is measured, and the executable is
 * added separately.
 */
#include "PlatformDependent/Linux/Foundation/SystemInfo.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ifaddrs.h>
#include <link.h>
#include <linux/if_packet.h>
#include <mutex>
#include <net/if.h>
#include <sched.h>
#include <sys/stat.h>
#include <sys/utsname.h>
#include <unistd.h>

#include "PlatformDependent/Linux/Foundation/MessageDigest.h"

namespace
{
// The first line of a small text file without its line break; empty when unreadable.
std::string ReadFirstLine(const char* path)
{
    std::string line;
    if (FILE* file = std::fopen(path, "r"))
    {
        char buffer[1024];
        // One fgets call reads at most 1023 characters, so a longer line is cut there.
        if (std::fgets(buffer, sizeof(buffer), file) != nullptr)
            line = buffer;
        std::fclose(file);
    }
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
        line.pop_back();
    return line;
}

// The value of the first "<field>\t: value" line of /proc/cpuinfo.
std::string CpuInfoField(const char* field)
{
    std::string value;
    FILE* file = std::fopen("/proc/cpuinfo", "r");
    if (file == nullptr)
        return value;
    char line[1024];
    const size_t length = std::strlen(field);
    while (std::fgets(line, sizeof(line), file) != nullptr)
    {
        // This compares only the start of the line, which "model" would also pass on "model name";
        // the white space test below turns such longer names away.
        if (std::strncmp(line, field, length) != 0)
            continue;
        const char* colon = std::strchr(line + length, ':');
        if (colon == nullptr)
            continue;
        // Only white space may stand between the field's name and the colon.
        bool named = true;
        for (const char* c = line + length; c < colon; ++c)
            named = named && (*c == ' ' || *c == '\t');
        if (!named)
            continue;
        value = colon + 1;
        while (!value.empty() && std::isspace(static_cast<unsigned char>(value.back())))
            value.pop_back();
        size_t start = 0;
        while (start < value.size() && value[start] == ' ')
            ++start;
        value.erase(0, start);
        break;
    }
    std::fclose(file);
    return value;
}

// Guards the cached values below. It is not recursive, so a function holding it must not call
// another that takes it.
std::mutex s_CacheMutex;
} // namespace

namespace systeminfo
{
// Reads up to three numbers separated by dots and stops at the first thing that does not fit,
// leaving the remaining parts 0. "6.1.0-18-amd64" gives 6, 1 and 0, so 610; "5.15.90" gives 500 +
// 150 + 90 = 740, since the parts are weighted and not padded. A null release gives 0.
int ParseReleaseNumbers(const char* release, int& major, int& minor, int& fix)
{
    major = minor = fix = 0;
    int* parts[3] = {&major, &minor, &fix};
    const char* c = release;
    for (int i = 0; i < 3 && c != nullptr; ++i)
    {
        int value = 0;
        bool digits = false;
        // Stops after six digits at most, which keeps both the value and the weighted sum within
        // int.
        while (*c >= '0' && *c <= '9' && value < 100000)
        {
            value = value * 10 + (*c - '0');
            digits = true;
            ++c;
        }
        if (!digits)
            break;
        *parts[i] = value;
        if (*c != '.')
            break;
        ++c;
    }
    return major * 100 + minor * 10 + fix;
}

std::string GetOperatingSystem()
{
    struct utsname name;
    if (uname(&name) != 0)
        return "Linux";
    int major, minor, fix;
    ParseReleaseNumbers(name.release, major, minor, fix);
    char text[64];
    std::snprintf(text, sizeof(text), "Linux %i.%i.%i", major, minor, fix);
    return text;
}

int GetOperatingSystemNumeric()
{
    struct utsname name;
    if (uname(&name) != 0)
        return 0;
    int major, minor, fix;
    return ParseReleaseNumbers(name.release, major, minor, fix);
}

std::string GetDeviceSystemName()
{
    return "Linux";
}

std::string GetDeviceSystemVersion()
{
    return GetOperatingSystem();
}

std::string CollapseWhiteSpace(const std::string& text)
{
    std::string result;
    for (size_t i = 0; i < text.size(); ++i)
    {
        const bool space = std::isspace(static_cast<unsigned char>(text[i])) != 0;
        // A white space character is skipped while another follows, so only the last of a run is
        // copied; a run at the end of the text also leaves one.
        if (space && i + 1 < text.size() && std::isspace(static_cast<unsigned char>(text[i + 1])))
            continue;
        result += text[i];
    }
    return result;
}

std::string GetProcessorType()
{
    std::string brand = CpuInfoField("model name");
    if (brand.empty())
        brand = CpuInfoField("Model"); // ARM boards
    return brand.empty() ? std::string("Unknown") : CollapseWhiteSpace(brand);
}

// The cpufreq file counts in kHz, so 3600000 gives 3600. Without it the current "cpu MHz" value is
// cut to a whole number: "2394.374" gives 2394.
int GetProcessorSpeed()
{
    const std::string maxKHz = ReadFirstLine("/sys/devices/system/cpu/cpu0/cpufreq/cpuinfo_max_freq");
    const long khz = std::atol(maxKHz.c_str());
    if (khz > 0)
        return static_cast<int>(khz / 1000);
    const double mhz = std::atof(CpuInfoField("cpu MHz").c_str());
    // The range is tested before the cast, because converting a double that does not fit in int is
    // undefined.
    return mhz > 0 && mhz < INT_MAX ? static_cast<int>(mhz) : 0;
}

int GetProcessorCount()
{
    const long count = sysconf(_SC_NPROCESSORS_ONLN);
    return count > 0 ? static_cast<int>(count) : 1;
}

int GetNumberOfCores()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof(set), &set) != 0)
        return 1;
    // Counts the processors in the mask, so a process pinned to two of eight gets 2 where
    // GetProcessorCount() gives 8.
    int count = CPU_COUNT(&set);
    return count > 0 ? count : 1;
}

int GetWorkerProcessorCount()
{
    // The static is initialised once even when several threads call together; a later change of
    // affinity is not seen.
    static const int s_Count = GetNumberOfCores();
    return s_Count;
}

int GetPhysicalMemoryMB()
{
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGE_SIZE);
    if (pages <= 0 || pageSize <= 0)
        return 0;
    // Widened before multiplying, since the byte count can exceed a 32-bit long: 4194304 pages of
    // 4096 bytes give 16384.
    return static_cast<int>(static_cast<long long>(pages) * pageSize / (1024 * 1024));
}

int GetUsedVirtualMemoryMB()
{
    return 0;
}

int GetExecutableSizeMB()
{
    // The library list leaves the executable out, so adding it here does not count it twice. The
    // division comes last, so files under 1 MiB still add to the sum.
    int64_t total = GetLoadedDylibFileSize();
    const int64_t executable = GetApplicationExecutableFileSize();
    if (executable > 0)
        total += executable;
    return static_cast<int>(total / 1048576);
}

// The first two letters alone decide, in lower case: "de_AT" and the LANGUAGE list "de:en" both
// give 15, while "C" gives 42. "iw" and "in" are the older codes for "he" and "id" and share their
// values.
int GetLanguageFromLocaleName(const char* name)
{
    static const struct
    {
        const char* prefix;
        int language;
    } kLanguages[] = {
        {"af", 0},  {"ar", 1},  {"eu", 2},  {"be", 3},  {"bg", 4},  {"ca", 5},  {"zh", 6},  {"cs", 7},  {"da", 8},  {"nl", 9},  {"en", 10},
        {"et", 11}, {"fo", 12}, {"fi", 13}, {"fr", 14}, {"de", 15}, {"el", 16}, {"he", 17}, {"iw", 17}, {"hu", 18}, {"is", 19}, {"id", 20},
        {"in", 20}, {"it", 21}, {"ja", 22}, {"ko", 23}, {"lv", 24}, {"lt", 25}, {"no", 26}, {"pl", 27}, {"pt", 28}, {"ro", 29}, {"ru", 30},
        {"hr", 31}, {"sr", 31}, {"sk", 32}, {"sl", 33}, {"es", 34}, {"sv", 35}, {"th", 36}, {"tr", 37}, {"uk", 38}, {"vi", 39},
    };
    if (name == nullptr)
        return 42;
    for (const auto& entry : kLanguages)
    {
        if (std::strncmp(name, entry.prefix, 2) == 0)
            return entry.language;
    }
    return 42;
}

int GetSystemLanguage()
{
    // -1 means not looked up yet. The fallback 42 is stored like any other answer, so later
    // changes to the environment have no effect.
    static int s_Language = -1;
    std::lock_guard<std::mutex> lock(s_CacheMutex);
    if (s_Language != -1)
        return s_Language;
    // The first non-empty of the variables gettext reads, in its order.
    const char* name = nullptr;
    for (const char* variable : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"})
    {
        const char* value = std::getenv(variable);
        if (value != nullptr && value[0] != '\0')
        {
            name = value;
            break;
        }
    }
    s_Language = GetLanguageFromLocaleName(name);
    return s_Language;
}

// The 20 digest bytes become 40 digits, high half first: 0xa5 gives "a5". ReadFirstLine has
// dropped the line break, so the hash covers the id's characters alone.
std::string GetDeviceUniqueIdentifier()
{
    // The cached strings are allocated and never deleted, so they stay readable while other
    // statics are destroyed at exit. A null pointer means not read yet; an empty result is cached
    // too.
    static std::string* s_Identifier = nullptr;
    std::lock_guard<std::mutex> lock(s_CacheMutex);
    if (s_Identifier != nullptr)
        return *s_Identifier;
    std::string id = ReadFirstLine("/etc/machine-id");
    if (id.empty())
        id = ReadFirstLine("/var/lib/dbus/machine-id");
    std::string hex;
    if (!id.empty())
    {
        unsigned char digest[20];
        ComputeSHA1Hash(reinterpret_cast<const unsigned char*>(id.data()), id.size(), digest);
        static const char kDigits[] = "0123456789abcdef";
        for (unsigned char byte : digest)
        {
            hex += kDigits[byte >> 4];
            hex += kDigits[byte & 15];
        }
    }
    s_Identifier = new std::string(hex);
    return hex;
}

std::string GetDeviceName()
{
    static std::string* s_Name = nullptr;
    std::lock_guard<std::mutex> lock(s_CacheMutex);
    if (s_Name == nullptr)
    {
        // The zeroed buffer and the size less one keep the name terminated even if it fills the
        // space given.
        char host[256] = {};
        s_Name = new std::string(gethostname(host, sizeof(host) - 1) == 0 ? host : "");
    }
    return *s_Name;
}

std::string GetDeviceModel()
{
    static std::string* s_Model = nullptr;
    std::lock_guard<std::mutex> lock(s_CacheMutex);
    if (s_Model == nullptr)
    {
        std::string model = ReadFirstLine("/sys/devices/virtual/dmi/id/product_name");
        struct utsname name;
        if (model.empty() && uname(&name) == 0)
            model = name.machine;
        s_Model = new std::string(model);
    }
    return *s_Model;
}

std::string GetMacAddress()
{
    std::string result;
    struct ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0)
        return result;
    for (struct ifaddrs* entry = list; entry != nullptr && result.empty(); entry = entry->ifa_next)
    {
        // getifaddrs may list an interface without an address, so null is tested first. AF_PACKET
        // entries are those that carry the hardware address.
        if (entry->ifa_addr == nullptr || entry->ifa_addr->sa_family != AF_PACKET || (entry->ifa_flags & IFF_LOOPBACK))
            continue;
        const struct sockaddr_ll* link = reinterpret_cast<const struct sockaddr_ll*>(entry->ifa_addr);
        // The format below prints exactly six bytes, so addresses of other lengths are passed
        // over.
        if (link->sll_halen != 6)
            continue;
        const unsigned char* a = link->sll_addr;
        char text[32];
        std::snprintf(text, sizeof(text), "%02x:%02x:%02x:%02x:%02x:%02x", a[0], a[1], a[2], a[3], a[4], a[5]);
        result = text;
    }
    freeifaddrs(list);
    return result;
}
} // namespace systeminfo

std::string GetApplicationExecutablePath()
{
    char path[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", path, sizeof(path) - 1);
    // readlink does not terminate the text, so the string is built from the returned length.
    return length > 0 ? std::string(path, static_cast<size_t>(length)) : std::string();
}

int64_t GetFileSize(const std::string& path)
{
    // stat follows symbolic links, so a library loaded through a link counts with its target's
    // size.
    struct stat st;
    if (path.empty() || stat(path.c_str(), &st) != 0)
        return -1;
    return static_cast<int64_t>(st.st_size);
}

int64_t GetApplicationExecutableFileSize()
{
    return GetFileSize(GetApplicationExecutablePath());
}

namespace
{
int CollectLoadedObject(struct dl_phdr_info* info, size_t, void* data)
{
    // The executable itself comes first, with an empty name; the kernel's
    // virtual object has a name that is no file.
    if (info->dlpi_name != nullptr && info->dlpi_name[0] == '/')
        static_cast<std::vector<std::string>*>(data)->push_back(info->dlpi_name);
    // A non-zero value would end dl_iterate_phdr's walk early.
    return 0;
}
} // namespace

std::vector<std::string> GetLoadedDylibs()
{
    std::vector<std::string> paths;
    dl_iterate_phdr(CollectLoadedObject, &paths);
    const std::string executable = GetApplicationExecutablePath();
    // If the executable's path could not be read it is empty and removes nothing, since every
    // collected path starts with '/'.
    paths.erase(std::remove(paths.begin(), paths.end(), executable), paths.end());
    return paths;
}

int64_t GetLoadedDylibFileSize()
{
    int64_t total = 0;
    for (const std::string& path : GetLoadedDylibs())
    {
        const int64_t size = GetFileSize(path);
        if (size > 0)
            total += size;
    }
    return total;
}
