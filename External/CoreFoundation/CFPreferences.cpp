// Application preferences: one text file per domain at
// $HOME/.config/orvik3d/<domain>, one line per entry: the value's kind ('s'
// string, 'i' integer, 'f' float, 'd' double), a colon, then "key=value". The
// file is read on first use and replaced atomically (temporary file, then
// rename) when the domain is synchronised with changes. Its content is not
// trusted: malformed lines are skipped with a warning, and keys and values are
// escaped so that no text can forge a line.
#include "External/CoreFoundation/CFObject.h"

#include <atomic>
#include <cerrno>
#include <cctype>
#include <cinttypes>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <locale.h>
#include <map>
#include <mutex>
#include <sys/stat.h>
#include <utility>
#include <unistd.h>

namespace
{
// Far above what any preference file of the player holds.
const off_t kMaxPreferencesFileSize = 1 << 20;

// The in-memory copy of one preferences file. While dirty is set, values holds changes the file
// lacks, and CFPreferencesAppSynchronize writes them instead of reading the file again.
struct Domain
{
    bool loaded = false;
    bool dirty = false;
    std::map<std::string, CFPreferenceValue> values;
};

// Guards the domain table, the registered defaults and s_Last. The helpers here expect it to be
// held already. It is not recursive, so a function that locks it must not call another that does.
std::mutex s_Mutex;

// Keyed by the domain's file path, so a change of HOME reads another file.
std::map<std::string, Domain>& Domains()
{
    // Allocated once and never deleted, so the table stays usable while other static objects are
    // destroyed at exit.
    static std::map<std::string, Domain>* s_Domains = new std::map<std::string, Domain>();
    return *s_Domains;
}

// The name becomes the last component of a path. Refusing '/', "." and ".." keeps the file
// directly inside the preferences folder, and refusing control characters keeps line breaks out of
// the path and the warnings that print it.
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

// An unset or empty HOME gives an empty result, which DomainPath passes on and FindDomain turns
// into null. Without that, the path would start at the root or the working directory.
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

// Copies runs of ordinary characters whole and escapes the four that have a meaning in the file.
// The key "a=b" becomes "a\=b", so the first bare '=' of a line is the separator, and a line break
// inside a value can't end its line.
void AppendEscaped(std::string& out, const std::string& text)
{
    size_t i = 0;
    while (i < text.size())
    {
        size_t run = i;
        while (run < text.size() && text[run] != '\\' && text[run] != '\n' && text[run] != '\r' && text[run] != '=')
            ++run;
        out.append(text, i, run - i);
        if (run == text.size())
            break;
        switch (text[run])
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
        default:
            out += "\\=";
            break;
        }
        i = run + 1;
    }
}

// Undoes the escapes of one field; false on a stray or unknown escape or a
// control character that the writer never leaves bare.
bool Unescape(const char* text, size_t size, std::string& out)
{
    out.clear();
    size_t i = 0;
    while (i < size)
    {
        // Copy the run up to the next backslash or forbidden byte at once.
        size_t run = i;
        while (run < size && text[run] != '\\' && text[run] != '\r' && text[run] != '\0')
            ++run;
        out.append(text + i, run - i);
        if (run == size)
            break;
        // The run stopped at a bare carriage return, at a zero byte, or at a backslash with
        // nothing after it. None of these comes from AppendEscaped, so the field is refused.
        if (text[run] != '\\' || run + 1 >= size)
            return false;
        switch (text[run + 1])
        {
        case '\\':
            out += '\\';
            break;
        case 'n':
            out += '\n';
            break;
        case 'r':
            out += '\r';
            break;
        case '=':
            out += '=';
            break;
        default:
            return false;
        }
        // Skips the backslash and the character it escapes together, so the second half of an
        // escaped backslash is not taken for the start of a new escape.
        i = run + 2;
    }
    return true;
}

bool IsValidUTF8(const std::string& text)
{
    return CFIsValidUTF8Internal(text.data(), text.size());
}

