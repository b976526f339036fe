#include "Runtime/Animation/GaitrixUtility.h"

#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/gaitrix/generic/CRC32.h"

#include <algorithm>

namespace OrvikEngine
{
namespace Animation
{
UInt32 ProccessString(std::map<UInt32, OrvikStr>& table, const OrvikStr& text)
{
    const UInt32 id = gaitrix::processCRC32(text.c_str());
    table.insert(std::make_pair(id, text));
    return id;
}

OrvikStr FindString(const std::map<UInt32, OrvikStr>& table, UInt32 id)
{
    const auto found = table.find(id);
    return found != table.end() ? found->second : OrvikStr();
}

OrvikStr BuildTransitionName(const OrvikStr& source, const OrvikStr& destination)
{
    OrvikStr name = source.empty() ? OrvikStr("Entry") : source;
    name += " -> ";
    name += destination.empty() ? OrvikStr("Exit") : destination;
    return name;
}

OrvikStr FileName(const OrvikStr& path)
{
    std::string slashed(path.c_str(), path.size());
    std::replace(slashed.begin(), slashed.end(), '\\', '/');
    const std::string last = GetLastPathNameComponent(StandardizePathName(slashed));
    return OrvikStr(last.c_str(), last.size());
}

OrvikStr FileNameNoExt(const OrvikStr& path)
{
    const OrvikStr name = FileName(path);
    const std::string bare = DeletePathNameExtension(std::string(name.c_str(), name.size()));
    return OrvikStr(bare.c_str(), bare.size());
}
} // namespace Animation
} // namespace OrvikEngine
