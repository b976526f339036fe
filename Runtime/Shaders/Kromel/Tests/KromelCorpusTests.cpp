// The shader corpus (Tests/Data/Corpus): each text parses to the tree and the
// messages of its golden dump (the .txt beside it); cut short or edited at
// random, each gives a tree or an error message, never a crash.
// ORVIK_UPDATE_KROMEL_GOLDEN=1 rewrites the dumps (review them before use).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "Runtime/Shaders/Kromel/ShaderParser.h"
#include "Runtime/Shaders/Kromel/Tests/ParserDump.h"
#include "Runtime/Shaders/ShaderState/ShaderSystem.h"
#include "Testing/TestSupport.h"

namespace
{
// Empty when the source folder is not known. CorpusFiles is then empty too, and the count check in
// the golden test is what fails; the other corpus tests would loop over nothing.
std::string CorpusFolder()
{
    const std::string root = GetTestPath("ORVIK_SOURCE_DIR");
    return root.empty() ? root : root + "/Runtime/Shaders/Kromel/Tests/Data/Corpus";
}

std::vector<std::string> CorpusFiles()
{
    std::vector<std::string> files;
    const std::string folder = CorpusFolder();
    if (folder.empty())
        return files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        if (entry.is_regular_file() && entry.path().extension() == ".shader")
            files.push_back(entry.path().string());
    // Directory iteration has no fixed order. RandomEditsGiveATreeOrAMessage draws from one
    // generator across all files, so the order decides which edits each file gets.
    std::sort(files.begin(), files.end());
    return files;
}

// Binary mode keeps the line ends as they are on disk, for the parser and for the byte-by-byte
// comparison with the golden. A file that cannot be opened reads as empty, which never equals a
// dump, so a missing golden fails.
std::string ReadText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string Messages(const ShaderErrors& errors)
{
    std::string out;
    for (const ShaderErrors::ShaderError& e : errors.GetErrors())
        out += std::string(e.warning ? "warning" : "error") + " line " + std::to_string(e.line) + ": " + e.message + "\n";
    return out;
}

// The tree's dump (or "no tree") followed by the messages.
std::string ParseAndDump(const std::string& text)
{
    ShaderErrors errors;
    Kromel::ParserShader* shader = Kromel::PreParseShader(text.data(), text.size(), kGfxRendererOpenGL, errors);
    std::string out = shader != nullptr ? DumpParserShader(*shader) : "no tree\n";
    // The dump has to be taken before this call frees the tree. A null tree from a failed parse is
    // passed on as well.
    Kromel::DestroyParsedShader(shader);
    return out + Messages(errors);
}

// A parse that gives no tree must say why.
void ExpectTreeOrMessage(const std::string& text, const std::string& what)
{
    ShaderErrors errors;
    Kromel::ParserShader* shader = Kromel::PreParseShader(text.data(), text.size(), kGfxRendererOpenGL, errors);
    if (shader == nullptr)
    {
        EXPECT_TRUE(errors.HasErrors()) << what;
    }
    Kromel::DestroyParsedShader(shader);
}
} // namespace

TEST(KromelCorpus, EachShaderParsesToItsGoldenDump)
{
    const std::vector<std::string> files = CorpusFiles();
    ASSERT_GE(files.size(), 15u);
    const bool update = std::getenv("ORVIK_UPDATE_KROMEL_GOLDEN") != nullptr;
    for (const std::string& file : files)
    {
        const std::string dump = ParseAndDump(ReadText(file));
        // Seven is the length of ".shader": "Glow.shader" becomes "Glow.txt".
        const std::string golden = file.substr(0, file.size() - 7) + ".txt";
        // The temporary stream is closed at the end of its statement, so the comparison below
        // already reads the new golden.
        if (update)
            std::ofstream(golden, std::ios::binary) << dump;
        EXPECT_EQ(ReadText(golden), dump) << file;
        // Every corpus shader is accepted.
        EXPECT_EQ(std::string::npos, dump.find("no tree")) << file;
    }
}

TEST(KromelCorpus, ByteOrderMarkIsSkipped)
{
    for (const std::string& file : CorpusFiles())
    {
        const std::string text = ReadText(file);
        // The messages are part of the dump, so the mark may change neither the tree nor a line
        // number.
        EXPECT_EQ(ParseAndDump(text), ParseAndDump("\xEF\xBB\xBF" + text)) << file;
    }
}

TEST(KromelCorpus, EveryTruncationGivesATreeOrAMessage)
{
    for (const std::string& file : CorpusFiles())
    {
        const std::string text = ReadText(file);
        // Starts with the empty text and ends one byte short of the whole, which means one parse
        // for each byte of the corpus. Cuts fall inside tokens, strings and comments as well as
        // between them.
        for (size_t length = 0; length < text.size(); ++length)
            ExpectTreeOrMessage(text.substr(0, length), file + " cut at " + std::to_string(length));
    }
}

TEST(KromelCorpus, RandomEditsGiveATreeOrAMessage)
{
    // The raw output of mt19937 is the same with every standard library, unlike that of the
    // distributions, so a seed and a round name the same edit everywhere.
    std::mt19937 random(1234);
    const char alphabet[] = "{}()[],=*+-\"/#\r\n \t0123456789.abcdefgxyzABC_\x01\xff";
    for (const std::string& file : CorpusFiles())
    {
        const std::string text = ReadText(file);
        for (int round = 0; round < 200; ++round)
        {
            std::string edited = text;
            const int edits = 1 + static_cast<int>(random() % 4);
            // Erasing can leave the text empty, and the modulo below would then divide by zero.
            for (int e = 0; e < edits && !edited.empty(); ++e)
            {
                const size_t at = random() % edited.size();
                // The size less one leaves out the literal's closing zero, so no zero byte is put
                // into the text.
                const char c = alphabet[random() % (sizeof(alphabet) - 1)];
                switch (random() % 3)
                {
                case 0:
                    edited[at] = c;
                    break;
                case 1:
                    edited.insert(edited.begin() + static_cast<std::ptrdiff_t>(at), c);
                    break;
                default:
                    // Removes one to eight characters; erase stops at the end of the string when
                    // fewer are left.
                    edited.erase(at, 1 + random() % 8);
                    break;
                }
            }
            ExpectTreeOrMessage(edited, file + " round " + std::to_string(round));
        }
    }
}
