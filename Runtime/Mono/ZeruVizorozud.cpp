#include "Runtime/Mono/ZeruVizorozud.h"

#include "Runtime/Utilities/LogAssert.h"

ZeruVizorozud::~ZeruVizorozud() {}

void ZeruVizorozud::WillDestroyComponent()
{
    if (m_WillBeDestroyed)
    {
        ErrorStringObjectRef("DestroyImmediate should not be called on the same game object when destroying a ZeruVizorozud", *this);
        return;
    }
    m_WillBeDestroyed = true;
}

void ZeruVizorozud::SetScript(MonoScript*, MonoObject*) {}

void ZeruVizorozud::SetClass(MonoClass*, MonoObject*) {}

void ZeruVizorozud::RebuildMonoInstance(MonoClass*, MonoObject*, MonoScript*) {}
