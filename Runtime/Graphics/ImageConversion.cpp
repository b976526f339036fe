/*
 * Encodes images to PNG and JPEG and decodes both from memory through libpng and libjpeg. The
 * encoders convert the image to a layout the library takes, feed it rows from last to first and
 * collect the output in a dynamic_array. The decoders read the header, ask an ImageDecodeTarget
 * for a view of that size and then fill it, so one core serves both images and textures. Library
 * errors long-jump back into WritePng, ReadPng, WriteJpeg or ReadJpeg, which return false; apart
 * from WritePng, they leave the cleanup to their callers. LoadMemoryBufferIntoTexture joins the
 * steps: decode, placeholder on failure, optional DXT compression, upload.
 */
#include "Runtime/Graphics/ImageConversion.h"

// clang-format off
#include <cstdio>
#include <jpeglib.h>
#include <jerror.h>
#include <png.h>
// clang-format on

#include <algorithm>
#include <climits>
#include <csetjmp>
#include <cstdint>
#include <cstring>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Image/DXTCompression.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/VirtualFileSystem/FileVFS.h"
#include "Runtime/Utilities/LogAssert.h"

void AppendToBufferWithSpaceReservation(dynamic_array<uint8_t>& buffer, const void* bytes, size_t count)
{
    const size_t needed = buffer.size() + count;
    // Growing by half keeps many small appends from reallocating each time. With capacity 4096,
    // size 4000 and 200 new bytes, 4200 are needed and max(4200, 6144) reserves 6144.
    if (needed > buffer.capacity())
        buffer.reserve(std::max(needed, buffer.capacity() + buffer.capacity() / 2));
    const size_t start = buffer.size();
    buffer.resize_uninitialized(needed);
    // An empty append may come with a null pointer, which memcpy must not be given even for zero
    // bytes.
    if (count != 0)
        std::memcpy(buffer.data() + start, bytes, count);
}

bool ImageSizeBoundCheck(uint32_t width, uint32_t height)
{
    if (width > 0xFFFFFFFCu || height > 0xFFFFFFFCu)
        return false;
    // The product wraps at 32 bits and the division exposes it: 65536 x 65536 wraps to 0, and 0 /
    // 65536 is not 65536. A zero width passes before the division, so callers that can't use an
    // empty picture test for zero themselves. The limit is on pixels, not bytes.
    return width == 0 || (width * height) / width == height;
}

bool ImageDecodeToImage::Prepare(TextureFormat format, int width, int height, ImageReference& view)
{
    // SetImage comes first because the view has to describe the new size and format. An image that
    // is still empty afterwards counts as a refusal and ends the decode.
    m_Image.SetImage(width, height, format, false);
    view = m_Image;
    return !m_Image.IsEmpty();
}

