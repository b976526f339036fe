// Shader property names and keywords (the shader registries are built into
// the device's library).
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "Runtime/Shaders/ShaderState/FastPropertyName.h"
#include "Runtime/Shaders/ShaderState/ShaderKeywordSet.h"
#include "Runtime/Shaders/ShaderState/ShaderPropertySheet.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Testing/ChildProcess.h"
#include "Testing/LogCapture.h"

using Kromel::FastPropertyName;

namespace
{
// The checks in a child return their failures as text, because a gtest failure recorded in another
// process would not reach this one. An empty report together with exit code 0 means the child
// passed.
void ExpectShaderChildPassed(const ChildResult& child)
{
    EXPECT_EQ(0, child.exitCode) << "signal " << child.signal;
    EXPECT_EQ("", child.report);
}
} // namespace

TEST(FastPropertyName, NewNamesGetTheNextIndicesAndInterningAgainGivesTheSameIndex)
{
    // Other tests in this process may have interned names already, so the expected indices are
    // relative to the present count.
    const int first = Kromel::GetFastPropertyNameCount();
    // Declarators are initialised from left to right, which fixes the order of the three indices.
    // The names must not be interned anywhere else, or they would keep an earlier index.
    FastPropertyName a("_NamesTestAlpha"), b("_NamesTestBeta"), c("_NamesTestGamma");
    EXPECT_EQ(first, a.index);
    EXPECT_EQ(first + 1, b.index);
    EXPECT_EQ(first + 2, c.index);
    EXPECT_EQ(a, FastPropertyName("_NamesTestAlpha"));
    // Interning _NamesTestAlpha a second time added nothing, so the count grew by three and not by
    // four.
    EXPECT_EQ(first + 3, Kromel::GetFastPropertyNameCount());
    EXPECT_STREQ("_NamesTestBeta", b.GetName());
}

TEST(FastPropertyName, BuiltinNamesCarryTheirKindAndNumber)
{
    struct Case
    {
        const char* name;
        // The top two bits hold the kind and the rest the number within it. 0x40000000 + 9, for
        // example, is number 9 of the built-in vectors, as the last check of this test confirms.
        unsigned index;
    } const cases[] = {
        {"_Time", 0x40000000u + 68},
        {"_WorldToCamera", 0x80000000u + 3},
        {"white", 0xC0000000u},
        {"glstate_light1_position", 0x40000000u + 9}, // a synonym
    };
    for (const Case& c : cases)
    {
        FastPropertyName name(c.name);
        // The index is a signed int, and kinds that set the top bit make it negative, so it is
        // compared as unsigned.
        EXPECT_EQ(c.index, static_cast<unsigned>(name.index)) << c.name;
        EXPECT_TRUE(name.IsBuiltin()) << c.name;
    }
    EXPECT_STREQ("_Time", FastPropertyName("_Time").GetName());
    // A synonym has no name of its own to read back: it gives the name that the vector table holds
    // for number 9.
    EXPECT_STREQ(GetBuiltinVectorParamName(9), FastPropertyName("glstate_light1_position").GetName());
}

TEST(FastPropertyName, UnknownIndicesReadAsNoninit)
{
    FastPropertyName name;
    EXPECT_STREQ("<noninit>", name.GetName());
    // Indices count from 0, so the count itself is the first index that has no name.
    name.index = Kromel::GetFastPropertyNameCount();
    EXPECT_STREQ("<noninit>", name.GetName());
    name.index = static_cast<int>(0x40000000u + 10000); // a built-in number past the table
    EXPECT_STREQ("<noninit>", name.GetName());
}

TEST(FastPropertyName, The28BitHashIsZlibsCrcCutTo28Bits)
{
    // CRC-32 of "123456789" is 0xCBF43926.
    EXPECT_EQ(0x0BF43926u, Kromel::GenerateFastPropertyName28BitHash("123456789"));
    // The CRC of no bytes is 0, and cutting it to 28 bits leaves it so.
    EXPECT_EQ(0u, Kromel::GenerateFastPropertyName28BitHash(""));

    FastPropertyName ordinary("_NamesTestHashed");
    FastPropertyName found;
    // The lookup finds ordinary names and, below, built-in ones, from the hash alone.
    found.InitBy28BitHash(Kromel::GenerateFastPropertyName28BitHash("_NamesTestHashed"));
    EXPECT_EQ(ordinary, found);
    found.InitBy28BitHash(Kromel::GenerateFastPropertyName28BitHash("_Time"));
    EXPECT_EQ(FastPropertyName("_Time"), found);
    // Generating a hash does not intern the name, so this one stays unknown and the lookup answers
    // -1.
    found.InitBy28BitHash(Kromel::GenerateFastPropertyName28BitHash("_NamesTestNeverInterned"));
    EXPECT_EQ(-1, found.index);
}

