/*
 * Turns a managed class into a flat queue of transfer commands and runs such queues. BuildQueue
 * walks a class from its base classes down, ShouldTransferField filters the fields, and EmitField
 * or EmitLinearCollection picks a callback from the visitor's function table, calling BuildQueue
 * again for nested serializable types. Nested commands are appended directly behind their owner,
 * and the owner's commandCount says how many belong to it, so the order of the queue is part of
 * its meaning. JoinPlainRuns then works on the finished queue in place. FindCommandsInCache keeps
 * one queue per common signature for a script class, and RunSerializationCommands executes a queue
 * through a cursor that the callbacks may advance themselves.
 */
#include "Runtime/Mono/Serialization/SerializationCommandQueue.h"

#include <cstring>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/Mono/MonoScriptManager.h"
#include "Runtime/Mono/Serialization/ScriptFieldGUIStyle.h"
#include "Runtime/Mono/Serialization/ScriptFieldTransferTable.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
// ECMA-335 element types and attribute bits the builder reads.
enum
{
    kTypeBoolean = 0x02,
    kTypeChar = 0x03,
    kTypeI1 = 0x04,
    kTypeU1 = 0x05,
    kTypeI2 = 0x06,
    kTypeU2 = 0x07,
    kTypeI4 = 0x08,
    kTypeU4 = 0x09,
    kTypeI8 = 0x0A,
    kTypeU8 = 0x0B,
    kTypeR4 = 0x0C,
    kTypeR8 = 0x0D,
    kTypeString = 0x0E,
    kTypeValueType = 0x11,
    kTypeClass = 0x12,
    kTypeGenericInstance = 0x15,
    kTypeSingleArray = 0x1D,

    kFieldStatic = 0x10,
    kFieldInitOnly = 0x20,
    kFieldNotSerialized = 0x80,
    // Access is a number in the low three bits, not a set of flags, so it has to be masked and
    // compared for equality: 0x16 (public static) masks to 6, while 5 is a different, non-public
    // level that shares a bit with 6.
    kFieldAccessMask = 0x7,
    kFieldPublic = 0x6,

    kTypeSerializable = 0x2000,

    // Counts nesting steps from the root object at depth 0. A field at depth 7 may still open an
    // object whose fields are at depth 8; there, fields that could nest further are refused.
    kMaxSerializationDepth = 8,
    kScriptFieldMetaFlags = 0x800,
    kBoolMetaFlags = 0x100,
    kCharMetaFlags = 0x2000000,
};

// Output of one BuildQueue recursion. A nested object gets a builder of its own, because its
// command count must be known before the owning command is pushed.
struct QueueBuilder
{
    QueueBuilder() : commands(kMemDynamicArray) {}
    SerializationCommandQueue commands;
    // Suppresses further depth errors once one has been logged through this builder.
    bool depthLimitReported = false;
};

// Working data for one field while its command is built. The table pointer refers to the caller's
// table and is used only during the build.
struct FieldBuildInfo
{
    MonoClassField* field = nullptr;
    MonoClass* fieldClass = nullptr;
    MonoType* type = nullptr;
    int typeCode = 0;
    uint32_t attributes = 0;
    const char* name = "";
    TransferRequestSignature signature;
    const ScriptFieldFunctionTable* table = nullptr;
    TransferMetaFlags metaFlags = kNoTransferFlags;
    int depth = 0;
};

// Declared ahead because the emitters below call it for nested types and it calls them for each
// accepted field.
void BuildQueue(MonoClass* klass, const CommonScriptingClasses& common, int depth, TransferRequestSignature signature,
                const ScriptFieldFunctionTable& table, QueueBuilder& builder, bool isBaseClass);

int TypeCodeOfClass(MonoClass* klass)
{
    return scripting_type_get_type(scripting_class_get_type(klass));
}

