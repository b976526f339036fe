// GPU program blobs: what each field becomes, and damaged blobs refused
// without reading past their end.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Shaders/Kromel/GpuProgramBlob.h"
#include "Runtime/Shaders/Kromel/Tests/ParserDump.h"

using namespace Kromel;

namespace
{
// Writes blobs field by field, little-endian.
struct BlobWriter
{
    // Words go out least significant byte first on every host: 0x0000DEAD becomes the bytes AD DE
    // 00 00.
    BlobWriter& Word(uint32_t value)
    {
        for (int i = 0; i < 4; ++i)
            bytes.push_back(static_cast<uint8_t>(value >> (8 * i)));
        return *this;
    }
    // Writes a length word and then the raw characters, with no terminator and no padding. Fields
    // after a string can therefore start at odd places: in FullBlob the 14 characters of the first
    // keyword put the second keyword's length at offset 42 (24 + 4 + 14), which is not a multiple
    // of four.
    BlobWriter& String(const std::string& text)
    {
        Word(static_cast<uint32_t>(text.size()));
        bytes.insert(bytes.end(), text.begin(), text.end());
        return *this;
    }
    // Six words, 24 bytes. The values 11 to 44 fill the fields between the magic and the keyword
    // count, and none of them turns up in the expected dumps.
    BlobWriter& Header(uint32_t keywordCount) { return Word(kGpuProgramBlobMagic).Word(11).Word(22).Word(33).Word(44).Word(keywordCount); }
    // The 0xDEAD word sits between the matrix flag and the index; a loader that took the wrong one
    // of the two would show 57005 as an index in the dump.
    BlobWriter& Parameter(const std::string& name, uint32_t type, uint32_t rows, uint32_t columns, uint32_t isMatrix, uint32_t index)
    {
        return String(name).Word(type).Word(rows).Word(columns).Word(isMatrix).Word(0xDEAD).Word(index);
    }
    std::vector<uint8_t> bytes;
};

// Owns the program that one load returned. Copying is deleted because two owners would delete the
// same program. Used as a temporary, it lives until the end of the full expression, so the pointer
// is compared before it is deleted.
struct Loaded
{
    explicit Loaded(const std::vector<uint8_t>& bytes) : program(LoadGpuProgramFromData(bytes.data(), bytes.data() + bytes.size())) {}
    ~Loaded() { ORVIK_DELETE(program, kMemShader); }
    Loaded(const Loaded&) = delete;
    Loaded& operator=(const Loaded&) = delete;
    ParserSubProgram* program;
};

// One blob that reaches each branch the dump can show: plain and matrix parameters, the first
// block against named ones, an empty block, and resources of kinds 0, 1, 2 and an unlisted 7. The
// truncation and corruption tests start from it as well, so a new record here also widens their
// range.
std::vector<uint8_t> FullBlob()
{
    BlobWriter w;
    w.Header(2).String("BLOB_KEYWORD_A").String("BLOB_KEYWORD_B");
    w.String("!!GLSL\nvoid main () {}\n");
    w.Word(1u << 9);                           // source mask
    w.Word(3).Word(0).Word(0).Word(3).Word(4); // bindings: vertex, texcoord0
    w.Word(7).Word(99);                        // a target past the slots binds nothing
    w.Word(3);                                 // blocks
    w.String("$Globals").Word(1000).Word(2);   // the first block's size and name are not used
    w.Parameter("_Color", 0, 1, 4, 0, 0).Parameter("_World", 0, 4, 4, 1, 16);
    w.String("PerDraw").Word(64).Word(1).Parameter("_Half", 3, 3, 4, 1, 0);
    w.String("Empty").Word(16).Word(0);
    w.Word(5); // resources
    // The last word packs two values: the dimension in the low byte and the sampler above it. Here
    // 2 is the dimension and 0xFFFF reads back as sampler -1; for _Cube below, 4 | (3 << 8) gives
    // dimension 4 and sampler 3.
    w.String("_MainTex").Word(0).Word(0).Word(2 | (0xFFFFu << 8));
    w.String("_Cube").Word(0).Word(1).Word(4 | (3u << 8));
    w.String("PerDraw").Word(1).Word(2).Word(0);
    w.String("_Buffer").Word(2).Word(5).Word(0);
    w.String("_Unknown").Word(7).Word(1).Word(0);
    w.Word(0xFFFFFFFF); // bytes after the last record are not read
    return w.bytes;
}
} // namespace

