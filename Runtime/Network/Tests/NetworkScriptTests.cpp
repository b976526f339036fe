// Scripts on network views with the real managed runtime, started once for
// these tests from the test scripts' game folder: remote procedure calls
// between a server and a client over real peers on 127.0.0.1, the checks of
// their arguments, the decoding of received ones, and a script's own state.
#include <algorithm>
#include <functional>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

#include "External/RakNet/PeerInterface.h"
#include "External/RakNet/StringCompressor.h"
#include "Runtime/BaseClasses/ClassRegistrationFunctions.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/GameCode/BehaviourManager.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Settings/TimeManager.h"
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/ZeruVizorozud.h"
#include "Runtime/Network/BitstreamPacker.h"
#include "Runtime/Network/NetworkManager.h"
#include "Runtime/Network/NetworkUtility.h"
#include "Runtime/Network/NetworkView.h"
#include "Runtime/Network/RPCArguments.h"
#include "Runtime/Scripting/Backend/ScriptingBackendApi.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/VirtualFileSystem/FileSystem.h"
#include "Testing/ChildProcess.h"
#include "Testing/EngineClasses.h"
#include "Testing/LogCapture.h"
#include "Testing/TestFiles.h"
#include "Testing/TestSupport.h"
#include "Testing/TransferTestSupport.h"

using Orvik::GameObject;

namespace
{
// Every class the fixtures produce by class ID has to be registered before its first Produce call.
// The object model comes first, then the managers and script classes built on it. SetUpTestSuite
// hands this function to RegisterEngineClassesOnce.
void RegisterScriptTestClasses()
{
    RegisterObjectModelClasses();
    RegisterClass_TimeManager();
    RegisterClass_InputManager();
    RegisterClass_NetworkManager();
    RegisterClass_NetworkView();
    RegisterClass_ZeruVizorozud();
    RegisterClass_MonoScript();
    RegisterClass_MonoManager();
}

// Set by the last statement of StartMonoOnce. A failing ASSERT there leaves that function but not
// its caller, so the flag stays false and the ASSERT in SetUp then stops each test before it
// touches the runtime.
bool s_MonoStarted = false;

// Both fixtures reach this through the SetUpTestSuite they share, so it can be entered more than
// once per process. The runtime stays up between suites, and TearDownTestSuite releases the
// behaviour managers but leaves the runtime alone.
void StartMonoOnce()
{
    if (s_MonoStarted)
        return;
    const std::string data = MakeTempFolder(GetTestHome(), "network-scripts");
    const std::string managed = GetTestPath("ORVIK_NETWORK_TEST_MANAGED");
    // The link makes the test assemblies appear as the Managed folder of a new game folder without
    // copying them. symlink fails if the name is already there, so the game folder has to be a
    // fresh one.
    ASSERT_EQ(0, symlink(managed.c_str(), (data + "/Managed").c_str()));
    FileSystem::SetCurrentDirectory(data);
    ASSERT_TRUE(InitializeMonoFromMain({data + "/Managed"}, data + "/Contents/Data/Managed/etc", 0, nullptr, false));
    MonoManager* mono = static_cast<MonoManager*>(Object::Produce(CLASS_MonoManager, 0, kMemBaseObject, kCreateRegistered));
    // The engine and editor slots come first; there is no editor assembly.
    mono->GetAssemblyNames() = {"OrvikEngine.dll", "OrvikEditor.dll", "Assembly-CSharp.dll"};
    mono->AwakeFromLoad(kDefaultAwakeFromLoad);
    s_MonoStarted = true;
}

// Looks in the third assembly named in StartMonoOnce. The name here and the one in that list have
// to stay the same, or no script class is found.
MonoClass* ScriptClass(const char* name)
{
    return GetMonoManager().GetMonoClassWithAssemblyName(name, "", "Assembly-CSharp.dll");
}

// What the scripts' calls wrote since the last time.
std::string TakeLog()
{
    // The log is static state of the managed RPCReceiver class, so all managers of this process
    // share it: a server's lines and its clients' lines land in one text. A null result becomes
    // "<no log>", which keeps a failed call from passing as an empty log where a test expects "".
    MonoObject* text = CallStaticMonoMethod(ScriptClass("RPCReceiver"), "Take");
    return text ? scripting_cpp_string_for(reinterpret_cast<MonoString*>(text)) : std::string("<no log>");
}

// The arguments of one of the scripts' cases.
MonoArray* Args(const char* which)
{
    // The name selects the values inside the managed script, so the numbers are not visible here:
    // "int" stands for the -7 that the tests expect back as "TakeInt -7".
    void* args[] = {scripting_string_new(which)};
    return reinterpret_cast<MonoArray*>(CallStaticMonoMethod(ScriptClass("RPCReceiver"), "Args", args));
}

// Managed view IDs have no public constructor: the arguments are boxed here.
MonoArray* ViewIDArgs(const std::vector<NetworkViewID>& ids, bool asArray)
{
    const CommonScriptingClasses& common = GetCommonScriptingClasses();
    // The outer array is the argument list, with one object slot per parameter. It has one slot in
    // both forms, because an array of view IDs is still a single argument.
    MonoArray* args = scripting_array_new(common.systemObject, sizeof(void*), 1);
    MonoObject* value;
    if (asArray)
    {
        // The elements are view IDs stored in place, not references, so they are written directly
        // into the array's memory. This needs the managed type to have the same size and layout as
        // the native NetworkViewID.
        MonoArray* array = scripting_array_new(common.networkViewID, sizeof(NetworkViewID), ids.size());
        for (size_t i = 0; i < ids.size(); ++i)
            *static_cast<NetworkViewID*>(scripting_array_element_ptr(array, int(i), sizeof(NetworkViewID))) = ids[i];
        value = reinterpret_cast<MonoObject*>(array);
    }
    else
    {
        // The single form reads the first ID without a check, so `ids` must not be empty when
        // `asArray` is false. The array form accepts an empty list.
        NetworkViewID id = ids[0];
        value = scripting_value_box(common.networkViewID, &id);
    }
    scripting_array_set_reference(args, 0, value);
    return args;
}

NetworkViewID Scene(uint32_t id)
{
    NetworkViewID v;
    v.SetSceneID(id);
    return v;
}

// Runs a server and its clients as several NetworkManagers in one process and on one thread.
// Engine code finds its manager through the context, so a test has to call Use before it acts for
// a peer. Pump and JoinedClient both leave the server as the current manager, and a client must be
// chosen again after them.
class NetworkScriptTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        RegisterEngineClassesOnce(RegisterScriptTestClasses);
        // The handler pointer tells whether an earlier suite has already set up messages. The
        // order matters: identifiers first, then the classes that refer to them, then the handlers
        // built from both.
        if (GameObject::GetMessageHandlerPtr() == nullptr)
        {
            GameObject::InitializeMessageIdentifiers();
            Object::CallInitializeClass();
            GameObject::InitializeMessageHandlers();
        }
        NetworkView::InitializeClass();
        StartMonoOnce();
        CreateInstanceBehaviourManager();
        CreateInstanceFixedBehaviourManager();
        CreateInstanceLateBehaviourManager();
    }
    static void TearDownTestSuite()
    {
        ReleaseInstanceBehaviourManager();
        ReleaseInstanceFixedBehaviourManager();
        ReleaseInstanceLateBehaviourManager();
    }
    void SetUp() override
    {
        ASSERT_TRUE(s_MonoStarted);
        RakNet::PeerInterface::SetDefaultBindAddress("127.0.0.1");
        // This is a plain manager until a test calls InitializeServer; tests that merely pack or
        // unpack arguments never open a connection. It is made current at once, so views created
        // before any other switch belong to it.
        m_Server = ProduceObject<NetworkManager>();
        Use(m_Server);
        // Throws away lines left by an earlier test, as the managed log outlives the fixture.
        TakeLog();
    }
    void TearDown() override
    {
        // Objects go before the managers, because views sit in a manager's list. The reverse order
        // removes components before the game object that was tracked ahead of them. Looking each
        // one up by ID skips an object that has already gone, where a stored pointer would dangle.
        for (auto i = m_Objects.rbegin(); i != m_Objects.rend(); ++i)
            if (Object* object = Object::IDToPointer(*i))
                delete_object_internal(object);
        for (NetworkManager* client : m_Clients)
        {
            // Each client is current during its own cleanup, so whatever the cleanup looks up
            // through the context is that client and not another peer.
            Use(client);
            client->MainThreadCleanup();
            DestroySingleObject(client);
        }
        Use(m_Server);
        m_Server->MainThreadCleanup();
        // Cleared before the server is destroyed, so the context never holds a pointer to a
        // deleted manager.
        SetManagerPtrInContext(ManagerContext::kNetworkManager, nullptr);
        DestroySingleObject(m_Server);
    }
    static void Use(NetworkManager* manager) { SetManagerPtrInContext(ManagerContext::kNetworkManager, manager); }

    // Hands the object over to TearDown and returns the same pointer, so that a call can be
    // wrapped around a Produce call inside a cast. Anything produced without it has to be deleted
    // in some other way.
    Object* Track(Object* object)
    {
        m_Objects.push_back(object->GetInstanceID());
        return object;
    }
    // Makes a new MonoScript on each call, even for a class name used before. The reference stays
    // valid until TearDown, which deletes the script with the other tracked objects.
    MonoScript& Script(const char* className)
    {
        MonoScript& script = *static_cast<MonoScript*>(Track(ProduceObject<MonoScript>()));
        script.InitializeAndRegisterScript("", className, "", "Assembly-CSharp.dll", false);
        script.AwakeFromLoad(kAwakeCreatedFromCode);
        return script;
    }
    // A game object with a transform, a network view of the scene ID on the
    // current manager and the scripts, in order.
    NetworkView& ViewWithScripts(uint32_t sceneID, const std::vector<const char*>& scripts)
    {
        // The order of adding fixes the component indices: the transform is 0, the view is 1 and
        // the scripts start at 2. Other code here relies on it, for example GetComponentAtIndex(2)
        // for the first script. The game object is left inactive.
        GameObject& go = *static_cast<GameObject*>(Track(Object::Produce(CLASS_GameObject, 0, kMemBaseObject, kCreateRegistered)));
        go.Reset();
        go.AwakeFromLoad(kAwakeCreatedFromCode);
        Transform& t = *static_cast<Transform*>(Track(Object::Produce(CLASS_Transform, 0, kMemBaseObject, kCreateRegistered)));
        t.Reset();
        go.AddComponentInternal(&t);
        NetworkView& view = *static_cast<NetworkView*>(Track(ProduceAndAddComponent(go, CLASS_NetworkView, nullptr)));
        view.Reset();
        view.AwakeFromLoad(kDefaultAwakeFromLoad);
        for (const char* name : scripts)
        {
            ZeruVizorozud& behaviour =
                *static_cast<ZeruVizorozud*>(Track(Object::Produce(CLASS_ZeruVizorozud, 0, kMemBaseObject, kCreateRegistered)));
            behaviour.Reset();
            behaviour.SetScript(&Script(name), nullptr);
            go.AddComponentInternal(&behaviour);
            behaviour.AwakeFromLoad(kAwakeCreatedFromCode);
        }
        // Puts the view in the list of whichever manager Use chose last, so the caller must switch
        // first. Two peers get matching views by calling this once under each manager with the
        // same scene ID; calls then find their target by that ID.
        view.AddToManager();
        view.SetViewID(Scene(sceneID));
        return view;
    }
    // The client joins the list before the wait, since Pump updates just the managers it finds
    // there. The checks are EXPECT because gtest's ASSERT macros cannot be used in a function that
    // returns a value; after a failure the caller still gets the client.
    NetworkManager* JoinedClient()
    {
        NetworkManager* client = ProduceObject<NetworkManager>();
        m_Clients.push_back(client);
        Use(client);
        EXPECT_EQ(client->Connect("127.0.0.1", m_Server->GetPort(), 0, std::string()), 0);
        Use(m_Server);
        EXPECT_TRUE(Pump([&] { return client->IsClient(); }));
        return client;
    }
    // Updates the server and then each client in turn until `done` holds, for at most 5000 ms. At
    // least one full round runs before the first check, and `done` is asked before the deadline,
    // so success in the last round counts. The server is current when `done` runs and when this
    // returns.
    bool Pump(const std::function<bool()>& done)
    {
        const RakNet::Time end = RakNet::GetTime() + 5000;
        for (;;)
        {
            Use(m_Server);
            m_Server->NetworkUpdate();
            for (NetworkManager* client : m_Clients)
            {
                Use(client);
                client->NetworkUpdate();
            }
            Use(m_Server);
            if (done())
                return true;
            if (RakNet::GetTime() >= end)
                return false;
            RakNet::RakSleep(1);
        }
    }
    // Pumps until the scripts have written `lines` lines; all of them.
    std::string PumpLog(size_t lines)
    {
        // TakeLog empties the managed log on each round, so the pieces are joined here. The result
        // of Pump is ignored: on a timeout the caller gets what did arrive and its comparison
        // shows what is absent. More lines than asked for can come back if one round brings
        // several.
        std::string log;
        Pump(
            [&]
            {
                log += TakeLog();
                return size_t(std::count(log.begin(), log.end(), '\n')) >= lines;
            });
        return log;
    }

    NetworkManager* m_Server = nullptr;
    std::vector<NetworkManager*> m_Clients;
    std::vector<int> m_Objects;
};
} // namespace

