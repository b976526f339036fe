/*
 * Gives named assets their shared name handling: setting it, serializing it and registering the
 * abstract class. Transfer handles the base's fields first, then the name.
 */
#include "Runtime/BaseClasses/NamedObject.h"

#include <cstring>

#include "Runtime/BaseClasses/ClassRegistrationFunctions.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"

NamedObject::~NamedObject() {}

void NamedObject::SetName(const char* name)
{
    // Null counts as the empty name, which also keeps null away from strcmp.
    if (name == nullptr)
        name = "";
    if (std::strcmp(m_Name.c_str(), name) == 0)
        return;
    m_Name.assign(name, GetMemoryLabel());
}

void NamedObject::RegisterClass()
{
    // The base needs its record before this class refers to it, and another subclass may already
    // have registered it.
    if (Object::ClassIDToRTTI(CLASS_EditorExtension) == nullptr)
        EditorExtension::RegisterClass();
    Object::RegisterClass(CLASS_NamedObject, CLASS_EditorExtension, "NamedObject", sizeof(NamedObject), PRODUCE, true, false);
}

template <class TransferFunction> void NamedObject::Transfer(TransferFunction& transfer)
{
    EditorExtension::Transfer(transfer);
    if constexpr (TransferFunction::IsRemapPPtrTransfer())
        return;
    // Through a temporary string; an absent field keeps the current name.
    TempString name(m_Name.c_str());
    transfer.Transfer(name, "m_Name");
    // When writing, the temporary only supplied the value, so m_Name stays untouched.
    if constexpr (TransferFunction::IsReading())
        m_Name.assign(name.c_str(), kMemString);
}

IMPLEMENT_OBJECT_SERIALIZE(NamedObject)

Object* NamedObject::PRODUCE(MemLabelId, ObjectCreationMode)
{
    return nullptr;
}

void RegisterClass_NamedObject()
{
    RegisterInitializeClassCallback(CLASS_NamedObject, NamedObject::RegisterClass, nullptr, nullptr, nullptr);
}
