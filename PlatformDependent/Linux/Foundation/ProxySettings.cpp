/*
 * Chooses a proxy by splitting the URL into scheme and host, dropping hosts that no_proxy
 * excludes, and then reading the setting for the scheme. The setting is taken apart from the
 * outside in: scheme, path, user information, port. Nothing is cached, so each call sees the
 * environment as it is then. Both outputs are cleared first and filled only after every check has
 * passed.
 */
#include "PlatformDependent/Linux/Foundation/ProxySettings.h"

#include <cctype>
#include <cstdlib>

namespace
{
// An empty lower-case variable counts as unset and lets the upper-case one through; the result is
// null or a non-empty string.
const char* GetEnvironment(const char* lower, const char* upper)
{
    const char* value = std::getenv(lower);
    if (value == nullptr || value[0] == '\0')
        value = std::getenv(upper);
    return value != nullptr && value[0] != '\0' ? value : nullptr;
}

std::string ToLower(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// Stricter than ASCII: spaces and control characters fail too, so no line break can reach the
// proxy or credentials text.
bool IsAscii(const std::string& text)
{
    for (char c : text)
    {
        if (static_cast<unsigned char>(c) < 0x21 || static_cast<unsigned char>(c) > 0x7e)
            return false;
    }
    return true;
}

// Scheme and host of a URL "scheme://[user[:password]@]host[:port][/...]".
bool SplitURL(const std::string& url, std::string& scheme, std::string& host)
{
    const size_t colon = url.find("://");
    if (colon == std::string::npos || colon == 0 || !IsAscii(url))
        return false;
    scheme = ToLower(url.substr(0, colon));
    size_t start = colon + 3;
    size_t end = url.find_first_of("/?#", start);
    std::string authority = url.substr(start, end == std::string::npos ? std::string::npos : end - start);
    const size_t at = authority.rfind('@');
    if (at != std::string::npos)
        authority.erase(0, at + 1);
    // An IPv6 literal has colons of its own, so the brackets mark its end: "[::1]:80" gives "::1".
    if (!authority.empty() && authority[0] == '[')
    {
        const size_t close = authority.find(']');
        host = close == std::string::npos ? std::string() : authority.substr(1, close - 1);
    }
    else
        host = authority.substr(0, authority.find(':'));
    host = ToLower(host);
    return !host.empty();
}

// Whether no_proxy names the host: "*", the host itself or a domain it ends in.
bool IsExcluded(const std::string& host)
{
    const char* list = GetEnvironment("no_proxy", "NO_PROXY");
    if (list == nullptr)
        return false;
    std::string entries = list;
    size_t start = 0;
    // The last entry sets end to the size, so start becomes size + 1 and the loop stops.
    while (start <= entries.size())
    {
        size_t end = entries.find(',', start);
        if (end == std::string::npos)
            end = entries.size();
        std::string entry = entries.substr(start, end - start);
        while (!entry.empty() && entry.front() == ' ')
            entry.erase(0, 1);
        while (!entry.empty() && entry.back() == ' ')
            entry.pop_back();
        entry = ToLower(entry);
        if (!entry.empty() && entry[0] == '.')
            entry.erase(0, 1);
        if (entry == "*")
            return true;
        // A suffix counts only after a dot. With the entry "example.com" (11 characters),
        // "api.example.com" (15) has '.' at index 3 and matches, while "myexample.com" (13) has
        // 'y' at index 1 and does not.
        if (!entry.empty() &&
            (host == entry || (host.size() > entry.size() && host.compare(host.size() - entry.size(), entry.size(), entry) == 0 &&
                               host[host.size() - entry.size() - 1] == '.')))
            return true;
        start = end + 1;
    }
    return false;
}
} // namespace

bool GetProxyForURL(const std::string& url, std::string& proxy, std::string& credentials)
{
    proxy.clear();
    credentials.clear();
    std::string scheme, host;
    if (!SplitURL(url, scheme, host) || IsExcluded(host))
        return false;
    const char* setting = nullptr;
    if (scheme == "https")
        setting = GetEnvironment("https_proxy", "HTTPS_PROXY");
    else if (scheme == "http")
        setting = std::getenv("http_proxy"); // not HTTP_PROXY: CGI programs get that from the request
    // Also the only source for schemes other than http and https.
    if (setting == nullptr || setting[0] == '\0')
        setting = GetEnvironment("all_proxy", "ALL_PROXY");
    if (setting == nullptr)
        return false;

    // "[scheme://][user[:password]@]host:port[/]"
    std::string text = setting;
    if (!IsAscii(text))
        return false;
    const size_t schemeEnd = text.find("://");
    if (schemeEnd != std::string::npos)
        text.erase(0, schemeEnd + 3);
    text = text.substr(0, text.find('/'));
    std::string user, password;
    const size_t at = text.rfind('@');
    if (at != std::string::npos)
    {
        const std::string userInfo = text.substr(0, at);
        text.erase(0, at + 1);
        const size_t colon = userInfo.find(':');
        user = userInfo.substr(0, colon);
        if (colon != std::string::npos)
            password = userInfo.substr(colon + 1);
    }
    // Searching from the end keeps a bracketed IPv6 host whole: "[::1]:3128" splits before 3128.
    // At most five characters may follow, so the sum below stays under 100000 and cannot overflow.
    const size_t portColon = text.rfind(':');
    if (portColon == std::string::npos || portColon == 0 || text.size() - portColon - 1 > 5)
        return false;
    const std::string proxyHost = text.substr(0, portColon);
    const std::string portText = text.substr(portColon + 1);
    if (proxyHost.size() > 255 || portText.empty())
        return false;
    long port = 0;
    for (char c : portText)
    {
        if (c < '0' || c > '9')
            return false;
        port = port * 10 + (c - '0');
    }
    if (port <= 0 || port > 65535)
        return false;
    // The port is written anew from its number, so "00080" becomes "80".
    proxy = proxyHost + ":" + std::to_string(port);
    // A user name over 255 characters leaves the credentials empty, but the proxy is still used.
    if (!user.empty() && user.size() <= 255)
        credentials = password.empty() ? user + ":" : user + ":" + password;
    return true;
}