TEST_F(NetworkScriptTest, EverySupportedTypeTravelsToTheServersScript)
{
    // Port 0 leaves the choice of a free port to the system, so runs side by side do not collide.
    // Clients read the real one from GetPort.
    ASSERT_EQ(m_Server->InitializeServer(4, 0, false), 0);
    ViewWithScripts(1, {"RPCReceiver"});
    NetworkManager* client = JoinedClient();
    Use(client);
    NetworkView& caller = ViewWithScripts(1, {"RPCReceiver"});
    // Each row gives the method, the case name for Args and the line the script should write.
    // "noints" is an array of length zero, which must arrive as an empty array. TakeInfo is sent
    // with one argument, and its message information is filled in on the receiving side: sender 1
    // and the view's own ID.
    struct Case
    {
        const char* rpc;
        const char* args;
        const char* arrives;
    } cases[] = {
        {"TakeBool", "bool", "TakeBool True"},
        {"TakeInt", "int", "TakeInt -7"},
        {"TakeFloat", "float", "TakeFloat 2.5"},
        {"TakeString", "string", "TakeString h\xc3\xa9llo"},
        {"TakePlayer", "player", "TakePlayer 3"},
        {"TakeVector", "vector", "TakeVector 1 2 3"},
        {"TakeRotation", "rotation", "TakeRotation 0 0 0.6 0.8"},
        {"TakeInts", "ints", "TakeInts [1,-2,3]"},
        {"TakeInts", "noints", "TakeInts []"},
        {"TakeBytes", "bytes", "TakeBytes [0,255]"},
        {"TakeBools", "bools", "TakeBools [1,0,1]"},
        {"TakeFloats", "floats", "TakeFloats [0.5,-1]"},
        {"TakeStrings", "strings", "TakeStrings ['a','','\xc3\xbc']"},
        {"TakeVectors", "vectors", "TakeVectors [1 2 3,-4 5 6]"},
        {"TakeRotations", "rotations", "TakeRotations [0 0 0 1]"},
        {"TakePlayers", "players", "TakePlayers [1,2]"},
        {"IntAndFloat", "intandfloat", "IntAndFloat 4 0.25"},
        {"TakeInfo", "int", "TakeInfo -7 sender 1 view 0 1 scene stamped True"},
    };
    std::string expected;
    // The expected text grows in call order and is compared as a whole, so this also checks that
    // the calls arrive in the order they were made.
    for (const Case& c : cases)
    {
        caller.RPCCall(c.rpc, kRPCToServer, Args(c.args));
        expected += std::string(c.arrives) + "\n";
    }
    NetworkViewID allocated;
    // Neither 9 nor 77 belongs to a view here, as the IDs travel as plain values. Mixing both
    // kinds in one array shows that the scene or allocated kind travels with each number.
    allocated.SetAllocatedID(77);
    caller.RPCCall("TakeViewID", kRPCToServer, ViewIDArgs({Scene(9)}, false));
    caller.RPCCall("TakeViewIDs", kRPCToServer, ViewIDArgs({Scene(9), allocated}, true));
    expected += "TakeViewID 0 9 scene\nTakeViewIDs [0 9 scene,0 77 allocated]\n";
    Use(m_Server);
    // The caller ran nothing itself: every line is the server's.
    EXPECT_EQ(PumpLog(std::size(cases) + 2), expected);
}

