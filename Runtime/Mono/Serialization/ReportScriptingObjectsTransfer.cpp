/*
 * Walks nested managed objects for the report visitor: each object goes to the callback first and
 * its own commands run afterwards with the same visitor, so a parent is reported before the
 * objects inside it.
 */
#include "Runtime/Mono/Serialization/ReportScriptingObjectsTransfer.h"

#include "Runtime/Scripting/Backend/ScriptingBackendApi.h"

ArrayOfManagedObjectsTransferer::ArrayOfManagedObjectsTransferer(ArrayInfo& array, MonoClass* elementClass, const CommandCursor& commands)
    : m_Array(array), m_ElementClass(elementClass), m_Commands(commands)
{
    m_ValueType = scripting_class_is_valuetype(elementClass);
    // Class elements are stored as references, so their stride is one pointer; only value types
    // lie in the array itself.
    m_ElementSize = m_ValueType ? scripting_class_array_element_size(elementClass) : static_cast<int>(sizeof(void*));
}

void ArrayOfManagedObjectsTransferer::iterator::SetupManagedObjectTransferer()
{
    m_Current.target = SetupManagedArrayElement(m_Array->array, m_Index, m_ElementClass, m_ValueType, m_ElementSize);
    m_Current.commands = m_Commands;
}

void ReportScriptingObjectsTransfer::Transfer(ManagedObjectTransferer& data, const char*, TransferMetaFlags)
{
    // An object that could not be created (or an element walk without an
    // owner) has nothing to report or walk.
    if (data.target.data == nullptr)
        return;
    m_Callback(data.target, m_CallbackData);
    // The run advances a copy, so data keeps its cursor at the first command.
    CommandCursor cursor = data.commands;
    RunSerializationCommands(cursor, data.target, this);
}

void ReportScriptingObjectsTransfer::Transfer(ArrayOfManagedObjectsTransferer& data, const char*, TransferMetaFlags metaFlags)
{
    TransferSTLStyleArray(data, metaFlags);
}

void ReportScriptingObjectsTransfer::TransferSTLStyleArray(ArrayOfManagedObjectsTransferer& data, TransferMetaFlags)
{
    for (ArrayOfManagedObjectsTransferer::iterator it = data.begin(); it != data.end(); ++it)
        SerializeTraits<ManagedObjectTransferer>::Transfer(*it, *this);
}
