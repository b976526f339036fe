// The preference store: typed values across processes, files it must not
// trust, concurrent writers. Every test uses a domain of its own; a "restart"
// is a forked child, whose store starts empty.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "External/CoreFoundation/CFObject.h"
#include "External/CoreFoundation/CoreFoundation.h"
#include "Testing/TestSupport.h"

namespace
{
// The failed checks of a forked child, sent back through a pipe.
class ChildReport
{
public:
    // A failed gtest check in a forked child would not reach the parent's results, so failures are
    // gathered as text; an empty text means success.
    void Check(bool ok, const std::string& what)
    {
        if (!ok)
            m_Text += what + "\n";
    }
    template <class A, class B> void Equal(const A& actual, const B& expected, const std::string& what)
    {
        if (!(actual == expected))
        {
            // Both types must be printable with operator<<. The brackets make empty strings and
            // stray spaces visible in the message.
            std::ostringstream s;
            s << what << ": got [" << actual << "] expected [" << expected << "]\n";
            m_Text += s.str();
        }
    }
    const std::string& Text() const { return m_Text; }

private:
    std::string m_Text;
};

struct ChildResult
{
    // Stays -1 when the pipe or fork fails or a signal ends the child, so comparing with 0 catches
    // those cases as well as a bad exit.
    int exitCode = -1;
    std::string report;
};

// Runs body in a forked child (a fresh preference store) and collects its report.
template <class Body> ChildResult RunInChild(Body body)
{
    ChildResult result;
    int fds[2];
    if (pipe(fds) != 0)
        return result;
    // The child works on a copy of the parent's memory: what body changes, s_Warnings for
    // instance, is not seen by the parent. Only the returned text crosses over, through the pipe.
    const pid_t pid = fork();
    if (pid == 0)
    {
        close(fds[0]);
        const std::string report = body();
        size_t written = 0;
        // write may accept fewer bytes than asked, so the loop continues from the part already
        // sent.
        while (written < report.size())
        {
            const ssize_t n = write(fds[1], report.data() + written, report.size() - written);
            if (n <= 0)
                break;
            written += static_cast<size_t>(n);
        }
        // _exit skips exit handlers and the flushing of stdio buffers copied from the parent,
        // which could otherwise print the parent's pending output twice.
        _exit(0);
    }
    // The parent must drop its own write end, or read below would never report end of file. After
    // a failed fork this also ends the loop at once.
    close(fds[1]);
    char buffer[4096];
    ssize_t n;
    // Reads to the end before waiting. In the other order, a report larger than the pipe's
    // capacity would leave the child blocked in write and the parent blocked in waitpid.
    while ((n = read(fds[0], buffer, sizeof(buffer))) > 0)
        result.report.append(buffer, static_cast<size_t>(n));
    close(fds[0]);
    int status = 0;
    if (pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status))
        result.exitCode = WEXITSTATUS(status);
    return result;
}

// A file that cannot be opened gives an empty string, the same as an empty file; the
// concurrent-writer test relies on this before the first file appears.
std::string ReadFileContent(const std::string& path)
{
    std::string content;
    if (FILE* file = std::fopen(path.c_str(), "rb"))
    {
        char buffer[65536];
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof(buffer), file)) > 0)
            content.append(buffer, n);
        std::fclose(file);
    }
    return content;
}

bool WriteFileContent(const std::string& path, const std::string& content)
{
    const std::string config = GetTestHome() + "/.config";
    // The results are ignored because the folders may exist already; if one is really missing, the
    // fopen below fails.
    mkdir(config.c_str(), 0700);
    mkdir((config + "/orvik3d").c_str(), 0700);
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        return false;
    const bool ok = std::fwrite(content.data(), 1, content.size(), file) == content.size();
    // fclose comes first in the condition so that the file is closed even after a short write. Its
    // result counts because buffered data may only reach the file here.
    return std::fclose(file) == 0 && ok;
}

