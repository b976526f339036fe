// Application preferences: one text file per domain at
// $HOME/.config/orvik3d/<domain>, one "key=value" line per entry. The file is
// read on first use and replaced atomically (temporary file, then rename) when
// the domain is synchronised. Its content is not trusted: malformed lines are
// skipped, and keys and values are escaped so that no text can forge a line.
#include "External/CoreFoundation/CFObject.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// Far above what any preference file of the player holds.
const off_t kMaxPreferencesFileSize = 1 << 20;

struct Domain
{
    bool loaded = false;
    bool dirty = false;
    std::map<std::string, std::string> values;
};

std::mutex s_Mutex;

// Keyed by the domain's file path, so a change of HOME reads another file.
std::map<std::string, Domain>& Domains()
{
    static std::map<std::string, Domain>* s_Domains = new std::map<std::string, Domain>();
    return *s_Domains;
}

bool IsValidDomainName(const std::string& name)
{
    if (name.empty() || name.size() > 200 || name == "." || name == "..")
        return false;
    for (char c : name)
    {
        if (c == '/' || static_cast<unsigned char>(c) < 0x20)
            return false;
    }
    return true;
}

std::string PreferencesFolder()
{
    const char* home = std::getenv("HOME");
    if (home == nullptr || home[0] == '\0')
        return std::string();
    std::string folder = home;
    if (folder.back() != '/')
        folder += '/';
    return folder + ".config/orvik3d";
}

// Empty when the domain has no usable file location.
std::string DomainPath(CFStringRef applicationID)
{
    const std::string* name = CFStringGetUTF8Internal(applicationID);
    if (name == nullptr || !IsValidDomainName(*name))
        return std::string();
    std::string folder = PreferencesFolder();
    if (folder.empty())
        return std::string();
    return folder + "/" + *name;
}

void AppendEscaped(std::string& out, const std::string& text)
{
    for (char c : text)
    {
        switch (c)
        {
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '=':
            out += "\\=";
            break;
        default:
            out += c;
            break;
        }
    }
}

// Parses one line into key and value; false when the line is malformed.
bool ParseLine(const std::string& line, std::string& key, std::string& value)
{
    key.clear();
    value.clear();
    std::string* target = &key;
    bool sawSeparator = false;
    for (size_t i = 0; i < line.size(); ++i)
    {
        char c = line[i];
        if (c == '\\')
        {
            if (++i >= line.size())
                return false;
            switch (line[i])
            {
            case '\\':
                *target += '\\';
                break;
            case 'n':
                *target += '\n';
                break;
            case 'r':
                *target += '\r';
                break;
            case '=':
                *target += '=';
                break;
            default:
                return false;
            }
        }
        else if (c == '=' && !sawSeparator)
        {
            sawSeparator = true;
            target = &value;
        }
        else if (c == '\r' || c == '\0')
            return false;
        else
            *target += c;
    }
    if (!sawSeparator || key.empty())
        return false;
    // Only text that makes a valid string object is kept.
    CFStringRef k = CFStringCreateWithBytesInternal(key.data(), key.size());
    CFStringRef v = CFStringCreateWithBytesInternal(value.data(), value.size());
    bool valid = k != nullptr && v != nullptr;
    CFRelease(k);
    CFRelease(v);
    return valid;
}

void LoadDomain(const std::string& path, Domain& domain)
{
    domain.values.clear();
    domain.loaded = true;
    domain.dirty = false;

    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return; // nothing stored yet
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > kMaxPreferencesFileSize)
    {
        std::fprintf(stderr, "Ignoring preferences file %s: not a regular file of at most %ld bytes\n", path.c_str(),
                     static_cast<long>(kMaxPreferencesFileSize));
        close(fd);
        return;
    }
    std::string content;
    char buffer[4096];
    ssize_t n;
    while ((n = read(fd, buffer, sizeof(buffer))) > 0 && static_cast<off_t>(content.size()) <= kMaxPreferencesFileSize)
        content.append(buffer, static_cast<size_t>(n));
    close(fd);
    if (static_cast<off_t>(content.size()) > kMaxPreferencesFileSize)
        content.resize(static_cast<size_t>(kMaxPreferencesFileSize));

    std::string key, value;
    size_t start = 0;
    while (start < content.size())
    {
        size_t end = content.find('\n', start);
        if (end == std::string::npos)
            end = content.size();
        if (ParseLine(content.substr(start, end - start), key, value))
            domain.values[key] = value;
        start = end + 1;
    }
}

