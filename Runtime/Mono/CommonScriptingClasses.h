// The managed classes and methods native code uses again and again, looked
// up once after every assembly load and read everywhere as fields.
#pragma once

#include "Runtime/Scripting/Backend/ScriptingBackendApi.h"
#include "Runtime/Scripting/Backend/ScriptingTypes.h"

// X(member, kind, namespace, class, method): every entry in filling order.
// Kinds: engine type (error when missing), optional engine type (silent),
// built-in engine type (its own error), core-library type, engine or core
// method, and the three entries derived from others.
#define ORVIK_COMMON_SCRIPTING_CLASSES(X)                                                                                                  \
    X(zeruVizorozud, kEngineType, "OrvikEngine", "ZeruVizorozud", nullptr)                                                                 \
    X(component, kEngineType, "OrvikEngine", "Component", nullptr)                                                                         \
    X(scriptableObject, kEngineType, "OrvikEngine", "ScriptableObject", nullptr)                                                           \
    X(vector2, kEngineType, "OrvikEngine", "Vector2", nullptr)                                                                             \
    X(vector3, kEngineType, "OrvikEngine", "Vector3", nullptr)                                                                             \
    X(vector4, kEngineType, "OrvikEngine", "Vector4", nullptr)                                                                             \
    X(rect, kEngineType, "OrvikEngine", "Rect", nullptr)                                                                                   \
    X(rectOffset, kEngineType, "OrvikEngine", "RectOffset", nullptr)                                                                       \
    X(quaternion, kEngineType, "OrvikEngine", "Quaternion", nullptr)                                                                       \
    X(matrix4x4, kEngineType, "OrvikEngine", "Matrix4x4", nullptr)                                                                         \
    X(bounds, kEngineType, "OrvikEngine", "Bounds", nullptr)                                                                               \
    X(resolution, kEngineType, "OrvikEngine", "Resolution", nullptr)                                                                       \
    X(particle, kEngineType, "OrvikEngine", "Particle", nullptr)                                                                           \
    X(color, kEngineType, "OrvikEngine", "Color", nullptr)                                                                                 \
    X(color32, kEngineType, "OrvikEngine", "Color32", nullptr)                                                                             \
    X(sphericalHarmonicsL2, kEngineType, "OrvikEngine.Rendering", "SphericalHarmonicsL2", nullptr)                                         \
    X(raycastHit, kOptionalEngineType, "OrvikEngine", "RaycastHit", nullptr)                                                               \
    X(raycastHit2D, kOptionalEngineType, "OrvikEngine", "RaycastHit2D", nullptr)                                                           \
    X(animationState, kEngineType, "OrvikEngine", "AnimationState", nullptr)                                                               \
    X(collider, kOptionalEngineType, "OrvikEngine", "Collider", nullptr)                                                                   \
    X(camera, kEngineType, "OrvikEngine", "Camera", nullptr)                                                                               \
    X(renderTexture, kEngineType, "OrvikEngine", "RenderTexture", nullptr)                                                                 \
    X(layerMask, kEngineType, "OrvikEngine", "LayerMask", nullptr)                                                                         \
    X(serializeField, kEngineType, "OrvikEngine", "SerializeField", nullptr)                                                               \
    X(engineImage, kEngineImage, "", "", nullptr)                                                                                          \
    X(enumClass, kEnumClass, "", "", nullptr)                                                                                              \
    X(iEnumerator, kCoreType, "System.Collections", "IEnumerator", nullptr)                                                                \
    X(systemObject, kCoreType, "System", "Object", nullptr)                                                                                \
    X(intPtr, kCoreType, "System", "IntPtr", nullptr)                                                                                      \
    X(uInt16, kCoreType, "System", "UInt16", nullptr)                                                                                      \
    X(uInt32, kCoreType, "System", "UInt32", nullptr)                                                                                      \
    X(int16, kCoreType, "System", "Int16", nullptr)                                                                                        \
    X(int64, kCoreType, "System", "Int64", nullptr)                                                                                        \
    X(boolean, kCoreType, "System", "Boolean", nullptr)                                                                                    \
    X(multicastDelegate, kCoreType, "System", "MulticastDelegate", nullptr)                                                                \
    X(hashtable, kCoreType, "System.Collections", "Hashtable", nullptr)                                                                    \
    X(arrayList, kCoreType, "System.Collections", "ArrayList", nullptr)                                                                    \
    X(dateTime, kCoreType, "System", "DateTime", nullptr)                                                                                  \
    X(iDictionary, kCoreType, "System.Collections", "IDictionary", nullptr)                                                                \
    X(iList, kCoreType, "System.Collections", "IList", nullptr)                                                                            \
    X(byte, kCoreType, "System", "Byte", nullptr)                                                                                          \
    X(int32, kCoreType, "System", "Int32", nullptr)                                                                                        \
    X(string, kCoreType, "System", "String", nullptr)                                                                                      \
    X(floatSingle, kCoreType, "System", "Single", nullptr)                                                                                 \
    X(floatDouble, kCoreType, "System", "Double", nullptr)                                                                                 \
    X(waitForSeconds, kEngineType, "OrvikEngine", "WaitForSeconds", nullptr)                                                               \
    X(waitForFixedUpdate, kEngineType, "OrvikEngine", "WaitForFixedUpdate", nullptr)                                                       \
    X(waitForEndOfFrame, kEngineType, "OrvikEngine", "WaitForEndOfFrame", nullptr)                                                         \
    X(characterInfo, kEngineType, "OrvikEngine", "CharacterInfo", nullptr)                                                                 \
    X(font_InvokeTextureRebuilt_Internal, kEngineMethod, "OrvikEngine", "Font", "InvokeTextureRebuilt_Internal")                           \
    X(assetBundleCreateRequest, kEngineType, "OrvikEngine", "AssetBundleCreateRequest", nullptr)                                           \
    X(www, kOptionalEngineType, "OrvikEngine", "WWW", nullptr)                                                                             \
    X(mesh, kOptionalEngineType, "OrvikEngine", "Mesh", nullptr)                                                                           \
    X(coroutine, kEngineType, "OrvikEngine", "Coroutine", nullptr)                                                                         \
    X(collision, kOptionalEngineType, "OrvikEngine", "Collision", nullptr)                                                                 \
    X(contactPoint, kOptionalEngineType, "OrvikEngine", "ContactPoint", nullptr)                                                           \
    X(controllerColliderHit, kOptionalEngineType, "OrvikEngine", "ControllerColliderHit", nullptr)                                         \
    X(collision2D, kOptionalEngineType, "OrvikEngine", "Collision2D", nullptr)                                                             \
    X(contactPoint2D, kOptionalEngineType, "OrvikEngine", "ContactPoint2D", nullptr)                                                       \
    X(clothSphereColliderPair, kOptionalEngineType, "OrvikEngine", "ClothSphereColliderPair", nullptr)                                     \
    X(event, kEngineType, "OrvikEngine", "Event", nullptr)                                                                                 \
    X(object, kEngineType, "OrvikEngine", "Object", nullptr)                                                                               \
    X(hideInInspector, kBuiltinEngineType, "OrvikEngine", "HideInInspector", nullptr)                                                      \
    X(formerlySerializedAsAttribute, kBuiltinEngineType, "OrvikEngine.Serialization", "FormerlySerializedAsAttribute", nullptr)            \
    X(serializePrivateVariables, kBuiltinEngineType, "OrvikEngine", "SerializePrivateVariables", nullptr)                                  \
    X(iSerializationCallbackReceiver, kEngineType, "OrvikEngine", "ISerializationCallbackReceiver", nullptr)                               \
    X(iSerializationCallbackReceiver_OnBeforeSerialize, kEngineMethod, "OrvikEngine", "ISerializationCallbackReceiver",                    \
      "OnBeforeSerialize")                                                                                                                 \
    X(iSerializationCallbackReceiver_OnAfterDeserialize, kEngineMethod, "OrvikEngine", "ISerializationCallbackReceiver",                   \
      "OnAfterDeserialize")                                                                                                                \
    X(rpc, kOptionalEngineType, "OrvikEngine", "RPC", nullptr)                                                                             \
    X(hostData, kOptionalEngineType, "OrvikEngine", "HostData", nullptr)                                                                   \
    X(bitStream, kOptionalEngineType, "OrvikEngine", "BitStream", nullptr)                                                                 \
    X(networkPlayer, kOptionalEngineType, "OrvikEngine", "NetworkPlayer", nullptr)                                                         \
    X(networkViewID, kOptionalEngineType, "OrvikEngine", "NetworkViewID", nullptr)                                                         \
    X(networkMessageInfo, kOptionalEngineType, "OrvikEngine", "NetworkMessageInfo", nullptr)                                               \
    X(guiStyle, kEngineType, "OrvikEngine", "GUIStyle", nullptr)                                                                           \
    X(textGenerator, kEngineType, "OrvikEngine", "TextGenerator", nullptr)                                                                 \
    X(animationCurve, kEngineType, "OrvikEngine", "AnimationCurve", nullptr)                                                               \
    X(keyframe, kEngineType, "OrvikEngine", "Keyframe", nullptr)                                                                           \
    X(boneWeight, kEngineType, "OrvikEngine", "BoneWeight", nullptr)                                                                       \
    X(setupCoroutine_InvokeMember, kEngineMethod, "OrvikEngine", "SetupCoroutine", "InvokeMember")                                         \
    X(setupCoroutine_InvokeStatic, kEngineMethod, "OrvikEngine", "SetupCoroutine", "InvokeStatic")                                         \
    X(attributeHelperEngine_CheckIsEditorScript, kEngineMethod, "OrvikEngine", "AttributeHelperEngine", "CheckIsEditorScript")             \
    X(stackTraceUtility_ExtractStackTrace, kEngineMethod, "OrvikEngine", "StackTraceUtility", "ExtractStackTrace")                         \
    X(stackTraceUtility_ExtractStringFromExceptionInternal, kEngineMethod, "OrvikEngine", "StackTraceUtility",                             \
      "ExtractStringFromExceptionInternal")                                                                                                \
    X(stackTraceUtility_PostprocessStacktrace, kEngineMethod, "OrvikEngine", "StackTraceUtility", "PostprocessStacktrace")                 \
    X(iEnumerator_MoveNext, kCoreMethod, "System.Collections", "IEnumerator", "MoveNext")                                                  \
    X(application_CallLogCallback, kEngineMethod, "OrvikEngine", "Application", "CallLogCallback")                                         \
    X(iEnumerator_Current, kCoreMethod, "System.Collections", "IEnumerator", "get_Current")                                                \
    X(iDisposable_Dispose, kCoreMethod, "System", "IDisposable", "Dispose")                                                                \
    X(attributeHelperEngine_GetRequiredComponents, kEngineMethod, "OrvikEngine", "AttributeHelperEngine", "GetRequiredComponents")         \
    X(attributeHelperEngine_GetParentTypeDisallowingMultipleInclusion, kEngineMethod, "OrvikEngine", "AttributeHelperEngine",              \
      "GetParentTypeDisallowingMultipleInclusion")                                                                                         \
    X(guiUtility_BeginGUI, kEngineMethod, "OrvikEngine", "GUIUtility", "BeginGUI")                                                         \
    X(guiUtility_EndGUI, kEngineMethod, "OrvikEngine", "GUIUtility", "EndGUI")                                                             \
    X(gui_CallWindowDelegate, kEngineMethod, "OrvikEngine", "GUI", "CallWindowDelegate")                                                   \
    X(terrain, kOptionalEngineType, "OrvikEngine", "Terrain", nullptr)                                                                     \
    X(detailPrototype, kOptionalEngineType, "OrvikEngine", "DetailPrototype", nullptr)                                                     \
    X(treePrototype, kOptionalEngineType, "OrvikEngine", "TreePrototype", nullptr)                                                         \
    X(treeInstance, kOptionalEngineType, "OrvikEngine", "TreeInstance", nullptr)                                                           \
    X(splatPrototype, kOptionalEngineType, "OrvikEngine", "SplatPrototype", nullptr)                                                       \
    X(animationEvent, kEngineType, "OrvikEngine", "AnimationEvent", nullptr)                                                               \
    X(assetBundleRequest, kEngineType, "OrvikEngine", "AssetBundleRequest", nullptr)                                                       \
    X(asyncOperation, kEngineType, "OrvikEngine", "AsyncOperation", nullptr)                                                               \
    X(resourceRequest, kEngineType, "OrvikEngine", "ResourceRequest", nullptr)                                                             \
    X(cacheIndex, kEngineType, "OrvikEngine", "CacheIndex", nullptr)                                                                       \
    X(cachedFile, kOptionalEngineType, "OrvikEngine", "CachedFile", nullptr)                                                               \
    X(event2, kEngineType, "OrvikEngine", "Event", nullptr)                                                                                \
    X(imageEffectOpaque, kOptionalEngineType, "OrvikEngine", "ImageEffectOpaque", nullptr)                                                 \
    X(commandBuffer, kOptionalEngineType, "OrvikEngine.Rendering", "CommandBuffer", nullptr)                                               \
    X(imageEffectTransformsToLDR, kOptionalEngineType, "OrvikEngine", "ImageEffectTransformsToLDR", nullptr)                               \
    X(event_Internal_MakeMasterEventCurrent, kEngineMethod, "OrvikEngine", "Event", "Internal_MakeMasterEventCurrent")                     \
    X(sendMouseEvents_DoSendMouseEvents, kEngineMethod, "OrvikEngine", "SendMouseEvents", "DoSendMouseEvents")                             \
    X(stackTraceUtility_SetProjectFolder, kEngineMethod, "OrvikEngine", "StackTraceUtility", "SetProjectFolder")                           \
    X(assemblyIsEditorAssembly, kEngineType, "OrvikEngine", "AssemblyIsEditorAssembly", nullptr)                                           \
    X(gradient, kEngineType, "OrvikEngine", "Gradient", nullptr)                                                                           \
    X(gradientColorKey, kEngineType, "OrvikEngine", "GradientColorKey", nullptr)                                                           \
    X(gradientAlphaKey, kEngineType, "OrvikEngine", "GradientAlphaKey", nullptr)                                                           \
    X(proceduralPropertyDescription, kOptionalEngineType, "OrvikEngine", "ProceduralPropertyDescription", nullptr)                         \
    X(animator, kEngineType, "OrvikEngine", "Animator", nullptr)                                                                           \
    X(animatorStateInfo, kEngineType, "OrvikEngine", "AnimatorStateInfo", nullptr)                                                         \
    X(animatorTransitionInfo, kEngineType, "OrvikEngine", "AnimatorTransitionInfo", nullptr)                                               \
    X(animatorClipInfo, kEngineType, "OrvikEngine", "AnimatorClipInfo", nullptr)                                                           \
    X(floatSingleArray, kSingleArrayClass, "", "", nullptr)                                                                                \
    X(skeletonBone, kEngineType, "OrvikEngine", "SkeletonBone", nullptr)                                                                   \
    X(humanBone, kEngineType, "OrvikEngine", "HumanBone", nullptr)                                                                         \
    X(sharedBetweenAnimatorsAttribute, kEngineType, "OrvikEngine", "SharedBetweenAnimatorsAttribute", nullptr)                             \
    X(stateMachineBehaviour, kEngineType, "OrvikEngine", "StateMachineBehaviour", nullptr)                                                 \
    X(uiVertex, kEngineType, "OrvikEngine", "UIVertex", nullptr)                                                                           \
    X(uiCharInfo, kEngineType, "OrvikEngine", "UICharInfo", nullptr)                                                                       \
    X(uiLineInfo, kEngineType, "OrvikEngine", "UILineInfo", nullptr)                                                                       \
    X(gameCenterPlatform, kEngineType, "OrvikEngine.SocialPlatforms.GameCenter", "GameCenterPlatform", nullptr)                            \
    X(gcScoreData, kEngineType, "OrvikEngine.SocialPlatforms.GameCenter", "GcScoreData", nullptr)                                          \
    X(gcAchievementData, kEngineType, "OrvikEngine.SocialPlatforms.GameCenter", "GcAchievementData", nullptr)                              \
    X(gcAchievementDescriptionData, kEngineType, "OrvikEngine.SocialPlatforms.GameCenter", "GcAchievementDescriptionData", nullptr)        \
    X(gcUserProfileData, kEngineType, "OrvikEngine.SocialPlatforms.GameCenter", "GcUserProfileData", nullptr)                              \
    X(webCamDevice, kEngineType, "OrvikEngine", "WebCamDevice", nullptr)                                                                   \
    X(display, kEngineType, "OrvikEngine", "Display", nullptr)                                                                             \
    X(display_RecreateDisplayList, kEngineMethod, "OrvikEngine", "Display", "RecreateDisplayList")                                         \
    X(display_FireDisplaysUpdated, kEngineMethod, "OrvikEngine", "Display", "FireDisplaysUpdated")                                         \
    X(camera_FireOnPreCull, kEngineMethod, "OrvikEngine", "Camera", "FireOnPreCull")                                                       \
    X(camera_FireOnPreRender, kEngineMethod, "OrvikEngine", "Camera", "FireOnPreRender")                                                   \
    X(camera_FireOnPostRender, kEngineMethod, "OrvikEngine", "Camera", "FireOnPostRender")                                                 \
    X(reflectionProbeBlendInfo, kEngineType, "OrvikEngine.Rendering", "ReflectionProbeBlendInfo", nullptr)