// Owns one reference and gives it back at the end of the scope. Copying is deleted because two
// owners would release the same reference twice. A null ref is fine, as CFRelease ignores it.
struct CF
{
    explicit CF(CFTypeRef object) : ref(object) {}
    ~CF() { CFRelease(ref); }
    CF(const CF&) = delete;
    CF& operator=(const CF&) = delete;
    CFTypeRef ref;
};

// Returns a new reference, or null when the text is not valid UTF-8. The explicit size lets the
// text hold a NUL byte.
CFStringRef Str(const std::string& text)
{
    return CFStringCreateWithBytesInternal(text.data(), text.size());
}

// Uses up the caller's reference to value, so a fresh object can be passed straight in, as in
// Set(domain, "text", Str("12")), but must not be used afterwards. A null value removes the key.
void Set(const char* domain, const std::string& key, CFPropertyListRef value)
{
    CF d(Str(domain)), k(Str(key));
    CFPreferencesSetAppValue(static_cast<CFStringRef>(k.ref), value, static_cast<CFStringRef>(d.ref));
    CFRelease(value);
}

// The caller owns the result; the tests hand it directly to Describe, which releases it.
CFPropertyListRef Copy(const char* domain, const std::string& key)
{
    CF d(Str(domain)), k(Str(key));
    return CFPreferencesCopyAppValue(static_cast<CFStringRef>(k.ref), static_cast<CFStringRef>(d.ref));
}

bool Sync(const char* domain)
{
    CF d(Str(domain));
    return CFPreferencesAppSynchronize(static_cast<CFStringRef>(d.ref));
}

std::string DomainFile(const char* domain)
{
    return GetTestHome() + "/.config/orvik3d/" + domain;
}

// "s:text", "i:12", "f:1.5", "d:0.1" or "none" for what the store answers.
std::string Describe(CFPropertyListRef value)
{
    if (value == nullptr)
        return "none";
    std::string result;
    // text points into value, so it is copied into result before the release at the end.
    if (const std::string* text = CFStringGetUTF8Internal(value))
        result = "s:" + *text;
    else if (CFGetTypeID(value) == CFNumberGetTypeID())
    {
        CFNumberRef number = static_cast<CFNumberRef>(value);
        char buffer[64];
        if (!CFNumberIsFloatType(number))
        {
            long long integer = 0;
            CFNumberGetValue(number, kCFNumberLongLongType, &integer);
            std::snprintf(buffer, sizeof(buffer), "i:%lld", integer);
        }
        else
        {
            double real = 0;
            CFNumberGetValue(number, kCFNumberDoubleType, &real);
            const bool single = CFNumberGetType(number) == kCFNumberFloat32Type;
            // 9 significant digits identify any float and 17 any double, so the type shows in the
            // text: 0.1f prints as f:0.100000001 and 0.1 as d:0.10000000000000001.
            std::snprintf(buffer, sizeof(buffer), single ? "f:%.9g" : "d:%.17g", real);
        }
        result = buffer;
    }
    // Ends the reference taken over from the caller, so value is not usable after this call.
    CFRelease(value);
    return result;
}

CFNumberRef Int(int value)
{
    return CFNumberCreate(kCFAllocatorDefault, kCFNumberIntType, &value);
}

CFNumberRef Float(float value)
{
    return CFNumberCreate(kCFAllocatorDefault, kCFNumberFloatType, &value);
}

CFNumberRef Double(double value)
{
    return CFNumberCreate(kCFAllocatorDefault, kCFNumberDoubleType, &value);
}