namespace
{
// ---- PNG ----

void PngWriteToMemoryFunc(png_structp png, png_bytep data, png_size_t length)
{
    dynamic_array<uint8_t>* buffer = static_cast<dynamic_array<uint8_t>*>(png_get_io_ptr(png));
    AppendToBufferWithSpaceReservation(*buffer, data, length);
}

// Nothing to flush, as PngWriteToMemoryFunc has already put the bytes in the buffer.
void PngWriteFlushFunc(png_structp) {}

// A read cursor over the caller's file bytes, which it does not own. position and left move
// together, so position + left stays at the end of the data.
struct PngReadSource
{
    const uint8_t* position;
    size_t left;
};

void PngReadFromMemoryFunc(png_structp png, png_bytep out, png_size_t length)
{
    PngReadSource* source = static_cast<PngReadSource*>(png_get_io_ptr(png));
    // Limits the copy to what is there: a request for 10 bytes with 4 left copies 4 and then
    // raises the error below.
    const size_t count = std::min<size_t>(length, source->left);
    std::memcpy(out, source->position, count);
    source->position += count;
    source->left -= count;
    // A file cut short ends the decode instead of handing libpng stale bytes.
    if (count < length)
        png_error(png, "PNG data ends early");
}

void PngReadWarningFunc(png_structp, png_const_charp) {}

void PngErrorFunc(png_structp png, png_const_charp message)
{
    WarningStringMsg("PNG: %s", message);
    // libpng requires that an error handler does not return. The jump lands at the setjmp in
    // ReadPng, which reports failure to DecodePngFromMemory.
    png_longjmp(png, 1);
}

// No objects with destructors in this frame: libpng's errors long-jump here.
bool WritePng(const ImageReference& image, dynamic_array<uint8_t>& buffer)
{
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (png == nullptr)
        return false;
    png_infop info = png_create_info_struct(png);
    if (info == nullptr)
    {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    // Reached a second time when libpng hits an error. Bytes already appended to buffer stay
    // there, so a false result can leave a partial file in it.
    if (setjmp(png_jmpbuf(png)))
    {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    if (buffer.capacity() < 4096)
        buffer.reserve(4096);
    png_set_write_fn(png, &buffer, PngWriteToMemoryFunc, PngWriteFlushFunc);
    png_set_compression_level(png, 1);
    // Only two layouts are told apart, so the caller must pass RGBA32 or RGB24;
    // ConvertImageToPNGBuffer converts to one of them first.
    const int colorType = image.GetFormat() == kTexFormatRGBA32 ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB;
    png_set_IHDR(png, info, static_cast<png_uint_32>(image.GetWidth()), static_cast<png_uint_32>(image.GetHeight()), 8, colorType,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // The picture's top is the image's last row, so a height of 3 is written in the order 2, 1, 0.
    for (int row = image.GetHeight() - 1; row >= 0; --row)
        png_write_row(png, image.GetRowPtr(row));
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

// Fills the row pointers, the file's row i to the view's row height - 1 - i.
struct PngDecodeState
{
    // These pointers live in the caller's frame, not in ReadPng's. Locals changed after setjmp
    // have no reliable value after a jump, whereas these can still be freed.
    png_structp png = nullptr;
    png_infop info = nullptr;
    png_bytep* rows = nullptr;
};

bool ReadPng(PngDecodeState& state, PngReadSource& source, bool rgba, ImageDecodeTarget& target)
{
    png_structp png = state.png;
    png_infop info = state.info;
    // Later libpng errors come back here. Nothing is released at this point because
    // DecodePngFromMemory frees the structs and the row table on success and failure alike.
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_set_read_fn(png, &source, PngReadFromMemoryFunc);
    png_read_info(png, info);
    png_uint_32 width = 0, height = 0;
    int bitDepth = 0, colorType = 0;
    png_get_IHDR(png, info, &width, &height, &bitDepth, &colorType, nullptr, nullptr, nullptr);

    // From here to the filler, the transforms bring each kind of PNG to four 8-bit channels. A
    // 1-bit palette file, for example, is unpacked to one index per byte, turned into RGB and then
    // given an opaque fourth byte.
    png_set_strip_16(png);
    png_set_packing(png);
    // Chunk data is used even when its checksum does not match, and no warning is raised.
    png_set_crc_action(png, PNG_CRC_QUIET_USE, PNG_CRC_QUIET_USE);
    if (colorType == PNG_COLOR_TYPE_PALETTE)
        png_set_palette_to_rgb(png);
    if (colorType == PNG_COLOR_TYPE_GRAY && bitDepth < 8)
        png_set_expand_gray_1_2_4_to_8(png);
    // Transparency stored in a separate chunk becomes a real alpha channel, so such files need no
    // filler.
    if (png_get_valid(png, info, PNG_INFO_tRNS))
        png_set_tRNS_to_alpha(png);
    if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA)
        png_set_gray_to_rgb(png);
    // libpng delivers RGBA; the swap moves alpha to the front for ARGB32.
    if (!rgba)
        png_set_swap_alpha(png);
    // Adds opaque alpha to pixels that have none, on the side where the chosen layout keeps it.
    // Rows that already carry alpha are not padded.
    png_set_filler(png, 0xFF, rgba ? PNG_FILLER_AFTER : PNG_FILLER_BEFORE);
    double fileGamma = 0.0;
    // Values are corrected only when the file states its gamma. A file gamma of 0.5 times the
    // display exponent 2.0 is 1, which leaves values as they are.
    if (png_get_gAMA(png, info, &fileGamma))
        png_set_gamma(png, 2.0, fileGamma);
    // Gives 7 passes for an interlaced file and 1 otherwise. It has to come before
    // png_read_update_info, which fixes the transforms and updates the row size checked below.
    const int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);

    // The INT32_MAX tests protect the casts to int further down, and zero sizes are refused here
    // because ImageSizeBoundCheck lets a zero width through.
    if (!ImageSizeBoundCheck(width, height) || width > INT32_MAX || height > INT32_MAX || width == 0 || height == 0)
        return false;
    if (png_get_rowbytes(png, info) != static_cast<size_t>(width) * 4)
        return false;
    ImageReference view;
    if (!target.Prepare(rgba ? kTexFormatRGBA32 : kTexFormatARGB32, static_cast<int>(width), static_cast<int>(height), view))
        return false;
    // libpng writes width * 4 bytes through each row pointer without knowing the view's size, so a
    // target that answers with a different size or shorter rows must be refused.
    if (view.GetImageData() == nullptr || view.GetWidth() != static_cast<int>(width) || view.GetHeight() != static_cast<int>(height) ||
        view.GetRowBytes() < static_cast<int>(width) * 4)
        return false;
    state.rows = static_cast<png_bytep*>(ORVIK_MALLOC_NULL(kMemTempAlloc, sizeof(png_bytep) * height));
    if (state.rows == nullptr)
        return false;
    // For a height of 3, file row 0 goes to view row 2 and file row 2 to view row 0.
    for (png_uint_32 i = 0; i < height; ++i)
        state.rows[i] = view.GetRowPtr(static_cast<int>(height - 1 - i));
    // Each pass of an interlaced file adds pixels to rows that earlier passes began, so the same
    // full set of row pointers is used each time.
    for (int pass = 0; pass < passes; ++pass)
        png_read_rows(png, state.rows, nullptr, height);
    png_read_end(png, nullptr);
    return true;
}

// ---- JPEG ----

struct JpegErrorManager
{
    // Must stay the first member: libjpeg holds a pointer to it, and the error handler casts that
    // pointer back to JpegErrorManager to reach jump.
    jpeg_error_mgr manager;
    jmp_buf jump;
};

void orvik_jpeg_error_exit(j_common_ptr info)
{
    JpegErrorManager* errors = reinterpret_cast<JpegErrorManager*>(info->err);
    errors->manager.output_message(info);
    // libjpeg does not expect error_exit to return. The jump goes to whichever of WriteJpeg or
    // ReadJpeg set it up, so it is valid only while that function is running.
    longjmp(errors->jump, 1);
}

void JpegOutputMessage(j_common_ptr info)
{
    char message[JMSG_LENGTH_MAX];
    info->err->format_message(info, message);
    WarningStringMsg("JPEG: %s", message);
}

struct JpegMemorySource
{
    // First member, so that info->src can be cast to the whole struct. The two marker bytes sit
    // beside it because libjpeg reads them after fill_input_buffer has returned.
    jpeg_source_mgr manager;
    uint8_t endOfImage[2];
};

void init_source(j_decompress_ptr) {}

// The whole file is supplied at the start, so running out means it is cut short. An end-of-image
// marker is supplied instead, which lets the decoder finish with the data it has; a truncated JPEG
// can therefore still load, while a truncated PNG fails.
boolean fill_input_buffer(j_decompress_ptr info)
{
    JpegMemorySource* source = reinterpret_cast<JpegMemorySource*>(info->src);
    WARNMS(info, JWRN_JPEG_EOF);
    source->endOfImage[0] = 0xFF;
    source->endOfImage[1] = JPEG_EOI;
    source->manager.next_input_byte = source->endOfImage;
    source->manager.bytes_in_buffer = 2;
    return TRUE;
}

void skip_input_data(j_decompress_ptr info, long count)
{
    if (count <= 0)
        return;
    jpeg_source_mgr* source = info->src;
    while (count > static_cast<long>(source->bytes_in_buffer))
    {
        count -= static_cast<long>(source->bytes_in_buffer);
        fill_input_buffer(info);
    }
    source->next_input_byte += count;
    source->bytes_in_buffer -= static_cast<size_t>(count);
}

void term_source(j_decompress_ptr) {}

void jpeg_memory_src(j_decompress_ptr info, const uint8_t* data, size_t size)
{
    // The struct comes from the decoder's permanent pool, so jpeg_destroy_decompress releases it
    // and a second call on the same decoder reuses it. A failed allocation goes to error_exit, so
    // the setjmp must already be in place.
    if (info->src == nullptr)
        info->src = static_cast<jpeg_source_mgr*>(
            (*info->mem->alloc_small)(reinterpret_cast<j_common_ptr>(info), JPOOL_PERMANENT, sizeof(JpegMemorySource)));
    JpegMemorySource* source = reinterpret_cast<JpegMemorySource*>(info->src);
    source->manager.init_source = init_source;
    source->manager.fill_input_buffer = fill_input_buffer;
    source->manager.skip_input_data = skip_input_data;
    source->manager.resync_to_restart = jpeg_resync_to_restart;
    source->manager.term_source = term_source;
    // The bytes are read in place, not copied, and must outlive the decode.
    source->manager.next_input_byte = data;
    source->manager.bytes_in_buffer = size;
}

// The allocation, the resets and the pending count all rely on this one size, so they must change
// together.
const size_t kJpegStagingBytes = 65535;

struct JpegDestination
{
    // First member, so the callbacks can cast info->dest back to JpegDestination.
    jpeg_destination_mgr manager;
    uint8_t* staging;
    void (*write)(void* user, const uint8_t* bytes, size_t count);
    void* user;
    int flushes;
    // Set by term_destination: the bytes at the start of staging that have not been passed to
    // write yet.
    size_t pending;
    // Optional running total of the output; null turns counting off.
    size_t* byteCounter;
};

void JpgWriteToBufferFunc(void* user, const uint8_t* bytes, size_t count)
{
    AppendToBufferWithSpaceReservation(*static_cast<dynamic_array<uint8_t>*>(user), bytes, count);
}

void init_destination(j_compress_ptr info)
{
    JpegDestination* destination = reinterpret_cast<JpegDestination*>(info->dest);
    destination->manager.next_output_byte = destination->staging;
    destination->manager.free_in_buffer = kJpegStagingBytes;
}

boolean empty_output_buffer(j_compress_ptr info)
{
    JpegDestination* destination = reinterpret_cast<JpegDestination*>(info->dest);
    // libjpeg calls this when the block is full, so the whole block is written whatever
    // free_in_buffer says. Resetting the pointer and the free count afterwards lets the encoder
    // reuse the block.
    destination->write(destination->user, destination->staging, kJpegStagingBytes);
    if (destination->byteCounter != nullptr)
        *destination->byteCounter += kJpegStagingBytes;
    destination->manager.next_output_byte = destination->staging;
    destination->manager.free_in_buffer = kJpegStagingBytes;
    ++destination->flushes;
    return TRUE;
}

void term_destination(j_compress_ptr info)
{
    JpegDestination* destination = reinterpret_cast<JpegDestination*>(info->dest);
    // Only measures the tail; the caller writes it. For 70000 bytes of output, one full block of
    // 65535 has gone out and pending becomes 4465.
    destination->pending = kJpegStagingBytes - destination->manager.free_in_buffer;
    if (destination->byteCounter != nullptr)
        *destination->byteCounter += destination->pending;
}

bool WriteJpeg(jpeg_compress_struct& info, JpegErrorManager& errors, JpegDestination& destination, const ImageReference& image, int quality)
{
    if (setjmp(errors.jump))
        return false;
    jpeg_create_compress(&info);
    // jpeg_create_compress clears the struct apart from its error manager, so the destination can
    // only be attached after it.
    info.dest = &destination.manager;
    destination.manager.init_destination = init_destination;
    destination.manager.empty_output_buffer = empty_output_buffer;
    destination.manager.term_destination = term_destination;
    info.image_width = static_cast<JDIMENSION>(image.GetWidth());
    info.image_height = static_cast<JDIMENSION>(image.GetHeight());
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    // The defaults depend on in_color_space, so the input description is set first; quality comes
    // after, because the defaults would overwrite it.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, FALSE);
    jpeg_start_compress(&info, TRUE);
    for (int row = image.GetHeight() - 1; row >= 0; --row)
    {
        JSAMPROW line = image.GetRowPtr(row);
        jpeg_write_scanlines(&info, &line, 1);
    }
    // Writes out the last data and calls term_destination, so pending is meaningful only after
    // this returns.
    jpeg_finish_compress(&info);
    return true;
}

bool ReadJpeg(jpeg_decompress_struct& info, JpegErrorManager& errors, const uint8_t* data, size_t size, bool rgba,
              ImageDecodeTarget& target)
{
    if (setjmp(errors.jump))
        return false;
    jpeg_memory_src(&info, data, size);
    jpeg_read_header(&info, TRUE);
    // jpeg_read_header picks a default output colour space, so the choice made here must follow
    // it.
    info.out_color_space = rgba ? JCS_EXT_RGBA : JCS_RGB;
    if (!ImageSizeBoundCheck(info.image_width, info.image_height) || info.image_height == 0 || info.image_width == 0)
        return false;
    // The target takes (or refuses) the picture before the decoder allocates
    // for it: a few hundred bytes of header can declare a picture whose
    // whole-image buffers (progressive and multi-scan files) take gigabytes.
    jpeg_calc_output_dimensions(&info);
    const int width = static_cast<int>(info.output_width), height = static_cast<int>(info.output_height);
    ImageReference view;
    if (!target.Prepare(rgba ? kTexFormatRGBA32 : kTexFormatRGB24, width, height, view))
        return false;
    const int bytes = rgba ? 4 : 3;
    // The decoder writes width * bytes into each row unchecked, so the view and the channel count
    // must both match before a row is read.
    if (view.GetImageData() == nullptr || view.GetWidth() != width || view.GetHeight() != height || view.GetRowBytes() < width * bytes ||
        static_cast<int>(info.output_components) != bytes)
        return false;
    // The decoder's own memory stays within a few times the picture (its
    // coefficient buffers take at most 2 bytes per sample); past that it
    // fails instead of allocating.
    info.mem->max_memory_to_use =
        static_cast<long>(std::min<int64_t>(INT64_C(3) * view.GetRowBytes() * height + (INT64_C(32) << 20), LONG_MAX));
    // The large allocations happen in this call, so the memory limit must be set by now. With 1000
    // rows of 3000 bytes it is 9,000,000 + 33,554,432 = 42,554,432 bytes.
    jpeg_start_decompress(&info);
    if (static_cast<int>(info.output_width) != width || static_cast<int>(info.output_height) != height)
        return false;
    int row = height - 1;
    while (info.output_scanline < info.output_height && row >= 0)
    {
        JSAMPROW line = view.GetRowPtr(row);
        // row moves only when a scanline was delivered, so a call that yields none does not leave
        // a gap in the picture.
        if (jpeg_read_scanlines(&info, &line, 1) == 1)
            --row;
    }
    jpeg_finish_decompress(&info);
    return true;
}
} // namespace

bool ConvertImageToPNGBuffer(const ImageReference& image, dynamic_array<uint8_t>& buffer)
{
    if (image.GetImageData() == nullptr)
        return false;
    const TextureFormat format = HasAlphaTextureFormat(image.GetFormat()) ? kTexFormatRGBA32 : kTexFormatRGB24;
    Image converted;
    const ImageReference* source = &image;
    if (image.GetFormat() != format)
    {
        converted.ReformatImage(image, image.GetWidth(), image.GetHeight(), format);
        if (converted.IsEmpty())
            return false;
        source = &converted;
    }
    // The file is appended to whatever the buffer already holds, so success is judged by growth
    // and not by a non-zero size.
    const size_t before = buffer.size();
    return WritePng(*source, buffer) && buffer.size() > before;
}

bool ConvertImageToPNGFile(const ImageReference& image, const std::string& path)
{
    dynamic_array<uint8_t> buffer(kMemTempAlloc);
    // A failed encode returns before the path is touched, so an existing file stays as it was.
    if (!ConvertImageToPNGBuffer(image, buffer))
        return false;
    return WriteBytesToFile(buffer.data(), buffer.size(), path);
}

bool ConvertImageToJPGBuffer(const ImageReference& image, dynamic_array<uint8_t>& buffer, int quality)
{
    if (image.GetImageData() == nullptr)
        return false;
    Image converted;
    const ImageReference* source = &image;
    if (image.GetFormat() != kTexFormatRGB24)
    {
        converted.ReformatImage(image, image.GetWidth(), image.GetHeight(), kTexFormatRGB24);
        if (converted.IsEmpty())
            return false;
        source = &converted;
    }
    jpeg_compress_struct info;
    JpegErrorManager errors;
    // jpeg_std_error fills in the whole handler table, so the two replacements must follow it.
    info.err = jpeg_std_error(&errors.manager);
    errors.manager.error_exit = orvik_jpeg_error_exit;
    errors.manager.output_message = JpegOutputMessage;
    JpegDestination destination = {};
    destination.staging = static_cast<uint8_t*>(ORVIK_MALLOC(kMemTempAlloc, kJpegStagingBytes));
    destination.write = JpgWriteToBufferFunc;
    destination.user = &buffer;
    const bool ok = WriteJpeg(info, errors, destination, *source, quality);
    // Writes the final partial block, which empty_output_buffer never sees. After a failure
    // pending is not valid, and blocks already flushed stay in buffer.
    if (ok)
        JpgWriteToBufferFunc(&buffer, destination.staging, destination.pending);
    jpeg_destroy_compress(&info);
    ORVIK_FREE(kMemTempAlloc, destination.staging);
    return ok;
}

bool DecodePngFromMemory(const uint8_t* data, size_t size, bool rgbaForCompression, ImageDecodeTarget& target)
{
    // The size test comes first because the signature check reads 8 bytes.
    if (data == nullptr || size < 8 || png_sig_cmp(data, 0, 8) != 0)
        return false;
    PngDecodeState state;
    state.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, PngErrorFunc, PngReadWarningFunc);
    if (state.png == nullptr)
        return false;
    state.info = png_create_info_struct(state.png);
    if (state.info == nullptr)
    {
        png_destroy_read_struct(&state.png, nullptr, nullptr);
        return false;
    }
    PngReadSource source{data, size};
    const bool ok = ReadPng(state, source, rgbaForCompression, target);
    png_destroy_read_struct(&state.png, &state.info, nullptr);
    // rows stays null when decoding ended before the table was allocated, for example when the
    // target refused the size.
    if (state.rows != nullptr)
        ORVIK_FREE(kMemTempAlloc, state.rows);
    return ok;
}

bool DecodeJpegFromMemory(const uint8_t* data, size_t size, bool rgbaForCompression, ImageDecodeTarget& target)
{
    if (data == nullptr || size == 0)
        return false;
    jpeg_decompress_struct info;
    JpegErrorManager errors;
    info.err = jpeg_std_error(&errors.manager);
    errors.manager.error_exit = orvik_jpeg_error_exit;
    errors.manager.output_message = JpegOutputMessage;
    jpeg_create_decompress(&info);
    const bool ok = ReadJpeg(info, errors, data, size, rgbaForCompression, target);
    jpeg_destroy_decompress(&info);
    return ok;
}

namespace
{
// The 8 x 8 "RGB 24 bit" question mark shown when loading fails, row 0 first.
const char* const kPlaceholderRows[8] = {"...RR...", "...RR...", "........", "...RR...", "....RR..", ".RR..RR.", ".RR..RR.", "..RRRR.."};

// Where a decoder writes into a texture: the texture's own level 0, or a
// temporary RGBA buffer (with room for the mip chain) to compress from.
class TextureImageLoadTarget : public ImageDecodeTarget
{
public:
    TextureImageLoadTarget(Texture2D& texture, bool compress, TextureFormat compressedFormat)
        : m_Texture(texture), m_Compress(compress), m_CompressedFormat(compressedFormat)
    {
    }
    bool Prepare(TextureFormat format, int width, int height, ImageReference& view) override
    {
        // When compressing, the decoder's format is dropped: the texture is set up as DXT while
        // the view handed back is RGBA32.
        return InitializeTextureImageLoad(m_Texture, m_Compress ? m_CompressedFormat : format, width, height, m_Compress, view, m_Decoded);
    }
    Texture2D& m_Texture;
    bool m_Compress;
    TextureFormat m_CompressedFormat;
    // Not freed by this class. The two load functions pass it on even after a failed decode, and
    // the receiver must delete[] it.
    uint8_t* m_Decoded = nullptr;
};
} // namespace

bool InitializeTextureImageLoad(Texture2D& texture, TextureFormat format, int width, int height, bool compress, ImageReference& view,
                                uint8_t*& decoded)
{
    const bool mipMaps = texture.HasMipMap();
    const TextureFormat current = texture.HasTextureData() ? texture.GetTextureFormat() : kTexFormatARGB32;
    // Storage that already has the right size and format is kept, so loading pictures of equal
    // size repeatedly does not reallocate the texture.
    if (texture.GetDataWidth() != width || texture.GetDataHeight() != height || current != format || !texture.HasTextureData())
    {
        if (!texture.InitTexture(width, height, format, (mipMaps ? Texture2D::kMipmapMask : 0) | Texture2D::kNoFillMask, 1, 0))
            return false;
    }
    if (!compress)
        return texture.GetWriteImageReference(&view, 0, 0);
    if (!ImageSizeBoundCheck(static_cast<uint32_t>(width), static_cast<uint32_t>(height)))
        return false;
    uint64_t bytes = 0;
    if (mipMaps)
    {
        const int levels = CalculateMipMapCount3D(width, height, 1);
        for (int level = 0; level < levels; ++level)
        {
            // Sums 4 bytes per pixel over the chain, with sides held at 1 or more. An 8 x 4
            // picture with four levels has 32 + 8 + 2 + 1 = 43 pixels, or 172 bytes. The 64-bit
            // sum makes the 4 GB limit testable without wrapping.
            bytes += static_cast<uint64_t>(std::max(width >> level, 1)) * static_cast<uint64_t>(std::max(height >> level, 1)) * 4u;
            if (bytes > 0xFFFFFFFFull)
                return false;
        }
    }
    else
    {
        bytes = static_cast<uint64_t>(width) * static_cast<uint64_t>(height) * 4u;
        if (bytes > 0xFFFFFFFFull)
            return false;
    }
    // Drops the buffer of an earlier call, so decoded must come in as null or as a pointer from
    // new[].
    delete[] decoded;
    decoded = new uint8_t[bytes + 16];
    view = ImageReference(width, height, width * 4, kTexFormatRGBA32, decoded);
    return true;
}

bool LoadPngIntoTexture(Texture2D& texture, const uint8_t* data, size_t size, bool compress, uint8_t*& decoded)
{
    // PNG can carry alpha, so it goes to DXT5; JPEG has none and uses the smaller DXT1.
    TextureImageLoadTarget target(texture, compress, kTexFormatDXT5);
    const bool ok = DecodePngFromMemory(data, size, compress, target);
    decoded = target.m_Decoded;
    return ok;
}

bool LoadJpegIntoTexture(Texture2D& texture, const uint8_t* data, size_t size, bool compress, uint8_t*& decoded)
{
    TextureImageLoadTarget target(texture, compress, kTexFormatDXT1);
    const bool ok = DecodeJpegFromMemory(data, size, compress, target);
    decoded = target.m_Decoded;
    return ok;
}

bool LoadMemoryBufferIntoTexture(Texture2D& texture, const uint8_t* data, size_t size, LoadImageCompression compression,
                                 bool markNonReadable)
{
    if (!gGraphicsCaps.hasS3TCCompression)
        compression = kLoadImageUncompressed;
    texture.UnshareTextureData();
    uint8_t* decoded = nullptr;
    bool loaded = false;
    if (data != nullptr && size != 0)
    {
        // Only the first byte picks the decoder; data starting with anything else goes straight to
        // the placeholder.
        if (data[0] == 0xFF)
            loaded = LoadJpegIntoTexture(texture, data, size, compression != kLoadImageUncompressed, decoded);
        else if (data[0] == 0x89)
            loaded = LoadPngIntoTexture(texture, data, size, compression != kLoadImageUncompressed, decoded);
    }
    if (!loaded)
    {
        delete[] decoded;
        // A decode can fail after its buffer was made. Clearing the pointer keeps the compression
        // step and the final delete[] away from freed memory.
        decoded = nullptr;
        if (!texture.InitTexture(8, 8, kTexFormatRGB24, 0, 1, 0))
            return false;
        ImageReference view;
        if (texture.GetWriteImageReference(&view, 0, 0))
        {
            for (int y = 0; y < 8; ++y)
            {
                // Image row 0 is the bottom of the picture, so the pattern begins with the dot of
                // the question mark.
                uint8_t* row = view.GetRowPtr(y);
                for (int x = 0; x < 8; ++x)
                {
                    const bool red = kPlaceholderRows[y][x] == 'R';
                    row[x * 3 + 0] = 0xFF;
                    row[x * 3 + 1] = red ? 0x00 : 0xFF;
                    row[x * 3 + 2] = red ? 0x00 : 0xFF;
                }
            }
        }
    }

    // Read back from the texture, because the placeholder may have replaced the requested format.
    const TextureFormat format = texture.GetTextureFormat();
    if (decoded != nullptr && IsCompressedDXTTextureFormat(format))
    {
        const int w = texture.GetDataWidth(), h = texture.GetDataHeight();
        const bool dxt5 = format == kTexFormatDXT5;
        const bool dither = compression == kLoadImageDXTCompressDithered;
        texture.UnshareTextureData();
        uint8_t* destination = texture.GetRawImageData(0);
        FastCompressImage(w, h, decoded, destination, dxt5, dither);
        if (texture.HasMipMap())
        {
            // Builds the smaller levels in decoded, behind level 0, in the space
            // InitializeTextureImageLoad reserved for them.
            CreateMipMap(decoded, w, h, 1, kTexFormatRGBA32);
            // Source and destination offsets differ because the formats do: for an 8 x 8 texture,
            // level 1 starts after 256 bytes of RGBA but after 64 bytes of DXT5 or 32 of DXT1.
            for (int level = 1; level < texture.CountDataMipmaps(); ++level)
                FastCompressImage(std::max(w >> level, 1), std::max(h >> level, 1),
                                  decoded + CalculateMipMapOffset(w, h, kTexFormatRGBA32, level),
                                  destination + CalculateMipMapOffset(w, h, format, level), dxt5, dither);
        }
    }
    delete[] decoded;
    if (markNonReadable)
    {
        texture.SetIsReadable(false);
        texture.SetIsUnreloadable(true);
    }
    // The DXT levels were compressed one by one above, so this upload must leave them alone.
    if (IsCompressedDXTTextureFormat(format))
        texture.UpdateImageDataDontTouchMipmap();
    else
        texture.UpdateImageData();
    // Also true when the placeholder was loaded, so the result does not tell a caller whether the
    // data decoded.
    return true;
}
