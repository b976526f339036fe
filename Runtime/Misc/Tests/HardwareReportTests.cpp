/*
 * Checks the one-time hardware report from the escaping of its fields to the request a local echo
 * server receives. The fixture fills the player settings and graphics caps with fixed texts,
 * clears the stored "done" preference, and lets Report() point the reporter at the server and cut
 * the form body out of the echoed request. FormField then picks single values from that body. The
 * report settings and the preference are shared beyond one reporter object, so SetUp and TearDown
 * put them back to a known state around each fixture test.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "PlatformDependent/Linux/Foundation/MessageDigest.h"
#include "PlatformDependent/Linux/Foundation/SystemInfo.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Misc/HardwareReport.h"
#include "Runtime/Settings/PlayerSettings.h"
#include "Runtime/Misc/RegisterAllClasses.h"
#include "Runtime/Misc/WWW.h"
#include "Runtime/Utilities/GlobalPreferences.h"
#include "Testing/DownloadTestServer.h"
#include "Testing/EngineClasses.h"
#include "Testing/TestFiles.h"

namespace
{
// GoogleTest runs a global environment's SetUp before the first test, so the engine classes are
// registered by the time a fixture asks Object::Produce for one.
class HardwareReportEnvironment : public ::testing::Environment
{
public:
    void SetUp() override { RegisterEngineClassesOnce(RegisterAllClasses); }
};
::testing::Environment* const s_HardwareReportEnvironment = ::testing::AddGlobalTestEnvironment(new HardwareReportEnvironment);

// The value of a field of the form body ("" when missing).
std::string FormField(const std::string& body, const std::string& name)
{
    // The name has to stand at the start of the body or right after '&', so asking for "version"
    // does not match inside "gfxversion=".
    size_t at = body.compare(0, name.size() + 1, name + "=") == 0 ? 0 : body.find("&" + name + "=");
    if (at == std::string::npos)
        return "";
    // For "os=L&cpu=X" and "cpu", at is the '&' at 4; the next '=' is at 8, so the value starts at
    // 9 and, with no further '&', runs to the end.
    at = body.find('=', at) + 1;
    const size_t end = body.find('&', at);
    return body.substr(at, end == std::string::npos ? std::string::npos : end - at);
}
} // namespace

// A space becomes '+', letters and some punctuation pass unchanged, and other bytes become '%'
// with two lower-case hex digits. Escaping works on bytes, so a two-byte UTF-8 letter gives two
// escapes.
TEST(HardwareReport, FieldValuesAreFormEscaped)
{
    struct Case
    {
        const char* value;
        const char* escaped;
    };
    const Case cases[] = {
        {"A B.C&D", "A+B.C%26D"}, {"(x)", "(x)"},
        {"a@b", "a%40b"},         {"\t", "%09"},
        {"\xc3\xa9", "%c3%a9"},   {"@&;:<>=?\"'/\\!#%+", "%40%26%3b%3a%3c%3e%3d%3f%22%27%2f%5c%21%23%25%2b"},
        {"~-_.*,", "~-_.*,"},     {"\x7f", "%7f"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.escaped, EscapeFieldString(c.value)) << c.value;
}

class HardwareReportTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ClearProxyEnvironment();
        GetManagerContext().InitializeClasses();
        m_Player = static_cast<PlayerSettings*>(Object::Produce(CLASS_PlayerSettings, 0, kMemBaseObject, kCreateRegistered));
        // The two names carry a space and an '&' on purpose: joined with a dot and escaped, they
        // must arrive as "A+B.C%26D" in appId.
        m_Player->companyName = "A B";
        m_Player->productName = "C&D";
        SetManagerPtrInContext(ManagerContext::kPlayerSettings, m_Player);
        gGraphicsCaps.rendererString = "Soft Renderer (x)";
        gGraphicsCaps.vendorString = "Vendor";
        gGraphicsCaps.versionString = "OpenGL 4.5 [4.5 Mesa]";
        gGraphicsCaps.driverVersionString = "4.5 Mesa";
        // The preference outlives a single reporter and is set once a report goes out; left at
        // true, it would keep the next test from sending.
        SetGlobalBoolPreference(kHardwareReportDoneKey, false);
    }
    void TearDown() override
    {
        m_Reporter.Shutdown();
        DestroySingleObject(m_Player);
        HardwareInfoReporter::SetReportSettings("", "");
    }

    // Reports to the echo server; the form body it received, or "".
    std::string Report(DownloadTestServer& server)
    {
        // The first test passes this same salt to BuildReportBody and into its own hash, so the
        // copies have to change together.
        HardwareInfoReporter::SetReportSettings(server.Url("/echo"), "0123456789012345678901234567");
        m_Reporter.ReportHardwareInfo();
        // No download means the reporter chose not to send, which the caller sees as an empty
        // body.
        WWW* download = m_Reporter.GetPendingDownload();
        if (download == nullptr)
            return "";
        const uint8_t* data = download->GetData();
        const std::string echo(reinterpret_cast<const char*>(data), download->GetSize());
        // The echo is the request's header lines, an empty line, then the form; skipping both
        // newlines leaves the bare body.
        const size_t blank = echo.find("\n\n");
        // These checks are EXPECT because the ASSERT macros need a function that returns void.
        EXPECT_NE(std::string::npos, echo.find("Content-Type: application/x-www-form-urlencoded\n")) << echo;
        EXPECT_NE(std::string::npos, echo.find("X-Orvik-Version: 5.0.0f2\n")) << echo;
        return blank == std::string::npos ? "" : echo.substr(blank + 2);
    }

    PlayerSettings* m_Player = nullptr;
    HardwareInfoReporter m_Reporter;
};

TEST_F(HardwareReportTest, TheFormIsSentOncePerUser)
{
    DownloadTestServer server;
    ASSERT_TRUE(server.IsRunning()) << server.Failure();
    const std::string body = Report(server);
    // Stops here on an empty body, since std::stoi on a missing "flags" value further down would
    // throw.
    ASSERT_FALSE(body.empty());
    EXPECT_EQ(1, server.Hits());
    EXPECT_TRUE(GetGlobalBoolPreference(kHardwareReportDoneKey, false));
    EXPECT_EQ(HardwareInfoReporter::BuildReportBody("0123456789012345678901234567"), body);

    // Position 0 proves that "os" is the first field and that "cpu" follows it directly.
    EXPECT_EQ(0u, body.find("os=" + EscapeFieldString(systeminfo::GetOperatingSystem()) + "&cpu="));
    EXPECT_EQ("Soft+Renderer+(x)", FormField(body, "gfxname"));
    EXPECT_EQ("OpenGL+4.5+[4.5+Mesa]", FormField(body, "gfxversion"));
    EXPECT_EQ("4.5+Mesa", FormField(body, "gfxdriver"));
    EXPECT_EQ(std::to_string(systeminfo::GetProcessorCount()), FormField(body, "cpucount"));
    EXPECT_EQ("0+x+0", FormField(body, "screen")) << "no screen manager here";
    EXPECT_EQ("1", FormField(body, "platform"));
    // Just one bit is tested, so the other flags may differ from machine to machine.
    EXPECT_NE(0, std::stoi(FormField(body, "flags")) & 0x40);
    EXPECT_EQ("A+B.C%26D", FormField(body, "appId"));
    EXPECT_EQ("5.0.0f2", FormField(body, "orvik"));
    EXPECT_EQ("0.0.0", FormField(body, "build")) << "no build settings";
    // The hash covers the salt and the raw texts of the first five values.
    const std::string hashed = "0123456789012345678901234567" + systeminfo::GetOperatingSystem() + systeminfo::GetProcessorType() +
                               "Soft Renderer (x)" + "Vendor" + "OpenGL 4.5 [4.5 Mesa]";
    unsigned char digest[16];
    ComputeMD5Hash(reinterpret_cast<const unsigned char*>(hashed.data()), hashed.size(), digest);
    std::string hex;
    // Two lower-case digits per byte turn the 16 bytes into 32 characters; the third char of the
    // buffer holds the terminator.
    for (unsigned char byte : digest)
    {
        char two[3];
        std::snprintf(two, sizeof(two), "%02x", byte);
        hex += two;
    }
    EXPECT_EQ(hex, FormField(body, "hash"));

    // Marked as sent: a second start sends nothing.
    HardwareInfoReporter again;
    // A new reporter has no state from the first one, so the stored preference is what holds it
    // back.
    again.ReportHardwareInfo();
    EXPECT_EQ(nullptr, again.GetPendingDownload());
    EXPECT_EQ(1, server.Hits());
}

TEST_F(HardwareReportTest, NothingIsSentWhenNotAllowedOrNotConfigured)
{
    DownloadTestServer server;
    ASSERT_TRUE(server.IsRunning()) << server.Failure();
    // URL and salt are valid in this half, so the setting alone stops the report. The preference
    // must stay false, or a later permitted start would stay silent too.
    m_Player->submitAnalytics = false;
    EXPECT_EQ("", Report(server));
    EXPECT_FALSE(GetGlobalBoolPreference(kHardwareReportDoneKey, false));

    m_Player->submitAnalytics = true;
    // With sending allowed again, the empty URL is the remaining reason to stay quiet. Report()
    // can't be used here because it would set the server's URL.
    HardwareInfoReporter::SetReportSettings("", "salt");
    m_Reporter.ReportHardwareInfo();
    EXPECT_EQ(nullptr, m_Reporter.GetPendingDownload());
    EXPECT_FALSE(GetGlobalBoolPreference(kHardwareReportDoneKey, false));
    EXPECT_EQ(0, server.Hits());
}
