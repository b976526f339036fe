// The system clipboard behind the scripts' copy buffer, through SDL (the X
// server's clipboard selection). Needs SDL's video started; without it the
// clipboard reads empty and writes are dropped.
#pragma once

#include <string>

// The clipboard's text as UTF-8; empty when it holds no text.
std::string GetCopyBuffer();
void SetCopyBuffer(const std::string& text);
