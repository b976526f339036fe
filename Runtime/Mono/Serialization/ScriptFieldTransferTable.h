// The transfer functions each visitor offers the queue builder, by field kind.
#pragma once

#include "Runtime/Mono/Serialization/SerializationCommandQueue.h"

enum ScriptFieldKind
{
    kFieldBool,
    kFieldChar,
    kFieldSInt8,
    kFieldUInt8,
    kFieldSInt16,
    kFieldUInt16,
    kFieldSInt32,
    kFieldUInt32,
    kFieldSInt64,
    kFieldUInt64,
    kFieldFloat,
    kFieldDouble,
    kFieldString,
    kFieldVector3,
    kFieldVector2,
    kFieldVector4,
    kFieldRect,
    kFieldQuaternion,
    kFieldMatrix4x4,
    kFieldBounds,
    kFieldColor,
    kFieldColor32,
    kFieldLayerMask,
    kFieldAnimationCurve,
    kFieldGradient,
    kFieldRectOffset,
    kFieldGUIStyle,
    kFieldEngineObject,
    kFieldKindCount
};

inline bool ScriptFieldKindCanHoldReferences(int kind)
{
    return kind == kFieldEngineObject;
}

// The bytes of a value of the kind whose streamed form (in native byte
// order) is its memory form, or 0. A matrix is stored row by row but held
// column by column, so it is not among them.
inline int PlainScriptFieldSize(int kind)
{
    switch (kind)
    {
    case kFieldBool:
    case kFieldSInt8:
    case kFieldUInt8:
        return 1;
    case kFieldChar:
    case kFieldSInt16:
    case kFieldUInt16:
        return 2;
    case kFieldSInt32:
    case kFieldUInt32:
    case kFieldFloat:
    case kFieldColor32:
    case kFieldLayerMask:
        return 4;
    case kFieldSInt64:
    case kFieldUInt64:
    case kFieldDouble:
    case kFieldVector2:
        return 8;
    case kFieldVector3:
        return 12;
    case kFieldVector4:
    case kFieldRect:
    case kFieldQuaternion:
    case kFieldColor:
        return 16;
    case kFieldBounds:
        return 24;
    default:
        return 0;
    }
}

struct ScriptFieldFunctionTable
{
    SerializationCommandCallback single[kFieldKindCount];
    SerializationCommandCallback array[kFieldKindCount];
    SerializationCommandCallback linearCollection;
    SerializationCommandCallback managedObject;
    SerializationCommandCallback managedObjectArray;
    SerializationCommandCallback invokeMethod;
    // Reads a run of plain values (PlainScriptFieldSize) in one step; null
    // when the visitor reads them one by one.
    SerializationCommandCallback plainRun;
};

// The table of the visitor of that request kind.
const ScriptFieldFunctionTable& GetScriptFieldFunctionTable(int requestKind);

// Builds the queue of one class for the signature (depth 0 for the class of
// the object itself).
void BuildSerializationCommandQueueFor(MonoClass* klass, TransferRequestSignature signature, SerializationCommandQueue& out,
                                       bool& depthLimitReported);
// The same with the transfer functions of a visitor that has no request
// signature of its own (functions the table lacks leave their fields out).
void BuildSerializationCommandQueueFor(MonoClass* klass, TransferRequestSignature signature, const ScriptFieldFunctionTable& table,
                                       SerializationCommandQueue& out, bool& depthLimitReported);

// The report visitor's functions: nested objects and arrays of them only.
const ScriptFieldFunctionTable& GetReportScriptingObjectsFunctionTable();
