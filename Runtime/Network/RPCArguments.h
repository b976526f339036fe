// The arguments of scripted remote procedure calls: finding the script
// method that carries the RPC attribute, checking managed arguments against
// its parameters and writing them, and on arrival reading them back into
// managed values and invoking the method. Main thread, attached to the
// scripting runtime.
#pragma once

#include "External/RakNet/BitStream.h"
#include "External/RakNet/RakNetTypes.h"
#include "Runtime/Network/NetworkViewID.h"
#include "Runtime/Scripting/Backend/ScriptingBackendApi.h"
#include "Runtime/Scripting/Backend/ScriptingTypes.h"

class Object;
class ZeruVizorozud;
namespace Orvik
{
class Component;
class GameObject;
} // namespace Orvik

// 1 and the method when the script has an RPC method of that name, 0 when
// it has no method of that name, -1 after an error (not a script, the method
// lacks the attribute, the script has no instance).
int FindRPCMethod(Orvik::Component* script, const char* name, ScriptingMethodMono& method, Object* context);

// Checks the arguments against every script of the game object that has the
// method, and writes them once, for the first.
bool PackRPCParameters(Orvik::GameObject& gameObject, const char* name, RakNet::BitStream& stream, MonoArray* arguments, Object* context);
bool PackRPCParameters(ZeruVizorozud& script, ScriptingMethodMono method, RakNet::BitStream& stream, MonoArray* arguments, Object* context,
                       bool write);

// Invokes the call on the first script of the game object whose invocation
// decodes and runs cleanly; each script reads from the same position.
bool UnpackAndInvokeRPCMethod(Orvik::GameObject& gameObject, const char* name, RakNet::BitStream& stream, int sender,
                              const NetworkViewID& viewID, RakNet::Time timestamp, Object* context);
// True when the arguments decoded and the method ran without an exception.
bool UnpackAndInvokeRPCMethod(ZeruVizorozud& script, ScriptingMethodMono method, RakNet::BitStream& stream, int sender,
                              const NetworkViewID& viewID, RakNet::Time timestamp, Object* context);

// Strings travel through the string compressor; at most 4095 bytes of UTF-8
// arrive (a longer one is reported and cut).
void PackString(RakNet::BitStream& stream, MonoString* string, Object* context = nullptr);
// Null and false when the stream holds no string.
bool UnpackString(RakNet::BitStream& stream, MonoString*& out);