TEST(CFPreferences, ValuesKeepTheirTypesAcrossProcesses)
{
    const char* domain = "test.types";
    // Holds the characters that have a meaning in the file's line format: the separator, the line
    // end and the escape sign. The key must come back unchanged.
    const std::string oddKey = "a=b\nc\\d";
    ChildResult writer = RunInChild(
        [&]
        {
            Set(domain, "text", Str("12"));
            // Written as a subtraction because 2147483648 does not fit an int, so its negation
            // would not be an int expression.
            Set(domain, "int", Int(-2147483647 - 1));
            Set(domain, "float", Float(0.1f));
            Set(domain, "double", Double(0.1));
            Set(domain, oddKey, Str("x=\\n\r\ny"));
            Set(domain, "gone", Int(1));
            Set(domain, "gone", nullptr);
            ChildReport report;
            report.Check(Sync(domain), "sync");
            return report.Text();
        });
    // Stops here on failure, since the reader's checks would mean nothing without the writer's
    // file.
    ASSERT_EQ(0, writer.exitCode) << writer.report;
    ASSERT_EQ("", writer.report);

    // A second child forked from a parent that has not touched this domain, so the values can only
    // have come through the file.
    ChildResult reader = RunInChild(
        [&]
        {
            ChildReport report;
            report.Equal(Describe(Copy(domain, "text")), std::string("s:12"), "text");
            report.Equal(Describe(Copy(domain, "int")), std::string("i:-2147483648"), "int");
            report.Equal(Describe(Copy(domain, "float")), std::string("f:0.100000001"), "float");
            report.Equal(Describe(Copy(domain, "double")), std::string("d:0.10000000000000001"), "double");
            report.Equal(Describe(Copy(domain, oddKey)), std::string("s:x=\\n\r\ny"), "escaped key and value");
            report.Equal(Describe(Copy(domain, "gone")), std::string("none"), "removed key");
            return report.Text();
        });
    EXPECT_EQ(0, reader.exitCode);
    EXPECT_EQ("", reader.report);
}

// Filled inside the children only. The parent's copy stays empty, so each case starts without
// warnings left from the one before.
std::string s_Warnings;
void RecordWarning(const char* message)
{
    s_Warnings += message;
    s_Warnings += '\n';
}

TEST(CFPreferences, UntrustedFilesAreReadSafelyAndKeptUntilAValueIsSet)
{
    struct Case
    {
        const char* name;
        std::string content;
        const char* kept; // what the good line "i:good=5" gives, or "none" when the whole file is ignored
        bool warns;
    };
    const std::string good = "i:good=5\n";
    // The oversized file has 9 + 1048577 = 1048586 bytes, just past 1 MiB, and is ignored whole.
    // The huge line keeps its file at 900018 bytes, so the good line still counts and only the bad
    // escape is at fault. The NUL case passes the length 8 because the string would otherwise end
    // at the NUL.
    const Case cases[] = {
        {"oversized", good + std::string((1 << 20) + 1, 'x'), "none", true},
        {"huge line", good + "s:big=" + std::string(900000, 'y') + "\\q\n", "i:5", true},
        {"nul", good + std::string("s:a=b\0c\n", 8), "i:5", true},
        {"invalid utf-8", good + "s:a=\xc0\xaf\ns:\xff=b\n", "i:5", true},
        {"bad numbers", good + "i:a=12x\ni:b=99999999999999999999\nf:c= 1\nd:d=\n", "i:5", true},
        {"unknown kinds and broken lines", good + "plainnoseparator\nq:a\n=1\ns:=1\ns:noseparator\ns:a=trailing\\\n", "i:5", true},
        {"collision: the later line wins", "i:good=1\n" + good, "i:5", false},
    };
    int index = 0;
    for (const Case& c : cases)
    {
        // A domain for each case keeps the file of one from affecting the next.
        const std::string domain = "test.untrusted" + std::to_string(index++);
        const std::string path = DomainFile(domain.c_str());
        ASSERT_TRUE(WriteFileContent(path, c.content)) << c.name;
        ChildResult child = RunInChild(
            [&]
            {
                ChildReport report;
                CFPreferencesSetWarningHandler(RecordWarning);
                report.Equal(Describe(Copy(domain.c_str(), "good")), std::string(c.kept), "good line");
                // Passes when exactly one of the two is true: a warning was expected and the text
                // is not empty, or none was expected and it is empty.
                report.Check(c.warns != s_Warnings.empty(), "warning: [" + s_Warnings + "]");
                // Reading and synchronising without a change leaves the file as it was.
                report.Check(Sync(domain.c_str()), "sync without changes");
                report.Check(ReadFileContent(path) == c.content, "file kept");
                // Setting a value replaces it with a file that reads back cleanly.
                Set(domain.c_str(), "new", Int(3));
                report.Check(Sync(domain.c_str()), "sync with a change");
                const std::string written = ReadFileContent(path);
                std::map<std::string, CFPreferenceValue> values;
                // Zero malformed lines shows that the bad lines were not carried over into the new
                // file.
                report.Equal(CFPreferencesParseInternal(written.data(), written.size(), values), size_t(0), "malformed lines");
                report.Check(values.count("new") == 1, "new value written");
                return report.Text();
            });
        EXPECT_EQ(0, child.exitCode) << c.name;
        EXPECT_EQ("", child.report) << c.name;
    }
}

