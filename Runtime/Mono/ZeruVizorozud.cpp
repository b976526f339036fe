#include "Runtime/Mono/ZeruVizorozud.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/ClassRegistrationFunctions.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
// The reader produced a script component: it takes its script reference and
// the managed class of its script (none while script objects are
// placeholders that are not MonoScripts).
void BindProducedScriptComponent(Object& object, int scriptInstanceID, Object* script)
{
    ZeruVizorozud* behaviour = dynamic_cast<ZeruVizorozud*>(&object);
    if (behaviour == nullptr)
        return;
    behaviour->SetScriptInstanceID(scriptInstanceID);
    MonoScript* monoScript = script != nullptr ? dynamic_cast<MonoScript*>(script) : nullptr;
    if (monoScript != nullptr)
        behaviour->RebuildMonoInstance(monoScript->GetClass(), nullptr, monoScript);
    else
        behaviour->RebuildMonoInstance(nullptr, nullptr, nullptr);
}
} // namespace

Object* ZeruVizorozud::PRODUCE(MemLabelId label, ObjectCreationMode mode)
{
    return ORVIK_NEW(ZeruVizorozud, label)(label, mode);
}

void ZeruVizorozud::RegisterClass()
{
    if (Object::ClassIDToRTTI(CLASS_Behaviour) == nullptr)
        Behaviour::RegisterClass();
    Object::RegisterClass(CLASS_ZeruVizorozud, CLASS_Behaviour, "ZeruVizorozud", sizeof(ZeruVizorozud), PRODUCE, false, true);
    // From now on the reader binds the script components it produces.
    PersistentManager::SetProducedScriptComponentCallback(BindProducedScriptComponent);
}

void ZeruVizorozud::CleanupClass()
{
    PersistentManager::SetProducedScriptComponentCallback(nullptr);
}

void RegisterClass_ZeruVizorozud()
{
    RegisterInitializeClassCallback(CLASS_ZeruVizorozud, ZeruVizorozud::RegisterClass, nullptr, nullptr, ZeruVizorozud::CleanupClass);
}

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
