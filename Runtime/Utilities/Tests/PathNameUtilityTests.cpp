/*
 * Runs tables of inputs and expected results through the path helpers: joining, splitting,
 * extensions, prefix tests, separator conversion and the escaped one-name form of a path. Where a
 * helper has a std::string form, a pointer-and-length form or a Platform variant, the same table
 * drives each of them, so they have to agree. The cases work on text alone and need no files on
 * disk.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Utilities/PathNameUtility.h"

namespace
{
struct Case2
{
    const char* a;
    const char* b;
    const char* expected;
};
struct Case1
{
    const char* in;
    const char* expected;
};
} // namespace

TEST(PathNameUtility, AppendPathName)
{
    // The join puts one slash between the parts and merges a slash that ends a with one that
    // starts b. An empty part adds no slash, and slashes already doubled inside a part stay: "a//"
    // and "b" give "a//b".
    const Case2 cases[] = {
        {"a/", "/b", "a/b"}, {"a", "b", "a/b"}, {"", "b", "b"}, {"a", "", "a"},       {"a/", "b", "a/b"},
        {"a", "/b", "a/b"},  {"/", "/", "/"},   {"", "", ""},   {"a//", "b", "a//b"},
    };
    for (const Case2& c : cases)
    {
        EXPECT_EQ(c.expected, AppendPathName(c.a, c.b)) << c.a << " + " << c.b;
        EXPECT_EQ(c.expected, PlatformAppendPathName(c.a, c.b)) << c.a << " + " << c.b;
    }
    EXPECT_EQ("file.txt", AppendPathNameExtension("file", "txt"));
    EXPECT_EQ("file", AppendPathNameExtension("file", ""));
}

TEST(PathNameUtility, Extensions)
{
    // Only a dot after the last slash counts, so "dir.old/file" has no extension, while a leading
    // dot does count and ".hidden" gives "hidden".
    const Case1 get[] = {
        {"dir.old/file", ""}, {"file.tar.gz", "gz"}, {"file.", ""}, {"file", ""}, {".hidden", "hidden"}, {"a/b.c/d.e", "e"}, {"", ""},
    };
    for (const Case1& c : get)
    {
        EXPECT_EQ(c.expected, GetPathNameExtension(std::string(c.in))) << c.in;
        const size_t n = std::strlen(c.in);
        const char* p = GetPathNameExtension(c.in, n);
        // The pointer form returns a position inside the input instead of a copy. Without an
        // extension the text from there to the end must be empty, so the result is the end itself,
        // not null.
        EXPECT_TRUE(p >= c.in && p <= c.in + n) << c.in;
        EXPECT_EQ(c.expected, std::string(p, c.in + n)) << c.in;
    }
    const Case1 del[] = {
        {"dir.old/file", "dir.old/file"}, {"file.tar.gz", "file.tar"}, {"file.", "file"}, {"file", "file"}, {"a/b.c", "a/b"},
    };
    for (const Case1& c : del)
        EXPECT_EQ(c.expected, DeletePathNameExtension(c.in)) << c.in;
}

TEST(PathNameUtility, Components)
{
    const Case1 last[] = {{"a/b/", ""}, {"a/b/c", "c"}, {"abc", "abc"}, {"/x", "x"}, {"", ""}};
    for (const Case1& c : last)
    {
        EXPECT_EQ(c.expected, GetLastPathNameComponent(std::string(c.in))) << c.in;
        EXPECT_EQ(c.expected, PlatformGetLastPathNameComponent(c.in)) << c.in;
        EXPECT_EQ(c.expected, std::string(GetLastPathNameComponent(c.in, std::strlen(c.in)))) << c.in;
    }
    // The slash before the removed component goes too, so "/x" becomes empty and the root is not
    // kept.
    const Case1 deleteLast[] = {{"a/b/", "a/b"}, {"a/b/c", "a/b"}, {"abc", ""}, {"/x", ""}};
    for (const Case1& c : deleteLast)
    {
        EXPECT_EQ(c.expected, DeleteLastPathNameComponent(c.in)) << c.in;
        EXPECT_EQ(c.expected, PlatformDeleteLastPathNameComponent(c.in)) << c.in;
    }
    // A leading slash ends an empty first component, which is why "/x" loses only the slash.
    const Case1 deleteFirst[] = {{"a/b/c", "b/c"}, {"abc", ""}, {"/x", "x"}, {"a/", ""}};
    for (const Case1& c : deleteFirst)
        EXPECT_EQ(c.expected, DeleteFirstPathNameComponent(c.in)) << c.in;

    const std::string text = "//a/bc///d/";
    EXPECT_EQ((std::vector<std::string>{"a", "bc", "d"}), FindSeparatedPathComponents(text.data(), text.size(), '/'));
    EXPECT_EQ((std::vector<std::string>{"a", "bc"}), FindSeparatedPathComponents(text.data(), 6, '/')); // only the given length
    EXPECT_TRUE(FindSeparatedPathComponents("", 0, '/').empty());
}

TEST(PathNameUtility, StandardizeAndVisibility)
{
    // A single leading slash is dropped, but a lone "/" and a path starting with two slashes stay
    // as they are.
    const Case1 standardize[] = {{"/", "/"}, {"//a", "//a"}, {"/a/b", "a/b"}, {"a/b", "a/b"}, {"", ""}};
    for (const Case1& c : standardize)
        EXPECT_EQ(c.expected, StandardizePathName(c.in)) << c.in;

    struct Visible
    {
        const char* path;
        bool visible;
    };
    // One component that starts with a dot hides the whole path; dots at the end of a name do not.
    // The empty path counts as not visible.
    const Visible visible[] = {{"", false},    {"a/b", true},  {".git", false}, {"a/.svn/b", false},
                               {"a/b.", true}, {"a./b", true}, {"a/./b", false}};
    for (const Visible& c : visible)
        EXPECT_EQ(c.visible, IsPathNameVisible(c.path)) << c.path;
}

TEST(PathNameUtility, StartsWithPath)
{
    struct Case
    {
        const char* path;
        const char* prefix;
        bool expected;
    };
    // Case is ignored, and a match has to end at a component boundary: "AssetsFoo" has F where a
    // slash or the end is needed. A prefix that brings its own final slash also matches.
    const Case cases[] = {
        {"Assets/Foo", "assets", true}, {"AssetsFoo", "Assets", false}, {"Assets", "ASSETS", true},        {"Assets/Foo", "Assets/", true},
        {"Assets/Foo", "", true},       {"Ass", "Assets", false},       {"Assets/Foo", "Assets/F", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, StartsWithPath(c.path, c.prefix)) << c.path << " / " << c.prefix;
}

TEST(PathNameUtility, SkipPathPrefix)
{
    // With true the prefix must stand at the start; with false it may be a later component, and
    // everything up to it is skipped as well. Slashes after the match are skipped too, and without
    // a match the text comes back whole.
    const char* text = "Library/Data//x/Library/y";
    EXPECT_STREQ("Data//x/Library/y", SkipPathPrefix(text, "Library", 7, true));
    EXPECT_STREQ(text, SkipPathPrefix(text, "Data", 4, true));
    EXPECT_STREQ("x/Library/y", SkipPathPrefix(text, "Data", 4, false));
    EXPECT_STREQ(text, SkipPathPrefix(text, "None", 4, false));
    EXPECT_STREQ("a", SkipPathPrefix("//a", "", 0, true));
    // The prefix is longer than the text: nothing is read past the terminator.
    EXPECT_STREQ("Li", SkipPathPrefix("Li", "Library", 7, true));
}

TEST(PathNameUtility, Separators)
{
    // The conversion works in place, so the text has to be a writable array and not a literal.
    // Each backslash becomes one slash, so doubled ones stay doubled.
    char text[] = "a\\b\\\\c/d";
    ConvertSeparatorsToOrvik(text);
    EXPECT_STREQ("a/b//c/d", text);
    ConvertSeparatorsToPlatform(text);
    EXPECT_STREQ("a/b//c/d", text);
}

TEST(PathNameUtility, EncodePath)
{
    // A run of slashes becomes one "-", "?" ends the path, and other special characters become "_"
    // and two hex digits. So "a:/b//c d?x" turns into "a", "_3a", "-", "b", "-", "c d". Literal
    // "-" and "_" are escaped themselves, or they would be confused with the encoder's own marks.
    const Case1 cases[] = {
        {"a:/b//c d?x", "a_3a-b-c d"},
        {"AbC09", "AbC09"},
        {"a%2Fb", "a-b"}, // decoded slash
        {"a%41", "aa"},   // decoded capital folds to small
        {"%2e", "_2e"},   // decoded other character
        {"%zz", "_00"},   // invalid digits count as 0
        {"%4", "_254"},   // fewer than two characters follow: the "%" is escaped
        {"%", "_25"},
        {"a-b_c", "a_2db_5fc"},
        {"\xE9", "_e9"},
        {"?rest", ""},
    };
    for (const Case1& c : cases)
        EXPECT_EQ(c.expected, EncodePath(c.in)) << c.in;
}

TEST(PathNameUtility, DecodePathIsBoundedAndReversesEscapes)
{
    // An underscore takes up to two following characters and skips those that are not hex digits:
    // "_4zq" gives byte 4 and then q. If no digit is found the result is a space, as for "_zz" and
    // a final "_".
    const Case1 cases[] = {
        {"a_3ab", "a:b"}, {"a-b", "a-b"}, {"_zz", " "}, {"x_", "x "}, {"x_4", "x\x04"}, {"_2fz", "/z"}, {"_4zq", "\x04q"},
    };
    for (const Case1& c : cases)
        EXPECT_EQ(std::string(c.expected), DecodePath(c.in)) << c.in;
    // The round trip is not exact: a slash is encoded as "-" and decoding leaves that alone, while
    // the original "_" and "-" return from their escapes.
    const std::string original = "Assets/My File_v2-final.txt";
    EXPECT_EQ("Assets-My File_v2-final.txt", DecodePath(EncodePath(original)));
}
