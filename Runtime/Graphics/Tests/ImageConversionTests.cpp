// PNG and JPEG: files made at test time by ImageMagick and cjpeg and a fixed
// list of PNG files shipped by Debian packages decode to what ImageMagick and
// djpeg decode (the picture's top row into the image's last row); encoded
// files read back as the image; refused sizes, foreign and cut data fail.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Graphics/ImageConversion.h"
#include "Testing/LogCapture.h"
#include "Testing/TestFiles.h"
#include "Testing/TestSupport.h"

namespace
{
// ImageMagick itself, not whatever "convert" comes first on the path.
const char* const kConvert = "/usr/bin/convert";

// The conversion turns characters into unsigned bytes, so values from 128 up compare correctly
// with decoded data.
std::vector<uint8_t> ReadBytes(const std::string& path)
{
    const std::string content = ReadFileContent(path);
    return std::vector<uint8_t>(content.begin(), content.end());
}

// Collects what a shell command writes to its standard output. The exit status is not looked at: a
// failed command shows up as empty or short output, which the callers notice through the sizes
// they check.
std::vector<uint8_t> RunForOutput(const std::string& command)
{
    std::vector<uint8_t> out;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        return out;
    uint8_t chunk[65536];
    size_t n;
    // fread may return less than a full chunk, so n bytes are appended and not the whole buffer; a
    // count of 0 ends the loop.
    while ((n = fread(chunk, 1, sizeof(chunk), pipe)) > 0)
        out.insert(out.end(), chunk, chunk + n);
    pclose(pipe);
    return out;
}

// Raw RGBA of a file as ImageMagick decodes it, top row first; 16 bits per
// channel reduced by dropping the low byte (what libpng's stripping does).
std::vector<uint8_t> MagickRGBA(const std::string& path, bool sixteen)
{
    // The trailing "rgba:-" sends raw samples to standard output, and error messages are dropped
    // so that they can't mix with the pixels. The byte order is fixed because the 16-bit reduction
    // below relies on it.
    const std::vector<uint8_t> raw =
        RunForOutput(std::string(kConvert) + " '" + path + "' -depth " + (sixteen ? "16" : "8") + " -endian MSB rgba:- 2>/dev/null");
    if (!sixteen)
        return raw;
    std::vector<uint8_t> bytes(raw.size() / 2);
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = raw[2 * i]; // big-endian samples: the high byte first
    return bytes;
}

// The file without its gAMA chunk, and the gamma that chunk held (0 when none).
std::vector<uint8_t> WithoutGamma(const std::vector<uint8_t>& png, double& gamma)
{
    // A PNG is an 8-byte signature followed by chunks of length, type, data and checksum, so each
    // chunk takes 12 bytes plus its data. The copy leaves out the gAMA chunk and keeps the rest in
    // order; their checksums stay right because each covers its own chunk.
    gamma = 0;
    std::vector<uint8_t> out(png.begin(), png.begin() + std::min<size_t>(8, png.size()));
    // The condition guarantees twelve readable bytes, enough for the length, the type and the four
    // data bytes of a gAMA chunk at i + 8 to i + 11.
    for (size_t i = 8; i + 12 <= png.size();)
    {
        const uint32_t length = static_cast<uint32_t>(png[i] << 24 | png[i + 1] << 16 | png[i + 2] << 8 | png[i + 3]);
        const std::string type(png.begin() + i + 4, png.begin() + i + 8);
        // The chunk stores gamma times 100000, so 60000 is read as 0.6. A gAMA chunk of another
        // length is copied like the others.
        if (type == "gAMA" && length == 4)
            gamma = static_cast<uint32_t>(png[i + 8] << 24 | png[i + 9] << 16 | png[i + 10] << 8 | png[i + 11]) / 100000.0;
        else
            out.insert(out.end(), png.begin() + i, png.begin() + std::min(png.size(), i + 12 + length));
        i += 12 + length;
    }
    return out;
}

// libpng's 8-bit gamma table: file gamma g to a screen of 2.0, unless the
// correction is within 5% of none.
uint8_t GammaCorrect(uint8_t v, double fileGamma)
{
    // A file gamma of 0.5 gives exponent 1 and no correction. A gamma of 0.8 gives 1 / 1.6 =
    // 0.625, which brightens: sample 128 becomes 166.
    const double exponent = 1.0 / (fileGamma * 2.0);
    if (std::fabs(exponent - 1.0) <= 0.05)
        return v;
    // Adding 0.5 before floor rounds to the nearest value.
    return static_cast<uint8_t>(std::floor(255.0 * std::pow(v / 255.0, exponent) + 0.5));
}

// What the decoder must produce for a PNG file, top row first, as RGBA: the
// samples ImageMagick decodes (from a copy without gAMA: ImageMagick applies
// it to palettes itself), gamma-corrected as libpng does. The tolerance is 1
// with a gamma chunk (rounding of libpng's tables), else 0.
std::vector<uint8_t> ExpectedPng(const std::string& path, const std::string& scratch, bool sixteen, int& tolerance)
{
    double gamma = 0;
    const std::string content = ReadFileContent(path);
    const std::vector<uint8_t> stripped = WithoutGamma(std::vector<uint8_t>(content.begin(), content.end()), gamma);
    // The chunk alone decides the tolerance, even when the gamma lies so near 0.5 that
    // GammaCorrect changes nothing.
    tolerance = gamma != 0 ? 1 : 0;
    // The scratch file is overwritten on each call. If it can't be written the result is empty,
    // and the size check in ExpectPixels then reports it.
    if (!WriteFileContent(scratch, std::string(stripped.begin(), stripped.end())))
        return {};
    std::vector<uint8_t> expected = MagickRGBA(scratch, sixteen);
    // The fourth byte of each pixel is alpha, which gamma does not touch, so it is skipped.
    if (gamma != 0)
        for (size_t i = 0; i < expected.size(); ++i)
            if (i % 4 != 3)
                expected[i] = GammaCorrect(expected[i], gamma);
    return expected;
}

// A binary PPM or PGM from djpeg, as RGB.
std::vector<uint8_t> DjpegRGB(const std::string& path, int& width, int& height, std::string* warnings = nullptr)
{
    // The messages go into a file beside the picture, so the picture has to lie in a writable
    // folder.
    const std::string errors = path + ".djpeg.txt";
    const std::vector<uint8_t> pnm = RunForOutput("djpeg -pnm '" + path + "' 2>'" + errors + "'");
    if (warnings != nullptr)
        *warnings = ReadFileContent(errors);
    // The size is cleared before anything can fail, so a failed decode leaves 0 by 0 for the
    // caller's size checks to catch.
    width = height = 0;
    // P5 marks binary grey and P6 binary RGB. Empty output from a failed djpeg is turned away here
    // as well, before the header is read.
    if (pnm.size() < 3 || pnm[0] != 'P' || (pnm[1] != '5' && pnm[1] != '6'))
        return {};
    const bool grey = pnm[1] == '5';
    size_t pos = 2;
    int values[3] = {0, 0, 0};
    // The header holds width, height and maximum as decimal text: "P6 23 17 255" fills values with
    // 23, 17 and 255. Both inner loops stop at the end of the data.
    for (int v = 0; v < 3; ++v)
    {
        while (pos < pnm.size() && std::isspace(pnm[pos]))
            ++pos;
        while (pos < pnm.size() && std::isdigit(pnm[pos]))
            values[v] = values[v] * 10 + (pnm[pos++] - '0');
    }
    ++pos; // the single white space after the maximum
    width = values[0];
    height = values[1];
    std::vector<uint8_t> rgb(static_cast<size_t>(width) * height * 3);
    // A grey picture has one byte per pixel, which is repeated into all three channels so that
    // callers can compare in one way.
    for (size_t i = 0; i < static_cast<size_t>(width) * height; ++i)
        for (int c = 0; c < 3; ++c)
            rgb[i * 3 + c] = pnm[pos + (grey ? i : i * 3 + c)];
    return rgb;
}

bool RunQuietly(const std::string& command)
{
    // A command that can't be started counts as failed too, since the shell then returns a
    // non-zero status.
    return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
}

// The test material, made once for the program.
class ImageFiles : public ::testing::Test
{
protected:
    // Runs once before the first test of this fixture, so the tests share the files and should
    // leave the originals as they are; scratch and encoded files go under other names.
    static void SetUpTestSuite()
    {
        s_Folder = MakeTempFolder(GetTestHome(), "images");
        ASSERT_FALSE(s_Folder.empty());
        // The fixed seed gives the tools and the decoder one picture. Its 23x17 pixels fill
        // neither whole bytes at 1, 2 or 4 bits per sample nor whole 8x8 JPEG blocks, so the row
        // ends and picture edges are tested too.
        const std::string c = std::string(kConvert) + " -size 23x17 -seed 7 plasma:fractal ";
        // A vertical gradient is copied into the opacity, so alpha differs from row to row and a
        // flipped picture would show in it.
        const std::string alpha = "\\( -size 23x17 gradient:white-black \\) -alpha off -compose CopyOpacity -composite ";
        // The gamma files use this list in place of -strip. gAMA is not in the list, so it stays
        // in the file while the other colour chunks are left out.
        const std::string noChunks = "-define png:exclude-chunk=bKGD,cHRM,date,tIME,sRGB,zTXt,tEXt,iCCP,pHYs,vpAg ";
        const std::string commands[] = {
            c + "-strip PNG24:" + s_Folder + "/rgb8.png",
            c + "-strip " + alpha + "PNG32:" + s_Folder + "/rgba8.png",
            c + "-strip -colorspace Gray -depth 1 -define png:color-type=0 -define png:bit-depth=1 " + s_Folder + "/grey1.png",
            c + "-strip -colorspace Gray -depth 2 -define png:color-type=0 -define png:bit-depth=2 " + s_Folder + "/grey2.png",
            c + "-strip -colorspace Gray -depth 4 -define png:color-type=0 -define png:bit-depth=4 " + s_Folder + "/grey4.png",
            c + "-strip -colorspace Gray -define png:color-type=0 -define png:bit-depth=8 " + s_Folder + "/grey8.png",
            c + "-strip -colorspace Gray -depth 16 -define png:color-type=0 -define png:bit-depth=16 " + s_Folder + "/grey16.png",
            c + "-strip " + alpha + "-colorspace Gray -depth 8 -define png:color-type=4 -define png:bit-depth=8 " + s_Folder +
                "/greyalpha8.png",
            c + "-strip -depth 16 PNG48:" + s_Folder + "/rgb16.png",
            c + "-strip " + alpha + "-depth 16 PNG64:" + s_Folder + "/rgba16.png",
            c + "-strip -colors 16 -fill none -draw 'color 0,0 replace' PNG8:" + s_Folder + "/palette_trns.png",
            c + "-strip -colors 7 -define png:bit-depth=4 -define png:color-type=3 " + s_Folder + "/palette4.png",
            c + "-strip -depth 8 -fill none -draw 'color 0,0 replace' -define png:color-type=2 -define png:bit-depth=8 " + s_Folder +
                "/rgb_trns.png",
            c + "-strip -interlace PNG PNG24:" + s_Folder + "/interlaced.png",
            c + noChunks + "-set gamma 0.6 -define png:color-type=2 -define png:bit-depth=8 " + s_Folder + "/gamma.png",
            c + noChunks + "-set gamma 0.8 -colors 16 PNG8:" + s_Folder + "/gamma_palette.png",
            c + "-strip ppm:" + s_Folder + "/source.ppm",
            "cjpeg -quality 85 -outfile " + s_Folder + "/baseline.jpg " + s_Folder + "/source.ppm",
            "cjpeg -grayscale -outfile " + s_Folder + "/grey.jpg " + s_Folder + "/source.ppm",
            "cjpeg -progressive -outfile " + s_Folder + "/progressive.jpg " + s_Folder + "/source.ppm",
            "cjpeg -restart 1 -sample 2x2 -outfile " + s_Folder + "/restart.jpg " + s_Folder + "/source.ppm",
        };
        // The commands run in the order of the list, which matters because the cjpeg lines read
        // the source.ppm written just before them.
        for (const std::string& command : commands)
            ASSERT_TRUE(RunQuietly(command)) << command;
        // A JPEG cut halfway through its scan data.
        const std::string baseline = ReadFileContent(s_Folder + "/baseline.jpg");
        // FF DA is the marker that starts the scan. Everything before it is kept whole, so a
        // decoder still learns the size and tables; with the marker at 600 in a file of 1000
        // bytes, the cut falls at 800.
        const size_t scan = baseline.find("\xFF\xDA");
        ASSERT_NE(scan, std::string::npos);
        ASSERT_TRUE(WriteFileContent(s_Folder + "/truncated.jpg", baseline.substr(0, scan + (baseline.size() - scan) / 2)));
    }

