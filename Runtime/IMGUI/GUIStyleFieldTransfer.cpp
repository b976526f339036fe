// The stored form of scripts' GUIStyle fields, handed to the script-field
// serializer of the scripting host (which cannot see the style).
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/Mono/Serialization/ScriptFieldGUIStyle.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/TextRendering/Font.h"

namespace
{
template <class V> void TransferStyle(void* style, V& transfer, const char* name, TransferMetaFlags flags)
{
    if (style != nullptr)
    {
        transfer.Transfer(*static_cast<GUIStyle*>(style), name, flags);
        return;
    }
    // The managed style has no record: its stored form is still read (or a
    // default one written), so that the fields after it stay in place.
    GUIStyle throwaway;
    transfer.Transfer(throwaway, name, flags);
}

void DescribeStyle(ProxyTransfer& transfer, const char* name, TransferMetaFlags flags)
{
    GUIStyle style;
    transfer.Transfer(style, name, flags);
}

const ScriptFieldGUIStyleTransfer s_Functions = {
    TransferStyle<StreamedBinaryRead<false>>,  TransferStyle<StreamedBinaryRead<true>>,
    TransferStyle<StreamedBinaryWrite<false>>, TransferStyle<SafeBinaryRead>,
    TransferStyle<RemapPPtrTransfer>,          DescribeStyle,
};
} // namespace

void InstallGUIStyleScriptFieldTransfer()
{
    SetScriptFieldGUIStyleTransfer(&s_Functions);
}
