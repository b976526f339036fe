// The player tests' screenshots against PNG goldens in the source tree
// (found through ORVIK_SOURCE_DIR, which CTest sets), read with libpng itself
// rather than the engine's decoder. With ORVIK_UPDATE_GL_GOLDENS=1 the
// screenshot is copied over the golden instead and the comparison fails, so
// that the new picture is looked at before it is committed.
#pragma once

#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "Testing/TestSupport.h"

struct ScreenshotPixels
{
    unsigned width = 0;
    unsigned height = 0;
    std::vector<unsigned char> rgb; // rows top first
};

// False (with libpng's reason in `error`) when the file cannot be read.
inline bool ReadScreenshotPixels(const std::string& path, ScreenshotPixels& out, std::string* error = nullptr)
{
    png_image image = {};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str()))
    {
        if (error != nullptr)
            *error = path + ": " + image.message;
        return false;
    }
    image.format = PNG_FORMAT_RGB;
    out.rgb.resize(PNG_IMAGE_SIZE(image));
    out.width = image.width;
    out.height = image.height;
    if (!png_image_finish_read(&image, nullptr, out.rgb.data(), 0, nullptr))
    {
        if (error != nullptr)
            *error = path + ": " + image.message;
        return false;
    }
    return true;
}

// The colour of a pixel given from the bottom left, as scripts give screen
// positions.
inline std::vector<int> ScreenshotPixelAt(const ScreenshotPixels& shot, int x, int yFromBottom)
{
    const size_t at = (size_t(shot.height - 1 - yFromBottom) * shot.width + size_t(x)) * 3;
    return {shot.rgb[at], shot.rgb[at + 1], shot.rgb[at + 2]};
}

// "(r, g, b)", for failure messages.
inline std::string ScreenshotColourText(const std::vector<int>& colour)
{
    return "(" + std::to_string(colour[0]) + ", " + std::to_string(colour[1]) + ", " + std::to_string(colour[2]) + ")";
}

// "" when the screenshot file matches the golden (a path under the source
// tree): the same size and at most maxOffPixels pixels with a channel more
// than channelTolerance away; else what differs.
inline std::string CompareScreenshotWithGolden(const std::string& screenshot, const std::string& golden, int channelTolerance,
                                               int maxOffPixels)
{
    const std::string source = GetTestPath("ORVIK_SOURCE_DIR");
    if (source.empty())
        return "no source folder (ORVIK_SOURCE_DIR)";
    const std::string goldenPath = source + "/" + golden;
    if (std::getenv("ORVIK_UPDATE_GL_GOLDENS") != nullptr)
    {
        std::error_code failure;
        std::filesystem::copy_file(screenshot, goldenPath, std::filesystem::copy_options::overwrite_existing, failure);
        return failure ? "cannot write " + goldenPath : "golden written: " + goldenPath;
    }
    ScreenshotPixels expected, actual;
    std::string error;
    if (!ReadScreenshotPixels(goldenPath, expected, &error) || !ReadScreenshotPixels(screenshot, actual, &error))
        return error;
    if (expected.width != actual.width || expected.height != actual.height)
        return "the screenshot is " + std::to_string(actual.width) + " x " + std::to_string(actual.height) + ", the golden " +
               std::to_string(expected.width) + " x " + std::to_string(expected.height);
    int off = 0;
    for (size_t i = 0; i + 2 < expected.rgb.size(); i += 3)
    {
        for (size_t c = 0; c < 3; ++c)
        {
            if (std::abs(int(expected.rgb[i + c]) - int(actual.rgb[i + c])) > channelTolerance)
            {
                ++off;
                break;
            }
        }
    }
    return off > maxOffPixels ? std::to_string(off) + " pixels differ from " + golden : std::string();
}

// The whole contents of a file ("" when it cannot be read).
inline std::string ReadWholeFile(const std::string& path)
{
    std::string bytes;
    if (std::FILE* file = std::fopen(path.c_str(), "rb"))
    {
        char buffer[65536];
        for (size_t n; (n = std::fread(buffer, 1, sizeof(buffer), file)) > 0;)
            bytes.append(buffer, n);
        std::fclose(file);
    }
    return bytes;
}
