/*
 * Turns a job type into its texts and back, answers how many jobs of a type may be in flight, and
 * writes and reads the tag at the start of a job file. One table, indexed by the type's value,
 * serves both directions: type to text goes through a bounds-checked lookup, text to type through
 * a scan from entry 0. The file header builds on both, so a type's code here is also what
 * identifies it on disk. All tables are constant and no call keeps state.
 */
#include "Runtime/Threads/JobManager/QueueJobTypes.h"

#include "Runtime/File/File.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace
{
struct JobTypeInfo
{
    const char* name;
    const char* extension;
    const char* fourCC;
};

// Entries must stay in the order of QueueJobType, since the type's value is the index. Entry 25
// shares its name with 24, and its extension and code with 28.
const JobTypeInfo kJobTypes[kJobTypeCount] = {
    {"Create Geometry", "geom", "ENGM"},
    {"Trim Cache", "trim", "TRIM"},
    {"Layout Systems", "layout", "ENGL"},
    {"Create System", "gensys", "ENCS"},
    {"Create SystemAtlas", "sysatl", "SYAT"},
    {"Clustering", "clust", "ENCC"},
    {"Visibility", "vis", "ENVI"},
    {"Light Transport", "lt", "ENLT"},
    {"Create ProbeSet", "lpg", "ENLP"},
    {"Cubemaps", "cmp", "ENCM"},
    {"Tetrahedralize Probes", "deduptet", "DDTP"},
    {"Atlassing", "atl", "BKAT"},
    {"Create Bake Systems", "bakesys", "BKSY"},
    {"Baking Resources", "bakeres", "BKRE"},
    {"Bake AO", "bakeao", "BKAO"},
    {"Export Bake Texture", "baketex", "BKET"},
    {"Bake Visibility", "bakevb", "BKVB"},
    {"Bake Direct", "bakedir", "BKDI"},
    {"Ambient And Emissive", "bakeamb", "BKAE"},
    {"Bake Runtime", "bakert", "BKRT"},
    {"Upsampling Visibility", "bakeup", "BKUP"},
    {"Bake Indirect", "bakeindir", "BKIN"},
    {"Bake ProbeSet", "bakepset", "BKPS"},
    {"Compositing", "comp", "BKCO"},
    {"Reflection Probes", "reflprobe", "BKPB"},
    {"Reflection Probes", "invalid", "INVL"},
    {"Ambient Probes", "ambiprobe", "BKAP"},
    {"OpenRL Render", "rf", "RLRF"},
    {"Invalid Job", "invalid", "INVL"},
};

// Values outside the table fall back to the entry of kJobInvalid, so both -3 and 40 read entry 28.
const JobTypeInfo& Info(QueueJobType type)
{
    int index = static_cast<int>(type);
    return kJobTypes[index >= 0 && index < kJobTypeCount ? index : kJobInvalid];
}

const uint32_t U = kUnlimitedConcurrentJobs;
} // namespace

// The columns follow QueueJobType: 29 limits, then three zeros that fill the table up to 32.
const uint32_t sNumConcurrentJobsPerTypeMin[kConcurrentJobsTableSize] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,
                                                                         1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0};
const uint32_t sNumConcurrentJobsPerTypeLow[kConcurrentJobsTableSize] = {U, 1, U, U, 1, 2, 2, 2, 2, 2, 2, U, U, U, 2, 2,
                                                                         2, 2, 2, 2, U, 2, 2, 2, 1, 1, 1, U, U, 0, 0, 0};
const uint32_t sNumConcurrentJobsPerTypeHigh[kConcurrentJobsTableSize] = {U, 1, U, U, U, U, U, U, U, U, U, U, U, U, U, U,
                                                                          U, U, U, U, U, U, U, U, U, U, U, U, U, 0, 0, 0};

std::string JobTypeToExtension(QueueJobType type)
{
    return Info(type).extension;
}

std::string JobTypeToFriendlyName(QueueJobType type)
{
    return Info(type).name;
}

std::string JobTypeToFourCC(QueueJobType type)
{
    return Info(type).fourCC;
}

QueueJobType FriendlyNameToJobType(const std::string& name)
{
    // The first match wins, so "Reflection Probes" gives 24 and never 25.
    for (int i = 0; i < kJobTypeCount; ++i)
        if (StrICmp(name.c_str(), kJobTypes[i].name) == 0)
            return static_cast<QueueJobType>(i);
    return kJobInvalid;
}

QueueJobType FourCCToJobType(const std::string& code)
{
    // As the scan starts at 0, "INVL" gives 25, not kJobInvalid, although both carry that code.
    for (int i = 0; i < kJobTypeCount; ++i)
        if (StrICmp(code.c_str(), kJobTypes[i].fourCC) == 0)
            return static_cast<QueueJobType>(i);
    return kJobInvalid;
}

uint32_t GetNumConcurrentJobsPerType(ConcurrentJobsType profile, QueueJobType type)
{
    const uint32_t* table = nullptr;
    switch (profile)
    {
    case kConcurrentJobsMin:
        table = sNumConcurrentJobsPerTypeMin;
        break;
    case kConcurrentJobsLow:
        table = sNumConcurrentJobsPerTypeLow;
        break;
    case kConcurrentJobsHigh:
        table = sNumConcurrentJobsPerTypeHigh;
        break;
    default:
        ErrorString("Unknown concurrent jobs type.");
        return 0;
    }
    int index = static_cast<int>(type);
    // The bound is the table size, not kJobTypeCount: 29 to 31 read the zeros at the end, while -1
    // and 40 are turned away here.
    return index >= 0 && index < kConcurrentJobsTableSize ? table[index] : 0;
}

bool WriteJobHeader(File& file, QueueJobType type)
{
    const uint32_t magic = kJobFileMagic;
    if (!file.Write(&magic, sizeof(magic)))
        return false;
    // Exactly four characters go out, without the terminating zero, which makes the header eight
    // bytes long.
    return file.Write(Info(type).fourCC, 4);
}

bool ReadJobHeader(File& file, QueueJobType& type, int& magic)
{
    int32_t readMagic = 0;
    if (file.Read(&readMagic, sizeof(readMagic)) != sizeof(readMagic))
        return false;
    // The fifth byte stays zero and ends the text, because the lookup takes a C string.
    char code[5] = {};
    if (file.Read(code, 4) != 4)
        return false;
    // The outputs are set only after both reads succeed, so a short file leaves the caller's
    // values as they were.
    magic = readMagic;
    type = FourCCToJobType(code);
    return true;
}
