// The text the GUI tests measure and draw: the text-rendering module
// started, and a dynamic font over the built-in font's face (Liberation
// Sans, which the set-up script installs).
#pragma once

#include "Runtime/TextRendering/Font.h"

namespace IMGUITests
{
// Null (with a failed expectation) when the face cannot be read.
TextRenderingPrivate::Font* GetTestFont();
// The GUI tests' classes, the font class set up and the module started
// (once per process).
void StartTextRenderingModule();
} // namespace IMGUITests