// Accepts null. The image comparison keeps a user class with the same name and namespace from
// being taken for the core library's list; `1 is the runtime's suffix for one generic parameter.
bool IsCoreLibraryList(MonoClass* klass)
{
    return klass != nullptr && scripting_class_get_image(klass) == scripting_get_corlib() &&
           std::strcmp(scripting_class_get_name(klass), "List`1") == 0 &&
           std::strcmp(scripting_class_get_namespace(klass), "System.Collections.Generic") == 0;
}

std::string QualifiedClassName(MonoClass* klass)
{
    const char* nameSpace = scripting_class_get_namespace(klass);
    const char* name = scripting_class_get_name(klass);
    return nameSpace[0] != '\0' ? Format("%s::%s", nameSpace, name) : std::string(name);
}

// The element class of an array or list field, or null.
MonoClass* LinearCollectionElementClass(MonoClass* fieldClass, MonoType* fieldType, int typeCode)
{
    if (typeCode == kTypeSingleArray)
        return scripting_type_get_class_or_element_class(fieldType);
    if (!IsCoreLibraryList(fieldClass))
        return nullptr;
    // The list's element type is read from its backing array: for a list of int, "_items" has the
    // type int[], whose element class is int.
    MonoClassField* items = scripting_class_get_field_from_name(fieldClass, "_items");
    return items != nullptr ? scripting_type_get_class_or_element_class(scripting_field_get_type(items)) : nullptr;
}

// Decides whether a field gets a command. The exclusions come first, so a public or attributed
// field is still dropped when it is static, readonly, marked as not serialized, a delegate or too
// deep. Also sets the field's base meta flags, which the emitters later combine with flags of the
// value type.
bool ShouldTransferField(MonoClass* klass, FieldBuildInfo& field, const CommonScriptingClasses& common, QueueBuilder& builder)
{
    field.metaFlags = static_cast<TransferMetaFlags>(kScriptFieldMetaFlags);
    if ((field.attributes & (kFieldStatic | kFieldInitOnly | kFieldNotSerialized)) != 0)
        return false;
    if (field.typeCode == kTypeClass && field.fieldClass != nullptr)
    {
        if (common.multicastDelegate != nullptr && scripting_class_is_subclass_of(field.fieldClass, common.multicastDelegate))
            return false;
        // A class field of its own declaring type, such as a Node holding a Node, would nest
        // without end, so it is dropped. Engine objects are exempt because they are stored as
        // references, not inline.
        if (field.fieldClass == klass && !(common.object != nullptr && scripting_class_is_subclass_of(klass, common.object)))
            return false;
    }
    if (field.depth >= kMaxSerializationDepth)
    {
        // Only types that could lead deeper are cut off at the limit; an int or a string at depth
        // 8 is still serialized. Value types need no entry here, since a struct cannot contain
        // itself except through a class, array or list, which are covered.
        const bool composite = field.typeCode == kTypeClass || field.typeCode == kTypeSingleArray || IsCoreLibraryList(field.fieldClass);
        if (composite)
        {
            if (!builder.depthLimitReported)
            {
                int context = 0;
                // The script lookup that gives the message its context object is made on the main
                // thread only; elsewhere the error is logged with context 0.
                if (Thread::CurrentThreadIsMainThread())
                {
                    if (MonoScript* script = GetMonoScriptManager().FindRuntimeScript(klass))
                        context = script->GetInstanceID();
                }
                const std::string message = Format("Serialization depth limit exceeded at '%s'. There may be an object composition cycle "
                                                   "in one or more of your serialized classes.",
                                                   QualifiedClassName(klass).c_str());
                DebugStringToFile(message.c_str(), 0, __FILE__, __LINE__, kError, context);
                builder.depthLimitReported = true;
            }
            return false;
        }
    }
    if (std::strchr(field.name, '.') != nullptr)
        return false;
    if ((field.attributes & kFieldAccessMask) == kFieldPublic)
        return true;
    // klass is the class that declares the field, as BuildQueue visits each base class separately.
    // The attribute on a derived class therefore does not expose private fields of its base.
    if (common.serializePrivateVariables != nullptr && scripting_class_has_attribute(klass, common.serializePrivateVariables))
        return true;
    return common.serializeField != nullptr && scripting_field_has_attribute(klass, field.field, common.serializeField);
}

