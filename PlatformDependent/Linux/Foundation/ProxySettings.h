// The HTTP proxy for a URL, from the environment (http_proxy, https_proxy,
// all_proxy and no_proxy, lower case before upper case).
#pragma once

#include <string>

// proxy = "host:port" and, when the proxy URL names a user, credentials =
// "user:" or "user:password"; false (both empty) for a direct connection or a
// URL or proxy setting that cannot be read.
bool GetProxyForURL(const std::string& url, std::string& proxy, std::string& credentials);
