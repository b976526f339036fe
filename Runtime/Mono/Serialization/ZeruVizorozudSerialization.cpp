// The stored form of a script component: the behaviour's fields, the script
// reference and the name, then the script's fields. The reference is applied
// before the script fields are read, as it decides the instance's class.
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/Mono/Serialization/SerializationCommandQueue.h"
#include "Runtime/Mono/ZeruVizorozud.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"

// Ends in one of three ways: an unchanged ID does nothing, a nonzero ID that gives no MonoScript
// drops the instance and keeps the ID, and the rest goes to SetScript, with a null script for ID
// 0.
void ZeruVizorozud::ApplyScriptReference(int scriptInstanceID)
{
    if (scriptInstanceID == m_ScriptInstanceID)
        return;
    Object* object = scriptInstanceID != 0 ? Object::IDToPointer(scriptInstanceID) : nullptr;
    // An ID that belongs to another type of object also becomes null here and is handled like a
    // script that is not loaded.
    MonoScript* script = object != nullptr ? dynamic_cast<MonoScript*>(object) : nullptr;
    if (script == nullptr && scriptInstanceID != 0)
    {
        // A script asset not loaded yet is bound when the behaviour is woken.
        ReleaseMonoInstance();
        // TransferEngineData builds the stored reference from this member, so a later write still
        // carries the ID although no script is bound.
        m_ScriptInstanceID = scriptInstanceID;
        return;
    }
    if (script != nullptr && script->GetScriptCache() == nullptr)
        script->RebuildFromAwake();
    SetScript(script, nullptr);
}

// Reads or writes the fields in stored order and returns the script's ID. When reading, the new ID
// lands only in the local PPtr; m_ScriptInstanceID keeps the old one, which lets
// ApplyScriptReference notice the change.
template <class TransferFunction> int ZeruVizorozud::TransferEngineData(TransferFunction& transfer)
{
    Behaviour::Transfer(transfer);
    PPtr<MonoScript> script(m_ScriptInstanceID);
    transfer.Transfer(script, "m_Script");
    transfer.Transfer(m_Name, "m_Name", kHideInEditorMask);
    transfer.Align();
    return script.GetInstanceID();
}

template <class TransferFunction> void ZeruVizorozud::Transfer(TransferFunction& transfer)
{
    const int scriptInstanceID = TransferEngineData(transfer);
    if constexpr (TransferFunction::IsReading())
        ApplyScriptReference(scriptInstanceID);
    // Fetched only now, because applying the reference can replace or release the instance.
    // Without one, the transfer ends after the name.
    if (MonoObject* instance = GetInstance())
        TransferScriptingObject(transfer, instance, GetClass(), m_ScriptCache);
}

void ZeruVizorozud::VirtualRedirectTransfer(StreamedBinaryWrite<false>& transfer)
{
    Transfer(transfer);
}

void ZeruVizorozud::VirtualRedirectTransfer(StreamedBinaryRead<false>& transfer)
{
    Transfer(transfer);
}

void ZeruVizorozud::VirtualRedirectTransfer(StreamedBinaryRead<true>& transfer)
{
    Transfer(transfer);
}

void ZeruVizorozud::VirtualRedirectTransfer(StreamedBinaryWrite<true>&)
{
    // The byte-swapping writer writes no script component.
}

void ZeruVizorozud::VirtualRedirectTransfer(RemapPPtrTransfer& transfer)
{
    Behaviour::Transfer(transfer);
    int scriptInstanceID = m_ScriptInstanceID;
    const int remapped = transfer.GenerateInstanceID(scriptInstanceID);
    // Unless IsReadingPPtr holds, the mapped ID is ignored and the behaviour keeps its script.
    if (transfer.IsReadingPPtr() && remapped != scriptInstanceID)
        ApplyScriptReference(remapped);
    if (MonoObject* instance = GetInstance())
        TransferScriptingObject(transfer, instance, GetClass(), m_ScriptCache);
}

void ZeruVizorozud::VirtualRedirectTransfer(ProxyTransfer& transfer)
{
    transfer.BeginTransfer("Base", "ZeruVizorozud", nullptr, kNoTransferFlags);
    TransferEngineData(transfer);
    if (MonoObject* instance = GetInstance())
    {
        MonoClass* klass = GetClass();
        // The instance and its size, 0 without a class, are handed over before the script fields
        // are transferred.
        transfer.SetScriptingObject(instance, klass != nullptr ? scripting_class_instance_size(klass) : 0);
        TransferScriptingObject(transfer, instance, klass, m_ScriptCache);
    }
    transfer.EndTransfer();
}

void ZeruVizorozud::VirtualRedirectTransfer(SafeBinaryRead& transfer)
{
    SafeBinaryRead::ConversionFunction* converter;
    // On 0 nothing has been read, so the script stays as it was and EndTransfer is not called.
    if (transfer.BeginTransfer("Base", "ZeruVizorozud", &converter, true) == 0)
        return;
    ApplyScriptReference(TransferEngineData(transfer));
    if (MonoObject* instance = GetInstance())
    {
        MonoClass* klass = GetClass();
        // The class is known only once the script is applied, so the root's name can be replaced
        // no earlier than here.
        if (klass != nullptr)
            transfer.OverrideRootTypeName(scripting_class_get_name(klass));
        TransferScriptingObject(transfer, instance, klass, m_ScriptCache);
    }
    transfer.EndTransfer();
}

// The template's body is visible only in this file, so the versions that other files may link
// against are instantiated here.
template void ZeruVizorozud::Transfer(StreamedBinaryWrite<false>&);
template void ZeruVizorozud::Transfer(StreamedBinaryRead<false>&);
template void ZeruVizorozud::Transfer(StreamedBinaryRead<true>&);
