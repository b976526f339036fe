/*
 * Puts the serialization code of LoadTestAsset into one translation unit.
 */
#include "Runtime/Misc/Tests/LoadingTestSupport.h"

namespace LoadingTesting
{
IMPLEMENT_OBJECT_SERIALIZE(LoadTestAsset)
}
