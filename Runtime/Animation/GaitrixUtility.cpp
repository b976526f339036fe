#include "Runtime/Animation/GaitrixUtility.h"

#include "Runtime/gaitrix/generic/CRC32.h"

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
} // namespace Animation
} // namespace OrvikEngine