// The kind of a value class, or -1; logs unsupported enumerations.
int ClassifyValue(MonoClass* valueClass, int typeCode, const CommonScriptingClasses& common, const FieldBuildInfo& field, MonoClass* owner,
                  TransferMetaFlags& extraMeta)
{
    // Primitives and strings are settled by type code alone, so valueClass may be null for them.
    // extraMeta is written only for bool and char; callers must initialise it.
    switch (typeCode)
    {
    case kTypeBoolean:
        extraMeta = static_cast<TransferMetaFlags>(kBoolMetaFlags);
        return kFieldBool;
    case kTypeChar:
        extraMeta = static_cast<TransferMetaFlags>(kCharMetaFlags);
        return kFieldChar;
    case kTypeI1:
        return kFieldSInt8;
    case kTypeU1:
        return kFieldUInt8;
    case kTypeI2:
        return kFieldSInt16;
    case kTypeU2:
        return kFieldUInt16;
    case kTypeI4:
        return kFieldSInt32;
    case kTypeU4:
        return kFieldUInt32;
    case kTypeI8:
        return kFieldSInt64;
    case kTypeU8:
        return kFieldUInt64;
    case kTypeR4:
        return kFieldFloat;
    case kTypeR8:
        return kFieldDouble;
    case kTypeString:
        return kFieldString;
    default:
        break;
    }
    if (valueClass == nullptr)
        return -1;
    // The order must match the kinds that follow kFieldVector3, because the index is added to it:
    // color is at index 7 and yields kFieldVector3 + 7. The loop bound below has to change
    // together with this list.
    const MonoClass* const valueTypes[] = {common.vector3,   common.vector2, common.vector4, common.rect,    common.quaternion,
                                           common.matrix4x4, common.bounds,  common.color,   common.color32, common.layerMask};
    for (int i = 0; i < 10; ++i)
    {
        if (valueTypes[i] != nullptr && valueClass == valueTypes[i])
            return kFieldVector3 + i;
    }
    // An enumeration is transferred as its underlying integer, and only int and byte are
    // supported. One based on short, for example, logs an error and returns -1.
    if (scripting_class_is_enum(valueClass))
    {
        MonoClass* base = scripting_class_enum_basetype(valueClass);
        const int baseCode = base != nullptr ? TypeCodeOfClass(base) : 0;
        if (baseCode == kTypeI4)
            return kFieldSInt32;
        if (baseCode == kTypeU1)
            return kFieldUInt8;
        ErrorString(Format("Unsupported enum type '%s' used for field '%s' in class '%s'", scripting_class_get_name(valueClass), field.name,
                           scripting_class_get_name(owner)));
        return -1;
    }
    if (common.animationCurve != nullptr && valueClass == common.animationCurve)
        return kFieldAnimationCurve;
    if (common.gradient != nullptr && valueClass == common.gradient)
        return kFieldGradient;
    if (common.rectOffset != nullptr && valueClass == common.rectOffset)
        return kFieldRectOffset;
    // Counts as a kind of its own only while a style transfer is registered; otherwise the class
    // falls through to the checks below.
    if (common.guiStyle != nullptr && valueClass == common.guiStyle && GetScriptFieldGUIStyleTransfer() != nullptr)
        return kFieldGUIStyle;
    // Tested after the exact matches because it accepts every subclass. The type code check keeps
    // it to plain class types.
    if (typeCode == kTypeClass && common.object != nullptr && scripting_class_is_subclass_of(valueClass, common.object))
        return kFieldEngineObject;
    return -1;
}

