// The stored form of a script's GUIStyle fields. The style lives in the GUI
// library above the scripting host, so the GUI hands the serializer one
// function per visitor; until it does, GUIStyle fields are not serialized.
#pragma once

#include "Runtime/Utilities/SerializationMetaFlags.h"

template <bool kSwap> class StreamedBinaryRead;
template <bool kSwap> class StreamedBinaryWrite;
class SafeBinaryRead;
class ProxyTransfer;
class RemapPPtrTransfer;

struct ScriptFieldGUIStyleTransfer
{
    // `style` is the native style behind the managed one (never null); the
    // function transfers it as the field `name` of the visitor.
    void (*streamedRead)(void* style, StreamedBinaryRead<false>& transfer, const char* name, TransferMetaFlags flags);
    void (*streamedReadSwapped)(void* style, StreamedBinaryRead<true>& transfer, const char* name, TransferMetaFlags flags);
    void (*streamedWrite)(void* style, StreamedBinaryWrite<false>& transfer, const char* name, TransferMetaFlags flags);
    void (*safeRead)(void* style, SafeBinaryRead& transfer, const char* name, TransferMetaFlags flags);
    void (*remap)(void* style, RemapPPtrTransfer& transfer, const char* name, TransferMetaFlags flags);
    // Describes the field's type tree (a default style).
    void (*describe)(ProxyTransfer& transfer, const char* name, TransferMetaFlags flags);
};

// Set once by the GUI before script classes are serialized (null removes it).
void SetScriptFieldGUIStyleTransfer(const ScriptFieldGUIStyleTransfer* transfer);
const ScriptFieldGUIStyleTransfer* GetScriptFieldGUIStyleTransfer();
