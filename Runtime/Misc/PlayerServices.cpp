#include "Runtime/Misc/PlayerServices.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

#include "Runtime/Settings/PlayerSettings.h"
#include "Runtime/Shaders/ShaderState/FastPropertyName.h"
#include "Runtime/Utilities/LogAssert.h"

extern char** environ;

namespace
{
// Openers started and not yet reaped: nothing waits for them, but each is
// collected at a later call so no zombie piles up.
std::mutex s_OpenerMutex;
std::vector<pid_t> s_Openers;

void ReapFinishedOpeners()
{
    for (size_t i = 0; i < s_Openers.size();)
    {
        int status = 0;
        const pid_t result = waitpid(s_Openers[i], &status, WNOHANG);
        if (result == 0)
            ++i;
        else
            s_Openers.erase(s_Openers.begin() + static_cast<std::ptrdiff_t>(i));
    }
}

bool s_AlreadyAskedUserToAttach = false;

// The system alert of the macOS player, on the console: the header, then,
// when a person is at the terminal, its one button is pressing Enter.
void ShowAttachDebuggerAlert()
{
    LogString("You can attach a debugger now if you want");
    if (isatty(STDIN_FILENO))
    {
        char line[256];
        (void)std::fgets(line, sizeof(line), stdin);
    }
}

const size_t kMaxFastPropertyNameLength = 255;
} // namespace

bool OpenFileWithDefaultApplication(const std::string& path)
{
    std::lock_guard<std::mutex> lock(s_OpenerMutex);
    ReapFinishedOpeners();

    char program[] = "xdg-open";
    std::string argument = path;
    char* argv[] = {program, argument.data(), nullptr};
    pid_t pid = 0;
    if (posix_spawnp(&pid, program, nullptr, nullptr, argv, environ) != 0)
        return false;
    s_Openers.push_back(pid);
    return true;
}

void DeveloperConsole_OpenConsoleFile()
{
    const std::string path = GetConsoleLogPath();
    // Logging to standard output: there is no file to open.
    if (path.empty())
        return;
    OpenFileWithDefaultApplication(path);
}

void GiveDebuggerChanceToAttachIfRequired()
{
    if (s_AlreadyAskedUserToAttach)
        return;
    if (std::getenv("ORVIK_GIVE_CHANCE_TO_ATTACH_DEBUGGER") == nullptr)
        return;
    ShowAttachDebuggerAlert();
    s_AlreadyAskedUserToAttach = true;
}

int ScriptingStringToProperty(ICallString& name)
{
    if (name.IsNull())
        return -1;
    const std::string text = name.ToUTF8();

    bool ascii = text.size() <= kMaxFastPropertyNameLength;
    for (size_t i = 0; ascii && i < text.size(); ++i)
        ascii = static_cast<unsigned char>(text[i]) < 0x80;

    Kromel::FastPropertyName property;
    if (ascii)
    {
        // Short ASCII names: converted on the stack.
        char buffer[kMaxFastPropertyNameLength + 1];
        std::memcpy(buffer, text.data(), text.size());
        buffer[text.size()] = '\0';
        property.Init(buffer);
    }
    else
    {
        // Long or non-ASCII names: the runtime's UTF-8 text.
        property.Init(text.c_str());
    }
    return property.index;
}