TEST_F(NetworkScriptTest, CallsToAllRunOnTheCallerFirstAndCallsToOnePlayerPassThroughTheServer)
{
    ASSERT_EQ(m_Server->InitializeServer(4, 0, false), 0);
    NetworkView& onServer = ViewWithScripts(1, {"RPCReceiver"});
    NetworkManager* first = JoinedClient();
    Use(first);
    NetworkView& caller = ViewWithScripts(1, {"RPCReceiver"});
    NetworkManager* second = JoinedClient();
    Use(second);
    // The second client has another script class whose lines start with "SecondReceiver.". In a
    // log shared by all peers, that prefix tells its lines from those of the server and the first
    // client.
    ViewWithScripts(1, {"SecondReceiver"});

    Use(first);
    caller.RPCCall("TakeInt", kRPCToAll, Args("int"));
    EXPECT_EQ(TakeLog(), "TakeInt -7\n"); // at once, before anything is sent
    Use(m_Server);
    // The caller's own line was taken out just above, so two are left to wait for: one from the
    // server and one from the second client. Their order is not checked.
    const std::string all = PumpLog(2);
    EXPECT_NE(all.find("TakeInt -7\n"), std::string::npos) << all;
    EXPECT_NE(all.find("SecondReceiver.TakeInt -7\n"), std::string::npos) << all;

    // The first client does not know the second: the server passes it on.
    Use(first);
    caller.RPCCallSpecificTarget("TakeInt", second->GetPlayerID(), Args("int"));
    Use(m_Server);
    EXPECT_EQ(PumpLog(1), "SecondReceiver.TakeInt -7\n");

    // On the server an unknown player is an error, and nothing is sent.
    LogCapture log;
    onServer.RPCCallSpecificTarget("TakeInt", 99, Args("int"));
    EXPECT_EQ(log.Count("Can't send RPC function because the target is not connected to the server."), 1);
    // The target is the first client, whose script writes the line without a prefix. Comparing the
    // whole log also shows that the refused call above left nothing behind.
    onServer.RPCCallSpecificTarget("TakeInt", first->GetPlayerID(), Args("int"));
    EXPECT_EQ(PumpLog(1), "TakeInt -7\n");
}

TEST_F(NetworkScriptTest, ArgumentsThatDoNotFitTheDeclarationAreRefusedBeforeAnythingIsWritten)
{
    // No server is started, because packing checks the arguments against the script's declaration
    // and needs no connection.
    NetworkView& view = ViewWithScripts(1, {"RPCReceiver"});
    struct Case
    {
        const char* rpc;
        const char* args;
        // Some rows hold just a part of the message, such as the end of the TakeDoubles one, so
        // they rely on Count finding a text inside a logged line.
        const char* error;
    } cases[] = {
        {"TakeFloat", "int",
         "Sending RPC failed because 'TakeFloat' parameter 0 didn't match the RPC declaration. Expected 'System.Single' "
         "but got 'System.Int32'"},
        {"TakeInfo", "info", "Sending RPC failed because 'TakeInfo' parameter 1 (OrvikEngine.NetworkMessageInfo) is not supported."},
        {"TakeInt", "three",
         "Sending RPC 'TakeInt' failed because the number of supplied parameters doesn't match the rpc declaration. "
         "Expected 1 but got 3 parameters."},
        {"IntAndFloat", "int",
         "Sending RPC 'IntAndFloat' failed because the number of supplied parameters doesn't match the RPC "
         "declaration. Expected 2 but got 1 parameters."},
        {"TakeString", "nullstring", "Sending RPC failed because 'TakeString' parameter 0 was null"},
        {"TakeStrings", "nullelement", "Sending RPC failed because 'TakeStrings' parameter 0 was null"},
        {"TakeDoubles", "doubles", "parameter 0 (System.Double[]) is not supported."},
        {"NotCallable", "int", "RPC call failed because the function 'NotCallable' in 'RPCReceiver' does not have the RPC attribute."},
        {"Missing", "int", "RPC call failed because the function 'Missing' does not exist in the any script attached to"},
    };
    // The second round finds every method where the first left it.
    for (int round = 0; round < 2; ++round)
        for (const Case& c : cases)
        {
            // A new stream and a new capture for each case tie the results to one call: exactly
            // one error, and zero bits used. Zero bits means that all arguments are checked before
            // the first is written, so a caller never holds a half-written message.
            RakNet::BitStream stream;
            LogCapture log;
            EXPECT_FALSE(PackRPCParameters(view.GetGameObject(), c.rpc, stream, Args(c.args), &view)) << c.rpc << " round " << round;
            EXPECT_EQ(log.Count(c.error), 1) << c.rpc << ": " << testing::PrintToString(log.Lines());
            EXPECT_EQ(stream.GetNumberOfBitsUsed(), 0u) << c.rpc;
        }
    // A trailing message information takes one argument fewer, and costs nothing.
    RakNet::BitStream withInfo, plain;
    EXPECT_TRUE(PackRPCParameters(view.GetGameObject(), "TakeInfo", withInfo, Args("int"), &view));
    EXPECT_TRUE(PackRPCParameters(view.GetGameObject(), "TakeInt", plain, Args("int"), &view));
    // Equal sizes show that the message information is not part of the stream. The receiver builds
    // it from the sender, view ID and time that are passed to UnpackAndInvokeRPCMethod.
    EXPECT_EQ(withInfo.GetNumberOfBitsUsed(), plain.GetNumberOfBitsUsed());
}

