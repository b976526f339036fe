// Tests of process-wide state (the console stream, standard output, the
// start-up registry) run their body in a forked child, so that every such test
// starts from a fresh process state whatever ran before it.
#pragma once

#include <sstream>
#include <string>
#include <vector>

struct ChildResult
{
    int exitCode = -1;  // the child's exit status, -1 when it did not exit
    int signal = 0;     // the signal that ended it, 0 when none
    std::string report; // what the child reported; empty when all its checks held
};

// Collects the failed checks of a child.
class ChildReport
{
public:
    void Check(bool ok, const std::string& what)
    {
        if (!ok)
            m_Text += what + "\n";
    }
    template <class A, class B> void Equal(const A& actual, const B& expected, const std::string& what)
    {
        if (!(actual == expected))
        {
            std::ostringstream s;
            s << what << ": got [" << actual << "] expected [" << expected << "]\n";
            m_Text += s.str();
        }
    }
    const std::string& Text() const { return m_Text; }

private:
    std::string m_Text;
};

// The child's half: writes the report to the pipe and exits.
[[noreturn]] void EndChild(int reportFd, const std::string& report);
// The parent's half after fork: reads the report and waits for the child.
ChildResult AwaitChild(int pid, int reportFd);
// Forks with a report pipe; the child gets 0 and its write end, the parent
// the child's pid and its read end; -1 when either fails (text in failure).
int ForkWithReportPipe(int& reportFd, std::string& failure);

// Forks; the child runs body (returning its report text), sends the text back
// and ends with _exit, so nothing of the parent's state is flushed or
// destroyed twice.
template <class Body> ChildResult RunInChild(Body body)
{
    int reportFd = -1;
    ChildResult result;
    const int pid = ForkWithReportPipe(reportFd, result.report);
    if (pid < 0)
        return result;
    if (pid == 0)
        EndChild(reportFd, body());
    return AwaitChild(pid, reportFd);
}

// The number of descriptors the process has open.
int CountOpenDescriptors();
// Points standard output at a file (in a child), so that what reaches it can be read.
bool RedirectStdoutTo(const std::string& path);

// Starts a program (args[0] is its path; no shell is involved) with its
// standard output and error sent to outputPath and its working folder set,
// each unless empty; the child's pid, or -1 when it could not fork.
int StartProgram(const std::vector<std::string>& args, const std::string& outputPath = std::string(),
                 const std::string& workingFolder = std::string());
// Waits for a started program: its exit status, or -1 when it did not exit.
int WaitForProgram(int pid);
// Starts a program and waits for it.
int RunProgram(const std::vector<std::string>& args, const std::string& outputPath = std::string(),
               const std::string& workingFolder = std::string());