    // Static because SetUpTestSuite is static and because gtest makes a new fixture object for
    // each test.
    static std::string s_Folder;
};
std::string ImageFiles::s_Folder;

struct DecodedImage
{
    Image image;
    bool ok = false;
};

void DecodePngFile(const std::vector<uint8_t>& bytes, bool rgba, DecodedImage& out)
{
    // The target passes the decoded pixels on to out.image, so out must outlive the call. Callers
    // check ok before they look at the pixels.
    ImageDecodeToImage target(out.image);
    out.ok = DecodePngFromMemory(bytes.data(), bytes.size(), rgba, target);
}

// Compares a decoded image (rows bottom first; ARGB or RGBA) with top-first RGBA.
void ExpectPixels(const Image& image, const std::vector<uint8_t>& expected, int tolerance, const std::string& what)
{
    const int w = image.GetWidth(), h = image.GetHeight();
    // The size is checked first because the loops index expected by the image's own width and
    // height. A failure leaves this helper but not the test that called it.
    ASSERT_EQ(expected.size(), static_cast<size_t>(w) * h * 4) << what;
    const bool argb = image.GetFormat() == kTexFormatARGB32;
    // After three bad pixels the comparison stops, so a wholly wrong image doesn't flood the
    // output.
    int reported = 0;
    for (int y = 0; y < h && reported < 3; ++y)
        for (int x = 0; x < w && reported < 3; ++x)
        {
            // Row y counted from the top is image row h - 1 - y: with 17 rows, the first expected
            // row is compared with row 16.
            const uint8_t* p = image.GetRowPtr(h - 1 - y) + 4 * x;
            // ARGB pixels are put into RGBA order, so one loop serves both formats.
            const uint8_t ours[4] = {argb ? p[1] : p[0], argb ? p[2] : p[1], argb ? p[3] : p[2], argb ? p[0] : p[3]};
            const uint8_t* e = &expected[(static_cast<size_t>(y) * w + x) * 4];
            for (int c = 0; c < 4; ++c)
                if (std::abs(ours[c] - e[c]) > tolerance)
                {
                    ADD_FAILURE() << what << " pixel " << x << "," << y << " channel " << c << ": " << int(ours[c]) << " vs " << int(e[c]);
                    ++reported;
                    break;
                }
        }
}

TEST_F(ImageFiles, EveryPngKindDecodesToImageMagicksPixels)
{
    // The flag marks files with 16 bits per sample. Their reference is read at full depth and cut,
    // because a reduction by rounding would differ: 0x12FF is cut to 0x12 but rounds to 0x13.
    const struct
    {
        const char* file;
        bool sixteen;
    } cases[] = {{"rgb8.png", false},     {"rgba8.png", false},      {"grey1.png", false},        {"grey2.png", false},
                 {"grey4.png", false},    {"grey8.png", false},      {"grey16.png", true},        {"greyalpha8.png", false},
                 {"rgb16.png", true},     {"rgba16.png", true},      {"palette_trns.png", false}, {"palette4.png", false},
                 {"rgb_trns.png", false}, {"interlaced.png", false}, {"gamma.png", false},        {"gamma_palette.png", false}};
    for (const auto& c : cases)
    {
        const std::string path = s_Folder + "/" + c.file;
        int tolerance = 0;
        const std::vector<uint8_t> expected = ExpectedPng(path, s_Folder + "/oracle.png", c.sixteen, tolerance);
        const bool gammaFile = std::string(c.file).find("gamma") == 0;
        // This checks the test material itself: the gamma files must really carry a gAMA chunk and
        // the others must not, or the exact comparison would not fit.
        EXPECT_EQ(tolerance, gammaFile ? 1 : 0) << c.file;
        for (bool rgba : {false, true})
        {
            DecodedImage decoded;
            DecodePngFile(ReadBytes(path), rgba, decoded);
            ASSERT_TRUE(decoded.ok) << c.file;
            EXPECT_EQ(decoded.image.GetFormat(), rgba ? kTexFormatRGBA32 : kTexFormatARGB32);
            ASSERT_EQ(decoded.image.GetWidth(), 23) << c.file;
            ASSERT_EQ(decoded.image.GetHeight(), 17) << c.file;
            ExpectPixels(decoded.image, expected, tolerance, c.file);
        }
    }
    // The transparent colour really became alpha 0.
    DecodedImage palette;
    DecodePngFile(ReadBytes(s_Folder + "/palette_trns.png"), false, palette);
    // Row 16 is the picture's top row and byte 0 of an ARGB pixel is its alpha. The fill that made
    // the colour transparent started at the top left pixel, so this one must be clear.
    EXPECT_EQ(palette.image.GetRowPtr(16)[0], 0);
}

// Besides the plain kinds, a file that ends inside its scan must still decode, with the same
// pixels as djpeg gives and a single warning.
TEST_F(ImageFiles, EveryJpegKindDecodesToDjpegsPixels)
{
    for (const char* file : {"baseline.jpg", "grey.jpg", "progressive.jpg", "restart.jpg", "truncated.jpg"})
    {
        const std::string path = s_Folder + "/" + file;
        int w = 0, h = 0;
        std::string warnings;
        const std::vector<uint8_t> expected = DjpegRGB(path, w, h, &warnings);
        ASSERT_EQ(w, 23) << file;
        ASSERT_EQ(h, 17) << file;
        // Makes sure that the cut file is short in djpeg's view too; otherwise the warning
        // expected from the decoder below would mean little.
        if (std::string(file) == "truncated.jpg")
        {
            EXPECT_NE(warnings.find("Premature end of JPEG file"), std::string::npos) << warnings;
        }
        const std::vector<uint8_t> bytes = ReadBytes(path);
        for (bool rgba : {false, true})
        {
            // A new capture for each pass, so that the warning count of 1 holds for one decode and
            // not for both formats together.
            LogCapture log;
            Image image;
            ImageDecodeToImage target(image);
            ASSERT_TRUE(DecodeJpegFromMemory(bytes.data(), bytes.size(), rgba, target)) << file;
            ASSERT_EQ(image.GetFormat(), rgba ? kTexFormatRGBA32 : kTexFormatRGB24);
            const int bpp = rgba ? 4 : 3;
            // The largest difference over the whole picture is collected and checked once, instead
            // of reporting each sample by itself.
            int worst = 0;
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                    for (int ch = 0; ch < 3; ++ch)
                        worst = std::max(worst, std::abs(image.GetRowPtr(h - 1 - y)[x * bpp + ch] - expected[(y * w + x) * 3 + ch]));
            EXPECT_LE(worst, 1) << file;
            if (rgba)
            {
                // JPEG stores no alpha, so the fourth channel must be filled as opaque.
                EXPECT_EQ(image.GetRowPtr(0)[3], 255);
            }
            if (std::string(file) == "truncated.jpg")
            {
                EXPECT_EQ(log.Count("Premature end of JPEG file", LogType_Warning), 1);
            }
            if (std::string(file) == "grey.jpg")
            {
                // One pixel away from the corner is enough to show that grey is spread to all
                // three channels: pixel 3 of row 3.
                EXPECT_TRUE(image.GetRowPtr(3)[3 * bpp] == image.GetRowPtr(3)[3 * bpp + 1] &&
                            image.GetRowPtr(3)[3 * bpp + 1] == image.GetRowPtr(3)[3 * bpp + 2]);
            }
        }
    }
}

// PNG files shipped by packages of scripts/packages.txt, whatever their
// version: each is decoded here and by ImageMagick at test time.
TEST_F(ImageFiles, DebianPngFilesDecodeLikeImageMagick)
{
    const char* const files[] = {
        "/usr/share/doc/libpng-dev/examples/pngtest.png", "/usr/share/doc/libogg-dev/html/fish_xiph_org.png",
        "/usr/share/doc/libogg-dev/html/stream.png",      "/usr/share/doc/libogg-dev/html/white-ogg.png",
        "/usr/share/doc/libvorbis-dev/html/floorval.png", "/usr/share/doc/libvorbis-dev/html/eightphase.png",
    };
    for (const char* path : files)
    {
        const std::vector<uint8_t> bytes = ReadBytes(path);
        // An empty result is taken to mean that the file is missing, so the message names the
        // set-up and not the decoder.
        ASSERT_FALSE(bytes.empty()) << path << " is missing: is its package installed (scripts/setup)?";
        int tolerance = 0;
        // The reference is read at 8 bits per sample, so a file with 16 bits added to this list
        // would be compared with rounded samples and could fail by one.
        const std::vector<uint8_t> expected = ExpectedPng(path, s_Folder + "/oracle.png", false, tolerance);
        DecodedImage decoded;
        DecodePngFile(bytes, false, decoded);
        ASSERT_TRUE(decoded.ok) << path;
        ExpectPixels(decoded.image, expected, tolerance, path);
    }
}

TEST_F(ImageFiles, CutAndForeignDataFailWithoutReadingPastIt)
{
    const std::vector<uint8_t> png = ReadBytes(s_Folder + "/rgba8.png");
    // The cuts fall at the places where a decoder changes state: no data, inside the signature,
    // right after it, inside the IHDR data, right after IHDR (8 + 25 = 33), and halfway. The last
    // one removes the 12 bytes of IEND and one byte of the chunk before it.
    for (size_t cut : {size_t(0), size_t(7), size_t(8), size_t(20), size_t(33), png.size() / 2, png.size() - 13})
    {
        // An exact-size copy: AddressSanitizer sees any read past the end.
        std::vector<uint8_t> part(png.begin(), png.begin() + cut);
        DecodedImage decoded;
        LogCapture log;
        DecodePngFile(part, false, decoded);
        EXPECT_FALSE(decoded.ok) << cut;
    }
    // Ten bytes are more than the eight of a PNG signature, so the PNG decoder must refuse this
    // for its content and not merely for its length.
    const std::string text = "not an img";
    Image image;
    ImageDecodeToImage target(image);
    EXPECT_FALSE(DecodePngFromMemory(reinterpret_cast<const uint8_t*>(text.data()), text.size(), false, target));
    EXPECT_FALSE(DecodeJpegFromMemory(reinterpret_cast<const uint8_t*>(text.data()), text.size(), false, target));
    EXPECT_FALSE(DecodeJpegFromMemory(nullptr, 0, false, target));
    LogCapture log;
    const std::vector<uint8_t> jpeg = ReadBytes(s_Folder + "/baseline.jpg");
    std::vector<uint8_t> header(jpeg.begin(), jpeg.begin() + 100);
    Image cut;
    ImageDecodeToImage cutTarget(cut);
    // Cut inside the header (an exact-size copy again): refused, nothing read past it.
    EXPECT_FALSE(DecodeJpegFromMemory(header.data(), header.size(), false, cutTarget));
}

// The limit concerns the product in 32 bits: 65536 x 65536 is 2^32 and does not fit, while 65535 x
// 65535 = 4294836225 does.
TEST(ImageSizeBoundCheck, RefusesSizesWhoseProductOverflows)
{
    EXPECT_FALSE(ImageSizeBoundCheck(65536, 65536));
    // An empty side is accepted, so a check that divides by one of the sides has to handle zero.
    EXPECT_TRUE(ImageSizeBoundCheck(0, 5));
    EXPECT_TRUE(ImageSizeBoundCheck(65535, 65535));
    // With the other side at 1, 0xFFFFFFFC is the last accepted value and 0xFFFFFFFD the first
    // refused one. Both orders of the arguments are tried.
    EXPECT_FALSE(ImageSizeBoundCheck(0xFFFFFFFD, 1));
    EXPECT_FALSE(ImageSizeBoundCheck(1, 0xFFFFFFFD));
    EXPECT_TRUE(ImageSizeBoundCheck(0xFFFFFFFC, 1));
}

TEST_F(ImageFiles, HugeDeclaredSizesAreRefusedBeforeAllocating)
{
    std::vector<uint8_t> png = ReadBytes(s_Folder + "/rgb8.png");
    // 0x7FFFFFFF x 2 is 0xFFFFFFFE and still fits in 32 bits, right below the limit of the type,
    // while the other two products go beyond it.
    const struct
    {
        uint32_t width, height;
    } sizes[] = {{65536, 65536}, {0x7FFFFFFF, 2}, {1000000, 1000000}};
    for (const auto& s : sizes)
    {
        // IHDR data starts at byte 16; its CRC covers type and data (bytes 12-28).
        for (int i = 0; i < 4; ++i)
        {
            png[16 + i] = static_cast<uint8_t>(s.width >> (24 - 8 * i));
            png[20 + i] = static_cast<uint8_t>(s.height >> (24 - 8 * i));
        }
        // The checksum is made to match the new size, so the file is refused for its size and not
        // for a damaged header. It covers 4 bytes of type and 13 of data, and is stored in bytes
        // 29 to 32, high byte first.
        const uint32_t crc = static_cast<uint32_t>(crc32(0, png.data() + 12, 17));
        for (int i = 0; i < 4; ++i)
            png[29 + i] = static_cast<uint8_t>(crc >> (24 - 8 * i));
        // This target refuses every request, so no pixel memory is ever provided, and the count
        // tells whether the decoder got as far as asking.
        struct CountingTarget : ImageDecodeTarget
        {
            int calls = 0;
            bool Prepare(TextureFormat, int, int, ImageReference&) override
            {
                ++calls;
                return false;
            }
        } target;
        LogCapture log;
        for (bool rgba : {false, true})
            EXPECT_FALSE(DecodePngFromMemory(png.data(), png.size(), rgba, target)) << s.width;
        // When the bound check refuses the size, the decoder must have stopped before asking the
        // target. For other sizes the failure may come from the target's own refusal, so the count
        // is left open.
        if (!ImageSizeBoundCheck(s.width, s.height))
        {
            EXPECT_EQ(target.calls, 0) << s.width;
        }
    }
}

TEST_F(ImageFiles, EncodedFilesReadBackUpright)
{
    // Row 0 (the bottom) red, the rest blue-ish with a gradient alpha.
    const struct
    {
        // The flag says whether the PNG should carry an alpha channel for this format.
        TextureFormat format;
        bool alpha;
    } cases[] = {
        {kTexFormatRGBA32, true}, {kTexFormatARGB32, true}, {kTexFormatRGB24, false}, {kTexFormatAlpha8, true}, {kTexFormatRGB565, false}};
    for (const auto& c : cases)
    {
        Image source(5, 4, kTexFormatRGBA32);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 5; ++x)
            {
                // Colour depends on the column and alpha on the row, so mirrored and flipped
                // pictures are both noticed: pixel (4, 3) gets green 160 and alpha 190.
                uint8_t* p = source.GetRowPtr(y) + 4 * x;
                p[0] = y == 0 ? 255 : 0;
                p[1] = static_cast<uint8_t>(40 * x);
                p[2] = y == 0 ? 0 : 255;
                p[3] = static_cast<uint8_t>(60 * y + 10);
            }
        Image image(5, 4, c.format);
        // The blit converts the RGBA source into the format under test, and may lose detail on the
        // way, as with RGB565.
        image.BlitImage(source);
        dynamic_array<uint8_t> buffer(kMemTempAlloc);
        ASSERT_TRUE(ConvertImageToPNGBuffer(image, buffer));
        const std::string path = s_Folder + "/encoded.png";
        ASSERT_TRUE(WriteFileContent(path, std::string(buffer.begin(), buffer.end())));
        const std::vector<uint8_t> magick = MagickRGBA(path, false);
        ASSERT_EQ(magick.size(), 5u * 4 * 4);
        // The file's top row is the image's last row; the bottom row is red.
        Image expected(5, 4, kTexFormatRGBA32);
        // The expectation comes from the converted image and not from source, so what the format
        // lost is missing on both sides and the comparison can be exact.
        expected.BlitImage(image);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 5; ++x)
                for (int ch = 0; ch < 4; ++ch)
                    EXPECT_EQ(magick[((3 - y) * 5 + x) * 4 + ch], expected.GetRowPtr(y)[4 * x + ch]) << c.format << " " << x << "," << y;
        // Byte 25 follows the signature (8), the length and type of IHDR (8), width and height (8)
        // and the bit depth (1). Type 6 is colour with alpha and type 2 is colour alone.
        EXPECT_EQ(static_cast<uint8_t>(buffer[25]), c.alpha ? 6 : 2) << c.format; // colour type
    }
    Image rgb(3, 2, kTexFormatRGB24);
    // 18 bytes are 3 x 2 pixels of 3 bytes, the whole image without padding.
    std::memset(rgb.GetImageData(), 0x40, 18);
    EXPECT_TRUE(ConvertImageToPNGFile(rgb, s_Folder + "/file.png"));
    // The reader gives RGBA whatever the file holds, hence 3 x 2 x 4 = 24 bytes.
    EXPECT_EQ(MagickRGBA(s_Folder + "/file.png", false).size(), 24u);
    // Two failures that must be returned as false: a folder that does not exist, and an image
    // without pixels.
    EXPECT_FALSE(ConvertImageToPNGFile(rgb, s_Folder + "/missing/folder/file.png"));
    EXPECT_FALSE(ConvertImageToPNGFile(Image(), s_Folder + "/empty.png"));
}

