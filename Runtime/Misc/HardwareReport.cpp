/*
 * Sends one description of the machine, its graphics device and the running product to a
 * configured address, as a form-encoded request. ReportHardwareInfo reads the URL and salt, checks
 * that reporting is allowed and not yet done, records it as done, and only then builds the body
 * and starts the request. The settings come from SetReportSettings or, until that is called, from
 * two environment variables, with a mutex guarding the stored pair. The request object is held
 * until Shutdown or a newer request releases it.
 */
#include "Runtime/Misc/HardwareReport.h"

#include <cstdlib>
#include <cstring>
#include <mutex>

#include "PlatformDependent/Linux/Foundation/MessageDigest.h"
#include "PlatformDependent/Linux/ScreenManagerLinux.h"
#include "PlatformDependent/Linux/Foundation/SystemInfo.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Settings/BuildSettings.h"
#include "Runtime/Misc/CPUInfo.h"
#include "Runtime/Settings/PlayerSettings.h"
#include "Runtime/Misc/SystemInfo.h"
#include "Runtime/Misc/WWW.h"
#include "Runtime/Utilities/Argv.h"
#include "Runtime/Utilities/GlobalPreferences.h"
#include "Runtime/Utilities/Word.h"

// Names the stored preference that stops a second report; with a different key, machines that have
// already reported would do so again.
const char* const kHardwareReportDoneKey = "StandaloneStatsDone";

namespace
{
std::mutex s_ReportSettingsMutex;
bool s_ReportSettingsGiven = false;
std::string s_ReportURL;
std::string s_ReportSalt;

void GetReportSettings(std::string& url, std::string& salt)
{
    std::lock_guard<std::mutex> lock(s_ReportSettingsMutex);
    // Tests the flag and not the strings, so an empty URL that was set explicitly turns reporting
    // off even when the environment names one.
    if (s_ReportSettingsGiven)
    {
        url = s_ReportURL;
        salt = s_ReportSalt;
        return;
    }
    const char* envURL = std::getenv("ORVIK_HARDWARE_REPORT_URL");
    const char* envSalt = std::getenv("ORVIK_HARDWARE_REPORT_SALT");
    // getenv returns null for an unset variable, and a std::string must not be built from null.
    url = envURL != nullptr ? envURL : "";
    salt = envSalt != nullptr ? envSalt : "";
}

int ReportFlags()
{
    // The flags are combined by OR and sent in decimal. A machine with only SSE4.1 and SSE4.2
    // gives 0x40 + 0x100 + 0x200 = 0x340, sent as 832.
    int flags = 0x40;
    if (CPUInfo::m_IsSSE41Supported)
        flags |= 0x100;
    if (CPUInfo::m_IsSSE42Supported)
        flags |= 0x200;
    if (CPUInfo::m_IsAVXSupported)
        flags |= 0x400;
    if (CPUInfo::m_IsSSE3Supported)
        flags |= 0x1000;
    if (CPUInfo::m_IsSupplementalSSE3Supported)
        flags |= 0x2000;
    if (CPUInfo::m_IsAVX2Supported)
        flags |= 0x4000;
    if (CPUInfo::m_IsAVX512Supported)
        flags |= 0x8000;
    if (CPUInfo::m_IsFP16CSupported)
        flags |= 0x10000;
    if (CPUInfo::m_IsFMASupported)
        flags |= 0x20000;
    if (gGraphicsCaps.hasNativeDepthTexture)
        flags |= 0x1000000;
    if (gGraphicsCaps.hasNativeShadowMap)
        flags |= 0x2000000;
    return flags;
}
} // namespace

std::string EscapeFieldString(const std::string& value)
{
    static const char kHex[] = "0123456789abcdef";
    // '&' and '=' would split the form fields, and '+' and '%' have meanings of their own in the
    // encoding. "A+B 50%" becomes "A%2bB+50%25".
    static const char kReserved[] = "@&;:<>=?\"'/\\!#%+";
    std::string escaped;
    escaped.reserve(value.size());
    for (char c : value)
    {
        // Plain char may be signed; without the cast, a byte above 0x7F could give a negative
        // index into kHex. UTF-8 text is escaped byte by byte.
        const unsigned char byte = static_cast<unsigned char>(c);
        if (byte == 0x20)
            escaped += '+';
        else if (byte < 0x20 || byte > 0x7E || std::strchr(kReserved, c) != nullptr)
        {
            escaped += '%';
            escaped += kHex[byte >> 4];
            escaped += kHex[byte & 15];
        }
        else
            escaped += c;
    }
    return escaped;
}

