// The one-time hardware statistics report: a form-encoded POST describing the
// machine, sent once per user account (the shared preference
// "StandaloneStatsDone") when a person drives the player and the player
// settings allow it. The address and the salt of its hash are settings; with
// no address nothing is sent. No address or salt is built in.
#pragma once

#include <string>

class WWW;

extern const char* const kHardwareReportDoneKey;

class HardwareInfoReporter
{
public:
    // Sends the report when the conditions hold (marking it sent first).
    void ReportHardwareInfo();
    // Drops the pending download, if any.
    void Shutdown();

    // The download started by the report (null when nothing was sent).
    WWW* GetPendingDownload() const { return m_Download; }

    // The report's address (http or https) and salt. When never set, the
    // environment variables ORVIK_HARDWARE_REPORT_URL and
    // ORVIK_HARDWARE_REPORT_SALT give them; empty means nothing is sent.
    static void SetReportSettings(const std::string& url, const std::string& salt);

    // The request body and the salted hash of its first five values.
    static std::string BuildReportBody(const std::string& salt);

private:
    WWW* m_Download = nullptr;
};

// Form-encodes one value: a space becomes '+', control and non-ASCII bytes
// and the characters @&;:<>=?"'/\!#%+ become "%xx" (lower case).
std::string EscapeFieldString(const std::string& value);