// Numbers are written and read in the C locale, whatever locale the process runs in.
class ScopedCLocale
{
public:
    // uselocale changes the calling thread alone, so other threads keep their locale. With a
    // decimal comma in force, 1.5 would be written as "1,5" and "1.5" would not be read to its
    // end. The locale object is created once and kept.
    ScopedCLocale()
    {
        static locale_t s_C = newlocale(LC_NUMERIC_MASK, "C", static_cast<locale_t>(0));
        m_Previous = s_C != static_cast<locale_t>(0) ? uselocale(s_C) : static_cast<locale_t>(0);
    }
    ~ScopedCLocale()
    {
        // A zero m_Previous means no switch took place, so there is nothing to restore.
        if (m_Previous != static_cast<locale_t>(0))
            uselocale(m_Previous);
    }
    ScopedCLocale(const ScopedCLocale&) = delete;
    ScopedCLocale& operator=(const ScopedCLocale&) = delete;

private:
    locale_t m_Previous;
};

// Accepts the text only when strtoll uses all of it: "12" gives 12, while "12abc" fails, as does
// text with a zero byte inside. The 24-character limit leaves room for the longest int64_t, which
// takes 20. value is left alone on failure.
bool ParseInteger(const std::string& text, int64_t& value)
{
    if (text.empty() || text.size() > 24)
        return false;
    // strtoll reports overflow through errno but does not clear it on success, so an old error
    // would otherwise make a good number fail.
    errno = 0;
    char* end = nullptr;
    const long long parsed = std::strtoll(text.c_str(), &end, 10);
    if (errno != 0 || end != text.c_str() + text.size())
        return false;
    value = parsed;
    return true;
}

// The whitespace test is needed because strtod would skip leading blanks. Overflow is not refused
// here: "1e999" yields infinity, and callers that need a finite number check for it themselves.
bool ParseReal(const std::string& text, double& value)
{
    if (text.empty() || text.size() > 40 || std::isspace(static_cast<unsigned char>(text[0])))
        return false;
    ScopedCLocale cLocale;
    char* end = nullptr;
    const double parsed = std::strtod(text.c_str(), &end);
    if (end != text.c_str() + text.size())
        return false;
    value = parsed;
    return true;
}

// The zero-byte test matters because strchr also matches the terminator of its search string, so a
// line starting with a zero byte would pass as typed.
bool IsTypedLine(const char* line, size_t size)
{
    return size >= 2 && line[1] == ':' && line[0] != '\0' && std::strchr("sifd", line[0]) != nullptr;
}

// Files of earlier players hold untyped "key=value" lines, every value a
// string: a whole integer is read as an integer and a real number as a float
// (as they were written by SetInt and SetFloat), anything else as a string.
bool ParseUntypedLine(const char* line, size_t size, std::string& key, CFPreferenceValue& value)
{
    size_t separator = 0;
    // A backslash skips the character after it, so an escaped '=' does not end the key. A
    // backslash at the very end moves separator past size, which the next test refuses.
    while (separator < size && line[separator] != '=')
        separator += line[separator] == '\\' ? 2 : 1;
    if (separator >= size)
        return false;
    std::string text;
    if (!Unescape(line, separator, key) || key.empty() || !IsValidUTF8(key) ||
        !Unescape(line + separator + 1, size - separator - 1, text) || !IsValidUTF8(text))
        return false;
    value = CFPreferenceValue();
    // The integer test comes first, since a real number parser would accept "12" too. "3000000000"
    // is outside the 32-bit range, so it falls through and becomes a float.
    if (ParseInteger(text, value.integer) && value.integer >= INT32_MIN && value.integer <= INT32_MAX)
    {
        value.kind = CFPreferenceValue::kInteger;
        return true;
    }
    value.integer = 0;
    // The first-character test keeps words such as "nan" and "inf" as strings, and isfinite does
    // the same for "-inf" and "1e999". Empty text gets past strchr, which matches its terminator,
    // but ParseReal refuses it.
    if (std::strchr("+-.0123456789", text[0]) != nullptr && ParseReal(text, value.real) && std::isfinite(value.real))
    {
        value.kind = CFPreferenceValue::kFloat;
        value.real = static_cast<float>(value.real);
        return true;
    }
    value.real = 0.0;
    value.kind = CFPreferenceValue::kString;
    value.text.swap(text);
    return true;
}