TEST(FastPropertyName, CleanupReleasesTheTableAndHashLookupsFindNothing)
{
    // Clean-up empties the table for the whole process, which would invalidate the indices other
    // tests rely on, so it runs in a child.
    ExpectShaderChildPassed(RunInChild(
        []
        {
            ChildReport r;
            FastPropertyName name("_NamesTestBeforeCleanup");
            Kromel::CleanupFastPropertyNames();
            FastPropertyName found;
            // Any value other than -1 will do: it shows that a failed lookup overwrites the index
            // instead of leaving the old one.
            found.index = 5;
            found.InitBy28BitHash(Kromel::GenerateFastPropertyName28BitHash("_NamesTestBeforeCleanup"));
            r.Equal(found.index, -1, "hash lookup after clean-up");
            r.Equal(Kromel::GetFastPropertyNameCount(), 0, "names after clean-up");
            return r.Text();
        }));
}

// A render thread interns the uniform names of the programs it makes while
// the main thread interns and reads others: every name keeps one index and
// reads back as itself.
TEST(FastPropertyName, ThreadsInterningAtOnceAgreeOnEveryIndex)
{
    const int kThreads = 4, kNames = 300;
    // All the storage is sized before the threads start and each thread writes only its own row,
    // so the writes need no lock.
    std::vector<std::vector<int>> indices(kThreads, std::vector<int>(kNames));
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back(
            [t, &indices]
            {
                // The threads start at names 0, 71, 142 and 213 and wrap round, so each covers all
                // 300 names once. The same name is met at different moments, with some threads
                // adding it and others finding it.
                for (int n = 0; n < kNames; ++n)
                {
                    // Each thread walks the names from another starting point.
                    const int which = (n + t * 71) % kNames;
                    const std::string name = "_ThreadedName" + std::to_string(which);
                    const FastPropertyName interned(name.c_str());
                    indices[t][which] = interned.index;
                    // Read back while other threads may still be adding names, so this also covers
                    // reading during the table's growth.
                    EXPECT_EQ(name, interned.GetName());
                }
            });
    // Joining comes before the comparison because it makes the threads' writes visible here, and
    // the vector they hold by reference must outlive them.
    for (std::thread& thread : threads)
        thread.join();
    // Every row is compared with the first, which is enough to show that all four threads agree on
    // a name.
    for (int n = 0; n < kNames; ++n)
        for (int t = 1; t < kThreads; ++t)
            EXPECT_EQ(indices[0][n], indices[t][n]) << n;
}

TEST(ShaderKeywords, BuiltinKeywordsComeFirstInTheirFixedOrder)
{
    ExpectShaderChildPassed(RunInChild(
        []
        {
            ChildReport r;
            // Starts the registry afresh, so the first number given out does not depend on what
            // ran before. It affects the whole process, hence the child.
            keywords::Cleanup();
            // Whatever is asked first, the built-in keywords are registered before it.
            r.Equal(keywords::Create("NAMES_TEST_FIRST"), 28, "first new keyword");
            // The position in this list is the keyword's number and its bit in a ShaderKeywordSet.
            // An insertion in the middle shifts all later numbers, among them those written out in
            // the tests below.
            const char* const expected[] = {"SPOT",
                                            "DIRECTIONAL",
                                            "DIRECTIONAL_COOKIE",
                                            "POINT",
                                            "POINT_COOKIE",
                                            "SHADOWS_OFF",
                                            "SHADOWS_DEPTH",
                                            "SHADOWS_SCREEN",
                                            "SHADOWS_CUBE",
                                            "SHADOWS_SOFT",
                                            "SHADOWS_SPLIT_SPHERES",
                                            "SHADOWS_NATIVE",
                                            "SHADOWS_SINGLE_CASCADE",
                                            "LIGHTMAP_OFF",
                                            "LIGHTMAP_ON",
                                            "DIRLIGHTMAP_OFF",
                                            "DIRLIGHTMAP_COMBINED",
                                            "DIRLIGHTMAP_SEPARATE",
                                            "DYNAMICLIGHTMAP_OFF",
                                            "DYNAMICLIGHTMAP_ON",
                                            "FOG_LINEAR",
                                            "FOG_EXP",
                                            "FOG_EXP2",
                                            "VERTEXLIGHT_ON",
                                            "SOFTPARTICLES_ON",
                                            "ORVIK_HDR_ON",
                                            "LOD_FADE_PERCENTAGE",
                                            "LOD_FADE_CROSSFADE"};
            for (int i = 0; i < 28; ++i)
            {
                r.Equal(keywords::GetKeywordName(i), std::string(expected[i]), Format("name of %d", i));
                // Creating a name that is already registered gives its existing number and takes
                // no new one.
                r.Equal(keywords::Create(expected[i]), i, expected[i]);
            }
            // NAMES_TEST_FIRST took 28, so 29 is the first number without a name. It reads as an
            // empty string.
            r.Equal(keywords::GetKeywordName(29), std::string(), "unknown number");
            // The 29 keywords registered so far fit into one word of 64 bits.
            r.Equal(Kromel::GetSharedPassContext().keywordWordCount, 1, "words in use");
            return r.Text();
        }));
}

