// Writes the seed corpora of fuzz_font and fuzz_richtext: a static font, a
// dynamic font embedding a small face (a subset of DejaVu Sans made with
// fonttools: python3 -m fontTools.subset DejaVuSans.ttf --text="Hello, Wörld!
// abcxyz" --output-file=<face>) in each reader's form, a version-3 grid font,
// and marked-up texts.
// Usage: make_seeds_font <face> <font corpus folder> <richtext corpus folder>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Fuzz/FuzzFontRecord.h"
#include "Fuzz/FuzzSupport.h"
#include "Runtime/Serialize/SerializationCaching/MemoryCacheWriter.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/TextRendering/Font.h"

using TextRenderingPrivate::Font;

namespace
{
// Turns one Font object, changed step by step, into several seeds, so a later font seed keeps
// whatever the earlier steps left set. WriteFont hands the font to WriteWith, which runs a
// transfer into memory with kSwap choosing the byte order, and Save puts a short prefix before the
// record. The first prefix byte tells the forms apart: 0 to 3 for the font folder, 4 for the
// texts. Markup skips the transfer and is packed by hand.
template <bool kSwap, class Write> std::vector<uint8_t> WriteWith(Write&& transfer)
{
    dynamic_array<UInt8> bytes(kMemTempAlloc);
    MemoryCacheWriter memory(bytes);
    StreamedBinaryWrite<kSwap> write;
    write.Init(kNoTransferInstructionFlags, BuildTargetSelection::NoTarget());
    write.GetCachedWriter().InitWrite(memory);
    transfer(write);
    // Ends the cached write before bytes is copied; the copy also moves the record out of
    // temporary memory.
    write.GetCachedWriter().CompleteWriting();
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

bool Save(const std::string& path, const std::vector<uint8_t>& prefix, const std::vector<uint8_t>& record)
{
    // A file that can't be opened leaves the stream failed, the writes then do nothing and the
    // result is false.
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(prefix.data()), static_cast<std::streamsize>(prefix.size()));
    out.write(reinterpret_cast<const char*>(record.data()), static_cast<std::streamsize>(record.size()));
    return bool(out);
}

template <bool kSwap> std::vector<uint8_t> WriteFont(Font& font)
{
    return WriteWith<kSwap>([&](StreamedBinaryWrite<kSwap>& write) { font.VirtualRedirectTransfer(write); });
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 4)
    {
        std::fprintf(stderr, "usage: make_seeds_font <face> <font corpus folder> <richtext corpus folder>\n");
        return 2;
    }
    UseNoSystemFonts();
    InitializeFuzzEngine(kFuzzWithClasses);
    std::ifstream in(argv[1], std::ios::binary);
    std::ostringstream face;
    face << in.rdbuf();
    const std::string bytes = face.str();
    // Catches a missing face as well as an empty one, since a failed open also leaves the string
    // empty.
    if (bytes.empty())
    {
        std::fprintf(stderr, "cannot read %s\n", argv[1]);
        return 1;
    }
    const std::string fonts = argv[2], texts = argv[3];
    bool ok = true;

    Font* font = static_cast<Font*>(Object::Produce(CLASS_Font, 0, kMemBaseObject, kCreateRegistered));
    font->Reset();
    font->SetName("Seed");
    font->m_FontSize = 16;
    for (int i = 0; i < 8; ++i)
    {
        Font::CharacterInfo info;
        info.index = static_cast<UInt32>(60 + i);
        // Eight equal columns of the texture: i = 3 covers u from 0.375 to 0.5.
        info.uv = Rectf(i / 8.0f, 0, 1 / 8.0f, 1);
        info.vert = Rectf(0, 0, 8, -16);
        info.width = 9;
        font->m_CharacterRects.push_back(info);
    }
    font->m_KerningValues[std::make_pair(UInt16('A'), UInt16('V'))] = -1.0f;
    ok &= Save(fonts + "/static_native", {0}, WriteFont<false>(*font));
    ok &= Save(fonts + "/static_swapped", {1}, WriteFont<true>(*font));

    // The glyph rectangles go, but the kerning pair set above stays in the dynamic seeds.
    font->m_CharacterRects.clear();
    font->m_ConvertCase = Font::kDynamicFont;
    font->m_FontData.assign(bytes.begin(), bytes.end());
    font->m_FontNames = {"DejaVu Sans"};
    font->m_FontRenderingMode = 2;
    ok &= Save(fonts + "/dynamic_native", {0}, WriteFont<false>(*font));
    // Same record bytes as dynamic_native; only the prefix differs, which selects the other
    // reader.
    ok &= Save(fonts + "/dynamic_typetree", {2}, WriteFont<false>(*font));
    // These changes build on the dynamic font, so the embedded face and its name are written again
    // here.
    font->m_CharacterPadding = 3;
    font->m_DefaultStyle = 3;
    font->m_FontRenderingMode = 0;
    ok &= Save(fonts + "/dynamic_padded_bold_italic", {0}, WriteFont<false>(*font));
    DestroySingleObject(font);

    FuzzOldGridFont grid;
    ok &= Save(fonts + "/grid_v3", {3}, WriteWith<false>([&](StreamedBinaryWrite<false>& write) { write.Transfer(grid, "Base"); }));

    // Besides well-formed tags, these include closing tags in crossed order and a size of
    // 99999999999, which doesn't fit in 32 bits.
    const char* const markup[] = {
        "<b>bold</b> <i>italic</i> <color=#ff000080>red</color>",
        "<size=40>big</size><material=2>m</material><color=RED>x</color>",
        "<quad material=1 size=40 x=0.1 y=0.1 width=0.5 height=0.5> after",
        "<b><i>crossed</b></i> <x=5>a",
        "<color='#0f0'>q</color><size=99999999999>s</size>",
    };
    int n = 0;
    for (const char* text : markup)
    {
        const UTF16String units(text);
        // Two bytes per UTF-16 unit, low byte first whatever the host's order: '<' (0x003C)
        // becomes 3C 00.
        std::vector<uint8_t> record(units.text.size() * 2);
        for (size_t i = 0; i < units.text.size(); ++i)
        {
            record[2 * i] = static_cast<uint8_t>(units.text[i] & 0xff);
            record[2 * i + 1] = static_cast<uint8_t>(units.text[i] >> 8);
        }
        ok &= Save(texts + "/markup_" + std::to_string(n++), {4, 16}, record);
    }
    return ok ? 0 : 1;
}