void HardwareInfoReporter::SetReportSettings(const std::string& url, const std::string& salt)
{
    std::lock_guard<std::mutex> lock(s_ReportSettingsMutex);
    s_ReportSettingsGiven = true;
    s_ReportURL = url;
    s_ReportSalt = salt;
}

std::string HardwareInfoReporter::BuildReportBody(const std::string& salt)
{
    const std::string os = systeminfo::GetOperatingSystem();
    const std::string cpu = systeminfo::GetProcessorType();
    const std::string gfxName = gGraphicsCaps.rendererString;
    const std::string gfxVendor = gGraphicsCaps.vendorString;
    const std::string gfxVersion = gGraphicsCaps.versionString;

    int width = 0, height = 0;
    // The cast gives null for another kind of screen manager or for none, and the size is then
    // sent as "0 x 0".
    if (ScreenManagerOSX* screen = dynamic_cast<ScreenManagerOSX*>(GetScreenManagerPtr()))
    {
        width = screen->GetDesktopResolution().width;
        height = screen->GetDesktopResolution().height;
    }

    // Joined without separators, salt first, from the unescaped values. Recomputing the hash takes
    // the same order and raw text; the driver version is not part of it.
    const std::string hashed = salt + os + cpu + gfxName + gfxVendor + gfxVersion;
    unsigned char digest[16];
    ComputeMD5Hash(reinterpret_cast<const unsigned char*>(hashed.data()), hashed.size(), digest);

    std::string company, product;
    // Without player settings both names stay empty and appId is just the dot.
    if (PlayerSettings* settings = GetPlayerSettingsPtr())
    {
        company = settings->companyName;
        product = settings->productName;
    }
    BuildSettings* build = GetBuildSettingsPtr();

    std::string body;
    body += "os=" + EscapeFieldString(os);
    body += "&cpu=" + EscapeFieldString(cpu);
    body += "&gfxname=" + EscapeFieldString(gfxName);
    body += "&gfxvendor=" + EscapeFieldString(gfxVendor);
    body += "&gfxversion=" + EscapeFieldString(gfxVersion);
    body += "&gfxdriver=" + EscapeFieldString(gGraphicsCaps.driverVersionString);
    body += "&cpucount=" + std::to_string(systeminfo::GetProcessorCount());
    body += "&ram=" + std::to_string(systeminfo::GetPhysicalMemoryMB());
    body += "&vram=" + std::to_string(int(gGraphicsCaps.videoMemoryMB));
    body += "&screen=" + EscapeFieldString(std::to_string(width) + " x " + std::to_string(height));
    body += "&platform=" + std::to_string(int(systeminfo::GetRuntimePlatform()));
    body += "&flags=" + std::to_string(ReportFlags());
    body += "&hash=" + BytesToHexString(digest, sizeof(digest));
    body += "&appId=" + EscapeFieldString(company + "." + product);
    body += "&orvik=" + std::string(kWWWOrvikVersion);
    body += "&build=" + (build != nullptr ? build->m_Version : std::string("0.0.0"));
    return body;
}

void HardwareInfoReporter::ReportHardwareInfo()
{
    std::string url, salt;
    GetReportSettings(url, salt);
    if (url.empty())
        return;
    PlayerSettings* settings = GetPlayerSettingsPtr();
    // The null test must precede GetSubmitAnalytics, and the stored preference is read only when
    // the other conditions hold.
    if (!IsHumanControllingUs() || settings == nullptr || !settings->GetSubmitAnalytics() ||
        GetGlobalBoolPreference(kHardwareReportDoneKey, false))
        return;
    // Set before the request starts, so a request that fails is not tried again on a later run.
    SetGlobalBoolPreference(kHardwareReportDoneKey, true);
    const std::string body = BuildReportBody(salt);
    WWW::WWWHeaders headers{{"Content-Type", "application/x-www-form-urlencoded"}};
    // m_Download owns one reference, which has to be given up before the pointer is overwritten.
    if (m_Download != nullptr)
        m_Download->Release();
    m_Download = WWW::Create(url.c_str(), body.data(), int(body.size()), headers);
}

void HardwareInfoReporter::Shutdown()
{
    if (m_Download == nullptr)
        return;
    m_Download->Release();
    // Cleared so that a second Shutdown, or a later report, does not release the same request
    // twice.
    m_Download = nullptr;
}