// Whether a class or struct may be written inline, field by field. It must be marked serializable,
// be possible to instantiate, lie outside the core library and come from an assembly the
// MonoManager has an index for. Without a manager the answer is no.
bool CanTransferTypeAsNestedObject(MonoClass* klass)
{
    if (klass == nullptr || (scripting_class_get_flags(klass) & kTypeSerializable) == 0)
        return false;
    if (scripting_class_is_abstract(klass) || scripting_class_is_interface(klass))
        return false;
    MonoImage* image = scripting_class_get_image(klass);
    if (image == scripting_get_corlib())
        return false;
    MonoManager* manager = GetMonoManagerPtr();
    return manager != nullptr && manager->GetAssemblyIndexFromImage(image) >= 0;
}

// Gathers what a callback needs at run time. For arrays and lists, field and typeCode describe the
// collection while valueClass and valueTypeCode describe the element. Names are stored as bare
// pointers, so the runtime's strings must outlive the queue.
StaticTransferFieldInfo MakeStaticInfo(const FieldBuildInfo& field, MonoClass* valueClass, int valueTypeCode)
{
    StaticTransferFieldInfo info;
    info.field = field.field;
    info.fieldName = field.name;
    info.classNameOfFieldClass = field.fieldClass != nullptr ? scripting_class_get_name(field.fieldClass) : "";
    info.fieldClass = field.fieldClass;
    info.typeCode = field.typeCode;
    info.offset = scripting_field_get_offset(field.field);
    info.metaFlags = field.metaFlags;
    info.valueClass = valueClass;
    info.valueTypeCode = valueTypeCode;
    return info;
}

void AppendQueue(QueueBuilder& builder, const SerializationCommandQueue& nested)
{
    for (const SerializationCommand& command : nested)
        builder.commands.push_back(command);
}

// Emits the command for an array or list: the callback handles the collection and elementFunction
// its elements. Elements of a known kind need this one command; elements that are nested objects
// are followed by the commands of their class, stored once however many elements there are. Types
// that cannot be handled produce no command, and so does a list lacking one of its three expected
// fields.
void EmitLinearCollection(const FieldBuildInfo& field, QueueBuilder& builder, const CommonScriptingClasses& common, MonoClass* owner)
{
    MonoClass* elementClass = LinearCollectionElementClass(field.fieldClass, field.type, field.typeCode);
    if (elementClass == nullptr)
        return;
    const int elementTypeCode = TypeCodeOfClass(elementClass);
    const ScriptFieldFunctionTable& table = *field.table;
    // A copy, so the element's depth and extra meta flags do not change the caller's field.
    FieldBuildInfo elementField = field;
    elementField.depth = field.depth + 1;
    TransferMetaFlags extra = kNoTransferFlags;
    const int kind = ClassifyValue(elementClass, elementTypeCode, common, field, owner, extra);
    SerializationCommand command;
    command.callback = table.linearCollection;
    // The callback reaches into the list object directly, so it needs these offsets. For arrays
    // they stay at -1, which is how the two cases can be told apart.
    if (field.typeCode != kTypeSingleArray)
    {
        MonoClassField* items = scripting_class_get_field_from_name(field.fieldClass, "_items");
        MonoClassField* size = scripting_class_get_field_from_name(field.fieldClass, "_size");
        MonoClassField* version = scripting_class_get_field_from_name(field.fieldClass, "_version");
        if (items == nullptr || size == nullptr || version == nullptr)
            return;
        command.arguments.listItemsOffset = scripting_field_get_offset(items);
        command.arguments.listSizeOffset = scripting_field_get_offset(size);
        command.arguments.listVersionOffset = scripting_field_get_offset(version);
    }
    if (kind >= 0)
    {
        // A references-only visitor gets no command for values that cannot hold a reference, such
        // as an array of floats.
        if (field.signature.referencesOnly && !ScriptFieldKindCanHoldReferences(kind))
            return;
        elementField.metaFlags = field.metaFlags | extra;
        command.arguments.info = MakeStaticInfo(elementField, elementClass, elementTypeCode);
        command.arguments.elementFunction = table.array[kind];
        // A null table entry means this visitor does not handle arrays of the kind, and the field
        // is left out.
        if (command.arguments.elementFunction != nullptr)
            builder.commands.push_back(command);
        return;
    }
    if ((elementTypeCode != kTypeValueType && elementTypeCode != kTypeClass) || !CanTransferTypeAsNestedObject(elementClass))
        return;
    QueueBuilder nested;
    BuildQueue(elementClass, common, elementField.depth, field.signature, table, nested, false);
    // Without referencesOnly the command is emitted even for an element class with no transferable
    // fields, so the collection itself is still visited.
    if (field.signature.referencesOnly && nested.commands.empty())
        return;
    command.arguments.info = MakeStaticInfo(field, elementClass, elementTypeCode);
    command.arguments.elementFunction = table.managedObjectArray;
    command.arguments.elementClassName = scripting_class_get_name(elementClass);
    // Includes the commands of deeper levels, since the nested queue is already flat. The owner
    // must be pushed before them: callbacks and JoinPlainRuns look for them right behind it.
    command.arguments.commandCount = static_cast<int>(nested.commands.size());
    builder.commands.push_back(command);
    AppendQueue(builder, nested.commands);
}