TEST_F(NetworkScriptTest, TwoScriptsWithTheCallAreWrittenOnceAndOnlyTheFirstCleanOneRuns)
{
    NetworkView& both = ViewWithScripts(1, {"RPCReceiver", "SecondReceiver"});
    NetworkView& one = ViewWithScripts(2, {"SecondReceiver"});
    NetworkView& throwing = ViewWithScripts(3, {"ThrowingReceiver", "SecondReceiver"});
    RakNet::BitStream twice, once;
    ASSERT_TRUE(PackRPCParameters(both.GetGameObject(), "TakeInt", twice, Args("int"), &both));
    ASSERT_TRUE(PackRPCParameters(one.GetGameObject(), "TakeInt", once, Args("int"), &one));
    // Two matching scripts on one object need as many bits as one, so the arguments are packed
    // once per call and not once per script.
    EXPECT_EQ(twice.GetNumberOfBitsUsed(), once.GetNumberOfBitsUsed());

    EXPECT_TRUE(UnpackAndInvokeRPCMethod(both.GetGameObject(), "TakeInt", twice, 1, both.GetViewID(), 1000, &both));
    EXPECT_EQ(TakeLog(), "TakeInt -7\n");
    // A script whose call throws lets the next one run, from the same position.
    LogCapture log;
    // Reuses the stream packed for another view, as the packed arguments do not name a view. Both
    // scripts read -7 from it, so the read position goes back after the first one throws;
    // otherwise the second would start at the end of the data.
    EXPECT_TRUE(UnpackAndInvokeRPCMethod(throwing.GetGameObject(), "TakeInt", once, 1, throwing.GetViewID(), 1000, &throwing));
    EXPECT_EQ(TakeLog(), "ThrowingReceiver.TakeInt -7\nSecondReceiver.TakeInt -7\n");
    EXPECT_EQ(log.Count("refused"), 1);
}

TEST_F(NetworkScriptTest, ReceivedArgumentsThatDoNotDecodeInvokeNothing)
{
    NetworkView& view = ViewWithScripts(1, {"RPCReceiver"});
    // Builds an array argument by hand: a 32-bit count followed by raw bytes. The count and the
    // bytes are independent, so a case can claim more elements than it carries.
    auto counted = [](uint32_t count, std::vector<uint8_t> bytes)
    {
        RakNet::BitStream s;
        s.Write(count);
        for (uint8_t b : bytes)
            s.Write(b);
        return s;
    };
    // Claims two strings but holds one good string and then a bare length of 9. Decoding succeeds
    // for the first element and fails on the second, so this checks that a partly decoded array is
    // not passed on.
    RakNet::BitStream badString;
    badString.Write(uint32_t(2));
    RakNet::StringCompressor::EncodeString("a", 4096, &badString);
    badString.Write(uint16_t(9)); // a length with nothing behind it
    // Each row runs out of data in a different way. In the second, three ints need 12 bytes but 8
    // follow; in the first, the count is the largest 32-bit value with 4 bytes behind it. The last
    // has no data for a single int.
    struct Case
    {
        const char* rpc;
        RakNet::BitStream stream;
    } cases[] = {
        {"TakeInts", counted(0xFFFFFFFFu, {1, 2, 3, 4})},
        {"TakeInts", counted(3, {1, 0, 0, 0, 2, 0, 0, 0})},
        {"TakeBytes", counted(0x40000001u, {})},
        {"TakeStrings", counted(1000, {0})},
        {"TakeStrings", std::move(badString)},
        {"TakeInt", RakNet::BitStream()},
    };
    // Taken by non-const reference because reading moves the position inside the stream.
    for (Case& c : cases)
    {
        LogCapture log;
        EXPECT_FALSE(UnpackAndInvokeRPCMethod(view.GetGameObject(), c.rpc, c.stream, 1, view.GetViewID(), 0, &view)) << c.rpc;
        EXPECT_EQ(log.Count("Failed to invoke arriving RPC method because the parameters didn't match the function declaration. '" +
                            std::string(c.rpc) + "' of 'RPCReceiver'."),
                  1)
            << c.rpc;
        // An empty log shows that the script was not called at all, not even with default values
        // in place of the ones that failed.
        EXPECT_EQ(TakeLog(), "") << c.rpc;
    }
    // Any non-zero byte of a bool array arrives as true.
    RakNet::BitStream bools = counted(3, {0x7F, 0, 1});
    EXPECT_TRUE(UnpackAndInvokeRPCMethod(view.GetGameObject(), "TakeBools", bools, 1, view.GetViewID(), 0, &view));
    EXPECT_EQ(TakeLog(), "TakeBools [1,0,1]\n");
}

TEST_F(NetworkScriptTest, AStringPastTheLimitIsReportedAndArrivesCut)
{
    NetworkView& view = ViewWithScripts(1, {"RPCReceiver"});
    RakNet::BitStream stream;
    LogCapture log;
    // Unlike a wrong type or a null, a string that is too long does not make packing fail. The
    // error is logged, the call goes on, and the receiver gets 4095 characters, one fewer than the
    // limit named in the message.
    ASSERT_TRUE(PackRPCParameters(view.GetGameObject(), "TakeString", stream, Args("longstring"), &view));
    EXPECT_EQ(log.Count("Strings sent via RPC calls may not be larger than 4096 UTF8 characters"), 1);
    EXPECT_TRUE(UnpackAndInvokeRPCMethod(view.GetGameObject(), "TakeString", stream, 1, view.GetViewID(), 0, &view));
    EXPECT_EQ(TakeLog(), "TakeString length 4095\n");
}

TEST_F(NetworkScriptTest, AScriptsOwnStateIsItsCallbacksAndAKeptStreamReachesNoPacker)
{
    NetworkView& view = ViewWithScripts(4, {"RPCReceiver"});
    // Index 2 is the first script, after the transform and the view that ViewWithScripts adds
    // ahead of it.
    Orvik::Component& script = view.GetGameObject().GetComponentAtIndex(2);
    view.SetObserved(&script);
    view.SetStateSynchronization(NetworkView::kUnreliable);
    view.GetGameObject().Activate();
    // Drops anything the scripts wrote while the object was activated, so the next comparison sees
    // the callback alone.
    TakeLog();

    RakNet::BitStream stream;
    EXPECT_FALSE(view.Pack(stream, nullptr, nullptr, 0, kNetMsgStateUpdate)); // it writes nothing
    // While sending there is no sender and no arrival time, and the script sees -1 for both.
    EXPECT_EQ(TakeLog(), "OnSerializeNetworkView sender -1 view 0 4 scene time -1\n");
    // The script has kept the managed stream object it was given in the callback. Its native
    // pointer has to be null once Pack returns, because the packer behind it lasts no longer than
    // the call; a script using the kept object later would otherwise reach freed memory.
    MonoObject* kept = CallStaticMonoMethod(ScriptClass("RPCReceiver"), "Kept");
    ASSERT_NE(kept, nullptr);
    MonoClassField* pointer = scripting_class_get_field_from_name(scripting_object_get_class(kept), "m_Ptr");
    ASSERT_NE(pointer, nullptr);
    // The field's offset counts from the start of the managed object, header included, so it is
    // added to the object pointer itself.
    EXPECT_EQ(*reinterpret_cast<void**>(reinterpret_cast<char*>(kept) + scripting_field_get_offset(pointer)), nullptr);

    // Received, the script is told the sender and time.
    NetworkMessageInfo info;
    info.sender = 2;
    info.timestamp = 1.5;
    info.viewID = view.GetViewID();
    RakNet::BitStream empty;
    // The stream is empty, yet the callback still runs, with the sender and time taken from
    // `info`. For a script as the observed component, the callback decides what is read.
    view.Unpack(empty, info, kNetMsgStateUpdate);
    EXPECT_EQ(TakeLog(), "OnSerializeNetworkView sender 2 view 0 4 scene time 1.5\n");
    view.GetGameObject().Deactivate(Orvik::kDeactivateNormal);
}

