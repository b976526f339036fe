/*
 * Collects the engine's message descriptors into one shared list and derives name-ordered tables
 * from it. Each global constant at the end of the file appends its own address while static
 * initialisers run, and the list is created on first use. GetSortedMessages then folds the list
 * into a map with one copy per name, logging definitions that disagree. The list holds pointers
 * only, so Cleanup releases the list and leaves the descriptors alone. Nothing here takes a lock.
 */
#include "Runtime/BaseClasses/MessageIdentifier.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
// Created by the first registration, which happens while static initialisers
// run; constant-initialised so that it is null before any of them.
MessageIdentifier::RegisteredMessages* gRegisteredMessageIdentifiers = nullptr;

bool SameText(const char* a, const char* b)
{
    // scriptParameterName is null for messages without a script type, and strcmp may not be given
    // null. Comparing the pointers yields true only when both are null, so a missing name differs
    // even from an empty one.
    if (a == nullptr || b == nullptr)
        return a == b;
    return std::strcmp(a, b) == 0;
}
} // namespace

// Keeps the two text pointers without copying the text, so both strings must outlive the
// descriptor; the constants below pass literals, which last as long as the program.
MessageIdentifier::MessageIdentifier(const char* name, int messageOptions, int parameter, const char* scriptParameter)
    : messageName(name), scriptParameterName(scriptParameter), messageID(-1), parameterType(parameter), options(messageOptions)
{
    // The list keeps this address, so a descriptor must neither die nor move while the list is in
    // use. A local variable built with this constructor would leave a dangling pointer behind.
    GetRegisteredMessages().push_back(this);
}

MessageIdentifier::RegisteredMessages& MessageIdentifier::GetRegisteredMessages()
{
    // C++ does not order static initialisers across translation units, so whichever descriptor is
    // constructed first finds no list and makes it; later ones append to the same list.
    if (gRegisteredMessageIdentifiers == nullptr)
        gRegisteredMessageIdentifiers = ORVIK_NEW(RegisteredMessages, kMemPermanent)();
    return *gRegisteredMessageIdentifiers;
}

MessageIdentifier::SortedMessages MessageIdentifier::GetSortedMessages(bool withoutID)
{
    // Ordering by name makes the sequence independent of the order in which initialisers ran. The
    // entries are copies, so changing the messageID of one leaves the registered descriptor
    // untouched.
    SortedMessages sorted;
    for (MessageIdentifier* message : GetRegisteredMessages())
    {
        // OnDestroyedComponent has options 2, and 2 & 2 is nonzero, so it is skipped when
        // withoutID is false and kept when it is true. The filter runs before the checks below,
        // which therefore compare only definitions that agree on this bit.
        if (message->HasOption(kMessageWithoutID) != withoutID)
            continue;
        // The key is a std::string built from messageName, so equal texts match even when the
        // literals have different addresses. The name must not be null.
        SortedMessages::iterator found = sorted.find(message->messageName);
        if (found == sorted.end())
        {
            // Copying does not register, which matters here: a registering copy would append to
            // the list this loop is walking.
            sorted.emplace(message->messageName, *message);
            continue;
        }
        // The definition registered first stays in the table; later ones of the same name are
        // compared with it and then dropped, whether or not they agree.
        const MessageIdentifier& first = found->second;
        // The script type name counts too: OnServerInitialized and OnMasterServerEvent both carry
        // kMessageParamInt, and only "NetworkPlayer" against "MasterServerEvent" tells their
        // parameters apart.
        if (first.parameterType != message->parameterType || !SameText(first.scriptParameterName, message->scriptParameterName))
            ErrorString(std::string("There are conflicting definitions of the message: ") + message->messageName +
                        ". The parameter of one message has to be the same across all definitions of that message.");
        if (first.options != message->options)
            ErrorString(std::string("There are conflicting options of the message: ") + message->messageName);
    }
    return sorted;
}

void MessageIdentifier::Cleanup()
{
    // The label has to be the one the list was allocated with.
    ORVIK_DELETE(gRegisteredMessageIdentifiers, kMemPermanent);
}

// ---------------------------------------------------------------------------
// The engine's messages, in registration order. They live in this file so
// that any use of the numbering links them in.