Domain* FindDomain(CFStringRef applicationID, std::string& path)
{
    path = DomainPath(applicationID);
    if (path.empty())
        return nullptr;
    Domain& domain = Domains()[path];
    if (!domain.loaded)
        LoadDomain(path, domain);
    return &domain;
}

bool CreateFolders(const std::string& folder)
{
    for (size_t pos = 1; pos <= folder.size(); ++pos)
    {
        if (pos != folder.size() && folder[pos] != '/')
            continue;
        std::string part = folder.substr(0, pos);
        if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST)
            return false;
    }
    struct stat st;
    return stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool WriteAll(int fd, const std::string& data)
{
    size_t written = 0;
    while (written < data.size())
    {
        ssize_t n = write(fd, data.data() + written, data.size() - written);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        written += static_cast<size_t>(n);
    }
    return true;
}

bool WriteDomain(const std::string& path, const Domain& domain)
{
    if (!CreateFolders(path.substr(0, path.rfind('/'))))
        return false;

    std::string data;
    for (const auto& entry : domain.values)
    {
        AppendEscaped(data, entry.first);
        data += '=';
        AppendEscaped(data, entry.second);
        data += '\n';
    }

    std::string temp = path + ".XXXXXX";
    int fd = mkostemp(&temp[0], O_CLOEXEC);
    if (fd < 0)
        return false;
    bool ok = WriteAll(fd, data) && fsync(fd) == 0;
    ok = close(fd) == 0 && ok;
    if (ok)
        ok = rename(temp.c_str(), path.c_str()) == 0;
    if (!ok)
        unlink(temp.c_str());
    return ok;
}
} // namespace

CFPropertyListRef CFPreferencesCopyAppValue(CFStringRef key, CFStringRef applicationID)
{
    const std::string* keyText = CFStringGetUTF8Internal(key);
    if (keyText == nullptr)
        return nullptr;
    std::lock_guard<std::mutex> lock(s_Mutex);
    std::string path;
    Domain* domain = FindDomain(applicationID, path);
    if (domain == nullptr)
        return nullptr;
    auto it = domain->values.find(*keyText);
    if (it == domain->values.end())
        return nullptr;
    return CFStringCreateWithBytesInternal(it->second.data(), it->second.size());
}

void CFPreferencesSetAppValue(CFStringRef key, CFPropertyListRef value, CFStringRef applicationID)
{
    const std::string* keyText = CFStringGetUTF8Internal(key);
    if (keyText == nullptr || keyText->empty())
        return;
    // Only strings are stored; anything else is ignored, null removes the key.
    const std::string* valueText = CFStringGetUTF8Internal(value);
    if (value != nullptr && valueText == nullptr)
        return;
    std::lock_guard<std::mutex> lock(s_Mutex);
    std::string path;
    Domain* domain = FindDomain(applicationID, path);
    if (domain == nullptr)
        return;
    if (valueText != nullptr)
        domain->values[*keyText] = *valueText;
    else
        domain->values.erase(*keyText);
    domain->dirty = true;
}

Boolean CFPreferencesAppSynchronize(CFStringRef applicationID)
{
    std::lock_guard<std::mutex> lock(s_Mutex);
    std::string path;
    Domain* domain = FindDomain(applicationID, path);
    if (domain == nullptr)
        return false;
    if (!domain->dirty)
    {
        // Nothing to write: pick up what other processes stored meanwhile.
        LoadDomain(path, *domain);
        return true;
    }
    if (!WriteDomain(path, *domain))
        return false;
    domain->dirty = false;
    return true;
}
