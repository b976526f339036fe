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
    kFieldEngineObject,
    kFieldKindCount
};

inline bool ScriptFieldKindCanHoldReferences(int kind)
{
    return kind == kFieldEngineObject;
}

struct ScriptFieldFunctionTable
{
    SerializationCommandCallback single[kFieldKindCount];
    SerializationCommandCallback array[kFieldKindCount];
    SerializationCommandCallback linearCollection;
    SerializationCommandCallback managedObject;
    SerializationCommandCallback managedObjectArray;
    SerializationCommandCallback invokeMethod;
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