TEST(GpuProgramBlob, SmallestBlobGivesAnEmptySubProgram)
{
    BlobWriter w;
    w.Header(0).String("").Word(0).Word(0).Word(0).Word(0);
    // 24 header bytes, 4 for the empty code's length, and 16 for the source mask and the three
    // zero counts.
    ASSERT_EQ(44u, w.bytes.size());
    const Loaded loaded(w.bytes);
    ASSERT_NE(nullptr, loaded.program);
    EXPECT_EQ("subprogram code=\"\"\n", DumpParserSubProgram(*loaded.program, ""));
    EXPECT_EQ(0u, loaded.program->keywords[0] | loaded.program->keywords[1]);
}

TEST(GpuProgramBlob, FieldsBecomeTheSubProgram)
{
    const Loaded loaded(FullBlob());
    ASSERT_NE(nullptr, loaded.program);
    // The source mask 0x289 is bit 9 from the blob's own mask plus bits 0, 3 and 7 from the three
    // bindings. Source 7 counts although its target 99 binds nothing, so the target mask holds
    // just bits 0 and 4 (0x11). _Unknown leaves no line.
    EXPECT_EQ("subprogram code=\"!!GLSL\\nvoid main () {}\\n\"\n"
              "  keywords BLOB_KEYWORD_A BLOB_KEYWORD_B\n"
              "  bindings targets=0x00000011 sources=0x00000289 0->0 3->4\n"
              "  vector _Color type=0 index=0 count=4\n"
              "  matrix _World type=0 index=16 rows=4\n"
              "  texture _MainTex index=0 sampler=-1 dim=2\n"
              "  texture _Cube index=1 sampler=3 dim=4\n"
              "  buffer _Buffer index=5\n"
              "  constbuffer \"PerDraw\" size=64\n"
              "    matrix _Half type=3 index=0 rows=3\n"
              "  constbuffer \"Empty\" size=16\n"
              "  bindcb \"PerDraw\" index=2\n",
              DumpParserSubProgram(*loaded.program, ""));
}

TEST(GpuProgramBlob, ShortOrForeignBlobsAreRefused)
{
    std::vector<uint8_t> wrongMagic = FullBlob();
    wrongMagic[0] ^= 1;
    EXPECT_EQ(nullptr, Loaded(wrongMagic).program);

    BlobWriter header;
    header.Header(0);
    // Each cut from 0 to 23 bytes lacks part of the six header words.
    for (size_t size = 0; size < 24; ++size)
        EXPECT_EQ(nullptr, Loaded(std::vector<uint8_t>(header.bytes.begin(), header.bytes.begin() + size)).program) << size;

    // A string longer than what remains.
    BlobWriter longString;
    longString.Header(0).Word(1000).Word(0);
    EXPECT_EQ(nullptr, Loaded(longString.bytes).program);
    BlobWriter hugeString;
    // The largest length there is: adding it to a 32-bit offset would wrap round, so it has to be
    // compared with the bytes that remain.
    hugeString.Header(1).Word(0xFFFFFFFF);
    EXPECT_EQ(nullptr, Loaded(hugeString.bytes).program);
    // Counts far beyond the data end at the first missing record.
    BlobWriter hugeCount;
    // One complete pair follows the count of 0x7FFFFFFF, so the loader has to stop at the second
    // pair and not trust the count.
    hugeCount.Header(0).String("").Word(0).Word(0x7FFFFFFF).Word(1).Word(2);
    EXPECT_EQ(nullptr, Loaded(hugeCount.bytes).program);
}

TEST(GpuProgramBlob, EveryTruncationIsRefusedAndCorruptionsAreSafe)
{
    const std::vector<uint8_t> full = FullBlob();
    // Up to the last record's end every cut loses a field.
    for (size_t size = 0; size + 4 <= full.size() - 4; ++size)
        EXPECT_EQ(nullptr, Loaded(std::vector<uint8_t>(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(size))).program) << size;
    EXPECT_NE(nullptr, Loaded(std::vector<uint8_t>(full.begin(), full.end() - 4)).program);

    // The fixed seed makes a failing round repeatable. Edits start at byte 4, since a changed
    // magic would be refused at once and would test none of the field reading.
    std::mt19937 random(77);
    for (int round = 0; round < 3000; ++round)
    {
        std::vector<uint8_t> damaged = full;
        const int edits = 1 + static_cast<int>(random() % 3);
        for (int e = 0; e < edits; ++e)
            damaged[4 + random() % (damaged.size() - 4)] = static_cast<uint8_t>(random());
        const Loaded loaded(damaged);
        if (loaded.program != nullptr)
        {
            // A damaged blob may load or be refused. If it loads, its code was copied from the
            // blob and cannot be longer than it.
            EXPECT_LE(loaded.program->code.size(), damaged.size());
        }
    }
}
