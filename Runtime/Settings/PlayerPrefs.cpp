#include "Runtime/Settings/PlayerPrefs.h"

#include "Runtime/Settings/PlayerSettings.h"
#include "Runtime/Utilities/GlobalPreferences.h"
#include "Runtime/Utilities/ScopedCFString.h"
#include "Runtime/Utilities/Word.h"

namespace
{
// Owns one reference (or none).
class ScopedCFObject
{
public:
    explicit ScopedCFObject(CFTypeRef object) : m_Object(object) {}
    ~ScopedCFObject()
    {
        if (m_Object != nullptr)
            CFRelease(m_Object);
    }
    ScopedCFObject(const ScopedCFObject&) = delete;
    ScopedCFObject& operator=(const ScopedCFObject&) = delete;
    CFTypeRef Get() const { return m_Object; }

private:
    CFTypeRef m_Object;
};

// The stored value (a new reference), null when the key has none.
CFPropertyListRef CopyValue(const std::string& key)
{
    InstallPreferencesWarningHandler();
    ScopedCFString domain(GetMainBundleIdentifier());
    ScopedCFObject cfKey(GetPreferencesKey(key));
    if (domain.Get() == nullptr || cfKey.Get() == nullptr)
        return nullptr;
    return CFPreferencesCopyAppValue(static_cast<CFStringRef>(cfKey.Get()), domain.Get());
}

// Stores the value (null removes the key) and releases it.
void StoreValue(const std::string& key, CFPropertyListRef value)
{
    InstallPreferencesWarningHandler();
    ScopedCFObject owned(value);
    ScopedCFString domain(GetMainBundleIdentifier());
    ScopedCFObject cfKey(GetPreferencesKey(key));
    if (domain.Get() == nullptr || cfKey.Get() == nullptr)
        return;
    CFPreferencesSetAppValue(static_cast<CFStringRef>(cfKey.Get()), value, domain.Get());
}

bool IsNumber(CFPropertyListRef value)
{
    return value != nullptr && CFGetTypeID(value) == CFNumberGetTypeID();
}
} // namespace

CFStringRef GetPreferencesKey(const std::string& key)
{
    std::string safe = key;
    for (char& c : safe)
    {
        if (c == '@')
            c = '_';
    }
    return CFStringCreateWithCString(kCFAllocatorDefault, safe.c_str(), kCFStringEncodingUTF8);
}

bool PlayerPrefs::SetInt(const std::string& key, int value)
{
    StoreValue(key, CFNumberCreate(kCFAllocatorDefault, kCFNumberIntType, &value));
    return true;
}

bool PlayerPrefs::SetFloat(const std::string& key, float value)
{
    StoreValue(key, CFNumberCreate(kCFAllocatorDefault, kCFNumberFloatType, &value));
    return true;
}

bool PlayerPrefs::SetString(const std::string& key, const std::string& value)
{
    CFStringRef text = CFStringCreateWithCString(kCFAllocatorDefault, value.c_str(), kCFStringEncodingUTF8);
    if (text != nullptr)
        StoreValue(key, text);
    return true;
}

int PlayerPrefs::GetInt(const std::string& key, int defaultValue)
{
    ScopedCFObject value(CopyValue(key));
    if (!IsNumber(value.Get()) || CFNumberIsFloatType(static_cast<CFNumberRef>(value.Get())))
        return defaultValue;
    long long stored = 0;
    CFNumberGetValue(static_cast<CFNumberRef>(value.Get()), kCFNumberLongLongType, &stored);
    // Wider integers keep their low 32 bits, as a C conversion does.
    return static_cast<int>(static_cast<unsigned int>(static_cast<unsigned long long>(stored)));
}

float PlayerPrefs::GetFloat(const std::string& key, float defaultValue)
{
    ScopedCFObject value(CopyValue(key));
    if (!IsNumber(value.Get()) || !CFNumberIsFloatType(static_cast<CFNumberRef>(value.Get())))
        return defaultValue;
    float stored = defaultValue;
    CFNumberGetValue(static_cast<CFNumberRef>(value.Get()), kCFNumberFloatType, &stored);
    return stored;
}

std::string PlayerPrefs::GetString(const std::string& key, const std::string& defaultValue)
{
    ScopedCFObject value(CopyValue(key));
    if (value.Get() == nullptr || CFGetTypeID(value.Get()) != CFStringGetTypeID())
        return defaultValue;
    return CFStringToString(static_cast<CFStringRef>(value.Get()));
}

bool PlayerPrefs::HasKey(const std::string& key)
{
    ScopedCFObject value(CopyValue(key));
    return value.Get() != nullptr;
}

void PlayerPrefs::DeleteKey(const std::string& key)
{
    StoreValue(key, nullptr);
}

void PlayerPrefs::DeleteAll()
{
    ScopedCFString domain(GetMainBundleIdentifier());
    if (domain.Get() != nullptr)
        CFPreferencesRemoveAllAppValues(domain.Get());
}

void PlayerPrefs::Sync()
{
    ScopedCFString domain(GetMainBundleIdentifier());
    if (domain.Get() != nullptr)
        CFPreferencesAppSynchronize(domain.Get());
}

void PlayerPrefs::RegisterDefaultInt(const std::string& key, int value)
{
    ScopedCFString domain(GetMainBundleIdentifier());
    ScopedCFObject cfKey(GetPreferencesKey(key));
    ScopedCFObject number(CFNumberCreate(kCFAllocatorDefault, kCFNumberIntType, &value));
    if (domain.Get() != nullptr && cfKey.Get() != nullptr)
        CFPreferencesRegisterAppDefault(static_cast<CFStringRef>(cfKey.Get()), number.Get(), domain.Get());
}
