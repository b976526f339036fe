/*
 * Checks how message identifiers are numbered, how the callbacks of a class chain are combined and
 * which callback a sent message reaches. The numbering tests compare a table of expected names and
 * IDs with the handler prepared by the test environment; the dispatch tests number a handler of
 * their own and hand it the result of MakeForwarders. Callbacks write to the log of a Receiver
 * that travels as an untyped pointer, so the callback chosen can be read back as text. Identifiers
 * must be numbered before forwarders are built, because registration goes by messageID.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/BaseClasses/Tests/ObjectTestEnvironment.h"
#include "Testing/LogCapture.h"

namespace
{
// One expected identifier. An id of -1 marks an identifier that is registered but not numbered, so
// the handler does not find it by name.
struct MessageRow
{
    // A pointer, so that the row sees the messageID assigned at start-up. A copy made while this
    // static table is initialised would keep the value from before the numbering.
    const MessageIdentifier* message;
    const char* name;
    // Position in the sorted names, counted from 0. "ForceRecreateCollider" is 0 because F sorts
    // before O, and "OnCollisionEnter" (17) comes just before "OnCollisionEnter2D" (18) because a
    // prefix sorts first. A new message therefore shifts the number of each name sorted after it.
    int id;
};

// The IDs follow from the sorted names; scripts and data rely on them.
const MessageRow kMessages[] = {
    {&kEnterTrigger, "OnTriggerEnter", 58},
    {&kExitTrigger, "OnTriggerExit", 60},
    {&kStayTrigger, "OnTriggerStay", 62},
    {&kEnterContact, "OnCollisionEnter", 17},
    {&kExitContact, "OnCollisionExit", 19},
    {&kStayContact, "OnCollisionStay", 21},
    {&kCollisionEnter2D, "OnCollisionEnter2D", 18},
    {&kCollisionExit2D, "OnCollisionExit2D", 20},
    {&kCollisionStay2D, "OnCollisionStay2D", 22},
    {&kTriggerEnter2D, "OnTriggerEnter2D", 59},
    {&kTriggerExit2D, "OnTriggerExit2D", 61},
    {&kTriggerStay2D, "OnTriggerStay2D", 63},
    {&kJointBreak, "OnJointBreak", 40},
    {&kTransformChanged, "OnTransformChanged", 55},
    {&kBeforeTransformParentChanged, "OnBeforeTransformParentChanged", 9},
    {&kTransformParentChanged, "OnTransformParentChanged", 57},
    {&kTransformChildrenChanged, "OnTransformChildrenChanged", 56},
    {&kParticleCollisionEvent, "OnParticleCollision", 45},
    {&kDidModifyValidity, "OnDidModifyMeshValidity", 32},
    {&kDidDeleteMesh, "OnDidModifyMeshDelete", 31},
    {&kDidModifyBounds, "OnDidModifyMeshBounds", 30},
    {&kDidModifyMesh, "OnDidModifyMesh", 29},
    {&kLayerChanged, "OnLayersChanged", 41},
    {&kDestroyedComponentNotification, "OnDestroyedComponent", -1},
    {&kDidAddComponent, "OnDidAddComponent", 25},
    {&kDidRemoveComponent, "OnDidRemoveComponent", 34},
    {&kBecameVisible, "OnBecameVisible", 8},
    {&kBecameInvisible, "OnBecameInvisible", 7},
    {&kOnWillRenderObject, "OnWillRenderObject", 64},
    {&kPreCull, "OnPreCull", 49},
    {&kPostRender, "OnPostRender", 48},
    {&kPreRender, "OnPreRender", 50},
    {&kControllerColliderHit, "OnControllerColliderHit", 24},
    {&kAnimatorMove, "OnAnimatorMove", 2},
    {&kAnimatorMoveBuiltin, "OnAnimatorMoveBuiltin", 3},
    {&kAnimatorIK, "OnAnimatorIK", 1},
    {&kForceRecreateCollider, "ForceRecreateCollider", 0},
    {&kServerInitialized, "OnServerInitialized", 53},
    {&kPlayerConnected, "OnPlayerConnected", 46},
    {&kConnectedToServer, "OnConnectedToServer", 23},
    {&kPlayerDisconnected, "OnPlayerDisconnected", 47},
    {&kDisconnectedFromServer, "OnDisconnectedFromServer", 37},
    {&kConnectionAttemptFailed, "OnFailedToConnect", 38},
    {&kMasterServerConnectionAttemptFailed, "OnFailedToConnectToMasterServer", 39},
    {&kDisconnectedFromMasterServer, "OnDisconnectedFromMasterServer", 36},
    {&kMasterServerEvent, "OnMasterServerEvent", 43},
    {&kLevelWasLoaded, "OnLevelWasLoaded", 42},
    {&kPlayerPause, "OnApplicationPause", 5},
    {&kPlayerFocus, "OnApplicationFocus", 4},
    {&kPlayerQuit, "OnApplicationQuit", 6},
    {&kTerrainChanged, "OnTerrainChanged", 54},
    {&kDidModifyAnimatorController, "OnDidModifyAnimatorController", 26},
    {&kDidModifyMotion, "OnDidModifyMotion", 33},
    {&kDidVelocityChange, "OnDidVelocityChange", 35},
    {&kDidModifyAvatar, "OnDidModifyAvatar", 28},
    {&kOnRectTransformRemoved, "OnRectTransformRemoved", 52},
    {&kDidModifyAudioMixer, "OnDidModifyAudioMixer", 27},
    {&kChangeAudioMixerFloat, "OnChangeAudioMixerFloat", 14},
    {&kChangeAudioMixerMute, "OnChangeAudioMixerMute", 15},
    {&kChangeAudioMixerSolo, "OnChangeAudioMixerSolo", 16},
    {&kChangeAudioMixerBypassGroupEffects, "OnChangeAudioMixerBypassGroupEffects", 12},
    {&kChangeAudioMixerBypassSingleEffect, "OnChangeAudioMixerBypassSingleEffect", 13},
    {&kOnRectTransformDimensionsChange, "OnRectTransformDimensionsChange", 51},
    {&kMovieEvent, "OnMovieEvent", 44},
    {&kCanvasGroupChanged, "OnCanvasGroupChanged", 10},
    {&kCanvasHierarchyChanged, "OnCanvasHierarchyChanged", 11},
};
} // namespace

// Goes from name to ID and back for each row, so a gap or a swap in either direction of the lookup
// shows up.
TEST(Messages, AreNumberedBySortedName)
{
    const MessageHandler& handler = GetTestMessageHandler();
    // The numbered rows run from 0 to 64, which makes 65. The 66 registered identifiers counted at
    // the end include the one with ID -1.
    EXPECT_EQ(MessageIdentifier::GetSortedMessages(false).size(), 65u);
    for (const MessageRow& row : kMessages)
    {
        // The expectations below do not stop the loop, so the trace adds the row's name to a
        // failure message.
        SCOPED_TRACE(row.name);
        EXPECT_STREQ(row.message->messageName, row.name);
        EXPECT_EQ(row.message->messageID, row.id);
        EXPECT_EQ(handler.MessageNameToID(row.name), row.id);
        // The reverse lookups need a real ID, so the row with -1 ends with the name lookup above.
        if (row.id >= 0)
        {
            EXPECT_STREQ(handler.MessageIDToName(row.id), row.name);
            EXPECT_EQ(handler.MessageIDToParameter(row.id), row.message->parameterType);
            EXPECT_EQ(handler.MessageIDToMessageIdentifier(row.id).messageID, row.id);
        }
    }
    // Lookup by name is case-sensitive. An unknown name and a registered but unnumbered one give
    // the same answer, -1.
    EXPECT_EQ(handler.MessageNameToID("ontriggerenter"), -1);
    EXPECT_EQ(handler.MessageNameToID("OnDestroyedComponent"), -1);
    EXPECT_EQ(MessageIdentifier::GetRegisteredMessages().size(), 66u);
}

// Defines three known names a second time, each in conflict with the registered definition, and
// checks that sorting keeps one entry per name and reports each conflict.
TEST(Messages, ConflictingDefinitionsAreReported)
{
    // Opened before the identifiers are built and read after the inner block, so it covers their
    // construction, the sorting and their removal.
    LogCapture errors;
    {
        // The registered OnTriggerEnter carries a CLASS_Collider parameter, so an int under the
        // same name is a parameter conflict.
        MessageIdentifier otherParameter("OnTriggerEnter", MessageIdentifier::kMessageToScripts, kMessageParamInt);
        MessageIdentifier otherOptions("OnJointBreak", MessageIdentifier::kNoOptions, kMessageParamFloat);
        MessageIdentifier otherScriptType("OnServerInitialized", MessageIdentifier::kMessageToScripts, kMessageParamInt, "NetworkView");
        // The result is kept in a local and examined after the temporaries have left the
        // registered list.
        MessageIdentifier::SortedMessages sorted = MessageIdentifier::GetSortedMessages(false);
        // The registered list holds addresses, and these three identifiers live on the stack, so
        // they are taken out before the block ends. The count of 66 in the numbering test also
        // depends on it when the tests run repeatedly or in another order.
        MessageIdentifier::GetRegisteredMessages().remove(&otherParameter);
        MessageIdentifier::GetRegisteredMessages().remove(&otherOptions);
        MessageIdentifier::GetRegisteredMessages().remove(&otherScriptType);

        // The first definition stays.
        EXPECT_EQ(sorted.at("OnTriggerEnter").parameterType, static_cast<int>(CLASS_Collider));
        // The three extra definitions repeat known names, so they add no entries to the 65.
        EXPECT_EQ(sorted.size(), 65u);
    }
    EXPECT_EQ(
        errors.Count("There are conflicting definitions of the message: OnTriggerEnter. The parameter of one message has to be the same "
                     "across all definitions of that message.",
                     LogType_Error),
        1);
    EXPECT_EQ(errors.Count("There are conflicting definitions of the message: OnServerInitialized.", LogType_Error), 1);
    EXPECT_EQ(errors.Count("There are conflicting options of the message: OnJointBreak", LogType_Error), 1);
    // Three conflicts give three errors, so none is reported twice and the registered definitions
    // do not conflict among themselves.
    EXPECT_EQ(errors.Errors().size(), 3u);
}

namespace
{
// The target of the sends below. Its class is passed to the handler separately as a number, so one
// Receiver can be addressed as several classes.
struct Receiver
{
    std::vector<std::string> log;
};

// Casts the receiver back and appends callback, message ID and value, such as "derived 55 7" for
// kTransformChanged sent with 7. The pointer must be a Receiver, and the data is read as an int
// whatever its type tag says.
void Record(void* receiver, const std::string& what, int messageID, MessageData& data)
{
    static_cast<Receiver*>(receiver)->log.push_back(what + " " + std::to_string(messageID) + " " + std::to_string(data.GetData<int>()));
}
// This handler and the next two differ just in the word they log, which tells which of them was
// chosen.
void BaseHandler(void* receiver, int messageID, MessageData& data)
{
    Record(receiver, "base", messageID, data);
}
void DerivedHandler(void* receiver, int messageID, MessageData& data)
{
    Record(receiver, "derived", messageID, data);
}
void ScriptHandler(void* receiver, int messageID, MessageData& data)
{
    Record(receiver, "script", messageID, data);
}
// The answer CanScriptHandle gives. The dispatch test sets it right before it asks, so no value
// may be assumed from an earlier test.
bool s_ScriptWillHandle = false;
// Asked by WillHandleMessage for a class with a catch-all. Such a query carries no value, so the
// data has to arrive typed kMessageParamNone for the answer to be yes.
bool CanScriptHandle(void*, int, MessageData& data)
{
    return s_ScriptWillHandle && data.type == kMessageParamNone;
}

// Class IDs that serve as indexes into the forwarder vector. kClassCount is its size, so 10 is the
// first ID out of range, while an unused one such as 1 is in range but has no callbacks.
enum
{
    kBaseClass = 2,
    kDerivedClass = 4,
    kScriptClass = 8,
    kClassCount = 10
};

// Forwarders as the game object builds them: own registrations, then each
// ancestor's, nearest first.
std::vector<MessageForwarder> MakeForwarders()
{
    std::vector<MessageForwarder> forwarders(kClassCount);
    forwarders[kBaseClass].RegisterMessageCallback(kTransformChanged.messageID, BaseHandler, kMessageParamInt);
    forwarders[kBaseClass].RegisterMessageCallback(kLayerChanged.messageID, BaseHandler, 0);
    forwarders[kDerivedClass].RegisterMessageCallback(kTransformChanged.messageID, DerivedHandler, kMessageParamInt);
    // Adds what the class lacks. kTransformChanged already has DerivedHandler and keeps it, while
    // kLayerChanged is taken from the base. Run before the class's own registration, this would no
    // longer follow the order in which the nearest callback is entered first.
    forwarders[kDerivedClass].AddBaseMessages(forwarders[kBaseClass]);
    forwarders[kScriptClass].RegisterAllMessagesCallback(ScriptHandler, CanScriptHandle);
    // The type disagrees with the one kDidAddComponent declares, so Initialize logs one error for
    // these forwarders. Both tests that call Initialize open a LogCapture beforehand.
    forwarders[kScriptClass].RegisterMessageCallback(kDidAddComponent.messageID, DerivedHandler, kMessageParamFloat); // wrong type
    return forwarders;
}
} // namespace

// Reads the forwarders directly, without a handler, to check the merging on its own.
TEST(Messages, ForwardersInheritFromTheirBases)
{
    std::vector<MessageForwarder> forwarders = MakeForwarders();
    const MessageForwarder& derived = forwarders[kDerivedClass];
    EXPECT_EQ(derived.GetMessageCallback(kTransformChanged.messageID), &DerivedHandler);
    EXPECT_EQ(derived.GetMessageCallback(kLayerChanged.messageID), &BaseHandler);
    EXPECT_EQ(derived.GetExpectedParameter(kTransformChanged.messageID), kMessageParamInt);
    // A message without a callback reports 0 as its expected parameter.
    EXPECT_EQ(derived.GetExpectedParameter(kBecameVisible.messageID), 0);
    EXPECT_EQ(derived.GetGeneralMessageCallback(), nullptr);

    // A catch-all is inherited when the class has none.
    MessageForwarder scriptChild;
    scriptChild.AddBaseMessages(forwarders[kScriptClass]);
    EXPECT_EQ(scriptChild.GetGeneralMessageCallback(), &ScriptHandler);
}

// Takes one set of forwarders through the handler: first which class supports which message, then
// HandleMessage, which calls, and last WillHandleMessage, which just asks.
TEST(Messages, HandlerMatrixAndDispatch)
{
    MessageHandler handler;
    // Numbers the same global identifiers again. The sorted names are unchanged, so the IDs come
    // out as before and other tests are not disturbed.
    handler.InitializeMessageIdentifiers();
    LogCapture errors;
    handler.Initialize(MakeForwarders());
    EXPECT_EQ(errors.Count("The message: OnDidAddComponent in the class with classID: 8 uses a parameter type that is different from the "
                           "message's parameter type: 100002 != 2.",
                           LogType_Error),
              1);
    EXPECT_EQ(errors.Errors().size(), 1u);

    // Own and inherited callbacks.
    EXPECT_TRUE(handler.HasMessageCallback(kDerivedClass, kTransformChanged.messageID));
    EXPECT_TRUE(handler.HasMessageCallback(kDerivedClass, kLayerChanged.messageID));
    EXPECT_FALSE(handler.HasMessageCallback(kDerivedClass, kBecameVisible.messageID));
    // Class 1 lies inside the table but registered nothing, unlike the out-of-range IDs tested
    // further down.
    EXPECT_FALSE(handler.HasMessageCallback(1, kTransformChanged.messageID));
    // A catch-all supports exactly the messages sent to scripts; the
    // mismatched registration leaves the class without its message.
    for (const MessageIdentifier* message :
         {&kBecameVisible, &kEnterTrigger, &kAnimatorIK, &kTransformChanged, &kLayerChanged, &kDidAddComponent})
        EXPECT_EQ(handler.HasMessageCallback(kScriptClass, message->messageID), message->HasOption(MessageIdentifier::kMessageToScripts))
            << message->messageName;
    // Out of the tables.
    EXPECT_FALSE(handler.HasMessageCallback(kClassCount, 0));
    EXPECT_FALSE(handler.HasMessageCallback(-1, 0));
    EXPECT_FALSE(handler.HasMessageCallback(kDerivedClass, -1));
    // Messages are numbered 0 to 64, so 65 is the first ID past the end, as kClassCount is for
    // classes.
    EXPECT_FALSE(handler.HasMessageCallback(kDerivedClass, 65));

    Receiver receiver;
    MessageData data;
    // One value serves all three sends. Each log line ends in 7, so the data reaches the callback
    // unchanged, even for kLayerChanged, which was registered with parameter 0.
    data.SetData(7, kMessageParamInt);
    handler.HandleMessage(&receiver, kDerivedClass, kTransformChanged.messageID, data);
    handler.HandleMessage(&receiver, kDerivedClass, kLayerChanged.messageID, data);
    handler.HandleMessage(&receiver, kScriptClass, kBecameVisible.messageID, data);
    std::string changed = std::to_string(kTransformChanged.messageID);
    std::string layers = std::to_string(kLayerChanged.messageID);
    std::string visible = std::to_string(kBecameVisible.messageID);
    EXPECT_EQ(receiver.log, (std::vector<std::string>{"derived " + changed + " 7", "base " + layers + " 7", "script " + visible + " 7"}));

    // The catch-all's answer decides for scripts; own callbacks always handle.
    s_ScriptWillHandle = false;
    EXPECT_FALSE(handler.WillHandleMessage(&receiver, kScriptClass, kBecameVisible.messageID));
    s_ScriptWillHandle = true;
    EXPECT_TRUE(handler.WillHandleMessage(&receiver, kScriptClass, kBecameVisible.messageID));
    // The flag is still true, so the refusal does not come from it: a catch-all covers just the
    // messages with kMessageToScripts.
    EXPECT_FALSE(handler.WillHandleMessage(&receiver, kScriptClass, kLayerChanged.messageID));
    // The inherited BaseHandler was registered for this message by itself and has no predicate to
    // ask.
    EXPECT_TRUE(handler.WillHandleMessage(&receiver, kDerivedClass, kLayerChanged.messageID));
    EXPECT_FALSE(handler.WillHandleMessage(&receiver, kClassCount, kLayerChanged.messageID));
}

// SetMessageSupported switches a single pair of class and message, and HasMessageCallback follows
// that switch. Whoever clears a bit has to set it again, or the class stays without the message.
TEST(Messages, AClassesBitClearedAroundABatchOfSendsIsSetAgain)
{
    MessageHandler handler;
    handler.InitializeMessageIdentifiers();
    LogCapture errors;
    handler.Initialize(MakeForwarders());
    const int message = kTransformChanged.messageID;
    handler.SetMessageSupported(kDerivedClass, message, false);
    EXPECT_FALSE(handler.HasMessageCallback(kDerivedClass, message));
    // The class's other messages keep theirs.
    EXPECT_TRUE(handler.HasMessageCallback(kDerivedClass, kLayerChanged.messageID));
    handler.SetMessageSupported(kDerivedClass, message, true);
    EXPECT_TRUE(handler.HasMessageCallback(kDerivedClass, message));
    // IDs outside the tables change nothing.
    handler.SetMessageSupported(kClassCount, message, true);
    handler.SetMessageSupported(kDerivedClass, -1, true);
    EXPECT_FALSE(handler.HasMessageCallback(kClassCount, message));
}

// One MessageData is reused for several kinds. The type tag is stored as given and not compared
// with the C++ type: -3 goes in as an int under kMessageParamBool. GetData must therefore be asked
// for the type that was stored.
TEST(Messages, MessageDataCarriesEachKind)
{
    MessageData data;
    EXPECT_EQ(data.type, kMessageParamNone);
    data.SetData(1.5f, kMessageParamFloat);
    EXPECT_EQ(data.GetData<float>(), 1.5f);
    data.SetData(-3, kMessageParamBool);
    EXPECT_EQ(data.GetData<int>(), -3);
    int target = 0;
    // The address is stored, not the int behind it, so the pointed-to variable must outlive the
    // use of the data.
    data.SetData(&target, kMessageParamVector3);
    EXPECT_EQ(data.GetData<int*>(), &target);
    EXPECT_EQ(data.type, kMessageParamVector3);
}