namespace CommonScriptingEntry
{
// The kind column of the table, used as a compile-time tag. The field macro pastes each row's
// third-party token after CommonScriptingEntry::, so a row whose kind is not listed here does not
// compile. The enumerators count up from 0, so kEngineMethod is 4 and kSingleArrayClass is 8, but
// this header uses the numbers only to pick a Storage specialization, never as an index or an
// order. A new kind needs an enumerator here and, unless its field is a class pointer, a Storage
// specialization as well.
enum Kind
{
    // The normal case: a type the engine cannot do without, so its absence is reported. Managed
    // classes and structs share this kind, since a MonoClass describes either: component and
    // vector3 are declared alike. The report does not stop anything, so after a failed lookup the
    // field is simply null, and code that dereferences it without a test relies on the lookup
    // having worked.
    kEngineType,
    kOptionalEngineType,
    // Has the same field type as kEngineType; what sets it apart is the error given when the type
    // is missing. The rows that use it are three attribute types: hideInInspector,
    // formerlySerializedAsAttribute and serializePrivateVariables. Swapping it with kEngineType
    // would still compile and would change only how a failed lookup is reported.
    kBuiltinEngineType,
    // Types of the core library rather than of the engine assembly, here from System and
    // System.Collections. The rows must use the library's type names, not the C# keywords:
    // floatSingle is looked up as Single, which C# spells float, and int64 as Int64, which C#
    // spells long.
    kCoreType,
    // One method of an engine class. The row names the class itself, so the class needs no row of
    // its own: font_InvokeTextureRebuilt_Internal is listed although there is no font field. A row
    // carries a method name but no parameter count or signature, so it cannot tell overloads
    // apart. The names are plain strings, so renaming the managed method without changing its row
    // still compiles and shows up only at the lookup.
    kEngineMethod,
    // The same for methods of the core library. A property is reached through its accessor, which
    // is why iEnumerator_Current is listed with the method name get_Current. The rows of this kind
    // name interface methods, which have no body: Mono needs the implementation in the object's
    // own class before it can invoke one on that object.
    kCoreMethod,
    // The one kind whose field is an image: the metadata of a loaded assembly, in which Mono looks
    // classes up by namespace and name. Only the engineImage row uses it, and that row stands
    // after the first engine types. Rows are filled from top to bottom, so a value derived from
    // other entries has to stay below the rows it is derived from.
    kEngineImage,
    // Used by the enumClass row alone. Its field is a class pointer like that of an ordinary type,
    // so it gets by with the general Storage; the separate kind exists because the value is
    // derived rather than looked up like its neighbours. The row directly follows engineImage.
    kEnumClass,
    // Used by the floatSingleArray row alone. An array type is a class of its own in Mono,
    // distinct from the class of its elements, so this field and floatSingle hold different
    // pointers and cannot stand in for each other when an object's class is compared. The
    // floatSingle row comes much earlier in the table, and that order has to survive when rows are
    // moved.
    kSingleArrayClass,
};

// Maps a kind to the type of its field, so that one macro can declare fields of three different
// types. The general template serves every kind without a specialization below: the four type
// kinds, kEnumClass and kSingleArrayClass. The parameter is an int, to which the unscoped
// enumerators convert by themselves. A new kind that holds something else but has no
// specialization would quietly get a class pointer, and the mistake would surface only where the
// field is assigned or used.
template <int kind> struct Storage
{
    // A borrowed pointer: the Mono runtime owns the class, and nothing that reads the field may
    // free it. Mono keeps one MonoClass for a given loaded type, which is why code can compare an
    // object's class with the field by address, as IsOrDerives in Coroutine.cpp does before it
    // asks about base classes.
    typedef MonoClass* Type;
};
// Methods are held in the ScriptingMethodMono wrapper instead of a raw pointer, so a missing one
// is detected with IsNull() and not by comparing with nullptr. The specializations have to stay
// above CommonScriptingClasses: its fields instantiate Storage, and C++ does not allow a
// specialization to be declared after the first use that would have instantiated it.
template <> struct Storage<kEngineMethod>
{
    typedef ScriptingMethodMono Type;
};
// Separate from the engine methods only because the kind differs; both must keep the same type, so
// that callers can hand either sort of method to the same invocation code.
template <> struct Storage<kCoreMethod>
{
    typedef ScriptingMethodMono Type;
};
// An image is not a class, so without this specialization engineImage would be declared as a
// MonoClass* and could not take a MonoImage* without a cast.
template <> struct Storage<kEngineImage>
{
    typedef MonoImage* Type;
};
} // namespace CommonScriptingEntry