namespace
{
// A destroy request together with the manager that was current when it was made. Peers share one
// process, so this is how a test tells whose request it was.
struct DestroyRequest
{
    NetworkManager* on;
    int object;
};
std::vector<DestroyRequest> s_Destroyed;

// Takes the place of the engine's delayed destroy and deletes nothing. The objects stay alive
// after a network destroy, so a test can still look up their views and compare IDs; TearDown
// removes them later.
void RecordDestroy(Object* object, float)
{
    s_Destroyed.push_back({GetNetworkManagerPtr(), object->GetInstanceID()});
}

// The values are arbitrary but have to differ. Peers agree on a prefab because Prefabs gives each
// manager the same mapping from these keys.
const OrvikGUID kSpawnAsset(1, 2, 3, 4);
const OrvikGUID kPlainAsset(5, 6, 7, 8);

// Network instantiation and destruction between a server and two clients.
// Clones are destroyed with their managers' view lists at the end.
class NetworkInstantiationTest : public NetworkScriptTest
{
protected:
    void SetUp() override
    {
        NetworkScriptTest::SetUp();
        SetIsWorldPlaying(true);
        s_Destroyed.clear();
        SetNetworkDestroyObjectDelayedFunction(&RecordDestroy);
        // The prefabs: a root with a view and a script, a child with a view;
        // and one without views.
        m_Spawn = &MakeObject();
        // MakeObject has already added the transform, so on the root the view is component 1 and
        // the script 2. Clones keep this layout, and the tests reach the views of root and child
        // with GetComponentAtIndex(1).
        AddComponent(*m_Spawn, CLASS_NetworkView);
        AddScriptTo(*m_Spawn, "Spawned");
        GameObject& child = MakeObject();
        AddComponent(child, CLASS_NetworkView);
        child.QueryComponent<Transform>()->SetParent(m_Spawn->QueryComponent<Transform>(), kKeepLocalValues);
        m_Plain = &MakeObject();
        // Activated once the hierarchy is complete, so no object becomes active with a part still
        // to be added.
        m_Spawn->Activate();
        child.Activate();
        m_Plain->Activate();
        ASSERT_EQ(m_Server->InitializeServer(4, 0, false), 0);
        Prefabs(m_Server);
    }
    void TearDown() override
    {
        // Clones made by arriving messages are never passed to Track, so they are found through
        // the views in each manager's list. This has to happen before the base TearDown destroys
        // the managers and their lists. A clone without any view cannot be found this way.
        std::vector<NetworkManager*> managers = m_Clients;
        managers.push_back(m_Server);
        std::vector<int> clones;
        for (NetworkManager* m : managers)
            for (ListNode<NetworkView>& node : m->GetAllSources())
            {
                GameObject* go = node.GetData()->GetGameObjectPtr();
                // Tracked objects, the prefabs among them, are left to the base TearDown.
                if (go == nullptr || std::find(m_Objects.begin(), m_Objects.end(), go->GetInstanceID()) != m_Objects.end())
                    continue;
                for (int i = 0; i < go->GetComponentCount(); ++i)
                    clones.push_back(go->GetComponentAtIndex(i).GetInstanceID());
                clones.push_back(go->GetInstanceID());
            }
        // Removes repeats, as a game object is collected once for every listed view it carries.
        std::sort(clones.begin(), clones.end());
        clones.erase(std::unique(clones.begin(), clones.end()), clones.end());
        // The first pass deletes components and the second the game objects, so no game object
        // goes while its components are still there. The lookup by ID passes over anything that
        // has already been deleted.
        for (int id : clones)
            if (Object* o = Object::IDToPointer(id); o && !o->IsDerivedFrom(CLASS_GameObject))
                delete_object_internal(o);
        for (int id : clones)
            if (Object* o = Object::IDToPointer(id))
                delete_object_internal(o);
        SetNetworkDestroyObjectDelayedFunction(nullptr);
        SetIsWorldPlaying(false);
        NetworkScriptTest::TearDown();
    }
    GameObject& MakeObject()
    {
        GameObject& go = *static_cast<GameObject*>(Track(Object::Produce(CLASS_GameObject, 0, kMemBaseObject, kCreateRegistered)));
        go.Reset();
        AddComponent(go, CLASS_Transform);
        go.AwakeFromLoad(kAwakeCreatedFromCode);
        return go;
    }
    Orvik::Component& AddComponent(GameObject& go, int classID)
    {
        Orvik::Component& c = *static_cast<Orvik::Component*>(Track(ProduceAndAddComponent(go, classID, nullptr)));
        c.Reset();
        return c;
    }
    void AddScriptTo(GameObject& go, const char* name)
    {
        ZeruVizorozud& behaviour =
            *static_cast<ZeruVizorozud*>(Track(Object::Produce(CLASS_ZeruVizorozud, 0, kMemBaseObject, kCreateRegistered)));
        behaviour.Reset();
        behaviour.SetScript(&Script(name), nullptr);
        go.AddComponentInternal(&behaviour);
        behaviour.AwakeFromLoad(kAwakeCreatedFromCode);
    }
    // All managers point at the same two prefab objects, which works because the peers share one
    // process. Every peer still makes its own clones from them.
    void Prefabs(NetworkManager* m)
    {
        NetworkManager::AssetToPrefab prefabs;
        prefabs[kSpawnAsset] = PPtr<GameObject>(m_Spawn);
        prefabs[kPlainAsset] = PPtr<GameObject>(m_Plain);
        m->SetAssetToPrefab(prefabs);
    }
    // A client that knows the prefabs before it joins, as the buffered
    // instantiations reach it at once.
    NetworkManager* Joined()
    {
        NetworkManager* client = ProduceObject<NetworkManager>();
        m_Clients.push_back(client);
        Use(client);
        Prefabs(client);
        EXPECT_EQ(client->Connect("127.0.0.1", m_Server->GetPort(), 0, std::string()), 0);
        Use(m_Server);
        EXPECT_TRUE(Pump([&] { return client->IsClient(); }));
        return client;
    }
    // The views of `m` with the ID, not counting the prefabs'.
    static std::vector<NetworkView*> ViewsWith(NetworkManager* m, const NetworkViewID& id)
    {
        // The prefabs' views were never given an ID, so a search for a real one does not return
        // them. A size of 1 therefore means exactly one clone on that peer.
        std::vector<NetworkView*> views;
        for (ListNode<NetworkView>& node : m->GetAllSources())
            if (node.GetData()->GetViewID() == id)
                views.push_back(node.GetData());
        return views;
    }
    static std::vector<int> DestroyedOn(NetworkManager* m)
    {
        std::vector<int> ids;
        for (const DestroyRequest& d : s_Destroyed)
            if (d.on == m)
                ids.push_back(d.object);
        return ids;
    }
    // An instantiation message as a peer would write it.
    static RakNet::BitStream Message(uint32_t group, const OrvikGUID& asset, const std::vector<NetworkViewID>& ids, int64_t count = -1)
    {
        // The order of the writes is the message format: group, the four words of the asset key,
        // component byte, position, rotation, ID count, IDs. `count` replaces the written number
        // without adding IDs; it is 64 bits wide so that -1 can mean "use the real size" while
        // 0xFFFFFFFF remains a possible claim.
        RakNet::BitStream s;
        BitstreamPacker p(s, false);
        OrvikGUID a = asset;
        uint8_t component = 255;
        Vector3f position(0, 0, 0);
        Quaternionf rotation(0, 0, 0, 1);
        uint32_t n = count < 0 ? uint32_t(ids.size()) : uint32_t(count);
        p.Serialize(group);
        for (uint32_t& w : a.data)
            p.Serialize(w);
        p.Serialize(component);
        p.Serialize(position);
        p.Serialize(rotation);
        p.Serialize(n);
        for (NetworkViewID id : ids)
            p.Serialize(id);
        return s;
    }

    GameObject* m_Spawn = nullptr;
    GameObject* m_Plain = nullptr;
};

Transform& TransformOfView(NetworkView& view)
{
    return *view.GetGameObject().QueryComponent<Transform>();
}

NetworkViewID AllocatedID(uint32_t id)
{
    NetworkViewID v;
    v.SetAllocatedID(id);
    return v;
}
} // namespace