TEST(CFPreferences, OnlyRegularFilesAreOpenedAndNothingElseBlocksTheRead)
{
    // A FIFO without a writer would hold a blocking open() for ever.
    struct Case
    {
        const char* name;
        bool fifo;
    };
    int index = 0;
    for (const Case& c : {Case{"fifo", true}, Case{"folder", false}})
    {
        const std::string domain = "test.special" + std::to_string(index++);
        const std::string path = DomainFile(domain.c_str());
        // Called for the folders it creates. The file itself is removed again at once, because
        // mkfifo and mkdir fail when the path exists.
        ASSERT_TRUE(WriteFileContent(path, ""));
        ASSERT_EQ(0, unlink(path.c_str()));
        ASSERT_EQ(0, c.fifo ? mkfifo(path.c_str(), 0600) : mkdir(path.c_str(), 0700)) << c.name;
        ChildResult child = RunInChild(
            [&]
            {
                // A read that blocks ends the child here, and the test fails.
                alarm(60);
                ChildReport report;
                CFPreferencesSetWarningHandler(RecordWarning);
                report.Equal(Describe(Copy(domain.c_str(), "any")), std::string("none"), "value");
                // Looks for part of the message only, so the rest of the wording may change but
                // this phrase may not.
                report.Check(s_Warnings.find("not a regular file") != std::string::npos, "warning: [" + s_Warnings + "]");
                // Only the FIFO goes on to the write step: rename() can put a regular file over a
                // FIFO but not over a directory.
                if (c.fifo)
                {
                    // A value set replaces it with a file that reads back.
                    Set(domain.c_str(), "new", Int(3));
                    report.Check(Sync(domain.c_str()), "sync with a change");
                    struct stat st;
                    report.Check(stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode), "a regular file now");
                }
                return report.Text();
            });
        EXPECT_EQ(0, child.exitCode) << c.name;
        EXPECT_EQ("", child.report) << c.name;
        // A folder left at this path would make the fopen in WriteFileContent fail if the test ran
        // again in the same home.
        if (!c.fifo)
            rmdir(path.c_str());
    }
}