// Parses one line; false when it is malformed.
bool ParseLine(const char* line, size_t size, std::string& key, CFPreferenceValue& value)
{
    if (!IsTypedLine(line, size))
        return ParseUntypedLine(line, size, key, value);
    // The shortest valid line has four characters: kind, colon, a one-character key and '=', as in
    // "s:k=", which stores an empty string.
    if (size < 4)
        return false;
    // The separator is the first '=' that is not escaped.
    size_t separator = 2;
    while (separator < size && line[separator] != '=')
        separator += line[separator] == '\\' ? 2 : 1;
    if (separator >= size)
        return false;
    std::string text;
    // For "s:a\=b=c" the separator is at index 6, which gives the key "a=b" and the text "c".
    // Unescape also accepts a bare '=' in the value, since the search has already stopped at the
    // first one.
    if (!Unescape(line + 2, separator - 2, key) || key.empty() || !IsValidUTF8(key) ||
        !Unescape(line + separator + 1, size - separator - 1, text))
        return false;
    // The caller reuses one value for all lines, so it is reset here to keep the text or number of
    // an earlier line out of this one.
    value = CFPreferenceValue();
    switch (line[0])
    {
    case CFPreferenceValue::kString:
        value.kind = CFPreferenceValue::kString;
        if (!IsValidUTF8(text))
            return false;
        value.text.swap(text);
        return true;
    case CFPreferenceValue::kInteger:
        value.kind = CFPreferenceValue::kInteger;
        return ParseInteger(text, value.integer);
    case CFPreferenceValue::kFloat:
        value.kind = CFPreferenceValue::kFloat;
        if (!ParseReal(text, value.real))
            return false;
        // Rounds to single precision, so the value in memory equals the one MakeObject hands out
        // as a float.
        value.real = static_cast<float>(value.real);
        return true;
    case CFPreferenceValue::kDouble:
        value.kind = CFPreferenceValue::kDouble;
        return ParseReal(text, value.real);
    default:
        return false;
    }
}

std::atomic<void (*)(const char*)> s_WarningHandler{nullptr};

// Runs with s_Mutex held, since loading and writing a domain both happen under it. A handler must
// therefore not call preference functions that take the lock, and must copy the message if it
// needs it after returning. Text beyond 1023 bytes is cut off.
void Warn(const char* format, ...)
{
    char message[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(message, sizeof(message), format, args);
    va_end(args);
    void (*handler)(const char*) = s_WarningHandler.load();
    if (handler != nullptr)
        handler(message);
    else
        std::fprintf(stderr, "%s\n", message);
}

void LoadDomain(const std::string& path, Domain& domain)
{
    domain.values.clear();
    // Set before the file is opened, so a missing or refused file counts as loaded and empty, and
    // later lookups do not open it again. A synchronise without changes does read it again.
    domain.loaded = true;
    domain.dirty = false;

    // Never blocks: a FIFO or a device at the path would hold start-up in
    // open() (the check below then refuses it).
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return; // nothing stored yet
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > kMaxPreferencesFileSize)
    {
        Warn("Ignoring preferences file %s: not a regular file of at most %ld bytes", path.c_str(),
             static_cast<long>(kMaxPreferencesFileSize));
        close(fd);
        return;
    }
    std::string content;
    char buffer[4096];
    ssize_t n;
    while ((n = read(fd, buffer, sizeof(buffer))) > 0)
    {
        content.append(buffer, static_cast<size_t>(n));
        // The size from fstat is just a snapshot, so the limit is checked again as data arrives.
        // This bounds memory to one buffer above the limit.
        if (static_cast<off_t>(content.size()) > kMaxPreferencesFileSize)
            break;
    }
    close(fd);
    if (static_cast<off_t>(content.size()) > kMaxPreferencesFileSize)
    {
        // It grew while being read.
        Warn("Ignoring preferences file %s: larger than %ld bytes", path.c_str(), static_cast<long>(kMaxPreferencesFileSize));
        return;
    }
    const size_t skipped = CFPreferencesParseInternal(content.data(), content.size(), domain.values);
    if (skipped != 0)
        Warn("Preferences file %s: ignored %zu malformed line(s)", path.c_str(), skipped);
}

