// A visitor that walks the nested managed objects of a script object (its
// serializable class and struct fields, and the elements of arrays and lists
// of them, at every depth) and hands each one to a callback before walking
// that object's own commands. It runs a command queue built with its own
// transfer functions (GetReportScriptingObjectsFunctionTable); the object the
// queue runs on is not reported itself.
#pragma once

#include "Runtime/Mono/Serialization/SerializationCommandQueue.h"
#include "Runtime/Serialize/TransferFunctions/TransferBase.h"

// One nested managed object and the commands that serialize it.
struct ManagedObjectTransferer
{
    CommandCursor commands;
    GeneralMonoObject target;
};

// The elements of an array of nested objects, each with the element class's
// commands. Visiting an element prepares its target the way every visitor
// does: value-type elements in place, a null class element replaced by a new
// object of the element class (constructor run) stored into the array.
class ArrayOfManagedObjectsTransferer
{
public:
    typedef ManagedObjectTransferer value_type;

    ArrayOfManagedObjectsTransferer(ArrayInfo& array, MonoClass* elementClass, const CommandCursor& commands);

    class iterator
    {
    public:
        iterator(ArrayInfo& array, bool valueType, int elementSize, MonoClass* elementClass, const CommandCursor& commands, int index)
            : m_Array(&array), m_ValueType(valueType), m_ElementSize(elementSize), m_ElementClass(elementClass), m_Commands(commands),
              m_Index(index)
        {
        }
        // The current element's target and its commands, rewound.
        ManagedObjectTransferer& operator*()
        {
            SetupManagedObjectTransferer();
            return m_Current;
        }
        iterator& operator++()
        {
            ++m_Index;
            return *this;
        }
        bool operator!=(const iterator& other) const { return m_Index != other.m_Index; }
        bool operator==(const iterator& other) const { return m_Index == other.m_Index; }

    private:
        void SetupManagedObjectTransferer();

        ArrayInfo* m_Array;
        bool m_ValueType;
        int m_ElementSize;
        MonoClass* m_ElementClass;
        CommandCursor m_Commands;
        ManagedObjectTransferer m_Current;
        int m_Index;
    };

    iterator begin() { return iterator(m_Array, m_ValueType, m_ElementSize, m_ElementClass, m_Commands, 0); }
    iterator end() { return iterator(m_Array, m_ValueType, m_ElementSize, m_ElementClass, m_Commands, size()); }
    int size() const { return m_Array.array != nullptr && m_Array.count > 0 ? m_Array.count : 0; }

private:
    ArrayInfo& m_Array;
    MonoClass* m_ElementClass;
    CommandCursor m_Commands;
    bool m_ValueType;
    int m_ElementSize;
};

// The target of array element `index`; the element is created and stored
// when it is a null class element.
GeneralMonoObject SetupManagedArrayElement(MonoArray* array, int index, MonoClass* elementClass, bool valueType, int elementSize);

class ReportScriptingObjectsTransfer : public TransferBase
{
public:
    typedef void ReportCallback(const GeneralMonoObject& object, void* userData);

    ReportScriptingObjectsTransfer(ReportCallback* callback, void* userData) : m_Callback(callback), m_CallbackData(userData) {}

    // Reports the nested object, then runs its commands with this visitor.
    void Transfer(ManagedObjectTransferer& data, const char* name, TransferMetaFlags metaFlags = kNoTransferFlags);
    // Reports and walks every element.
    void Transfer(ArrayOfManagedObjectsTransferer& data, const char* name, TransferMetaFlags metaFlags = kNoTransferFlags);
    void TransferSTLStyleArray(ArrayOfManagedObjectsTransferer& data, TransferMetaFlags metaFlags = kNoTransferFlags);

private:
    ReportCallback* m_Callback;
    void* m_CallbackData;
};

template <> struct SerializeTraits<ManagedObjectTransferer>
{
    typedef ManagedObjectTransferer value_type;
    static const char* GetTypeString(const void*) { return "Generic Mono"; }
    static constexpr bool IsBasicType() { return false; }
    static constexpr bool AllowTransferOptimization() { return false; }
    static constexpr bool MightContainPPtr() { return true; }
    static constexpr size_t MinimumStreamedSize() { return 0; }
    static void Transfer(value_type& data, ReportScriptingObjectsTransfer& transfer) { transfer.Transfer(data, "data"); }
};