TEST(CFPreferences, UntypedLinesOfEarlierPlayersKeepTheirValues)
{
    // Earlier players stored every value as text, integers and floats in
    // their decimal form.
    const std::string content = "name=Ann\ncount=12\nvolume=0.5\nlarge=99999999999\nword=nan\nescaped\\=key=a\\nb\n";
    std::map<std::string, CFPreferenceValue> values;
    // Parses from memory, so neither a file nor the store is involved. Lines without a kind prefix
    // must still count as well formed.
    EXPECT_EQ(CFPreferencesParseInternal(content.data(), content.size(), values), size_t(0));
    struct Expected
    {
        const char* key;
        CFPreferenceValue::Kind kind;
        const char* text;
        int64_t integer;
        double real;
    };
    // The kind follows from the text: 12 becomes an integer, while 99999999999 is beyond 32 bits
    // and becomes a float. nan stays a string although C number parsing would accept it.
    const Expected expected[] = {
        {"name", CFPreferenceValue::kString, "Ann", 0, 0.0}, {"count", CFPreferenceValue::kInteger, "", 12, 0.0},
        {"volume", CFPreferenceValue::kFloat, "", 0, 0.5},   {"large", CFPreferenceValue::kFloat, "", 0, 99999999999.0},
        {"word", CFPreferenceValue::kString, "nan", 0, 0.0}, {"escaped=key", CFPreferenceValue::kString, "a\nb", 0, 0.0},
    };
    // Together with the lookup of each key below, the equal size rules out extra entries.
    ASSERT_EQ(values.size(), std::size(expected));
    for (const Expected& e : expected)
    {
        // Must come before the operator[] below, which would insert a default entry for a missing
        // key and hide the absence.
        ASSERT_EQ(values.count(e.key), 1u) << e.key;
        const CFPreferenceValue& v = values[e.key];
        EXPECT_EQ(v.kind, e.kind) << e.key;
        EXPECT_EQ(v.text, e.text) << e.key;
        EXPECT_EQ(v.integer, e.integer) << e.key;
        // Compares at float precision with a small tolerance. 99999999999 has no exact float; the
        // nearest is 99999997952, which also passes.
        EXPECT_FLOAT_EQ(v.real, e.real) << e.key;
    }
}

TEST(CFPreferences, TwoWritingProcessesLeaveAReadableFile)
{
    const char* domain = "test.writers";
    const std::string path = DomainFile(domain);
    pid_t writers[2];
    for (int w = 0; w < 2; ++w)
    {
        // Forks directly instead of using RunInChild, which waits for its child: here both writers
        // must run at the same time while the parent reads.
        writers[w] = fork();
        ASSERT_GE(writers[w], 0);
        if (writers[w] == 0)
        {
            for (int i = 0; i < 200; ++i)
            {
                Set(domain, "writer" + std::to_string(w), Int(i));
                // Writer 0 stores 200 times 'a' and writer 1 stores 300 times 'b', so the files
                // differ in length and content. Each sets this key before its first Sync, so any
                // whole file contains "text".
                Set(domain, "text", Str(std::string(200 + w * 100, static_cast<char>('a' + w))));
                if (!Sync(domain))
                    _exit(2);
            }
            _exit(0);
        }
    }
    // Meanwhile every read sees a whole file.
    int reads = 0, broken = 0;
    for (int done = 0; done < 2;)
    {
        const std::string content = ReadFileContent(path);
        std::map<std::string, CFPreferenceValue> values;
        // Empty content means that no file is there yet, which is not counted as a broken read.
        if (!content.empty())
        {
            ++reads;
            if (CFPreferencesParseInternal(content.data(), content.size(), values) != 0 || values.count("text") == 0)
                ++broken;
        }
        // Counted afresh on each pass, so the loop ends when one pass finds both writers gone.
        done = 0;
        for (pid_t pid : writers)
            done += waitpid(pid, nullptr, WNOHANG) == pid || kill(pid, 0) != 0 ? 1 : 0;
    }
    // Without at least one read of real content, the check for broken files would pass without
    // having tested anything.
    EXPECT_GT(reads, 0);
    EXPECT_EQ(0, broken);
    const std::string content = ReadFileContent(path);
    std::map<std::string, CFPreferenceValue> values;
    EXPECT_EQ(0u, CFPreferencesParseInternal(content.data(), content.size(), values));
    EXPECT_EQ(1u, values.count("text"));
}