// The last domain looked up, so that runs of calls on one domain skip
// building its path and searching the table (guarded by s_Mutex).
struct LastDomain
{
    std::string home;
    std::string name;
    std::string path;
    Domain* domain = nullptr;
};
// The pointer stays valid because std::map never moves its elements and no code here erases a
// domain. Anything that removes entries from Domains() must clear this as well.
LastDomain s_Last;

// path, when given, receives the domain file's path.
Domain* FindDomain(CFStringRef applicationID, std::string* path = nullptr)
{
    const std::string* name = CFStringGetUTF8Internal(applicationID);
    const char* home = std::getenv("HOME");
    // HOME is part of the match because the same name under another HOME is a different file. Both
    // name and home must be non-null before they are compared.
    if (s_Last.domain != nullptr && name != nullptr && home != nullptr && *name == s_Last.name && s_Last.home == home)
    {
        if (path != nullptr)
            *path = s_Last.path;
        return s_Last.domain;
    }
    const std::string found = DomainPath(applicationID);
    if (found.empty())
        return nullptr;
    // Creates an empty entry on first use, whose loaded flag is still false, so the file is read
    // exactly then. Later calls get the copy in memory.
    Domain& domain = Domains()[found];
    if (!domain.loaded)
        LoadDomain(found, domain);
    if (path != nullptr)
        *path = found;
    s_Last.home = home != nullptr ? home : "";
    s_Last.name = *name;
    s_Last.path = found;
    s_Last.domain = &domain;
    return &domain;
}

// Creates each missing parent in turn: for "/home/u/.config" it tries "/home", "/home/u" and then
// the whole path. Starting at 1 skips the empty prefix before the leading slash.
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
    // EEXIST is also reported when a regular file has the name, so the final check makes sure that
    // the result is a folder.
    struct stat st;
    return stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// write may take just part of the data, so the loop continues from the bytes already accepted. An
// interrupted call is repeated, while a result of zero counts as failure and so can't loop
// forever.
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

    const std::string data = CFPreferencesFormatInternal(domain.values);
    // LoadDomain ignores a file above this limit, so writing one would lose all its entries at the
    // next read. The old file stays in place instead.
    if (static_cast<off_t>(data.size()) > kMaxPreferencesFileSize)
    {
        Warn("Not writing preferences file %s: %zu bytes is more than the %ld it may hold", path.c_str(), data.size(),
             static_cast<long>(kMaxPreferencesFileSize));
        return false;
    }

    // The temporary file lies in the same folder, so the rename stays within one file system.
    // mkostemp replaces the X characters in place with a unique ending.
    std::string temp = path + ".XXXXXX";
    int fd = mkostemp(&temp[0], O_CLOEXEC);
    if (fd < 0)
        return false;
    // fsync comes before the rename, so the data has been flushed before the new file takes over
    // the name. Until the rename succeeds, readers find the previous file complete.
    bool ok = WriteAll(fd, data) && fsync(fd) == 0;
    // close is on the left of && so that it runs even after a failed write. The other order would
    // leak the descriptor.
    ok = close(fd) == 0 && ok;
    if (ok)
        ok = rename(temp.c_str(), path.c_str()) == 0;
    if (!ok)
        unlink(temp.c_str());
    return ok;
}
// Registered defaults, by domain name; never written to a file.
std::map<std::string, std::map<std::string, CFPreferenceValue>>& RegisteredDefaults()
{
    static auto* s_Defaults = new std::map<std::string, std::map<std::string, CFPreferenceValue>>();
    return *s_Defaults;
}

