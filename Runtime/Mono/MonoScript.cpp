#include "Runtime/Mono/MonoScript.h"

MonoScript::~MonoScript() = default;

MonoClass* MonoScript::GetClass() const
{
    // Without a managed runtime no script has a compiled class.
    return nullptr;
}