TEST_F(NetworkInstantiationTest, BatchesStartWithTheServersAndEachClientTopsUpWhileItsRequestsTravel)
{
    NetworkManager* client = Joined();
    EXPECT_EQ(m_Server->AllocateViewID(), AllocatedID(1));
    const auto& batches = client->GetViewIDAllocator().GetAvailableBatches();
    ASSERT_EQ(batches.size(), 2u);
    // Batches hold 50 IDs. The server has the one from 0, and the first client to join starts with
    // those from 50 and 100. A second client therefore begins at 150, a number that the later
    // tests use.
    EXPECT_EQ(batches[0].first, 50u);
    EXPECT_EQ(batches[1].first, 100u);

    Use(client);
    // Uses up both batches, 50 to 149, without an update in between. The requests for more go out
    // on the way, but no answer can be handled until Pump runs, so the next allocation has to fail
    // with an empty ID.
    for (uint32_t i = 0; i < 100; ++i)
        ASSERT_EQ(client->AllocateViewID(), AllocatedID(50 + i));
    EXPECT_GT(client->GetViewIDAllocator().GetRequestedBatches(), 0);
    LogCapture log;
    EXPECT_EQ(client->AllocateViewID(), NetworkViewID());
    EXPECT_EQ(log.Count("You should increase the minimum client NetworkViewID count."), 1);
    Use(m_Server);
    ASSERT_TRUE(Pump([&] { return client->GetViewIDAllocator().GetRequestedBatches() == 0; }));
    Use(client);
    const NetworkViewID next = client->AllocateViewID();
    Use(m_Server);
    EXPECT_NE(next, NetworkViewID());
    // The server records an owner for each batch it gives out; its ownership checks on
    // instantiating and destroying depend on that record.
    EXPECT_EQ(m_Server->GetNetworkViewIDOwner(next), client->GetPlayerID());
}

TEST_F(NetworkInstantiationTest, APlayerGetsAtMostItsShareOfBatches)
{
    NetworkManager* client = Joined();
    const RakNet::SystemAddress server = m_Server->GetSystemAddressFromIndex(0);
    (void)server;
    const size_t initial = client->GetViewIDAllocator().GetAvailableBatches().size();
    const size_t answers = NetworkManager::kMaxBatchesPerPlayer - initial;
    LogCapture log;
    RakNet::BitStream none;
    const RakNet::SystemAddress to = client->GetPlayerEntry(0)->playerAddress;
    // The loop runs to `answers` inclusive, one request more than the share has room for. All but
    // the last are granted, and that one gives the single log line awaited below.
    for (size_t i = 0; i <= answers; ++i)
        ASSERT_TRUE(client->GetPeer()->RPC("__RPCRequestViewIDBatch", &none, RakNet::kPriorityHigh, RakNet::kReliableOrdered, 0, to, false,
                                           nullptr));
    ASSERT_TRUE(Pump([&] { return log.Count("has been given the view ID batches it may have") == 1; }));
    ASSERT_TRUE(Pump([&] { return client->GetViewIDAllocator().GetAvailableBatches().size() == initial + answers; }));
    EXPECT_EQ(log.Count("has been given the view ID batches it may have"), 1);

    // A minimum that would need more batches than the share gets the share.
    m_Server->SetMinimumAllocatableViewIDs(200000);
    NetworkManager* greedy = Joined();
    EXPECT_EQ(greedy->GetViewIDAllocator().GetAvailableBatches().size(), size_t(NetworkManager::kMaxBatchesPerPlayer));
    EXPECT_EQ(log.Count("has been given the view ID batches it may have"), 2);
}

TEST_F(NetworkInstantiationTest, AnInstantiatedPrefabAppearsEverywhereWithTheSameIDsAndIsBufferedUnderItsMaker)
{
    NetworkManager* maker = Joined();
    NetworkManager* other = Joined();
    Use(maker);
    Object* made = maker->Instantiate(*m_Spawn, Vector3f(1, 2, 3), Quaternionf(0, 0, 0, 1), 0);
    ASSERT_NE(made, nullptr);
    ASSERT_TRUE(made->IsDerivedFrom(CLASS_GameObject));
    // The root's view takes the first ID of the maker's first batch and the child's view the next.
    // Every peer has to hand them out in the same order, or a call to view 51 would reach a
    // different object on another peer.
    const NetworkViewID first = AllocatedID(50), second = AllocatedID(51);
    EXPECT_EQ(ViewsWith(maker, first).size(), 1u);
    EXPECT_EQ(ViewsWith(maker, second).size(), 1u);
    Use(m_Server);
    ASSERT_TRUE(Pump([&] { return ViewsWith(other, second).size() == 1 && ViewsWith(m_Server, second).size() == 1; }));
    EXPECT_EQ(TransformOfView(*ViewsWith(other, first)[0]).GetPosition(), Vector3f(1, 2, 3));
    const std::string log = TakeLog();
    const std::string line = "OnNetworkInstantiate sender " + std::to_string(maker->GetPlayerID()) + " view 50\n";
    // The log is shared, so three lines mean that the callback ran once on each of the three
    // peers.
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 3) << log; // maker, server, other
    EXPECT_NE(log.find(line), std::string::npos) << log;
    ASSERT_EQ(m_Server->GetRPCBuffer().size(), 1u);
    EXPECT_EQ(m_Server->GetRPCBuffer()[0].sender, maker->GetPlayerID());
    // The record is stored under its sender and with an empty view ID, which is why the removal by
    // view ID below does not match it.
    EXPECT_EQ(m_Server->GetRPCBuffer()[0].viewID, NetworkViewID());

    // A late joiner makes it too; removing by a view ID keeps the record,
    // removing by the maker's index does not.
    NetworkManager* late = Joined();
    ASSERT_TRUE(Pump([&] { return ViewsWith(late, second).size() == 1; }));
    m_Server->RemoveRPCs(-1, first, kAllGroups);
    EXPECT_EQ(m_Server->GetRPCBuffer().size(), 1u);
    m_Server->RemoveRPCs(maker->GetPlayerID(), NetworkViewID(), kAllGroups);
    EXPECT_TRUE(m_Server->GetRPCBuffer().empty());
}

TEST_F(NetworkInstantiationTest, PrefabsWithoutViewsAndComponentsAsPrefabs)
{
    NetworkManager* client = Joined();
    (void)client;
    Object* plain = m_Server->Instantiate(*m_Plain, Vector3f(0, 0, 0), Quaternionf(0, 0, 0, 1), 0);
    ASSERT_NE(plain, nullptr);
    EXPECT_NE(plain, m_Plain);
    // This clone has no view, so TearDown cannot find it through a manager's list and it is
    // tracked by hand. The game object goes in before its transform, since the base TearDown
    // deletes in reverse.
    m_Objects.push_back(plain->GetInstanceID());
    m_Objects.push_back(static_cast<GameObject*>(plain)->GetComponentAtIndex(0).GetInstanceID());
    ASSERT_EQ(m_Server->GetRPCBuffer().size(), 1u);
    EXPECT_EQ(m_Server->GetRPCBuffer()[0].viewID, NetworkViewID());

    Orvik::Component& view = m_Spawn->GetComponentAtIndex(1);
    // Passing a component clones its whole game object and returns the matching component of the
    // clone. The view gets ID 1, the server's first, because the prefab without views made above
    // used none.
    Object* cloned = m_Server->Instantiate(view, Vector3f(0, 0, 0), Quaternionf(0, 0, 0, 1), 0);
    ASSERT_NE(cloned, nullptr);
    EXPECT_TRUE(cloned->IsDerivedFrom(CLASS_NetworkView));
    EXPECT_NE(cloned, &view);
    EXPECT_EQ(static_cast<NetworkView*>(cloned)->GetViewID(), AllocatedID(1));
}