// Builds a new object on each call, which the caller must release. Changing the store later does
// not affect an object already handed out.
CFPropertyListRef MakeObject(const CFPreferenceValue& value)
{
    switch (value.kind)
    {
    case CFPreferenceValue::kInteger:
        return CFNumberCreate(kCFAllocatorDefault, kCFNumberSInt64Type, &value.integer);
    case CFPreferenceValue::kFloat:
    {
        // CFNumberCreate reads a float through the pointer for this type, so it needs a real float
        // variable and can't be given the stored double.
        const float real = static_cast<float>(value.real);
        return CFNumberCreate(kCFAllocatorDefault, kCFNumberFloat32Type, &real);
    }
    case CFPreferenceValue::kDouble:
        return CFNumberCreate(kCFAllocatorDefault, kCFNumberFloat64Type, &value.real);
    default:
        return CFStringCreateWithBytesInternal(value.text.data(), value.text.size());
    }
}

// False for objects the store does not keep (anything but strings and numbers).
bool MakeValue(CFPropertyListRef object, CFPreferenceValue& value)
{
    value = CFPreferenceValue();
    if (const std::string* text = CFStringGetUTF8Internal(object))
    {
        value.kind = CFPreferenceValue::kString;
        value.text = *text;
        return true;
    }
    if (CFGetTypeID(object) != CFNumberGetTypeID())
        return false;
    CFNumberRef number = static_cast<CFNumberRef>(object);
    if (!CFNumberIsFloatType(number))
    {
        value.kind = CFPreferenceValue::kInteger;
        CFNumberGetValue(number, kCFNumberSInt64Type, &value.integer);
        return true;
    }
    const CFNumberType type = CFNumberGetType(number);
    // Remembers whether the number was made in single precision, so it comes back with the same
    // kind. The value is still read as a double, which holds any float exactly.
    value.kind = type == kCFNumberFloat32Type || type == kCFNumberFloatType ? CFPreferenceValue::kFloat : CFPreferenceValue::kDouble;
    CFNumberGetValue(number, kCFNumberFloat64Type, &value.real);
    return true;
}
} // namespace

size_t CFPreferencesParseInternal(const char* data, size_t size, std::map<std::string, CFPreferenceValue>& values)
{
    size_t skipped = 0;
    std::string key;
    CFPreferenceValue value;
    size_t start = 0;
    while (start < size)
    {
        const void* newline = std::memchr(data + start, '\n', size - start);
        // The last line may lack its newline. end is then size, and start becomes size + 1, which
        // ends the loop.
        const size_t end = newline != nullptr ? static_cast<size_t>(static_cast<const char*>(newline) - data) : size;
        // The move leaves value in a usable state, and the next line resets it. Empty lines fail
        // to parse too but are not counted as malformed.
        if (ParseLine(data + start, end - start, key, value))
            values[key] = std::move(value);
        else if (end > start)
            ++skipped;
        start = end + 1;
    }
    return skipped;
}

