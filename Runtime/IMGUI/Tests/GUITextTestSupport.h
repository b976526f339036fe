// The text the GUI tests measure and draw: the text-rendering module
// installed, and a dynamic font over the built-in font's face (Liberation
// Sans, which the set-up script installs).
#pragma once

#include "Runtime/TextRendering/Font.h"

namespace IMGUITests
{
// Null (with a failed expectation) when the face cannot be read.
TextRenderingPrivate::Font* GetTestFont();
// Installs the module (once per process).
void InstallTextModule();
} // namespace IMGUITests