MessageIdentifier kEnterTrigger("OnTriggerEnter", MessageIdentifier::kMessageToScripts, CLASS_Collider);
MessageIdentifier kExitTrigger("OnTriggerExit", MessageIdentifier::kMessageToScripts, CLASS_Collider);
MessageIdentifier kStayTrigger("OnTriggerStay", MessageIdentifier::kMessageToScripts, CLASS_Collider);
// The trigger messages above declare a class ID as their parameter type, so they carry an engine
// object. These declare a value from 100000 up, which is not a class ID.
MessageIdentifier kEnterContact("OnCollisionEnter", MessageIdentifier::kMessageToScripts, kMessageParamCollision);
MessageIdentifier kExitContact("OnCollisionExit", MessageIdentifier::kMessageToScripts, kMessageParamCollision);
MessageIdentifier kStayContact("OnCollisionStay", MessageIdentifier::kMessageToScripts, kMessageParamCollision);
MessageIdentifier kCollisionEnter2D("OnCollisionEnter2D", MessageIdentifier::kMessageToScripts, kMessageParamCollision2D);
MessageIdentifier kCollisionExit2D("OnCollisionExit2D", MessageIdentifier::kMessageToScripts, kMessageParamCollision2D);
MessageIdentifier kCollisionStay2D("OnCollisionStay2D", MessageIdentifier::kMessageToScripts, kMessageParamCollision2D);
MessageIdentifier kTriggerEnter2D("OnTriggerEnter2D", MessageIdentifier::kMessageToScripts, CLASS_Collider2D);
MessageIdentifier kTriggerExit2D("OnTriggerExit2D", MessageIdentifier::kMessageToScripts, CLASS_Collider2D);
MessageIdentifier kTriggerStay2D("OnTriggerStay2D", MessageIdentifier::kMessageToScripts, CLASS_Collider2D);
MessageIdentifier kJointBreak("OnJointBreak", MessageIdentifier::kMessageToScripts, kMessageParamFloat);
MessageIdentifier kTransformChanged("OnTransformChanged", MessageIdentifier::kNoOptions, kMessageParamInt);
MessageIdentifier kBeforeTransformParentChanged("OnBeforeTransformParentChanged", MessageIdentifier::kMessageToScripts, 0);
MessageIdentifier kTransformParentChanged("OnTransformParentChanged", MessageIdentifier::kMessageToScripts, 0);
MessageIdentifier kTransformChildrenChanged("OnTransformChildrenChanged", MessageIdentifier::kMessageToScripts, 0);
MessageIdentifier kParticleCollisionEvent("OnParticleCollision", MessageIdentifier::kMessageToScripts, CLASS_GameObject);
MessageIdentifier kDidModifyValidity("OnDidModifyMeshValidity", MessageIdentifier::kNoOptions, 0);
// The text, not the constant's name, is the key of the sorted table, so this message is found
// under "OnDidModifyMeshDelete".
MessageIdentifier kDidDeleteMesh("OnDidModifyMeshDelete", MessageIdentifier::kNoOptions, CLASS_Mesh);
MessageIdentifier kDidModifyBounds("OnDidModifyMeshBounds", MessageIdentifier::kNoOptions, 0);
MessageIdentifier kDidModifyMesh("OnDidModifyMesh", MessageIdentifier::kNoOptions, 0);
MessageIdentifier kLayerChanged("OnLayersChanged", MessageIdentifier::kNoOptions, 0);
MessageIdentifier kDestroyedComponentNotification("OnDestroyedComponent", MessageIdentifier::kMessageWithoutID, 0);
MessageIdentifier kDidAddComponent("OnDidAddComponent", MessageIdentifier::kNoOptions, CLASS_Component);
MessageIdentifier kDidRemoveComponent("OnDidRemoveComponent", MessageIdentifier::kNoOptions, CLASS_Component);
MessageIdentifier kBecameVisible("OnBecameVisible", MessageIdentifier::kMessageToScripts, 0);
MessageIdentifier kBecameInvisible("OnBecameInvisible", MessageIdentifier::kMessageToScripts, 0);
// The options are bits and combine to 1 | 4 = 5. HasOption(kMessageWithoutID) gives 5 & 2 = 0, so
// the message still lands in the table of numbered messages.
MessageIdentifier kOnWillRenderObject("OnWillRenderObject", MessageIdentifier::kMessageToScripts | MessageIdentifier::kMessageSkipDisabled,
                                      0);
MessageIdentifier kPreCull("OnPreCull", MessageIdentifier::kMessageToScripts | MessageIdentifier::kMessageSkipDisabled, 0);
MessageIdentifier kPostRender("OnPostRender", MessageIdentifier::kMessageToScripts | MessageIdentifier::kMessageSkipDisabled, 0);
MessageIdentifier kPreRender("OnPreRender", MessageIdentifier::kMessageToScripts | MessageIdentifier::kMessageSkipDisabled, 0);
MessageIdentifier kControllerColliderHit("OnControllerColliderHit", MessageIdentifier::kMessageToScripts, kMessageParamMonoObject);
MessageIdentifier kAnimatorMove("OnAnimatorMove", MessageIdentifier::kMessageToScripts | MessageIdentifier::kMessageSkipDisabled, 0);
// Needs a name of its own: OnAnimatorMove has no parameter, and a second definition of that name
// with a root motion parameter would be logged as a conflict.
MessageIdentifier kAnimatorMoveBuiltin("OnAnimatorMoveBuiltin", MessageIdentifier::kNoOptions, kMessageParamRootMotion);
MessageIdentifier kAnimatorIK("OnAnimatorIK", MessageIdentifier::kMessageToScripts | MessageIdentifier::kMessageSkipDisabled,
                              kMessageParamInt);