std::string CFPreferencesFormatInternal(const std::map<std::string, CFPreferenceValue>& values)
{
    ScopedCLocale cLocale;
    std::string data;
    char number[64];
    for (const auto& entry : values)
    {
        data += static_cast<char>(entry.second.kind);
        data += ':';
        AppendEscaped(data, entry.first);
        data += '=';
        switch (entry.second.kind)
        {
        case CFPreferenceValue::kInteger:
            std::snprintf(number, sizeof(number), "%" PRId64, entry.second.integer);
            data += number;
            break;
        case CFPreferenceValue::kFloat:
            // Nine significant digits are enough to read a float back unchanged, and the 17 used
            // below do the same for a double.
            std::snprintf(number, sizeof(number), "%.9g", entry.second.real);
            data += number;
            break;
        case CFPreferenceValue::kDouble:
            std::snprintf(number, sizeof(number), "%.17g", entry.second.real);
            data += number;
            break;
        default:
            AppendEscaped(data, entry.second.text);
            break;
        }
        data += '\n';
    }
    return data;
}

// Looks in the stored values first and then in the registered defaults, so a stored value hides
// its default. Defaults are found by name and work even when the domain has no file location. The
// caller releases the result, and null means neither has the key.
CFPropertyListRef CFPreferencesCopyAppValue(CFStringRef key, CFStringRef applicationID)
{
    const std::string* keyText = CFStringGetUTF8Internal(key);
    const std::string* domainName = CFStringGetUTF8Internal(applicationID);
    if (keyText == nullptr || domainName == nullptr)
        return nullptr;
    std::lock_guard<std::mutex> lock(s_Mutex);
    Domain* domain = FindDomain(applicationID);
    if (domain != nullptr)
    {
        auto it = domain->values.find(*keyText);
        if (it != domain->values.end())
            return MakeObject(it->second);
    }
    auto defaults = RegisteredDefaults().find(*domainName);
    if (defaults == RegisteredDefaults().end())
        return nullptr;
    auto it = defaults->second.find(*keyText);
    return it != defaults->second.end() ? MakeObject(it->second) : nullptr;
}

void CFPreferencesSetAppValue(CFStringRef key, CFPropertyListRef value, CFStringRef applicationID)
{
    const std::string* keyText = CFStringGetUTF8Internal(key);
    if (keyText == nullptr || keyText->empty())
        return;
    // Strings and numbers are stored; anything else is ignored, null removes the key.
    CFPreferenceValue stored;
    if (value != nullptr && !MakeValue(value, stored))
        return;
    std::lock_guard<std::mutex> lock(s_Mutex);
    Domain* domain = FindDomain(applicationID);
    if (domain == nullptr)
        return;
    if (value != nullptr)
        domain->values[*keyText] = stored;
    else
        domain->values.erase(*keyText);
    // Changes stay in memory until CFPreferencesAppSynchronize. The flag is set even when the key
    // to remove was not there, so the next synchronise still writes the file.
    domain->dirty = true;
}

// Registering the same key again replaces the earlier default. The domain is neither loaded nor
// marked dirty.
void CFPreferencesRegisterAppDefault(CFStringRef key, CFPropertyListRef value, CFStringRef applicationID)
{
    const std::string* keyText = CFStringGetUTF8Internal(key);
    const std::string* domainName = CFStringGetUTF8Internal(applicationID);
    CFPreferenceValue stored;
    if (keyText == nullptr || keyText->empty() || domainName == nullptr || !MakeValue(value, stored))
        return;
    std::lock_guard<std::mutex> lock(s_Mutex);
    RegisteredDefaults()[*domainName][*keyText] = stored;
}

// Registered defaults stay, so keys that have one still return a value afterwards. The next
// synchronise writes an empty file and does not delete it.
void CFPreferencesRemoveAllAppValues(CFStringRef applicationID)
{
    std::lock_guard<std::mutex> lock(s_Mutex);
    Domain* domain = FindDomain(applicationID);
    if (domain == nullptr)
        return;
    domain->values.clear();
    domain->dirty = true;
}

// Passing null sends warnings to stderr again. The pointer is atomic because it is set without
// taking s_Mutex, while another thread may be reading it.
void CFPreferencesSetWarningHandler(void (*handler)(const char* message))
{
    s_WarningHandler.store(handler);
}

