// The preference store: 10,000 integer and string preferences set, written
// with Sync, read back from the file and looked up, against the same key=value
// text written with fwrite, fsync and rename, read back with fread and parsed
// into a map.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

#include "Runtime/Settings/PlayerPrefs.h"
#include "Runtime/VirtualFileSystem/FileVFS.h"

namespace
{
// Times two routes for the same preferences: through PlayerPrefs, and through a hand-written text
// file parsed into a map. Both share one PreferenceHome, built on first use, which points HOME at
// a temporary folder before this code makes its first PlayerPrefs call. In each pass the integer
// values shift by the round number, so there is always something new to write, and all values are
// then summed so that the lookups count as used.
const int kPreferenceCount = 10000;

struct PreferenceHome
{
    std::string folder;
    std::string previousHome;
    std::vector<std::string> keys;

    PreferenceHome()
    {
        // mkdtemp replaces the X characters in place, so the pattern has to be a writable array
        // and not a string literal.
        char pattern[] = "/tmp/orvik-prefsbench-XXXXXX";
        folder = mkdtemp(pattern);
        const char* home = std::getenv("HOME");
        previousHome = home != nullptr ? home : "";
        setenv("HOME", folder.c_str(), 1);
        for (int i = 0; i < kPreferenceCount; ++i)
            keys.push_back("Preference key number " + std::to_string(i));
    }
    ~PreferenceHome()
    {
        setenv("HOME", previousHome.c_str(), 1);
        DeleteFileOrDirectory(folder);
    }
};

// Called before the timed loops, so creating the folder and the keys is never measured. The static
// lives until program exit, when its destructor puts HOME back.
PreferenceHome& GetPreferenceHome()
{
    static PreferenceHome s_Home;
    return s_Home;
}

void PreferencesEngine(benchmark::State& state)
{
    PreferenceHome& home = GetPreferenceHome();
    int round = 0;
    for (auto _ : state)
    {
        ++round;
        for (int i = 0; i < kPreferenceCount; ++i)
        {
            // Even indices hold integers and odd ones strings. Key 0 is stored as 1 in round 1 and
            // as 2 in round 2, while the strings stay the same.
            if (i % 2 == 0)
                PlayerPrefs::SetInt(home.keys[i], i + round);
            else
                PlayerPrefs::SetString(home.keys[i], home.keys[i]);
        }
        PlayerPrefs::Sync(); // writes the file
        PlayerPrefs::Sync(); // nothing changed: reads it back
        long sum = 0;
        for (int i = 0; i < kPreferenceCount; i += 2)
            sum += PlayerPrefs::GetInt(home.keys[i], 0);
        for (int i = 1; i < kPreferenceCount; i += 2)
            sum += static_cast<long>(PlayerPrefs::GetString(home.keys[i]).size());
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kPreferenceCount);
}

void PreferencesStdio(benchmark::State& state)
{
    PreferenceHome& home = GetPreferenceHome();
    const std::string path = home.folder + "/stdio-prefs";
    const std::string temp = path + ".tmp";
    int round = 0;
    std::string text;
    std::vector<char> buffer;
    for (auto _ : state)
    {
        ++round;
        text.clear();
        for (int i = 0; i < kPreferenceCount; ++i)
        {
            text += home.keys[i];
            text += '=';
            text += i % 2 == 0 ? std::to_string(i + round) : home.keys[i];
            text += '\n';
        }
        FILE* out = std::fopen(temp.c_str(), "wb");
        std::fwrite(text.data(), 1, text.size(), out);
        // fflush hands the stdio buffer to the system and fsync pushes it to the disk. Both come
        // before the rename, so the final name never refers to a half-written file.
        std::fflush(out);
        fsync(fileno(out));
        std::fclose(out);
        std::rename(temp.c_str(), path.c_str());

        FILE* in = std::fopen(path.c_str(), "rb");
        buffer.resize(text.size());
        const size_t got = std::fread(buffer.data(), 1, buffer.size(), in);
        std::fclose(in);
        std::map<std::string, std::string> values;
        size_t start = 0;
        while (start < got)
        {
            size_t end = start;
            while (end < got && buffer[end] != '\n')
                ++end;
            size_t separator = start;
            while (separator < end && buffer[separator] != '=')
                ++separator;
            // The keys contain no '=', so the first one ends the key. For "Preference key number
            // 0=1" the separator is at start + 23 and end at start + 25, which leaves a value of
            // 25 - 23 - 1 = 1 character.
            values[std::string(&buffer[start], separator - start)] = std::string(&buffer[separator + 1], end - separator - 1);
            start = end + 1;
        }
        long sum = 0;
        for (int i = 0; i < kPreferenceCount; i += 2)
            sum += std::atol(values[home.keys[i]].c_str());
        for (int i = 1; i < kPreferenceCount; i += 2)
            sum += static_cast<long>(values[home.keys[i]].size());
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kPreferenceCount);
}
} // namespace

BENCHMARK(PreferencesEngine)->Name("platform/preferences_10k/engine")->Unit(benchmark::kMillisecond);
BENCHMARK(PreferencesStdio)->Name("platform/preferences_10k/stdio")->Unit(benchmark::kMillisecond);
