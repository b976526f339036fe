// Encoding images into files.
#pragma once

#include <string>

class Image;

// Encodes an 8-bit PNG (RGB for formats without alpha, RGBA otherwise; zlib
// level 1), top row first so the file is upright, and writes it to the path.
// False when encoding or writing fails.
bool ConvertImageToPNGFile(const Image& image, const std::string& path);
