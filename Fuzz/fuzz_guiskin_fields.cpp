// Fuzzes a skin as it loads from data: the fields of a managed GUISkin (its
// font reference and its five GUIStyle fields) read by the script-field
// serializer of the real managed runtime, with the reader the first byte
// picks (streamed in either byte order, or by name against the skin class's
// type tree), then a button, a toggle, a label and a window's frame drawn
// with the styles read, on the recording device. References in the record
// name instance IDs (no file), so they may name any object.
//
// The runtime starts once, in LLVMFuzzerInitialize (before libFuzzer sets its
// signal handlers, so the runtime's own ones stay in front); the engine
// assembly and the core libraries come from <build>/Managed/Engine, found
// from this program's path (<build>/Fuzz/fuzz_guiskin_fields), through the
// game folder the build lays beside it. One skin object serves every input:
// its styles are put back to a new style's values before each read, so an
// input never sees what the one before it read.
#include <unistd.h>

#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <type_traits>

#include "Fuzz/FuzzGUIDraw.h"
#include "Fuzz/FuzzRecordRead.h"
#include "Fuzz/FuzzSupport.h"
#include "Runtime/Export/BindingsRegistration.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/IMGUI/GUIManager.h"
#include "Runtime/Mono/Bindings/BindingsFrame.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/Serialization/SerializationCommandQueue.h"
#include "Runtime/Mono/ZeruVizorozud.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/VirtualFileSystem/FileSystem.h"

namespace
{
RecordingGfxDevice* s_Device = nullptr;
TypeTree* s_Tree = nullptr;
ZeruVizorozud* s_Skin = nullptr;
// The native styles of the skin's fields (also what keeps them reachable for
// the leak checker, which does not look into the managed heap).
GUIStyle* s_Styles[5] = {};
const char* const kStyleGetters[5] = {"get_box", "get_button", "get_toggle", "get_label", "get_window"};

// The folder this program lies in.
std::string ProgramFolder()
{
    char path[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", path, sizeof(path) - 1);
    if (length <= 0)
        return std::string();
    return DeleteLastPathNameComponent(std::string(path, static_cast<size_t>(length)));
}

// The native style behind the skin's style property (the getter makes the
// style when the field is empty); null when the call fails.
GUIStyle* StyleOf(MonoObject* skin, const char* getter)
{
    ScriptingInvocation call(skin, getter);
    MonoException* exception = nullptr;
    MonoObject* style = call.HasMethod() ? call.Invoke(&exception) : nullptr;
    return style != nullptr ? ScriptingObjectWithIntPtrField<GUIStyle>(style).GetPtr() : nullptr;
}

bool FindStyles()
{
    for (int i = 0; i < 5; ++i)
        if ((s_Styles[i] = StyleOf(s_Skin->GetInstance(), kStyleGetters[i])) == nullptr)
            return false;
    return true;
}

bool StartRuntime()
{
    const std::string program = ProgramFolder();
    const std::string engine = AppendPathName(DeleteLastPathNameComponent(program), "Managed/Engine");
    // The game folder holds Managed/, a link to the engine's managed folder.
    FileSystem::SetCurrentDirectory(AppendPathName(program, "guiskin_fields_game"));
    InstallEngineBindings();
    if (!InitializeMonoFromMain({engine}, AppendPathName(program, "guiskin_fields_game/etc"), 0, nullptr, false))
    {
        std::fprintf(stderr, "fuzz_guiskin_fields: the managed runtime did not start from %s\n", engine.c_str());
        return false;
    }
    MonoManager* manager = static_cast<MonoManager*>(Object::Produce(CLASS_MonoManager, 0, kMemBaseObject, kCreateRegistered));
    manager->GetAssemblyNames() = {"OrvikEngine.dll"};
    manager->AwakeFromLoad(kDefaultAwakeFromLoad);
    if (GetCommonScriptingClasses().guiStyle == nullptr)
    {
        std::fprintf(stderr, "fuzz_guiskin_fields: the engine assembly did not load from %s\n", engine.c_str());
        return false;
    }
    return true;
}

bool Initialize()
{
    if (!InitializeFuzzEngine(kFuzzWithClasses) || !StartRuntime())
        return false;
    s_Device = new RecordingGfxDevice();
    SetGfxDevice(s_Device);
    SetRealGfxDevice(s_Device);
    // The GUI hands the serializer the stored form of a style.
    InitGUIManager();
    // An object references in the record may name (a texture of 8 × 8).
    Texture2D* texture = static_cast<Texture2D*>(Object::Produce(CLASS_Texture2D, 0, kMemBaseObject, kCreateRegistered));
    texture->InitTexture(8, 8, kTexFormatRGBA32);

    MonoClass* skinClass = GetMonoManager().GetMonoClass("GUISkin", "OrvikEngine");
    if (skinClass == nullptr)
        return false;
    s_Skin = static_cast<ZeruVizorozud*>(Object::Produce(CLASS_ZeruVizorozud, 0, kMemBaseObject, kCreateRegistered));
    s_Skin->SetClass(skinClass, nullptr);
    s_Skin->Reset();
    s_Skin->AwakeFromLoad(kDefaultAwakeFromLoad);
    if (s_Skin->GetInstance() == nullptr || !FindStyles())
        return false;

    // The skin class's type tree, for the readers by name.
    s_Tree = new TypeTree();
    ProxyTransfer proxy(*s_Tree, kNoTransferInstructionFlags, nullptr, 0);
    proxy.BeginTransfer("Base", "GUISkin", nullptr, kNoTransferFlags);
    proxy.SetScriptingObject(s_Skin->GetInstance(), scripting_class_instance_size(skinClass));
    TransferScriptingObject(proxy, s_Skin->GetInstance(), skinClass, s_Skin->GetScriptCache());
    proxy.EndTransfer();
    return true;
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    if (!Initialize())
    {
        std::fprintf(stderr, "fuzz_guiskin_fields: set-up failed\n");
        std::_Exit(1);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (s_Skin == nullptr || size < 1)
        return 0;
    for (GUIStyle* style : s_Styles)
        *style = GUIStyle();
    MonoObject* instance = s_Skin->GetInstance();
    MonoClass* klass = s_Skin->GetClass();
    MonoScriptCache* cache = s_Skin->GetScriptCache();
    const FuzzRecordReader reader = static_cast<FuzzRecordReader>(data[0] & 3);
    ReadFuzzedRecord(reader, *s_Tree, data + 1, size - 1,
                     [&](auto& read)
                     {
                         if constexpr (std::is_same_v<std::decay_t<decltype(read)>, SafeBinaryRead>)
                         {
                             SafeBinaryRead::ConversionFunction* converter = nullptr;
                             if (read.BeginTransfer("Base", "GUISkin", &converter, true) == 0)
                                 return;
                             TransferScriptingObject(read, instance, klass, cache);
                             read.EndTransfer();
                         }
                         else
                             TransferScriptingObject(read, instance, klass, cache);
                     });
    // The reads fill the styles the fields hold.
    if (!FindStyles())
        return 0;
    DrawWithFuzzedSkin({s_Styles[0], s_Styles[1], s_Styles[2], s_Styles[3], s_Styles[4]}, *s_Device);
    return 0;
}
