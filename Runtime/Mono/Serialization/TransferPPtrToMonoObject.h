// Engine-object references held by script fields: an instance ID read from
// data becomes the managed wrapper of the object.
#pragma once

#include "Runtime/Scripting/Backend/ScriptingTypes.h"
#include "Runtime/Utilities/SerializationMetaFlags.h"

struct DataToCreateNullWrapper;

// The wrapper of the object with that instance ID, or null (ID 0, or nothing
// to wrap). With flags 0 the object is loaded when needed; with other flags
// (a transfer of a file, possibly on the loading thread) an object not
// produced yet is preallocated without reading it.
MonoObject* TransferPPtrToMonoObjectUnChecked(int instanceID, TransferInstructionFlags flags);
// The same; the class and the null-wrapper data are not used.
MonoObject* TransferPPtrToMonoObject(int instanceID, MonoClass* klass, DataToCreateNullWrapper* nullWrapperData,
                                     TransferInstructionFlags flags);
