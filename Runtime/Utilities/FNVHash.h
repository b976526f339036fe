// 32-bit FNV-1a hash of a zero-terminated string, followed by a final mix.
#pragma once

#include <cstdint>

uint32_t FNVHash(const char* text);