TEST(CFPreferences, RegisteredDefaultsAnswerUntilAValueIsStoredAndSurviveRemoveAll)
{
    const char* domain = "test.defaults";
    CF d(Str(domain)), k(Str("Screenmanager Press alt to display"));
    // Held by CF because, unlike Set, the registration call here does not use up the test's
    // reference.
    CF one(Int(1));
    CFPreferencesRegisterAppDefault(static_cast<CFStringRef>(k.ref), one.ref, static_cast<CFStringRef>(d.ref));
    EXPECT_EQ("i:1", Describe(Copy(domain, "Screenmanager Press alt to display")));
    // The stored value is a string and the default a number, so the answer shows which of the two
    // was found.
    Set(domain, "Screenmanager Press alt to display", Str("stored"));
    EXPECT_EQ("s:stored", Describe(Copy(domain, "Screenmanager Press alt to display")));
    CFPreferencesRemoveAllAppValues(static_cast<CFStringRef>(d.ref));
    EXPECT_EQ("i:1", Describe(Copy(domain, "Screenmanager Press alt to display")));
    // A default belongs to the domain it was registered for; the same key elsewhere stays unset.
    EXPECT_EQ("none", Describe(Copy("test.defaults.other", "Screenmanager Press alt to display")));
}

TEST(CFNumber, ConversionsTellWhetherTheyWereExact)
{
    const long long largest = std::numeric_limits<long long>::max();
    CF big(CFNumberCreate(kCFAllocatorDefault, kCFNumberLongLongType, &largest));
    int32_t i32 = 0;
    // A value that does not fit is still written, clamped to the nearest limit, and false reports
    // the loss.
    EXPECT_FALSE(CFNumberGetValue(static_cast<CFNumberRef>(big.ref), kCFNumberSInt32Type, &i32));
    EXPECT_EQ(2147483647, i32);
    CF real(Double(-2.75));
    EXPECT_FALSE(CFNumberGetValue(static_cast<CFNumberRef>(real.ref), kCFNumberIntType, &i32));
    // Reals are cut towards zero: -2.75 gives -2, where rounding down would give -3.
    EXPECT_EQ(-2, i32);
    CF nan(Double(std::numeric_limits<double>::quiet_NaN()));
    // NaN has no integer counterpart, so only the return value is checked and not what i32 holds.
    EXPECT_FALSE(CFNumberGetValue(static_cast<CFNumberRef>(nan.ref), kCFNumberIntType, &i32));
    CF small(Int(-7));
    float f = 0;
    EXPECT_TRUE(CFNumberGetValue(static_cast<CFNumberRef>(small.ref), kCFNumberFloatType, &f));
    EXPECT_EQ(-7.0f, f);
    // 99 is not one of the number types, and creation answers null.
    EXPECT_EQ(nullptr, CFNumberCreate(kCFAllocatorDefault, 99, &i32));
}
} // namespace

TEST(CFPreferences, BooleanValuesReadNumbersAndWordsAndTellWhetherTheyWereValid)
{
    const char* domain = "test.booleans";
    struct Case
    {
        const char* key;
        CFPropertyListRef value; // null: not set
        bool expected;
        bool valid;
    };
    // Each object is created with the table and its reference is used up by Set in the loop. 0.5
    // must read as true, which would fail if it were truncated to an integer first.
    const Case cases[] = {
        {"one", Int(1), true, true},     {"zero", Int(0), false, true},        {"half", Double(0.5), true, true},
        {"yes", Str("YES"), true, true}, {"true", Str("true"), true, true},    {"no", Str("No"), false, true},
        {"seven", Str("7"), true, true}, {"word", Str("maybe"), false, false}, {"unset", nullptr, false, false},
    };
    for (const Case& c : cases)
    {
        if (c.value != nullptr)
            Set(domain, c.key, c.value);
        CF d(Str(domain)), k(Str(c.key));
        // Starts at the opposite of the expected answer, so the check below fails if the call
        // leaves it unwritten.
        Boolean valid = !c.valid;
        const bool value = CFPreferencesGetAppBooleanValue(static_cast<CFStringRef>(k.ref), static_cast<CFStringRef>(d.ref), &valid);
        EXPECT_EQ(c.expected, value) << c.key;
        // Boolean is an unsigned char, so it is compared with 0 to get a bool before matching.
        EXPECT_EQ(c.valid, valid != 0) << c.key;
    }
}
