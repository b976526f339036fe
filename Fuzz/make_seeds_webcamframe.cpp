// Writes the seed corpus of fuzz_webcamframe: YUYV frames (one row, tiled)
// and MJPEG frames of the six capture presets, with and without
// non-power-of-two support; truncated YUYV and MJPEG frames; converted
// frames of a padded row, of another size than the set-up's, and cut short.
//   make_seeds_webcamframe <folder>
#include <turbojpeg.h>

#include <cstdio>
#include <string>
#include <vector>

#include "Fuzz/FuzzSeedWriter.h"
#include "Fuzz/FuzzWebCamFrameRecord.h"

namespace
{
const int kPresets[6][2] = {{192, 144}, {320, 240}, {480, 360}, {640, 480}, {960, 540}, {1280, 720}};

// A seed of the frame's header and then its payload.
bool Save(const std::string& path, const FuzzWebCamFrameHeader& header, const std::vector<uint8_t>& payload)
{
    std::vector<uint8_t> bytes(reinterpret_cast<const uint8_t*>(&header), reinterpret_cast<const uint8_t*>(&header) + sizeof(header));
    bytes.insert(bytes.end(), payload.begin(), payload.end());
    return WriteSeedFile(path, bytes);
}

FuzzWebCamFrameHeader Header(uint8_t kind, uint8_t flags, int width, int height, uint32_t rowBytes)
{
    FuzzWebCamFrameHeader header{};
    header.kind = kind;
    header.flags = flags;
    header.width = uint16_t(width);
    header.height = uint16_t(height);
    header.setUpWidth = uint16_t(width);
    header.setUpHeight = uint16_t(height);
    header.rowBytes = rowBytes;
    return header;
}

// One YUYV row: a luma ramp over alternating chroma.
std::vector<uint8_t> YUYVRow(int width)
{
    std::vector<uint8_t> row(size_t(width) * 2);
    for (int x = 0; x < width; x += 2)
    {
        uint8_t* q = row.data() + x * 2;
        q[0] = uint8_t(16 + (x * 219) / width);
        q[1] = uint8_t(x % 4 == 0 ? 90 : 200);
        q[2] = uint8_t(16 + ((x + 1) * 219) / width);
        q[3] = uint8_t(x % 8 < 4 ? 60 : 240);
    }
    return row;
}

// A JPEG of four colour bands, small at every size.
std::vector<uint8_t> Jpeg(int width, int height)
{
    std::vector<uint8_t> rgb(size_t(width) * height * 3);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            uint8_t* p = rgb.data() + (size_t(y) * width + x) * 3;
            const int band = (x * 4) / width;
            p[0] = uint8_t(band * 80);
            p[1] = uint8_t(255 - band * 60);
            p[2] = uint8_t(y < height / 2 ? 40 : 220);
        }
    tjhandle encoder = tjInitCompress();
    unsigned char* jpeg = nullptr;
    unsigned long size = 0;
    std::vector<uint8_t> bytes;
    if (encoder != nullptr && tjCompress2(encoder, rgb.data(), width, width * 3, height, TJPF_RGB, &jpeg, &size, TJSAMP_422, 40, 0) == 0)
        bytes.assign(jpeg, jpeg + size);
    tjFree(jpeg);
    if (encoder != nullptr)
        tjDestroy(encoder);
    return bytes;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
        return 1;
    }
    const std::string folder = argv[1];
    bool ok = true;
    for (const auto& preset : kPresets)
    {
        const int w = preset[0], h = preset[1];
        const std::string size = std::to_string(w) + "x" + std::to_string(h);
        ok &= Save(folder + "/yuyv_" + size, Header(kFuzzFrameYUYV, kFuzzFrameTile, w, h, uint32_t(w * 2)), YUYVRow(w));
        ok &= Save(folder + "/yuyv_" + size + "_pot_only", Header(kFuzzFrameYUYV, kFuzzFrameTile | kFuzzFrameNoNPOT, w, h, uint32_t(w * 2)),
                   YUYVRow(w));
        const std::vector<uint8_t> jpeg = Jpeg(w, h);
        ok &= !jpeg.empty() && Save(folder + "/mjpeg_" + size, Header(kFuzzFrameMJPEG, kFuzzFrameNoNPOT, w, h, 0), jpeg);
    }
    // Truncated: a YUYV frame of a few rows announced whole, a JPEG cut in half.
    std::vector<uint8_t> rows;
    for (int r = 0; r < 3; ++r)
    {
        const std::vector<uint8_t> row = YUYVRow(320);
        rows.insert(rows.end(), row.begin(), row.end());
    }
    ok &= Save(folder + "/yuyv_truncated", Header(kFuzzFrameYUYV, 0, 320, 240, 640), rows);
    std::vector<uint8_t> cut = Jpeg(320, 240);
    cut.resize(cut.size() / 2);
    ok &= Save(folder + "/mjpeg_truncated", Header(kFuzzFrameMJPEG, 0, 320, 240, 0), cut);
    // Converted frames: a padded row, another size than the set-up's, cut short.
    std::vector<uint8_t> bgra(size_t(648) * 4, 0);
    for (size_t i = 0; i < bgra.size(); ++i)
        bgra[i] = uint8_t(i * 7);
    ok &= Save(folder + "/bgra_padded_rows", Header(kFuzzFrameBGRA, kFuzzFrameTile | kFuzzFrameNoNPOT, 640, 480, 648 * 4), bgra);
    FuzzWebCamFrameHeader larger = Header(kFuzzFrameBGRA, kFuzzFrameTile, 640, 480, 640 * 4);
    larger.setUpWidth = 320;
    larger.setUpHeight = 240;
    ok &= Save(folder + "/bgra_larger_than_set_up", larger, bgra);
    ok &= Save(folder + "/bgra_truncated", Header(kFuzzFrameBGRA, 0, 320, 240, 320 * 4), bgra);
    return ok ? 0 : 1;
}