// Emits the command or commands for one accepted field. Collections are tried first, then known
// kinds, then nested objects; a field that fits none is silently left out.
void EmitField(const FieldBuildInfo& field, QueueBuilder& builder, const CommonScriptingClasses& common, MonoClass* owner)
{
    if (field.typeCode == kTypeSingleArray || IsCoreLibraryList(field.fieldClass))
    {
        EmitLinearCollection(field, builder, common, owner);
        return;
    }
    const ScriptFieldFunctionTable& table = *field.table;
    TransferMetaFlags extra = kNoTransferFlags;
    const int kind = ClassifyValue(field.fieldClass, field.typeCode, common, field, owner, extra);
    if (kind >= 0)
    {
        if (field.signature.referencesOnly && !ScriptFieldKindCanHoldReferences(kind))
            return;
        if (table.single[kind] == nullptr)
            return;
        SerializationCommand command;
        command.callback = table.single[kind];
        FieldBuildInfo withFlags = field;
        withFlags.metaFlags = field.metaFlags | extra;
        command.arguments.info = MakeStaticInfo(withFlags, field.fieldClass, field.typeCode);
        // Nonzero only for values whose stream bytes equal their memory bytes; this is what makes
        // the command eligible for JoinPlainRuns.
        command.arguments.plainSize = static_cast<UInt8>(PlainScriptFieldSize(kind));
        builder.commands.push_back(command);
        return;
    }
    // Stops generic instances other than the core library's list, whose type code is neither of
    // these two.
    if (field.typeCode != kTypeValueType && field.typeCode != kTypeClass)
        return;
    if (!CanTransferTypeAsNestedObject(field.fieldClass))
        return;
    QueueBuilder nested;
    // Passed in and merged back so that an error already logged for an outer field is not repeated
    // inside the nested object, and the reverse.
    nested.depthLimitReported = builder.depthLimitReported;
    BuildQueue(field.fieldClass, common, field.depth + 1, field.signature, table, nested, false);
    builder.depthLimitReported = builder.depthLimitReported || nested.depthLimitReported;
    if (field.signature.referencesOnly && nested.commands.empty())
        return;
    SerializationCommand command;
    command.callback = table.managedObject;
    command.arguments.info = MakeStaticInfo(field, field.fieldClass, field.typeCode);
    command.arguments.commandCount = static_cast<int>(nested.commands.size());
    builder.commands.push_back(command);
    AppendQueue(builder, nested.commands);
}

// The class's implementation of an interface method, resolved on an
// uninitialised instance; null when there is none.
ScriptingMethodMono ResolveCallback(MonoClass* klass, ScriptingMethodMono interfaceMethod)
{
    if (interfaceMethod.IsNull())
        return ScriptingMethodMono::Null();
    // Virtual lookup goes by an object's actual class, so an instance is needed. It serves only
    // for the lookup and is not kept.
    MonoObject* probe = scripting_object_new(klass);
    return probe != nullptr ? scripting_object_get_virtual_method(probe, interfaceMethod) : ScriptingMethodMono::Null();
}

