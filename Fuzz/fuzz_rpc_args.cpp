// Fuzzes the arguments of arriving remote procedure calls against the RPC
// methods of the multiplayer tests' script in the real managed runtime: byte
// 0 picks the method, the rest is its argument stream. A call whose
// arguments do not decode must invoke nothing, and what a method is handed
// never holds more array elements than the stream had bytes (strings: bits).
// The runtime starts from rpc_args_game beside the program (its Managed/ a
// link to the network tests' managed folder).
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

#include "External/RakNet/BitStream.h"
#include "Fuzz/FuzzSupport.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/GameCode/BehaviourManager.h"
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/ZeruVizorozud.h"
#include "Runtime/Network/RPCArguments.h"
#include "Runtime/Scripting/Backend/ScriptingBackendApi.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/VirtualFileSystem/FileSystem.h"

namespace
{
// Filled once by Initialize and shared by every input. s_Methods is not empty once set-up has
// succeeded, which the modulo in LLVMFuzzerTestOneInput depends on.
ZeruVizorozud* s_Script = nullptr;
MonoClass* s_Class = nullptr;
std::vector<ScriptingMethodMono> s_Methods;

std::string ProgramFolder()
{
    char path[PATH_MAX];
    // readlink writes no terminating zero, so the string is built from the returned length. A
    // failed or empty read gives an empty folder name.
    const ssize_t length = readlink("/proc/self/exe", path, sizeof(path) - 1);
    if (length <= 0)
        return std::string();
    return DeleteLastPathNameComponent(std::string(path, static_cast<size_t>(length)));
}

// Both checks in LLVMFuzzerTestOneInput treat this text as the work of the current call, so
// nothing may stay in it from an earlier input. A null result counts as an empty log.
std::string TakeLog()
{
    MonoObject* text = CallStaticMonoMethod(s_Class, "Take");
    return text ? scripting_cpp_string_for(reinterpret_cast<MonoString*>(text)) : std::string();
}

// Runs once, before any input. The order matters: runtime, then assemblies, then the script's
// class, then a component holding an instance of it. Any false ends the process in
// LLVMFuzzerInitialize.
bool Initialize()
{
    if (!InitializeFuzzEngine(kFuzzWithClasses))
        return false;
    const std::string game = AppendPathName(ProgramFolder(), "rpc_args_game");
    FileSystem::SetCurrentDirectory(game);
    if (!InitializeMonoFromMain({AppendPathName(game, "Managed")}, AppendPathName(game, "etc"), 0, nullptr, false))
    {
        std::fprintf(stderr, "fuzz_rpc_args: the managed runtime did not start from %s\n", game.c_str());
        return false;
    }
    MonoManager* manager = static_cast<MonoManager*>(Object::Produce(CLASS_MonoManager, 0, kMemBaseObject, kCreateRegistered));
    // The names have to be in place before the manager wakes, because the class lookups that
    // follow need these assemblies.
    manager->GetAssemblyNames() = {"OrvikEngine.dll", "OrvikEditor.dll", "Assembly-CSharp.dll"};
    manager->AwakeFromLoad(kDefaultAwakeFromLoad);
    s_Class = manager->GetMonoClassWithAssemblyName("RPCReceiver", "", "Assembly-CSharp.dll");
    MonoClass* rpc = GetCommonScriptingClasses().rpc;
    if (s_Class == nullptr || rpc == nullptr)
    {
        std::fprintf(stderr, "fuzz_rpc_args: the test script did not load from %s\n", game.c_str());
        return false;
    }
    CreateInstanceBehaviourManager();
    CreateInstanceFixedBehaviourManager();
    CreateInstanceLateBehaviourManager();
    Orvik::GameObject& go = *static_cast<Orvik::GameObject*>(Object::Produce(CLASS_GameObject, 0, kMemBaseObject, kCreateRegistered));
    go.Reset();
    go.AwakeFromLoad(kDefaultAwakeFromLoad);
    MonoScript* script = static_cast<MonoScript*>(Object::Produce(CLASS_MonoScript, 0, kMemBaseObject, kCreateRegistered));
    script->InitializeAndRegisterScript("", "RPCReceiver", "", "Assembly-CSharp.dll", false);
    script->AwakeFromLoad(kAwakeCreatedFromCode);
    s_Script = static_cast<ZeruVizorozud*>(Object::Produce(CLASS_ZeruVizorozud, 0, kMemBaseObject, kCreateRegistered));
    s_Script->Reset();
    s_Script->SetScript(script, nullptr);
    go.AddComponentInternal(s_Script);
    s_Script->AwakeFromLoad(kAwakeCreatedFromCode);
    // Without a managed instance there is nothing to call the methods on, so this fails at set-up
    // and not on each input.
    if (s_Script->GetInstance() == nullptr)
        return false;
    // Only instance methods carrying the RPC attribute are kept. Their order decides which method
    // a first byte selects, so adding or moving methods in the script changes what a saved input
    // calls.
    dynamic_array<ScriptingMethodMono> methods;
    scripting_class_get_methods(s_Class, methods);
    for (const ScriptingMethodMono& method : methods)
        if (method.isInstance && scripting_method_has_attribute(method, rpc))
            s_Methods.push_back(method);
    return !s_Methods.empty();
}

// The largest element count the log shows ("[a,b,...]" lists).
size_t LargestList(const std::string& log)
{
    size_t largest = 0;
    for (size_t open = log.find('['); open != std::string::npos; open = log.find('[', open + 1))
    {
        const size_t close = log.find(']', open);
        // A bracket that is never closed ends the scan, and the lists counted so far still stand.
        if (close == std::string::npos)
            break;
        // Elements are one more than the commas, except in an empty list: "[]" gives 0, "[7]"
        // gives 1 and "[1,2,3]" gives 1 + 2 = 3.
        size_t count = close > open + 1 ? 1 : 0;
        for (size_t i = open + 1; i < close; ++i)
            count += log[i] == ',';
        largest = std::max(largest, count);
    }
    return largest;
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    if (!Initialize())
    {
        std::fprintf(stderr, "fuzz_rpc_args: set-up failed\n");
        // Leaves without running exit handlers or static destructors, so a half-started runtime is
        // not torn down.
        std::_Exit(1);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    // With 5 methods, a first byte of 7 picks index 2. An input of one byte is still used: its
    // method gets an empty stream.
    ScriptingMethodMono method = s_Methods[data[0] % s_Methods.size()];
    RakNet::BitStream stream(data + 1, unsigned(size - 1));
    // The view ID and the other call values are the same for every input, so the outcome depends
    // on the input bytes alone.
    NetworkViewID id;
    id.SetSceneID(1);
    const bool invoked = UnpackAndInvokeRPCMethod(*s_Script, method, stream, 1, id, 1000, s_Script);
    // Taken whether or not the call was made, since a refused call is judged by its log being
    // empty.
    const std::string log = TakeLog();
    if (!invoked && !log.empty())
    {
        std::fprintf(stderr, "fuzz_rpc_args: '%s' ran after its arguments failed to decode: %s\n", scripting_method_get_name(method),
                     log.c_str());
        std::abort();
    }
    // The limit is one element per bit of the stream, for every list. A 5-byte input has 4 stream
    // bytes, so 32 elements pass and 33 abort; a 1-byte input allows only empty lists.
    if (LargestList(log) > (size - 1) * 8)
    {
        std::fprintf(stderr, "fuzz_rpc_args: '%s' was handed more elements than the stream holds: %s\n", scripting_method_get_name(method),
                     log.c_str());
        std::abort();
    }
    return 0;
}
