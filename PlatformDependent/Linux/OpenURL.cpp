/*
 * Accepts only text shaped like an absolute URL, then starts the desktop's opener on it as a child
 * process. The caller does not wait for that child: a detached thread collects its exit status.
 */
#include "PlatformDependent/Linux/OpenURL.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cctype>
#include <cerrno>
#include <thread>

#include "Runtime/Utilities/LogAssert.h"

extern char** environ;

bool IsOpenableURL(const std::string& url)
{
    const size_t colon = url.find(':');
    // "http:" fails here, since nothing follows the colon; "mailto:a" passes.
    if (colon == std::string::npos || colon == 0 || colon + 1 >= url.size())
        return false;
    // Requiring a letter first also keeps the child from taking the text for an option, as it
    // would one starting with '-'.
    if (!std::isalpha(static_cast<unsigned char>(url[0])))
        return false;
    for (size_t i = 1; i < colon; ++i)
    {
        const unsigned char c = static_cast<unsigned char>(url[i]);
        if (!std::isalnum(c) && c != '+' && c != '-' && c != '.')
            return false;
    }
    // Bytes from 0x80 up pass, so unescaped UTF-8 is accepted.
    for (const char ch : url)
    {
        const unsigned char c = static_cast<unsigned char>(ch);
        if (c <= 0x20 || c == 0x7f)
            return false;
    }
    return true;
}

void OpenURL(const std::string& url)
{
    if (!IsOpenableURL(url))
        return;
    char program[] = "xdg-open";
    std::string argument = url;
    char* const argv[] = {program, argument.data(), nullptr};
    pid_t pid = 0;
    const int result = posix_spawnp(&pid, program, nullptr, nullptr, argv, environ);
    // posix_spawnp returns its error number instead of setting errno.
    if (result != 0)
    {
        WarningString("Could not open the URL: xdg-open could not be started");
        return;
    }
    // The handler may run for a while (it can start a browser): wait for it
    // away from the caller so that it leaves no zombie.
    std::thread(
        [pid]()
        {
            int status = 0;
            while (waitpid(pid, &status, 0) < 0 && errno == EINTR)
            {
            }
        })
        .detach();
}