TEST_F(NetworkInstantiationTest, AShortIDListLeavesTheLastViewWithoutAnID)
{
    RakNet::BitStream message = Message(0, kSpawnAsset, {AllocatedID(7)});
    LogCapture log;
    // Handled directly, as if the message had come from the server's own address. One ID for two
    // views is not refused: the clone is made, the root takes 7, the child stays without an ID and
    // the mismatch is logged.
    Object* made = m_Server->NetworkInstantiateImpl(message, m_Server->GetPlayerAddress(), 0);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(log.Count("Network.Instantiate received non-matching number of view id's as contained in prefab"), 1);
    GameObject& root = *static_cast<GameObject*>(made);
    EXPECT_EQ(static_cast<NetworkView&>(root.GetComponentAtIndex(1)).GetViewID(), AllocatedID(7));
    GameObject& child = root.QueryComponent<Transform>()->GetChild(0).GetGameObject();
    EXPECT_EQ(static_cast<NetworkView&>(child.GetComponentAtIndex(1)).GetViewID(), NetworkViewID());
}

TEST_F(NetworkInstantiationTest, AServerRefusesInstantiationsThatClaimWhatIsNotTheSenders)
{
    NetworkManager* first = Joined();
    NetworkManager* second = Joined();
    (void)first;
    const RakNet::SystemAddress to = second->GetPlayerEntry(0)->playerAddress;
    // Each row breaks one rule and keeps the rest valid. The second client owns 150 and up, so in
    // the scene ID row a single foreign ID is enough to refuse the message, and the group row uses
    // good IDs so that the group alone can be the cause.
    struct Case
    {
        const char* what;
        RakNet::BitStream message;
        const char* error;
    } cases[] = {
        {"another player's IDs", Message(0, kSpawnAsset, {AllocatedID(50), AllocatedID(51)}), "which is not one of its own"},
        {"a scene ID", Message(0, kSpawnAsset, {AllocatedID(150), Scene(1)}), "which is not one of its own"},
        {"a huge count", Message(0, kSpawnAsset, {}, 0xFFFFFFFFu), "is too short for what it holds"},
        {"group 40", Message(40, kSpawnAsset, {AllocatedID(150), AllocatedID(151)}), "has no group between 0 and 31"},
    };
    for (Case& c : cases)
    {
        LogCapture log;
        // Sent through the peer itself and not with Instantiate, so the message reaches the server
        // exactly as built and the server's own checks decide.
        ASSERT_TRUE(second->GetPeer()->RPC("__RPCNetworkInstantiate", &c.message, RakNet::kPriorityHigh, RakNet::kReliableOrdered, 0, to,
                                           false, nullptr));
        EXPECT_TRUE(Pump([&] { return log.Count(c.error) == 1; })) << c.what;
        // A refused message must not be buffered either, or players who join later would still
        // receive it.
        EXPECT_TRUE(m_Server->GetRPCBuffer().empty()) << c.what;
        EXPECT_TRUE(ViewsWith(m_Server, AllocatedID(50)).empty()) << c.what;
    }
    // Its own IDs are taken.
    RakNet::BitStream own = Message(0, kSpawnAsset, {AllocatedID(150), AllocatedID(151)});
    ASSERT_TRUE(
        second->GetPeer()->RPC("__RPCNetworkInstantiate", &own, RakNet::kPriorityHigh, RakNet::kReliableOrdered, 0, to, false, nullptr));
    // The clone shows up on the first client, so an accepted message is passed on by the server to
    // the others. The earlier refusals did not use up 150 and 151.
    EXPECT_TRUE(Pump([&] { return ViewsWith(first, AllocatedID(151)).size() == 1; }));
    EXPECT_EQ(m_Server->GetRPCBuffer().size(), 1u);
}