// Both callback directions share one table function, and the two flags tell it which one applies.
// Nothing is emitted if the class has no such method or the visitor does not invoke methods.
void AppendCallback(QueueBuilder& builder, const ScriptFieldFunctionTable& table, ScriptingMethodMono method, bool before)
{
    if (method.IsNull() || table.invokeMethod == nullptr)
        return;
    SerializationCommand command;
    command.callback = table.invokeMethod;
    command.arguments.method = method;
    command.arguments.beforeSerialize = before ? 1 : 0;
    command.arguments.afterDeserialize = before ? 0 : 1;
    builder.commands.push_back(command);
}

// Appends the commands of one class in transfer order: the before callback, base class fields, own
// fields, the after callback. With Enemy derived from Actor, Actor's fields precede Enemy's. This
// order is the order of the data, so changing it changes the stream layout.
void BuildQueue(MonoClass* klass, const CommonScriptingClasses& common, int depth, TransferRequestSignature signature,
                const ScriptFieldFunctionTable& table, QueueBuilder& builder, bool isBaseClass)
{
    // Base class calls skip the callbacks. The most derived class resolves them for the whole
    // object, inherited implementations included, so each is queued at most once per object.
    const bool receivesCallbacks = !isBaseClass && common.iSerializationCallbackReceiver != nullptr &&
                                   scripting_class_is_subclass_of(klass, common.iSerializationCallbackReceiver);
    if (receivesCallbacks)
        AppendCallback(builder, table, ResolveCallback(klass, common.iSerializationCallbackReceiver_OnBeforeSerialize), true);

    MonoClass* parent = scripting_class_get_parent(klass);
    // The walk up ends at the engine's and runtime's root classes, whose own fields are not script
    // data. Depth stays the same, because base fields belong to the same object.
    if (parent != nullptr && parent != common.zeruVizorozud && parent != common.scriptableObject && parent != common.systemObject)
        BuildQueue(parent, common, depth, signature, table, builder, true);

    dynamic_array<MonoClassField*> fields(kMemTempAlloc);
    scripting_class_get_fields(klass, fields);
    for (MonoClassField* handle : fields)
    {
        FieldBuildInfo field;
        field.field = handle;
        field.type = scripting_field_get_type(handle);
        field.typeCode = scripting_type_get_type(field.type);
        field.fieldClass = scripting_class_from_type(field.type);
        field.attributes = scripting_field_get_flags(handle);
        field.name = scripting_field_get_name(handle);
        field.signature = signature;
        field.table = &table;
        field.depth = depth;
        if (ShouldTransferField(klass, field, common, builder))
            EmitField(field, builder, common, klass);
    }

    if (receivesCallbacks)
        AppendCallback(builder, table, ResolveCallback(klass, common.iSerializationCallbackReceiver_OnAfterDeserialize), false);
}

