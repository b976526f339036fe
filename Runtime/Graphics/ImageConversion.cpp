#include "Runtime/Graphics/ImageConversion.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>

#include "Runtime/Graphics/Image.h"

namespace
{
void PNGErrorHandler(png_structp png, png_const_charp)
{
    longjmp(png_jmpbuf(png), 1);
}

void PNGWarningHandler(png_structp, png_const_charp) {}

// Everything that longjmp may skip lives in the caller; this frame holds no
// objects with destructors.
bool WritePNG(FILE* file, const Image& image)
{
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, PNGErrorHandler, PNGWarningHandler);
    if (png == nullptr)
        return false;
    png_infop info = png_create_info_struct(png);
    if (info == nullptr)
    {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    if (setjmp(png_jmpbuf(png)))
    {
        png_destroy_write_struct(&png, &info);
        return false;
    }

    png_init_io(png, file);
    png_set_compression_level(png, 1);
    const int colorType = image.GetFormat() == kTexFormatRGBA32 ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB;
    png_set_IHDR(png, info, static_cast<png_uint_32>(image.GetWidth()), static_cast<png_uint_32>(image.GetHeight()), 8, colorType,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // Images are stored bottom row first; the file starts at the top.
    const uint8_t* data = image.GetImageData();
    for (int row = image.GetHeight() - 1; row >= 0; --row)
        png_write_row(png, data + static_cast<size_t>(row) * static_cast<size_t>(image.GetRowBytes()));
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}
} // namespace

bool ConvertImageToPNGFile(const Image& image, const std::string& path)
{
    if (image.IsEmpty())
        return false;
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        return false;
    bool ok = WritePNG(file, image);
    // A full disk shows up only when the buffered bytes go out.
    ok = std::fflush(file) == 0 && ok;
    ok = std::fclose(file) == 0 && ok;
    if (!ok)
        std::remove(path.c_str());
    return ok;
}