TEST_F(NetworkInstantiationTest, APeerDestroysOnlyWhatItOwnsAndItsOwnObjectsGoEverywhere)
{
    NetworkManager* first = Joined();
    NetworkManager* second = Joined();
    Use(first);
    ASSERT_NE(first->Instantiate(*m_Spawn, Vector3f(0, 0, 0), Quaternionf(0, 0, 0, 1), 0), nullptr);
    Use(second);
    ASSERT_NE(second->Instantiate(*m_Spawn, Vector3f(0, 0, 0), Quaternionf(0, 0, 0, 1), 0), nullptr);
    Use(m_Server);
    ViewWithScripts(5, {});
    Use(second);
    ViewWithScripts(5, {});
    Use(m_Server);
    ASSERT_TRUE(Pump([&] { return ViewsWith(second, AllocatedID(51)).size() == 1 && ViewsWith(first, AllocatedID(151)).size() == 1; }));

    // The second client (batches from 150) names the first's object and a
    // scene object.
    const RakNet::SystemAddress to = second->GetPlayerEntry(0)->playerAddress;
    // One ID belongs to another player and the other to the scene, which no player owns. Both
    // exist on the server, so the refusal is about ownership and not about an unknown view.
    for (NetworkViewID id : {AllocatedID(50), Scene(5)})
    {
        LogCapture log;
        RakNet::BitStream args;
        id.Write(args);
        ASSERT_TRUE(
            second->GetPeer()->RPC("__RPCNetworkDestroy", &args, RakNet::kPriorityHigh, RakNet::kReliableOrdered, 0, to, false, nullptr));
        EXPECT_TRUE(Pump([&] { return log.Count("which does not own it, was refused") == 1; })) << id.ToString();
    }
    EXPECT_TRUE(DestroyedOn(m_Server).empty());
    EXPECT_TRUE(DestroyedOn(first).empty());

    // Its own objects: both views of its instantiation, on every peer.
    Use(second);
    second->DestroyPlayerObjects(second->GetPlayerID());
    // Two requests, one for the root and one for the child, since each carries a view with an ID
    // of this player. They are made locally at once, before any update.
    EXPECT_EQ(DestroyedOn(second).size(), 2u);
    {
        LogCapture log;
        second->DestroyPlayerObjects(first->GetPlayerID());
        EXPECT_EQ(log.Count("A client can only destroy his own player objects"), 1);
    }
    Use(m_Server);
    ASSERT_TRUE(Pump([&] { return DestroyedOn(m_Server).size() == 2 && DestroyedOn(first).size() == 2; }));
    std::vector<int> onServer = DestroyedOn(m_Server);
    // The views can still be found after the destroy because RecordDestroy deletes nothing. Both
    // lists are sorted, as the order of the requests is not part of the check.
    std::vector<int> expected = {ViewsWith(m_Server, AllocatedID(150))[0]->GetGameObject().GetInstanceID(),
                                 ViewsWith(m_Server, AllocatedID(151))[0]->GetGameObject().GetInstanceID()};
    std::sort(onServer.begin(), onServer.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(onServer, expected);
}

namespace
{
// The managed arguments of one string.
MonoArray* StringArgs(const std::string& text)
{
    MonoArray* args = scripting_array_new(GetCommonScriptingClasses().systemObject, sizeof(void*), 1);
    scripting_array_set_reference(args, 0, reinterpret_cast<MonoObject*>(scripting_string_new(text)));
    return args;
}
} // namespace

// The server of the test below, in a process of its own: its scripts' log
// goes back to the client, line by line, until the test kills it.
TEST_F(NetworkScriptTest, DISABLED_EchoServeUntilKilled)
{
    // gtest skips tests with the DISABLED_ prefix unless told otherwise. This one is run as a
    // child process by the test below, which sets the variable; without it the ASSERT ends the
    // run.
    const char* portFile = std::getenv("ORVIK_NETWORK_PORT_FILE");
    ASSERT_NE(portFile, nullptr);
    ASSERT_EQ(m_Server->InitializeServer(4, 0, false), 0);
    NetworkView& view = ViewWithScripts(1, {"RPCReceiver", "EchoReceiver"});
    {
        // The port is written to a second name and then renamed, so the waiting process sees
        // either no file or a complete one. The inner block closes the stream first, which puts
        // the text on disk before the rename.
        std::ofstream out(std::string(portFile) + ".part");
        out << m_Server->GetPort() << "\n";
    }
    std::rename((std::string(portFile) + ".part").c_str(), portFile);
    // A limit of 20 seconds lets this process end by itself if the one that started it is gone and
    // never kills it.
    const RakNet::Time end = RakNet::GetTime() + 20000;
    while (RakNet::GetTime() < end)
    {
        // A condition that is true at once gives exactly one round of updates.
        Pump([] { return true; });
        // Taken on every round, even with nobody connected; lines written before a client is there
        // are dropped. One echo can carry several lines.
        const std::string log = TakeLog();
        if (!log.empty() && m_Server->GetConnectionCount() > 0)
            view.RPCCall("EchoLog", kRPCToOthers, StringArgs(log));
        RakNet::RakSleep(1);
    }
}

TEST_F(NetworkScriptTest, EverySupportedTypeTravelsToAScriptOfAnotherProcess)
{
    const std::string portFile = ScratchFolder("network-echo-server") + "/port";
    // A file left by an earlier run would hand this test a port that nobody serves any more.
    std::remove(portFile.c_str());
    // Set before the start, because the child gets its copy of the environment at that moment.
    setenv("ORVIK_NETWORK_PORT_FILE", portFile.c_str(), 1);
    const int pid = StartProgram(
        {"/proc/self/exe", "--gtest_also_run_disabled_tests", "--gtest_filter=NetworkScriptTest.DISABLED_EchoServeUntilKilled"});
    ASSERT_GT(pid, 0);
    int port = 0;
    // Waits up to 20 seconds for the child to write its port. An absent file or one that does not
    // parse leaves 0, which keeps the loop going and later marks the connection as failed.
    for (RakNet::Time end = RakNet::GetTime() + 20000; port == 0 && RakNet::GetTime() < end; RakNet::RakSleep(5))
    {
        std::ifstream in(portFile);
        if (!(in >> port))
            port = 0;
    }
    NetworkManager* client = ProduceObject<NetworkManager>();
    m_Clients.push_back(client);
    Use(client);
    NetworkView& caller = ViewWithScripts(1, {"RPCReceiver", "EchoReceiver"});
    // Collected in a flag and not asserted here. An ASSERT would return at once and leave the
    // child running.
    const bool connected =
        port > 0 && client->Connect("127.0.0.1", port, 0, std::string()) == 0 && Pump([&] { return client->IsClient(); });
    std::string log;
    if (connected)
    {
        Use(client);
        const char* const cases[][2] = {
            {"TakeBool", "bool"},          {"TakeInt", "int"},         {"TakeFloat", "float"},         {"TakeString", "string"},
            {"TakePlayer", "player"},      {"TakeVector", "vector"},   {"TakeRotation", "rotation"},   {"TakeInts", "ints"},
            {"TakeInts", "noints"},        {"TakeBytes", "bytes"},     {"TakeBools", "bools"},         {"TakeFloats", "floats"},
            {"TakeStrings", "strings"},    {"TakeVectors", "vectors"}, {"TakeRotations", "rotations"}, {"TakePlayers", "players"},
            {"IntAndFloat", "intandfloat"}};
        for (const auto& c : cases)
            caller.RPCCall(c[0], kRPCToServer, Args(c[1]));
        // Sent last, so its line in the echoed log marks the end: the ordered calls before it have
        // been handled by then.
        caller.RPCCall("TakeViewIDs", kRPCToServer, ViewIDArgs({Scene(9)}, true));
        Pump(
            [&]
            {
                log += TakeLog();
                return log.find("TakeViewIDs") != std::string::npos;
            });
    }
    // The child is killed and waited for before any check that could end the test early.
    kill(pid, SIGKILL);
    WaitForProgram(pid);
    ASSERT_TRUE(connected);
    // Each search includes the "|" that follows a line in the echoed log, so a value with
    // something extra behind it does not match. TakeInts [] and TakeInts [1,-2,3] are told apart
    // in the same way.
    for (const char* line : {"TakeBool True", "TakeInt -7", "TakeFloat 2.5", "TakeString h\xc3\xa9llo", "TakePlayer 3", "TakeVector 1 2 3",
                             "TakeRotation 0 0 0.6 0.8", "TakeInts [1,-2,3]", "TakeInts []", "TakeBytes [0,255]", "TakeBools [1,0,1]",
                             "TakeFloats [0.5,-1]", "TakeStrings ['a','','\xc3\xbc']", "TakeVectors [1 2 3,-4 5 6]",
                             "TakeRotations [0 0 0 1]", "TakePlayers [1,2]", "IntAndFloat 4 0.25", "TakeViewIDs [0 9 scene]"})
        EXPECT_NE(log.find(std::string(line) + "|"), std::string::npos) << line << " in " << log;
}

TEST_F(NetworkInstantiationTest, AGroupTheServerDoesNotReceiveFromAPlayerDropsItsCallsAndInstantiationsInThatGroupOnly)
{
    NetworkManager* client = Joined();
    NetworkView& inGroup3 = ViewWithScripts(7, {"RPCReceiver"});
    // The group is set on the server's view and on the client's, so both ends agree on which calls
    // belong to group 3.
    inGroup3.SetGroup(3);
    ViewWithScripts(8, {"RPCReceiver"});
    Use(client);
    NetworkView& caller3 = ViewWithScripts(7, {"RPCReceiver"});
    caller3.SetGroup(3);
    NetworkView& caller0 = ViewWithScripts(8, {"RPCReceiver"});
    Use(m_Server);
    // Applies to one player and one group. The client is not told, so it sends as before and the
    // calls are dropped on arrival.
    m_Server->SetReceivingGroupEnabled(client->GetPlayerID(), 3, false);

    Use(client);
    caller3.RPCCall("TakeInt", kRPCToServer, Args("int"));
    // Takes IDs 50 and 51 on the client; the instantiation in group 0 below takes 52 and 53.
    // Waiting for 53 on the server and finding no 50 there separates the two.
    ASSERT_NE(client->Instantiate(*m_Spawn, Vector3f(0, 0, 0), Quaternionf(0, 0, 0, 1), 3), nullptr);
    caller0.RPCCall("TakeBool", kRPCToServer, Args("bool"));
    ASSERT_NE(client->Instantiate(*m_Spawn, Vector3f(0, 0, 0), Quaternionf(0, 0, 0, 1), 0), nullptr);
    TakeLog(); // the client's own instantiations
    Use(m_Server);
    // Sent after the others on the same ordered channel, so the ones before it are in.
    ASSERT_TRUE(Pump([&] { return ViewsWith(m_Server, AllocatedID(53)).size() == 1; }));
    EXPECT_TRUE(ViewsWith(m_Server, AllocatedID(50)).empty()); // the group-3 instantiation
    const std::string log = TakeLog();
    // The server's log also holds a line from the accepted instantiation, so the text is searched
    // and not compared as a whole.
    EXPECT_EQ(log.find("TakeInt"), std::string::npos) << log;
    EXPECT_NE(log.find("TakeBool True"), std::string::npos) << log;
}