// Joins each run of two or more plain values in a row within [begin, end)
// (nested commands form runs of their own) into one step of the visitor's run
// function. The stream bytes a value starts at count from the run's start,
// which the run function requires at a 4-byte boundary; 1- and 2-byte values
// are followed by alignment. Values next to each other in both the stream and
// the object are copied together.
void JoinPlainRuns(SerializationCommand* begin, SerializationCommand* end, SerializationCommandCallback runFunction)
{
    SerializationCommand* command = begin;
    while (command != end)
    {
        // Zero for callbacks and collections of simple values, in which case the recursive call
        // gets an empty range and returns at once.
        const int nested = command->arguments.commandCount;
        if (command->arguments.plainSize == 0)
        {
            // Nested commands work on a different target object, so they must not join a run with
            // the commands around their owner.
            JoinPlainRuns(command + 1, command + 1 + nested, runFunction);
            command += 1 + nested;
            continue;
        }
        SerializationCommand* runEnd = command;
        int bytes = 0;
        for (; runEnd != end && runEnd->arguments.plainSize != 0; ++runEnd)
        {
            runEnd->arguments.plainRunOffset = bytes;
            bytes += runEnd->arguments.plainSize;
            // Rounds up to the next multiple of four: a 1-byte value at 0 moves bytes from 1 to 4,
            // a 2-byte value at 4 moves it from 6 to 8.
            if (runEnd->arguments.plainSize < 4)
                bytes = (bytes + 3) & ~3;
        }
        const int count = static_cast<int>(runEnd - command);
        // Splits the run into blocks that can be copied whole. With values of 1, 4 and 4 bytes at
        // object offsets 16, 20 and 24, the run offsets are 0, 4 and 8: the first is copied alone
        // (20 is not 16 + 1), the other two form one copy of 8 bytes.
        for (SerializationCommand* copy = command; copy != runEnd;)
        {
            SerializationCommandArguments& first = copy->arguments;
            int copyBytes = first.plainSize;
            SerializationCommand* next = copy + 1;
            for (; next != runEnd; ++next)
            {
                const SerializationCommandArguments& value = next->arguments;
                // Both distances must match. Two single bytes at object offsets 16 and 17 are
                // neighbours in memory but sit at 0 and 4 in the run, so they stay separate
                // copies.
                if (value.info.offset != first.info.offset + copyBytes || value.plainRunOffset != first.plainRunOffset + copyBytes)
                    break;
                copyBytes += value.plainSize;
            }
            first.plainCopyBytes = copyBytes;
            first.plainCopyCount = static_cast<int>(next - copy);
            copy = next;
        }
        // A lone value keeps its ordinary callback. For a longer run the first command's callback
        // is saved in elementFunction before it is replaced; the other commands stay in the queue
        // unchanged, so every commandCount remains valid.
        if (count >= 2)
        {
            command->arguments.elementFunction = command->callback;
            command->callback = runFunction;
            command->arguments.plainRunCount = count;
            command->arguments.plainRunBytes = bytes;
        }
        command = runEnd;
    }
}

// The requests worth a cached queue; their number must not exceed
// CachedSerializationData::kMaxEntries. Both members take part in the lookup, so a remap request
// without referencesOnly finds nothing here, and neither does a byte-swapped read.
const TransferRequestSignature kCachedSignatures[] = {
    {kTransferStreamedRead, 0}, {kTransferStreamedWrite, 0}, {kTransferProxy, 0}, {kTransferRemapPPtr, 1}, {kTransferSafeBinaryRead, 0},
};

const SerializationCommandQueue* LookUp(const CachedSerializationData& data, TransferRequestSignature signature)
{
    for (int i = 0; i < data.entryCount; ++i)
    {
        if (data.entries[i].signature == signature)
            return &data.entries[i].commands;
    }
    return nullptr;
}
} // namespace

void BuildSerializationCommandQueueFor(MonoClass* klass, TransferRequestSignature signature, SerializationCommandQueue& out,
                                       bool& depthLimitReported)
{
    BuildSerializationCommandQueueFor(klass, signature, GetScriptFieldFunctionTable(signature.kind), out, depthLimitReported);
}

// Builds a queue with an explicit function table. Runs are joined only once all nested queues have
// been appended, and only if the visitor supplies a run function. The swap replaces whatever out
// held before, and the flag is carried in and out so a caller can build several queues in
// sequence.
void BuildSerializationCommandQueueFor(MonoClass* klass, TransferRequestSignature signature, const ScriptFieldFunctionTable& table,
                                       SerializationCommandQueue& out, bool& depthLimitReported)
{
    QueueBuilder builder;
    builder.depthLimitReported = depthLimitReported;
    BuildQueue(klass, GetCommonScriptingClasses(), 0, signature, table, builder, false);
    if (table.plainRun != nullptr)
        JoinPlainRuns(builder.commands.begin(), builder.commands.end(), table.plainRun);
    depthLimitReported = builder.depthLimitReported;
    out.swap(builder.commands);
}