TEST_F(ImageFiles, JpegEncodingKeepsThePictureUpright)
{
    Image image(16, 8, kTexFormatRGBA32);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 16; ++x)
        {
            // The lower half (rows 0 to 3) is red and the upper half blue, so a flipped picture
            // would swap the two colours.
            uint8_t* p = image.GetRowPtr(y) + 4 * x;
            p[0] = y < 4 ? 250 : 10;
            p[1] = 20;
            p[2] = y < 4 ? 10 : 250;
            p[3] = 255;
        }
    dynamic_array<uint8_t> buffer(kMemTempAlloc);
    ASSERT_TRUE(ConvertImageToJPGBuffer(image, buffer, 90));
    const std::string path = s_Folder + "/encoded.jpg";
    ASSERT_TRUE(WriteFileContent(path, std::string(buffer.begin(), buffer.end())));
    int w = 0, h = 0;
    const std::vector<uint8_t> rgb = DjpegRGB(path, w, h);
    ASSERT_EQ(w, 16);
    ASSERT_EQ(h, 8);
    // The file's top rows are the image's last rows: blue.
    EXPECT_GT(rgb[2], 200);
    EXPECT_LT(rgb[0], 60);
    // Row 7 of the file is the image's row 0, and its first byte is red: index 7 x 16 x 3 = 336.
    EXPECT_GT(rgb[(7 * 16) * 3], 200);
    // Larger than one staging buffer: the flushed parts come first.
    Image big(300, 300, kTexFormatRGB24);
    // The pattern is close to noise, so that it compresses badly and the file grows large. The
    // highest product, 269999 x 7919 = 2138122081, still fits in an int; a larger image would need
    // a wider type.
    for (int i = 0; i < 300 * 300 * 3; ++i)
        big.GetImageData()[i] = static_cast<uint8_t>((i * 7919) >> 3);
    dynamic_array<uint8_t> large(kMemTempAlloc);
    ASSERT_TRUE(ConvertImageToJPGBuffer(big, large, 100));
    // Confirms that the output really outgrew 65535 bytes, without which the decode below would
    // not test the joining of flushed parts.
    EXPECT_GT(large.size(), 65535u);
    Image back;
    ImageDecodeToImage target(back);
    // Success and the width are what is checked here; the pixels are not compared.
    ASSERT_TRUE(DecodeJpegFromMemory(large.data(), large.size(), false, target));
    EXPECT_EQ(back.GetWidth(), 300);
}
} // namespace