MessageIdentifier kForceRecreateCollider("ForceRecreateCollider", MessageIdentifier::kNoOptions, 0);
MessageIdentifier kServerInitialized("OnServerInitialized", MessageIdentifier::kMessageToScripts, kMessageParamInt, "NetworkPlayer");
MessageIdentifier kPlayerConnected("OnPlayerConnected", MessageIdentifier::kMessageToScripts, kMessageParamInt, "NetworkPlayer");
MessageIdentifier kConnectedToServer("OnConnectedToServer", MessageIdentifier::kMessageToScripts, 0);
MessageIdentifier kPlayerDisconnected("OnPlayerDisconnected", MessageIdentifier::kMessageToScripts, kMessageParamInt, "NetworkPlayer");
MessageIdentifier kDisconnectedFromServer("OnDisconnectedFromServer", MessageIdentifier::kMessageToScripts, kMessageParamInt,
                                          "NetworkDisconnection");
MessageIdentifier kConnectionAttemptFailed("OnFailedToConnect", MessageIdentifier::kMessageToScripts, kMessageParamInt,
                                           "NetworkConnectionError");
MessageIdentifier kMasterServerConnectionAttemptFailed("OnFailedToConnectToMasterServer", MessageIdentifier::kMessageToScripts,
                                                       kMessageParamInt, "NetworkConnectionError");
MessageIdentifier kDisconnectedFromMasterServer("OnDisconnectedFromMasterServer", MessageIdentifier::kMessageToScripts, kMessageParamInt,
                                                "NetworkDisconnection");
MessageIdentifier kMasterServerEvent("OnMasterServerEvent", MessageIdentifier::kMessageToScripts, kMessageParamInt, "MasterServerEvent");
MessageIdentifier kLevelWasLoaded("OnLevelWasLoaded", MessageIdentifier::kMessageToScripts, kMessageParamInt);
// A kMessageParamBool value travels as an int32, so the sender stores an int and the receiver has
// to read an int back with GetData.
MessageIdentifier kPlayerPause("OnApplicationPause", MessageIdentifier::kMessageToScripts, kMessageParamBool);
MessageIdentifier kPlayerFocus("OnApplicationFocus", MessageIdentifier::kMessageToScripts, kMessageParamBool);
MessageIdentifier kPlayerQuit("OnApplicationQuit", MessageIdentifier::kMessageToScripts, 0);
MessageIdentifier kTerrainChanged("OnTerrainChanged", MessageIdentifier::kMessageToScripts, kMessageParamInt, "TerrainChangedFlags");
MessageIdentifier kDidModifyAnimatorController("OnDidModifyAnimatorController", MessageIdentifier::kNoOptions, 0);
MessageIdentifier kDidModifyMotion("OnDidModifyMotion", MessageIdentifier::kNoOptions, 0);
// MessageData holds at most 8 bytes and SetData rejects larger types at compile time. Three floats
// take 12, so a vector cannot be stored there by value, whereas a pointer to one fits.
MessageIdentifier kDidVelocityChange("OnDidVelocityChange", MessageIdentifier::kMessageSkipDisabled, kMessageParamVector3);
MessageIdentifier kDidModifyAvatar("OnDidModifyAvatar", MessageIdentifier::kNoOptions, 0);
MessageIdentifier kOnRectTransformRemoved("OnRectTransformRemoved", MessageIdentifier::kMessageToScripts, 0);
MessageIdentifier kDidModifyAudioMixer("OnDidModifyAudioMixer", MessageIdentifier::kNoOptions, 0);
MessageIdentifier kChangeAudioMixerFloat("OnChangeAudioMixerFloat", MessageIdentifier::kNoOptions, kMessageParamAudioMixerFloatChange);
MessageIdentifier kChangeAudioMixerMute("OnChangeAudioMixerMute", MessageIdentifier::kNoOptions, kMessageParamAudioMixerToggleChange);
MessageIdentifier kChangeAudioMixerSolo("OnChangeAudioMixerSolo", MessageIdentifier::kNoOptions, kMessageParamAudioMixerToggleChange);
MessageIdentifier kChangeAudioMixerBypassGroupEffects("OnChangeAudioMixerBypassGroupEffects", MessageIdentifier::kNoOptions,
                                                      kMessageParamAudioMixerToggleChange);
MessageIdentifier kChangeAudioMixerBypassSingleEffect("OnChangeAudioMixerBypassSingleEffect", MessageIdentifier::kNoOptions,
                                                      kMessageParamAudioMixerToggleChange);
MessageIdentifier kOnRectTransformDimensionsChange("OnRectTransformDimensionsChange", MessageIdentifier::kMessageToScripts, 0);
MessageIdentifier kMovieEvent("OnMovieEvent", MessageIdentifier::kMessageToScripts, kMessageParamInt);
MessageIdentifier kCanvasGroupChanged("OnCanvasGroupChanged", MessageIdentifier::kMessageToScripts, 0);
MessageIdentifier kCanvasHierarchyChanged("OnCanvasHierarchyChanged", MessageIdentifier::kNoOptions, 0);