TEST(ShaderKeywords, ListsParseAndJoinWithSingleSpaces)
{
    struct Case
    {
        const char* text;
        const char* sorted;
        int count;
    } const cases[] = {
        {"", "", 0},
        {"  LIGHTMAP_ON  SHADOWS_SCREEN ", "LIGHTMAP_ON SHADOWS_SCREEN", 2},
        {"SHADOWS_SCREEN DIRECTIONAL LIGHTMAP_ON", "DIRECTIONAL LIGHTMAP_ON SHADOWS_SCREEN", 3},
        {"SPOT SPOT", "SPOT", 1},
    };
    for (const Case& c : cases)
    {
        ShaderKeywordSet set;
        // A bit set beforehand shows that parsing replaces the set's contents: were it kept, the
        // empty text would give a count of 1.
        set.Enable(100);
        keywords::StringToKeywordSet(c.text, set);
        EXPECT_EQ(c.count, set.Count()) << c.text;
        std::string joined;
        keywords::KeywordSetToString(set, joined);
        // Joining sorts by name, not by number: LIGHTMAP_ON is 14 and SHADOWS_SCREEN is 7, yet
        // LIGHTMAP_ON comes first.
        EXPECT_EQ(c.sorted, joined) << c.text;
    }
    ShaderKeywordSet set;
    keywords::StringToKeywordSet("SHADOWS_SCREEN", set);
    EXPECT_TRUE(set.IsEnabled(7));
    // The whole word is compared, so no other bit may be set beside number 7.
    EXPECT_EQ(uint64_t(1) << 7, set.GetWord(0));

    std::string text;
    keywords::KeywordNamesToString(std::vector<std::string>{"b", "a", "c"}, text);
    EXPECT_EQ("a b c", text);
    // The string still holds "a b c" from the call before, so the result also shows that the
    // output is replaced and not appended to.
    KeywordSetToStringDontSort(std::vector<std::string>{"b", "a"}, text);
    EXPECT_EQ("b a", text);
}

TEST(ShaderKeywords, PastTheLimitTheErrorIsLoggedOnceAnd127IsReturned)
{
    // Filling the registry to its limit would leave no room for keywords in later tests, so this
    // runs in a child too.
    ExpectShaderChildPassed(RunInChild(
        []
        {
            ChildReport r;
            keywords::Cleanup();
            ShaderKeywordSet set;
            // The 28 built-in keywords take 0 to 27, so these 36 fill the first word exactly, up
            // to number 63.
            for (int i = 28; i < 64; ++i)
                set.Enable(keywords::Create(Format("NAMES_TEST_%d", i).c_str()));
            r.Equal(Kromel::GetSharedPassContext().keywordWordCount, 1, "words below keyword 64");
            std::vector<std::string> names;
            set.Enable(64); // not registered yet: only the first word is listed
            keywords::KeywordSetToKeywordNames(set, names);
            // Listing goes by the words in use, which is still one, so bit 64 is passed over and
            // 64 - 28 = 36 names remain.
            r.Equal(names.size(), size_t(36), "names listed from one word");
            for (int i = 64; i < 128; ++i)
                r.Equal(keywords::Create(Format("NAMES_TEST_%d", i).c_str()), i, "number");
            r.Equal(Kromel::GetSharedPassContext().keywordWordCount, 2, "words from keyword 64");
            keywords::KeywordSetToKeywordNames(set, names);
            // Keyword 64 now has a name and a second word is in use, so the bit set earlier is
            // listed: 36 + 1 = 37. The vector is refilled, otherwise it would hold 73.
            r.Equal(names.size(), size_t(37), "names listed from both words");

            // Opened only now, so that messages from filling the registry are not counted.
            LogCapture log;
            r.Equal(keywords::Create("NAMES_TEST_OVER"), 127, "first overflowing keyword");
            r.Equal(keywords::Create("NAMES_TEST_OVER"), 127, "same keyword again");
            r.Equal(keywords::Create("NAMES_TEST_OTHER"), 127, "another overflowing keyword");
            const std::vector<std::string> errors = log.Lines(LogType_Error);
            // Three calls give two errors, as the repeated NAMES_TEST_OVER is reported once. The
            // limit is therefore remembered per name, not for the registry as a whole.
            r.Equal(errors.size(), size_t(2), "errors logged");
            // The check above records a mismatch without stopping, so the elements are guarded
            // before they are read.
            if (errors.size() == 2)
            {
                r.Check(errors[0].find("Maximum number (128) of shader keywords exceeded, keyword NAMES_TEST_OVER will be ignored.") == 0,
                        errors[0]);
                // The list in the message is sorted by name: DIRECTIONAL leads although SPOT has
                // number 0.
                r.Check(errors[0].find("Keywords used in project now: DIRECTIONAL DIRECTIONAL_COOKIE") != std::string::npos, errors[0]);
            }
            // The overflowing names were not registered, so the count stays at the limit.
            r.Equal(keywords::GetKeywordCount(), 128, "keywords registered");
            return r.Text();
        }));
}