Boolean CFPreferencesAppSynchronize(CFStringRef applicationID)
{
    std::lock_guard<std::mutex> lock(s_Mutex);
    std::string path;
    Domain* domain = FindDomain(applicationID, &path);
    if (domain == nullptr)
        return false;
    if (!domain->dirty)
    {
        // Nothing to write: pick up what other processes stored meanwhile.
        LoadDomain(path, *domain);
        return true;
    }
    // On failure dirty stays set, so the changes remain in memory and a later call tries again.
    if (!WriteDomain(path, *domain))
        return false;
    domain->dirty = false;
    return true;
}

// The global domain: one more preferences file beside the applications'.
const CFStringRef kCFPreferencesAnyApplication =
    CFStringCreateWithCString(kCFAllocatorDefault, ".GlobalPreferences", kCFStringEncodingASCII);

CFIndex CFPreferencesGetAppIntegerValue(CFStringRef key, CFStringRef applicationID, Boolean* keyExistsAndHasValidFormat)
{
    // Cleared first, so the early return for a missing key reports false as well.
    if (keyExistsAndHasValidFormat != nullptr)
        *keyExistsAndHasValidFormat = false;
    CFPropertyListRef object = CFPreferencesCopyAppValue(key, applicationID);
    if (object == nullptr)
        return 0;
    CFPreferenceValue value;
    bool valid = MakeValue(object, value);
    // MakeValue has copied the content, so the object can be released before the value is used.
    CFRelease(object);
    int64_t result = 0;
    if (valid)
    {
        switch (value.kind)
        {
        case CFPreferenceValue::kInteger:
            result = value.integer;
            break;
        case CFPreferenceValue::kFloat:
        case CFPreferenceValue::kDouble:
            // The limit lies just below 2^63, about 9.223e18, so the cast below is defined. The
            // fraction is dropped: 2.9 gives 2.
            valid = std::isfinite(value.real) && std::fabs(value.real) < 9.2e18;
            result = valid ? static_cast<int64_t>(value.real) : 0;
            break;
        default:
            // A string counts when all of it is a decimal integer: "42" gives 42, while "42px" is
            // reported as invalid and gives 0.
            valid = ParseInteger(value.text, result);
            break;
        }
    }
    if (keyExistsAndHasValidFormat != nullptr)
        *keyExistsAndHasValidFormat = valid;
    return valid ? static_cast<CFIndex>(result) : 0;
}

Boolean CFPreferencesGetAppBooleanValue(CFStringRef key, CFStringRef applicationID, Boolean* keyExistsAndHasValidFormat)
{
    if (keyExistsAndHasValidFormat != nullptr)
        *keyExistsAndHasValidFormat = false;
    CFPropertyListRef object = CFPreferencesCopyAppValue(key, applicationID);
    if (object == nullptr)
        return false;
    CFPreferenceValue value;
    bool valid = MakeValue(object, value);
    CFRelease(object);
    bool result = false;
    if (valid)
    {
        switch (value.kind)
        {
        case CFPreferenceValue::kInteger:
            result = value.integer != 0;
            break;
        case CFPreferenceValue::kFloat:
        case CFPreferenceValue::kDouble:
            // NaN compares unequal to zero and would otherwise read as true. It is reported as
            // invalid here, as is infinity.
            valid = std::isfinite(value.real);
            result = valid && value.real != 0;
            break;
        default:
        {
            std::string lower = value.text;
            for (char& c : lower)
                c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            int64_t number = 0;
            // Case is ignored, so "YES" is true. Other text must be a whole integer: "0" is a
            // valid false, while "on" is invalid and also returns false, so just the flag tells
            // them apart.
            if (lower == "true" || lower == "yes")
                result = true;
            else if (lower == "false" || lower == "no")
                result = false;
            else if (ParseInteger(value.text, number))
                result = number != 0;
            else
                valid = false;
            break;
        }
        }
    }
    if (keyExistsAndHasValidFormat != nullptr)
        *keyExistsAndHasValidFormat = valid;
    return valid && result;
}
