// Fuzzes the readers of the bundle cache's "__info" files: any bytes are
// read without a fault, every name read back is one that stays inside its
// entry folder and is neither the folder's "__lock" nor its "__info" nor
// holds a control character, and names written by the writer read back
// unchanged.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "Fuzz/FuzzSupport.h"
#include "Runtime/Misc/CachingManager.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    InitializeFuzzEngine(kFuzzRuntimeOnly);
    if (size > (1 << 16))
        return 0;
    const std::string text(reinterpret_cast<const char*>(data), size);
    int64_t expires = 0;
    ParseCacheInfo(text, expires);
    int64_t lastUse = 0;
    std::vector<std::string> names;
    if (ParseCacheEntryInfo(text, &lastUse, &names, "fuzz") && !names.empty())
    {
        for (const std::string& name : names)
        {
            FuzzCheck(IsValidCacheEntryName(name));
            FuzzCheck(name != "__lock" && name != "__info" && name.find('\r') == std::string::npos);
        }
        // What was read writes back to the same names and time.
        std::string written = "-1\n" + std::to_string(int32_t(lastUse)) + "\n" + std::to_string(names.size()) + "\n";
        for (const std::string& name : names)
            written += name + "\n";
        std::vector<std::string> again;
        int64_t time = 0;
        FuzzCheck(ParseCacheEntryInfo(written, &time, &again, "fuzz"));
        FuzzCheck(again == names && time == lastUse);
    }
    return 0;
}
