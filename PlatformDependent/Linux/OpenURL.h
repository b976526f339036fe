// Opening a URL with the desktop's default handler (xdg-open).
#pragma once

#include <string>

// True for an absolute URL: a scheme (a letter, then letters, digits, '+', '-'
// or '.') followed by ':' and at least one more character, with no control
// characters or spaces anywhere.
bool IsOpenableURL(const std::string& url);

// Hands the URL to "xdg-open" as its single argument (spawned directly, never
// through a shell) and reaps the child in the background. A text that is not
// an openable URL opens nothing; no result is reported.
void OpenURL(const std::string& url);