// One field per table row, in the order of the rows. Adding a row adds its field here, and a row
// put in the middle moves the offsets of all later fields, so everything that includes this header
// has to be rebuilt together. Two rows may name the same managed type: event and event2 both stand
// for OrvikEngine.Event. The struct owns nothing and has no destructor of its own; copying it
// copies the pointers, and such a copy does not follow when the original is filled again.
struct CommonScriptingClasses
{
// Declares one field from a row and ignores the last three columns, which matter only to the
// lookup. The empty braces value-initialize the field, so a struct that has not been filled yet
// holds null pointers rather than garbage. For example, the vector3 row becomes
// Storage<kEngineType>::Type vector3{}, which is a MonoClass* set to null, while
// iEnumerator_MoveNext becomes a ScriptingMethodMono and engineImage a MonoImage*.
#define ORVIK_COMMON_ENTRY_FIELD(member, kind, nameSpace, className, methodName)                                                           \
    CommonScriptingEntry::Storage<CommonScriptingEntry::kind>::Type member{};
    // Passing the macro's name makes the table apply it to every row in turn. The helper is
    // undefined right afterwards, while the table macro stays defined, so other code can expand
    // the same rows with a macro of its own and cannot drift from the fields declared here.
    ORVIK_COMMON_SCRIPTING_CLASSES(ORVIK_COMMON_ENTRY_FIELD)
#undef ORVIK_COMMON_ENTRY_FIELD
};

// Fills every entry (the engine assembly must be loaded); a missing entry
// logs its error and stays null.
void FillCommonScriptingClasses(CommonScriptingClasses& common);
// Class, method and image pointers are valid only while the assemblies they came from stay loaded.
// Code that copies a field into a variable of its own must drop that copy before the assemblies
// are unloaded, because clearing this struct cannot reach it; reading the field anew each time
// avoids the problem.
void ClearCommonScriptingClasses(CommonScriptingClasses& common);
// OrvikEngine.<name> of OrvikEngine.dll, or null after logging
// "Unable to find type [OrvikEngine.dll]OrvikEngine.<name>".
MonoClass* RequireOrvikEngineType(const char* name);