// On first use builds a queue for every cached signature, not just the requested one. The returned
// pointer refers to data held by the script cache, so callers must not free it or use it after
// that data is deleted.
const SerializationCommandQueue* FindCommandsInCache(MonoScriptCache* cache, TransferRequestSignature signature, bool& depthLimitReported)
{
    if (cache == nullptr || cache->GetClass() == nullptr)
        return nullptr;
    CachedSerializationData* data = cache->GetSerializationData();
    if (data == nullptr)
    {
        CachedSerializationData* built = ORVIK_NEW(CachedSerializationData, kMemMono);
        for (const TransferRequestSignature& cached : kCachedSignatures)
        {
            CachedSerializationData::Entry& entry = built->entries[built->entryCount++];
            entry.signature = cached;
            // Set before the build so the entry is labelled like the cached structure that
            // contains it.
            entry.commands.set_memory_label(kMemMono);
            BuildSerializationCommandQueueFor(cache->GetClass(), cached, entry.commands, depthLimitReported);
        }
        // Publishing may return data other than what was built here. That instance is then the one
        // to use, and the local one is deleted because nothing else refers to it.
        data = cache->PublishSerializationData(built);
        if (data != built)
            DeleteCachedSerializationData(built);
    }
    return LookUp(*data, signature);
}

void DeleteCachedSerializationData(CachedSerializationData* data)
{
    if (data != nullptr)
        ORVIK_DELETE(data, kMemMono);
}

// Runs until next reaches end. The same info object is passed to every command, so the callbacks
// share its target and visitor.
void RunSerializationCommands(CommandCursor& cursor, const GeneralMonoObject& target, void* visitor)
{
    RuntimeSerializationCommandInfo info;
    info.target = target;
    info.cursor = &cursor;
    info.visitor = visitor;
    while (cursor.next != cursor.end)
    {
        const SerializationCommand& command = *cursor.next;
        // Advanced before the call, so a callback finds the cursor on its own nested commands and
        // can run or skip them. If it leaves the cursor alone, the loop continues with those
        // commands against the current target.
        ++cursor.next;
        cursor.remaining = static_cast<size_t>(cursor.end - cursor.next);
        command.callback(command.arguments, info);
    }
}

// Returns the object in the field, or a null target if the owner has no data or allocation fails.
// An existing object is returned with the declared field class, even if its actual class is
// derived. With store unset, a new object is handed back but the field remains null.
GeneralMonoObject GetOrCreateObjectStoredInField(MonoClassField*, MonoClass* fieldClass, int offset, const GeneralMonoObject& owner,
                                                 bool store)
{
    if (owner.data == nullptr)
        return GeneralMonoObject{true, nullptr, nullptr, nullptr};
    MonoObject** slot = reinterpret_cast<MonoObject**>(owner.FieldAddress(offset));
    MonoObject* object = *slot;
    if (object == nullptr)
    {
        object = scripting_object_new(fieldClass);
        if (object == nullptr)
            return GeneralMonoObject{true, nullptr, nullptr, nullptr};
        MonoException* exception = nullptr;
        // A throwing constructor is only logged; the object is still used, with whatever it had
        // set up by then.
        scripting_object_invoke_default_constructor(object, &exception);
        if (exception != nullptr)
            Scripting::LogException(exception, 0);
        // The reference goes through the collector's write barrier, which needs the heap object
        // containing the slot. For a struct held in place that is owner.owner, not the struct's
        // own address.
        if (store)
            scripting_gc_wbarrier_set_field(owner.owner, slot, object);
    }
    return GeneralMonoObject::Heap(object, fieldClass);
}

// A class named Enemy gives "PPtr<$Enemy>", and a null class gives "PPtr<$>". The namespace is not
// included.
std::string CalculateMonoPPtrTypeString(MonoClass* klass)
{
    std::string name = "PPtr<$";
    if (klass != nullptr)
        name += scripting_class_get_name(klass);
    name += ">";
    return name;
}
