/*
 * Assembles each file in memory as a byte string and then writes it to a path derived from its
 * hash and kind. BuildGIDataFile chooses the framing: kinds listed in GetKitKind get a magic, a
 * version, a header and a run of length-prefixed blocks, while the visibility, chart mask and
 * normal texture kinds get a bare length or size followed by data. Faults are introduced while the
 * leading words are written or by cutting the finished string. No state is kept between calls, so
 * equal arguments give equal bytes.
 */
#include "Tools/GIDataWriter/GIDataWriter.h"

#include <cstdio>
#include <filesystem>

namespace
{
const uint32_t kMagic = 0xAD105174u;

struct KitKind
{
    uint32_t version;
    // Counts only the bytes after the magic and version, so the first block starts at 8 +
    // headerSize, for example at 56 in a system core.
    int headerSize;
    bool mandatory;
    int optionalCount;
};

// Versions, header sizes, a mandatory block, the number of optional blocks.
bool GetKitKind(GIDataKind kind, KitKind& out)
{
    // A false result leaves out untouched and sends BuildGIDataFile on to the kinds without kit
    // framing.
    switch (kind)
    {
    case kGIDataInputWorkspace:
        out = {15, 16, true, 5};
        return true;
    case kGIDataSystemCore:
        out = {32, 48, true, 2};
        return true;
    case kGIDataProbeSetCore:
        out = {27, 128, false, 5};
        return true;
    case kGIDataCubeMapCore:
        out = {7, 32, false, 2};
        return true;
    case kGIDataAlbedoWorkspace:
        out = {3, 16, true, 1};
        return true;
    default:
        return false;
    }
}

// Writes the low byte first by shifting, so the result does not depend on the byte order of the
// machine.
void Put16(std::string& out, uint16_t v)
{
    out.push_back(static_cast<char>(v & 0xFF));
    out.push_back(static_cast<char>(v >> 8));
}

// Also low byte first: 0xAD105174 becomes 74 51 10 AD.
void Put32(std::string& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// Stores the bit pattern rather than a converted number: 1.0f is 0x3F800000 and is written as 00
// 00 80 3F.
void PutFloat(std::string& out, float v)
{
    uint32_t bits;
    static_assert(sizeof(bits) == sizeof(v));
    __builtin_memcpy(&bits, &v, 4);
    Put32(out, bits);
}

// A payload of `length` bytes counting up from `seed`.
std::string Pattern(int length, int seed)
{
    // Successive bytes differ by 7 and wrap at 256, so a read from a wrong offset shows up: length
    // 3 and seed 0x10 give 10 17 1E. A length of zero gives an empty string.
    std::string out;
    for (int i = 0; i < length; ++i)
        out.push_back(static_cast<char>((seed + i * 7) & 0xFF));
    return out;
}

// The length covers the payload alone, not the 8 bytes in front of it. A reader can therefore step
// over a block it doesn't know, and an empty block still takes 8 bytes.
void PutBlock(std::string& out, uint16_t kitField, uint16_t platform, const std::string& payload)
{
    Put16(out, kitField);
    Put16(out, platform);
    Put32(out, static_cast<uint32_t>(payload.size()));
    out += payload;
}

// A system core's payload is 36 bytes, the GUID and five 32-bit values. An albedo workspace holds
// 16 bytes per texel, row by row, so the default 4 by 2 gives 128. The input workspace, the one
// other kind with a mandatory block, gets 12 filler bytes.
std::string MandatoryPayload(GIDataKind kind, const GIDataDescription& d)
{
    std::string out;
    if (kind == kGIDataSystemCore)
    {
        out.append(reinterpret_cast<const char*>(d.systemGuid), 16);
        Put32(out, static_cast<uint32_t>(d.outputWidth));
        Put32(out, static_cast<uint32_t>(d.outputHeight));
        Put32(out, static_cast<uint32_t>(d.environmentResolution));
        Put32(out, static_cast<uint32_t>(d.albedoWidth));
        Put32(out, static_cast<uint32_t>(d.albedoHeight));
    }
    else if (kind == kGIDataAlbedoWorkspace)
    {
        // Texels of the left half belong to the system's first instance,
        // the others to its second: the GUID with its last byte 1 or 2.
        for (int y = 0; y < d.albedoHeight; ++y)
            for (int x = 0; x < d.albedoWidth; ++x)
            {
                std::string guid(reinterpret_cast<const char*>(d.systemGuid), 16);
                // Overwrites the GUID's own last byte, so two systems differing only there get the
                // same texels. The division rounds down: at width 5, columns 0 and 1 belong to the
                // first instance and 2 to 4 to the second.
                guid[15] = static_cast<char>(x < d.albedoWidth / 2 ? 1 : 2);
                out += guid;
            }
    }
    else
        out = Pattern(12, 0x40);
    return out;
}

// Optional block i: the input workspace's third holds the sample points, the
// first of a probe set core its probes, the first of a cube map core its
// face size and centre; the others count up.
std::string OptionalPayload(GIDataKind kind, int index, const GIDataDescription& d)
{
    // Both kinds start with the GUID and the environment resolution. A cube map core then has a
    // face size and three floats, 36 bytes in all; a probe set core has a count and 12 bytes per
    // probe, 48 for the default two.
    if ((kind == kGIDataProbeSetCore || kind == kGIDataCubeMapCore) && index == 0)
    {
        std::string out(reinterpret_cast<const char*>(d.systemGuid), 16);
        Put32(out, static_cast<uint32_t>(d.environmentResolution));
        if (kind == kGIDataCubeMapCore)
        {
            Put32(out, static_cast<uint32_t>(d.cubeMapFaceSize));
            for (float v : d.cubeMapPosition)
                PutFloat(out, v);
            return out;
        }
        Put32(out, static_cast<uint32_t>(d.probeCount));
        for (int i = 0; i < d.probeCount; ++i)
            for (int c = 0; c < 3; ++c)
            {
                const float fallback[3] = {static_cast<float>(i), 0.5f, static_cast<float>(-i)};
                // A caller's array must hold three floats for each of probeCount probes, as
                // nothing here checks its length.
                PutFloat(out, d.probePositions != nullptr ? d.probePositions[i * 3 + c] : fallback[c]);
            }
        return out;
    }
    // Each point takes 28 bytes: six floats and then its own index, so the default three points
    // make 84. Supplied data must hold six floats per point; the index is added here.
    if (kind == kGIDataInputWorkspace && index == 2)
    {
        std::string out;
        for (int i = 0; i < d.samplePoints; ++i)
        {
            const float fallback[6] = {static_cast<float>(i), 0.5f, static_cast<float>(-i), 0.0f, 1.0f, 0.0f};
            for (int k = 0; k < 6; ++k)
                PutFloat(out, d.samplePointData != nullptr ? d.samplePointData[i * 6 + k] : fallback[k]);
            Put32(out, static_cast<uint32_t>(i));
        }
        return out;
    }
    // Lengths 5, 0, 9, 3, 7 ...: an empty block and odd lengths to step over.
    static const int kLengths[5] = {5, 0, 9, 3, 7};
    // The seed mixes the block index and the kind, so neighbouring blocks differ in content. Block
    // 0 of a system core (kind 2) has seed 0x12 and length 5: 12 19 20 27 2E.
    return Pattern(kLengths[index % 5], 0x10 * (index + 1) + static_cast<int>(kind));
}

std::string BuildKitFile(GIDataKind kind, const KitKind& layout, const GIDataDescription& d, GIDataFault fault)
{
    std::string out;
    uint32_t version = layout.version;
    // The replacement has to be a version that some other kind really uses. 32 is the system
    // core's own, so that kind takes the input workspace's 15 instead.
    if (fault == kGIDataWrongVersion)
        version = kind == kGIDataSystemCore ? 15 : 32;
    // Flips a single bit, giving 0xAC105174, and leaves the rest of the file valid, so a reader
    // can reject it only by the magic.
    Put32(out, fault == kGIDataWrongMagic ? kMagic ^ 0x01000000u : kMagic);
    Put32(out, version);
    out += Pattern(layout.headerSize, 0x80 + static_cast<int>(kind));
    if (layout.mandatory)
        PutBlock(out, 0x11, d.platform, MandatoryPayload(kind, d));
    // Optional blocks are numbered consecutively from 0x20, so five of them carry 0x20 to 0x24, in
    // that order.
    for (int i = 0; i < layout.optionalCount; ++i)
        PutBlock(out, static_cast<uint16_t>(0x20 + i), d.platform, OptionalPayload(kind, i, d));
    return out;
}
} // namespace

const char* GetGIDataExtension(GIDataKind kind)
{
    switch (kind)
    {
    case kGIDataInputWorkspace:
        return "iws.sse";
    case kGIDataVisibility:
        return "vis";
    case kGIDataSystemCore:
        return "rsc.sse";
    case kGIDataProbeSetCore:
        return "rpc.sse";
    case kGIDataCubeMapCore:
        return "rcc.sse";
    case kGIDataAlbedoWorkspace:
        return "taw";
    case kGIDataChartMask:
        return "ecm";
    case kGIDataNormalTexture:
        return "rnt";
    default:
        return "";
    }
}

// The hash is written high digit first, and its first byte is repeated as the folder name: a hash
// starting with 0xAB gives "ab/ab" and the remaining digits.
std::string GetGIDataRelativePath(const uint8_t hash[16], GIDataKind kind)
{
    static const char kDigits[] = "0123456789abcdef";
    std::string text;
    for (int i = 0; i < 16; ++i)
    {
        text.push_back(kDigits[hash[i] >> 4]);
        text.push_back(kDigits[hash[i] & 15]);
    }
    return text.substr(0, 2) + "/" + text + "." + GetGIDataExtension(kind);
}

std::string BuildGIDataFile(GIDataKind kind, const GIDataDescription& d, GIDataFault fault)
{
    std::string out;
    KitKind layout;
    // layout has no initial value and is filled only when this succeeds, so it must not be read in
    // the other branches.
    if (GetKitKind(kind, layout))
        out = BuildKitFile(kind, layout, d, fault);
    else if (kind == kGIDataVisibility)
    {
        // This kind has no magic, so the fault goes into the length: it claims far more bytes than
        // the unchanged payload that follows.
        Put32(out, fault == kGIDataWrongMagic ? 0x7FFFFFF0u : static_cast<uint32_t>(d.visibilityBytes));
        out += Pattern(d.visibilityBytes, 0x33);
    }
    else if (kind == kGIDataChartMask)
    {
        // Charts: the left half of the texels 0, the right half 1.
        Put32(out, fault == kGIDataWrongMagic ? 0xFFFFFFFBu : static_cast<uint32_t>(d.outputWidth));
        // Read as a signed value the faulty size is -5. The loops still use the real size, so the
        // texel data is the same as in a valid file.
        Put32(out, fault == kGIDataWrongMagic ? 0xFFFFFFFBu : static_cast<uint32_t>(d.outputHeight));
        for (int y = 0; y < d.outputHeight; ++y)
            for (int x = 0; x < d.outputWidth; ++x)
                Put32(out, x < d.outputWidth / 2 ? 0u : 1u);
    }
    else if (kind == kGIDataNormalTexture)
    {
        // Texels: x, y, 128, 255.
        Put32(out, fault == kGIDataWrongMagic ? 0x10000u : static_cast<uint32_t>(d.outputWidth));
        Put32(out, fault == kGIDataWrongMagic ? 0x10000u : static_cast<uint32_t>(d.outputHeight));
        for (int y = 0; y < d.outputHeight; ++y)
            for (int x = 0; x < d.outputWidth; ++x)
            {
                // Just the low byte of each coordinate is kept, so x = 256 is stored as 0 again.
                out.push_back(static_cast<char>(x));
                out.push_back(static_cast<char>(y));
                out.push_back(static_cast<char>(128));
                out.push_back(static_cast<char>(255));
            }
    }
    // Both cuts apply to the finished bytes of any kind, leaving the words at the front as they
    // were, so a declared size can exceed the data present. A file of 12 bytes or fewer is not
    // truncated. One short takes a default normal texture from 136 bytes to 132.
    if (fault == kGIDataTruncated && out.size() > 12)
        out.resize(12);
    else if (fault == kGIDataOneShort && out.size() >= 4)
        out.resize(out.size() - 4);
    return out;
}

bool WriteGIDataFile(const std::string& folder, const uint8_t hash[16], GIDataKind kind, const std::string& bytes)
{
    const std::filesystem::path path = std::filesystem::path(folder) / GetGIDataRelativePath(hash, kind);
    std::error_code error;
    // An existing folder is no error, so files of hashes with the same first byte can share it.
    // The error code form reports failure without throwing.
    std::filesystem::create_directories(path.parent_path(), error);
    if (error)
        return false;
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // fclose comes first in the expression so that the file is closed even after a short write.
    // Its result counts too, because buffered bytes may fail to reach the disk only at that point.
    return std::fclose(file) == 0 && written;
}

bool WriteGISystemFiles(const std::string& folder, const uint8_t hash[16], const GIDataDescription& description)
{
    static const GIDataKind kKinds[] = {kGIDataInputWorkspace,  kGIDataVisibility, kGIDataSystemCore,
                                        kGIDataAlbedoWorkspace, kGIDataChartMask,  kGIDataNormalTexture};
    // Stops at the first failure and leaves the files already written in place.
    for (GIDataKind kind : kKinds)
        if (!WriteGIDataFile(folder, hash, kind, BuildGIDataFile(kind, description)))
            return false;
    return true;
}
