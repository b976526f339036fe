/*
 * Serializes a list of object references and a list of bundle names, and registers the class that
 * holds them. One Transfer template serves every kind of transfer, picking its steps at compile
 * time. RegisterClass_PreloadData only hands over a callback; the class itself is registered when
 * that callback runs.
 */
#include "Runtime/Misc/PreloadData.h"

#include <string>

#include "Runtime/BaseClasses/ClassRegistrationFunctions.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"

PreloadData::PreloadData(MemLabelId label, ObjectCreationMode mode) : NamedObject(label, mode), m_Assets(kMemDynamicArray) {}

PreloadData::~PreloadData() {}

template <class TransferFunction> void PreloadData::Transfer(TransferFunction& transfer)
{
    NamedObject::Transfer(transfer);
    transfer.Transfer(m_Assets, "m_Assets");
    // Remapping concerns object references alone, so the names are left out.
    if constexpr (TransferFunction::IsRemapPPtrTransfer())
        return;

    // Bundle names are kept as shared constant strings; they travel as plain strings.
    std::vector<std::string> names;
    // When reading, the temporary list starts empty and the transfer fills it.
    if constexpr (!TransferFunction::IsReading())
    {
        names.reserve(m_Dependencies.size());
        for (const ConstantString& name : m_Dependencies)
            names.emplace_back(name.c_str());
    }
    transfer.Transfer(names, "m_Dependencies");
    if constexpr (TransferFunction::IsReading())
    {
        // Clearing first makes a repeated read replace the names instead of appending to them.
        m_Dependencies.clear();
        m_Dependencies.reserve(names.size());
        for (const std::string& name : names)
            m_Dependencies.emplace_back(name.c_str(), kMemString);
    }
}

IMPLEMENT_OBJECT_SERIALIZE(PreloadData)

Object* PreloadData::PRODUCE(MemLabelId label, ObjectCreationMode mode)
{
    return ORVIK_NEW(PreloadData, label)(label, mode);
}

void PreloadData::RegisterClass()
{
    // The base class is registered first, unless that has already happened.
    if (Object::ClassIDToRTTI(CLASS_NamedObject) == nullptr)
        NamedObject::RegisterClass();
    Object::RegisterClass(CLASS_PreloadData, CLASS_NamedObject, "PreloadData", sizeof(PreloadData), PRODUCE, false, false);
}

void RegisterClass_PreloadData()
{
    RegisterInitializeClassCallback(CLASS_PreloadData, PreloadData::RegisterClass, nullptr, nullptr, nullptr);
}
