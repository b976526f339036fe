// The one-time hardware statistics report. Sending is not built yet: the
// report is never sent, and shutting it down has nothing to wait for.
#pragma once

class HardwareInfoReporter
{
public:
    // Sends the report when the player settings and the user allow it.
    void ReportHardwareInfo();
    // Waits for a report still being sent.
    void Shutdown();

    bool WasReported() const { return m_Reported; }

private:
    bool m_Reported = false;
};
