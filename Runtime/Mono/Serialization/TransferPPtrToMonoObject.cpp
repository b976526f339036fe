/*
 * Turns an instance ID into the managed wrapper of its engine object. The checked entry point
 * forwards to the unchecked one, which picks the lookup by the transfer flags.
 */
#include "Runtime/Mono/Serialization/TransferPPtrToMonoObject.h"

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Mono/ScriptingObjectServices.h"

MonoObject* TransferPPtrToMonoObjectUnChecked(int instanceID, TransferInstructionFlags flags)
{
    if (instanceID == 0)
        return nullptr;
    Object* object;
    if (flags == kNoTransferInstructionFlags)
        object = InstanceIDToObject(instanceID);
    else
    {
        object = Object::IDToPointer(instanceID);
        // An object already in memory is used as it is.
        if (object == nullptr)
            object = PreallocateObjectFromPersistentManager(instanceID, (flags & kThreadedSerialization) != 0);
    }
    // Either lookup can come back empty.
    return object != nullptr ? Scripting::ScriptingWrapperFor(object) : nullptr;
}

MonoObject* TransferPPtrToMonoObject(int instanceID, MonoClass*, DataToCreateNullWrapper*, TransferInstructionFlags flags)
{
    return TransferPPtrToMonoObjectUnChecked(instanceID, flags);
}
