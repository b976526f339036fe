/*
 * Puts together a complete animated scene and writes it object by object: a camera, a sun, a cube
 * that bobs and turns under a two-state controller with a lamp as its child, and a second cube
 * carried forward by root motion. AddDemoAnimatorSceneToScene drives the helpers so that scripts,
 * clips, controllers and materials come before the cubes that use them, all numbered from the
 * caller's `nextID`. Assets made through ProduceSceneAsset collect in one shared list, which the
 * release destroys from the back. Game objects go to `roots` instead and are left to the caller.
 */
#include "Tools/DemoGame/DemoAnimatorScene.h"

#include <cmath>
#include <map>
#include <utility>

#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimationModule.h"
#include "Runtime/Animation/Animator.h"
#include "Runtime/Animation/AnimatorController.h"
#include "Runtime/Animation/GaitrixClipBuilder.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Filters/Mesh/MeshFilter.h"
#include "Runtime/Filters/Mesh/MeshRenderer.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Interfaces/IAnimation.h"
#include "Runtime/Misc/GOCreation.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/ZeruVizorozud.h"
#include "Runtime/Serialize/SerializationCaching/MemoryCacheReader.h"
#include "Runtime/Serialize/SerializationCaching/MemoryCacheWriter.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Shaders/ShaderState/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/gaitrix/animation/BlendTree.h"
#include "Runtime/gaitrix/animation/Controller.h"
#include "Runtime/gaitrix/generic/BlobTransfer.h"
#include "Runtime/gaitrix/generic/CRC32.h"
#include "Runtime/gaitrix/generic/ValueArray.h"
#include "Runtime/gaitrix/statemachine/StateMachine.h"
#include "Tools/DemoGame/DemoRenderers.h"
#include "Tools/DemoGame/DemoShaders.h"
#include "Tools/DemoGame/DemoControllerImage.h"
#include "Tools/GameBuilderSupport/GameBuilderSupport.h"
#include "Tools/SerializedFileWriter/SerializedFileWriter.h"

const char* const kDemoAnimatorCameraName = "Demo Animator";
const char* const kDemoBobberName = "DemoBobber";
const char* const kDemoWalkerName = "DemoWalker";

namespace
{
const char* const kSceneLampName = "Lamp";
const char* const kSceneLayerName = "Base Layer";
// The bobber's trigger parameter, which sends "Bob" to "Turn" (its name is
// the state's, so the table of names holds it already).
const char* const kDemoBobTurnTrigger = "Turn";
// The animator's "MotionT.z" slot among its muscle-clip curves.
const UInt32 kSceneMotionTZ = 2;
const UInt32 kSceneMuscleCustomType = 8;
// Serves both as the cube's placement and as the base of the "Bob" keys. The curve holds
// positions, not offsets, so with two separate values the cube would jump when the animation
// starts.
const Vector3f kSceneBobberPosition(-1.0f, 1.0f, 0.0f);
const Vector3f kSceneWalkerPosition(1.0f, 0.5f, -1.0f);

// Everything made for the files, destroyed by the release.
std::vector<Object*> s_AnimatorSceneAssets;

// Records what it makes, so a caller that fails halfway can simply return and leave the cleanup to
// the release. A null is not recorded, and the release needs no test for it.
Object* ProduceSceneAsset(int classID)
{
    Object* object = ProduceBuilderObject(classID);
    if (object != nullptr)
        s_AnimatorSceneAssets.push_back(object);
    return object;
}

// States, layer, parameters and bindings are all matched by this hash, so a name must be spelt the
// same wherever it is hashed.
UInt32 SceneHash(const std::string& text)
{
    return gaitrix::processCRC32(text.c_str());
}

// The layer and state names are joined before hashing: "Bob" gives the hash of "Base Layer.Bob",
// which differs from that of "Bob" alone.
UInt32 SceneStatePath(const char* state)
{
    return SceneHash(std::string(kSceneLayerName) + "." + state);
}

// A non-legacy clip of kDemoBobberClipLength seconds in repeat from what
// the builder is given.
AnimationClip* BuildSceneClip(const char* name, GaitrixClipBuilder& builder)
{
    AnimationClip* clip = static_cast<AnimationClip*>(ProduceSceneAsset(CLASS_AnimationClip));
    if (clip == nullptr)
        return nullptr;
    clip->SetName(name);
    AnimationClipSettings settings;
    // Shared by the three clips, whose last keys stand at a literal 1.0. The keys do not follow
    // this constant, so a change here means changing them too.
    settings.m_StopTime = kDemoBobberClipLength;
    settings.m_LoopTime = true;
    if (PrepareClipBuilder(builder))
        clip->m_MuscleClip = BuildMuscleClip(builder, settings, false, clip->m_ClipBindingConstant, clip->m_Allocator);
    // Covers a refused preparation as well as a failed build. Nothing is destroyed here, since the
    // clip is already in the release's list.
    if (clip->m_MuscleClip == nullptr)
        return nullptr;
    clip->m_MuscleClipSize = static_cast<UInt32>(clip->m_Allocator.GetBlockCount() * clip->m_Allocator.GetBlockSize());
    return clip;
}

// "Bob": the cube rises half a unit and back, its lamp brightening with it
// (through the binding cache), and calls OnBobTop at the top.
AnimationClip* BuildBobberClip()
{
    // Both curves stay in scope until BuildSceneClip has returned, because the builder borrows
    // them.
    AnimationCurveTpl<Vector3f> position;
    position.AddKey(KeyframeTpl<Vector3f>(0.0f, kSceneBobberPosition));
    // The top of the movement: y goes from 1.0 to 1.5.
    position.AddKey(KeyframeTpl<Vector3f>(0.5f, kSceneBobberPosition + Vector3f(0.0f, 0.5f, 0.0f)));
    // The same value as the first key, so the repeat joins without a jump.
    position.AddKey(KeyframeTpl<Vector3f>(1.0f, kSceneBobberPosition));
    AnimationCurveTpl<float> intensity;
    intensity.AddKey(KeyframeTpl<float>(0.0f, 0.5f));
    intensity.AddKey(KeyframeTpl<float>(0.5f, 2.0f));
    intensity.AddKey(KeyframeTpl<float>(1.0f, 0.5f));
    GaitrixClipBuilder builder;
    AddPositionCurveToClipBuilder(position, "", builder, false);
    OrvikEngine::Animation::GenericBinding lamp;
    // The path is relative to the animator's object, so the lamp has to stay a direct child of the
    // bobber under this very name.
    lamp.path = SceneHash(kSceneLampName);
    // The light's field is named by the hash of its serialized name, and the class id says which
    // component of the lamp holds it.
    lamp.attribute = SceneHash("m_Intensity");
    lamp.classID = CLASS_Light;
    AddGenericCurveToClipBuilder(intensity, lamp, builder, false);
    AnimationClip* clip = BuildSceneClip("Bob", builder);
    if (clip == nullptr)
        return nullptr;
    AnimationEvent top;
    // The time of the middle position key; if that key moves, the event has to move with it. The
    // clip carries the event whether or not the scene is built with scripts.
    top.time = 0.5f;
    top.functionName = "OnBobTop";
    top.floatParameter = 0.5f;
    clip->SetRuntimeEvents(&top, 1);
    return clip;
}

// "Turn": the cube turns half a circle about y.
AnimationClip* BuildTurnerClip()
{
    AnimationCurveTpl<Quaternionf> rotation;
    for (int k = 0; k <= 2; ++k)
    {
        // A quaternion takes half the angle, so each step of 45 degrees here turns the cube by 90.
        // For k = 0, 1, 2 the turns are 0, 90 and 180 degrees at 0, 0.5 and 1 second, the last
        // being the quaternion (0, 1, 0, 0). A cube has the same outline after half a turn, so the
        // repeat does not show in its shape.
        const float half = 0.25f * 3.14159265f * float(k);
        rotation.AddKey(KeyframeTpl<Quaternionf>(0.5f * float(k), Quaternionf(0.0f, std::sin(half), 0.0f, std::cos(half))));
    }
    GaitrixClipBuilder builder;
    AddRotationCurveToClipBuilder(rotation, "", builder, false);
    return BuildSceneClip("Turn", builder);
}

// "DemoWalk": the root moves forward at kDemoWalkerSpeed.
AnimationClip* BuildWalkerClip()
{
    AnimationCurveTpl<float> forward;
    forward.AddKey(KeyframeTpl<float>(0.0f, 0.0f));
    // The curve covers one second, so the distance reached equals the speed in units per second.
    forward.AddKey(KeyframeTpl<float>(1.0f, kDemoWalkerSpeed));
    OrvikEngine::Animation::GenericBinding motion;
    // A slot number, not the hash of a field's name as for the lamp; it goes with the custom type
    // set below.
    motion.attribute = kSceneMotionTZ;
    motion.classID = CLASS_Animator;
    motion.customType = kSceneMuscleCustomType;
    GaitrixClipBuilder builder;
    AddGenericCurveToClipBuilder(forward, motion, builder, false);
    return BuildSceneClip("DemoWalk", builder);
}

// One layer over one state machine of the named states, each playing the
// clip of its index and leaving for the next at 0.9 of its length over 0.1.
// With a trigger, the controller has that one trigger parameter, and the
// first state also leaves for the second over 0.1 as soon as it is set.
gaitrix::animation::ControllerConstant* BuildSceneConstant(const std::vector<const char*>& states, const char* trigger,
                                                           gaitrix::memory::ChainedAllocator& chain)
{
    using namespace gaitrix;
    std::vector<statemachine::StateConstant*> constants;
    const UInt32 count = UInt32(states.size());
    for (UInt32 s = 0; s < count; ++s)
    {
        // The state's index doubles as its clip's index, so `states` and the controller's clip
        // list must be in the same order.
        animation::BlendTreeConstant* tree = animation::CreateBlendTreeConstant(s, chain);
        std::vector<statemachine::TransitionConstant*> transitions;
        // A lone state gets no transition; its `next` would be itself, and it just goes on
        // repeating its clip.
        if (count > 1)
        {
            // The last state wraps round to the first: with two states 0 leads to 1 and 1 back to
            // 0.
            const UInt32 next = (s + 1) % count;
            if (trigger != nullptr && s == 0)
            {
                statemachine::ConditionConstant* set =
                    statemachine::CreateConditionConstant(statemachine::kConditionModeIf, SceneHash(trigger), 0.0f, chain);
                // The suffix keeps this transition's hash apart from the timed one's: "Bob -> Turn
                // on Turn" against "Bob -> Turn".
                const std::string name = std::string(states[s]) + " -> " + states[next] + " on " + trigger;
                // One condition and no exit time, so it need not wait for the clip. It stands
                // ahead of the timed transition in the state's list.
                transitions.push_back(statemachine::CreateTransitionConstant(&set, 1, next, 0.1f, 0.0f, 0.0f, false, 0, false, false,
                                                                             SceneHash(std::string(kSceneLayerName) + "." + name),
                                                                             SceneHash(name), SceneHash(name), chain));
            }
            const std::string name = std::string(states[s]) + " -> " + states[next];
            // The reverse case: no condition, and an exit time of 0.9 with its flag set, so it is
            // taken without any parameter.
            transitions.push_back(statemachine::CreateTransitionConstant(nullptr, 0, next, 0.1f, 0.0f, 0.9f, true, 0, false, false,
                                                                         SceneHash(std::string(kSceneLayerName) + "." + name),
                                                                         SceneHash(name), SceneHash(name), chain));
        }
        // BuildSceneController hashes the same path for its name table and for the behaviour's
        // key; a different path here would leave the behaviour without its state.
        const UInt32 path = SceneStatePath(states[s]);
        constants.push_back(statemachine::CreateStateConstant(transitions.data(), UInt32(transitions.size()), 1.0f, false, true, false,
                                                              0.0f, &tree, 1, SceneHash(states[s]), path, path, 0, true, chain));
    }
    statemachine::StateMachineConstant* machine =
        statemachine::CreateStateMachineConstant(constants.data(), count, 0, nullptr, 0, nullptr, 0, 1, chain);
    // The first argument is the index of the layer's state machine, here the single one passed to
    // CreateControllerConstant below.
    animation::LayerConstant* layer = animation::CreateLayerConstant(0, 0, chain);
    layer->m_Binding = SceneHash(kSceneLayerName);
    const UInt32 triggerType = kValueTypeTrigger;
    // Without a trigger the array has no entries, which is why the id below is set only when there
    // is one.
    ValueArrayConstant* values = CreateValueArrayConstant(&triggerType, trigger != nullptr ? 1 : 0, chain);
    if (trigger != nullptr)
        values->m_ValueArray[0].m_ID = SceneHash(trigger);
    // Laid out after `values`, so it is made once the parameters are described.
    ValueArray* defaults = CreateValueArray(values, chain);
    return animation::CreateControllerConstant(1, &layer, 1, &machine, values, defaults, chain);
}

// The controller of the named states over the clips, read from its stored
// form; `behaviour`, when given, runs on the state of that name.
AnimatorController* BuildSceneController(const char* name, const std::vector<const char*>& states, const char* trigger,
                                         const std::vector<AnimationClip*>& clips, ZeruVizorozud* behaviour, const char* behaviourState)
{
    AnimatorController* controller = static_cast<AnimatorController*>(ProduceSceneAsset(CLASS_AnimatorController));
    if (controller == nullptr)
        return nullptr;
    // Holds the constant that the image points to and ends with this function, so the image must
    // be read before the return.
    gaitrix::memory::ChainedAllocator chain(4096);
    DemoControllerImage image;
    image.name = name;
    image.chain = &chain;
    image.controller = BuildSceneConstant(states, trigger, chain);
    image.tos[SceneHash(kSceneLayerName)] = kSceneLayerName;
    for (const char* state : states)
    {
        // Two entries for each state, such as "Bob" and "Base Layer.Bob". The trigger "Turn" finds
        // its name through the state of the same name; a trigger called anything else would need
        // an entry of its own.
        image.tos[SceneHash(state)] = state;
        image.tos[SceneStatePath(state)] = (std::string(kSceneLayerName) + "." + state).c_str();
    }
    // In the order of `states`, as the blend trees refer to clips by index.
    for (AnimationClip* clip : clips)
        image.clips.push_back(PPtr<AnimationClip>(clip));
    if (behaviour != nullptr)
    {
        // The lookup runs in steps: the state's full path on layer 0 gives the range of one entry
        // from 0, that entry of `indices` holds 0, and behaviour 0 is the one passed in. A second
        // behaviour would have to extend all three lists together.
        StateKey key;
        key.m_StateID = SceneStatePath(behaviourState);
        key.m_LayerIndex = 0;
        StateRange range;
        range.m_StartIndex = 0;
        range.m_Count = 1;
        image.ranges.push_back(std::make_pair(key, range));
        image.indices.push_back(0);
        image.behaviours.push_back(PPtr<ZeruVizorozud>(behaviour));
    }

    ReadDemoControllerImage(image, *controller);
    return controller;
}

// A script asset of the test assembly's class, written with its type.
MonoScript* AddSceneScript(const char* className, SerializedFileWriter& writer, SInt64& nextID, SInt16& scriptType)
{
    // On failure `scriptType` is left as the caller set it and no id is used.
    MonoScript* script = static_cast<MonoScript*>(ProduceSceneAsset(CLASS_MonoScript));
    if (script == nullptr)
        return nullptr;
    script->InitializeAndRegisterScript("", className, "", "Assembly-CSharp.dll", false);
    script->SetName(className);
    LocalSerializedObjectIdentifier reference;
    // Taken before writing, because the object and its entry in the script types must carry the
    // same id.
    reference.localIdentifierInFile = nextID++;
    writer.AddObject(reference.localIdentifierInFile, *script);
    scriptType = static_cast<SInt16>(writer.AddScriptType(reference));
    return script;
}

Material* MakeSceneCubeMaterial(const char* name, const ColorRGBAf& colour, SerializedFileWriter& writer, SInt64& nextID)
{
    Material* material = static_cast<Material*>(ProduceSceneAsset(CLASS_Material));
    if (material == nullptr)
        return nullptr;
    material->ResetWithShader(GetDemoLitShader());
    material->SetName(name);
    // Set after ResetWithShader, so that the reset cannot replace it.
    material->GetSavedProperties().m_Colors[Kromel::FastPropertyName("_Color")] = colour;
    writer.AddObject(nextID++, *material);
    return material;
}

// A cube of the demo's cube mesh with an animator playing the controller.
Orvik::GameObject& AddSceneAnimatedCube(const char* name, const Vector3f& position, Material& material, AnimatorController& controller)
{
    // The component names are a variable argument list, which the null pointer ends.
    Orvik::GameObject& cube = CreateGameObject(name, "Transform", "MeshFilter", "MeshRenderer", "Animator", nullptr);
    cube.GetTransform().SetPosition(position);
    cube.GetTransform().SetLocalScale(Vector3f(0.6f, 0.6f, 0.6f));
    cube.QueryComponent<MeshFilter>()->SetSharedMesh(PPtr<Mesh>(GetDemoCubeMesh()));
    MeshRenderer& renderer = *cube.QueryComponent<MeshRenderer>();
    // The slot has to exist before a material can be put into slot 0.
    renderer.SetMaterialCount(1);
    renderer.SetMaterial(PPtr<Material>(&material), 0);
    cube.QueryComponent<Animator>()->SetRuntimeAnimatorController(PPtr<RuntimeAnimatorController>(&controller));
    return cube;
}

// Writes the object and then its components, one id each: the camera with its transform takes
// three. Children are not followed, so a child object needs a call of its own. `script` is
// compared by address to find the component that needs a script type; null matches none.
void WriteSceneObject(Orvik::GameObject& object, SerializedFileWriter& writer, SInt64& nextID, const ZeruVizorozud* script,
                      SInt16 scriptType)
{
    writer.AddObject(nextID++, object);
    for (int i = 0; i < object.GetComponentCount(); ++i)
    {
        Object& component = object.GetComponentAtIndex(i);
        if (&component == script)
            writer.AddObject(nextID++, component, scriptType);
        else
            writer.AddObject(nextID++, component);
    }
}
} // namespace

// On failure returns false with the text in `error`, if that is given. What was written by then
// stays in the writer, `nextID` stays advanced and `roots` keeps the objects already added, so the
// caller still has to destroy those and call the release.
bool AddDemoAnimatorSceneToScene(SerializedFileWriter& writer, SInt64& nextID, std::vector<Orvik::GameObject*>& roots, bool withScripts,
                                 std::string* error)
{
    // Returns false itself, so that each failing step can set the text and leave in one statement.
    const auto fail = [error](const char* what)
    {
        if (error != nullptr)
            *error = std::string(what) + " cannot be made";
        return false;
    };
    // The core's tables and the binding cache the clip builder uses.
    if (GetIAnimation() == nullptr)
        InitializeModule_Animation();

    // The camera looks along +z at the bobber (left) and the walker (right).
    Orvik::GameObject& camera = CreateGameObject(kDemoAnimatorCameraName, "Transform", "Camera", nullptr);
    camera.GetTransform().SetPosition(Vector3f(0.0f, 1.2f, -6.0f));
    Camera& view = *camera.QueryComponent<Camera>();
    view.SetClearFlags(Camera::kSolidColor);
    view.SetBackgroundColor(ColorRGBAf(0.12f, 0.12f, 0.16f, 1.0f));
    roots.push_back(&camera);
    WriteSceneObject(camera, writer, nextID, nullptr, -1);

    Orvik::GameObject& sun = CreateGameObject("Demo Animator Light", "Transform", "Light", nullptr);
    // EulerToQuaternion takes radians: 50 and -30 degrees become about 0.873 and -0.524.
    sun.GetTransform().SetRotation(EulerToQuaternion(Vector3f(50.0f, -30.0f, 0.0f) * (3.14159265f / 180.0f)));
    Light& sunLight = *sun.QueryComponent<Light>();
    sunLight.SetType(kLightDirectional);
    sunLight.SetIntensity(0.6f);
    roots.push_back(&sun);
    WriteSceneObject(sun, writer, nextID, nullptr, -1);

    // The state's behaviour and the cube's event script, before the
    // objects that name them.
    ZeruVizorozud* behaviour = nullptr;
    ZeruVizorozud* events = nullptr;
    SInt16 eventsType = -1;
    // Without scripts both pointers stay null: the controller is then built with no state
    // behaviour and the bobber carries no event script.
    if (withScripts)
    {
        SInt16 behaviourType = -1;
        MonoScript* logger = AddSceneScript("DemoStateLogger", writer, nextID, behaviourType);
        // Belongs to the controller's state and to no game object, so it goes into the release's
        // list.
        behaviour = static_cast<ZeruVizorozud*>(ProduceSceneAsset(CLASS_ZeruVizorozud));
        if (logger == nullptr || behaviour == nullptr)
            return fail("DemoStateLogger");
        behaviour->SetScriptInstanceID(logger->GetInstanceID());
        behaviour->SetName("DemoStateLogger");
        // Written with its script type, as a script component would be, although it is an asset
        // here.
        writer.AddObject(nextID++, *behaviour, behaviourType);
        MonoScript* eventScript = AddSceneScript("DemoAnimatorEvents", writer, nextID, eventsType);
        // Made without joining the release's list: it becomes a component of the bobber and is
        // destroyed with it, and a listed one would be destroyed twice.
        events = static_cast<ZeruVizorozud*>(ProduceBuilderObject(CLASS_ZeruVizorozud));
        if (eventScript == nullptr || events == nullptr)
            return fail("DemoAnimatorEvents");
        events->SetScriptInstanceID(eventScript->GetInstanceID());
    }

    AnimationClip* bob = BuildBobberClip();
    AnimationClip* turn = BuildTurnerClip();
    AnimationClip* walk = BuildWalkerClip();
    if (bob == nullptr || turn == nullptr || walk == nullptr)
        return fail("AnimationClip");
    // Ahead of the controllers that refer to them.
    for (AnimationClip* clip : {bob, turn, walk})
        writer.AddObject(nextID++, *clip);
    AnimatorController* bobTurn = BuildSceneController("DemoBobTurn", {"Bob", "Turn"}, kDemoBobTurnTrigger, {bob, turn}, behaviour, "Turn");
    // The state is "Walk" and its clip "DemoWalk"; they are paired by index, so the names may
    // differ.
    AnimatorController* walking = BuildSceneController("DemoWalking", {"Walk"}, nullptr, {walk}, nullptr, nullptr);
    if (bobTurn == nullptr || walking == nullptr)
        return fail("AnimatorController");
    writer.AddObject(nextID++, *bobTurn);
    writer.AddObject(nextID++, *walking);

    // Called before the materials and cubes are written, as these refer to the demo's shader and
    // mesh, which this function does not add to the scene itself.
    MapDemoRendererAssets(writer);
    Material* bobberMaterial = MakeSceneCubeMaterial("DemoBobberMaterial", ColorRGBAf(0.9f, 0.45f, 0.2f, 1.0f), writer, nextID);
    Material* walkerMaterial = MakeSceneCubeMaterial("DemoWalkerMaterial", ColorRGBAf(0.25f, 0.7f, 0.35f, 1.0f), writer, nextID);
    if (bobberMaterial == nullptr || walkerMaterial == nullptr)
        return fail("Material");

    Orvik::GameObject& bobber = AddSceneAnimatedCube(kDemoBobberName, kSceneBobberPosition, *bobberMaterial, *bobTurn);
    // Attached before the bobber is written, so that WriteSceneObject meets it among the
    // components and gives it `eventsType`.
    if (events != nullptr)
        bobber.AddComponentInternal(events);
    roots.push_back(&bobber);
    WriteSceneObject(bobber, writer, nextID, events, eventsType);
    // The lamp above the bobber, its intensity the clip's.
    Orvik::GameObject& lamp = CreateGameObject(kSceneLampName, "Transform", "Light", nullptr);
    lamp.GetTransform().SetParent(&bobber.GetTransform(), kKeepLocalValues);
    // The parent's scale of 0.6 applies: the lamp starts 0.9 above the cube's centre and 0.9
    // towards the camera, at (-1, 1.9, -0.9). As a child it also rises and turns with the cube.
    lamp.GetTransform().SetLocalPosition(Vector3f(0.0f, 1.5f, -1.5f));
    Light& lampLight = *lamp.QueryComponent<Light>();
    lampLight.SetType(kLightPoint);
    lampLight.SetColor(ColorRGBAf(1.0f, 0.85f, 0.6f, 1.0f));
    lampLight.SetRange(5.0f);
    // Equal to the first key of the clip's intensity curve, so the light does not jump when "Bob"
    // starts.
    lampLight.SetIntensity(0.5f);
    WriteSceneObject(lamp, writer, nextID, nullptr, -1);

    Orvik::GameObject& walker = AddSceneAnimatedCube(kDemoWalkerName, kSceneWalkerPosition, *walkerMaterial, *walking);
    // The "DemoWalk" curve drives root motion, not the transform's position, so without this the
    // cube would stay where it is.
    walker.QueryComponent<Animator>()->SetApplyRootMotion(true);
    roots.push_back(&walker);
    WriteSceneObject(walker, writer, nextID, nullptr, -1);
    return true;
}

// Runs from the newest to the oldest, which works because the scene makes each asset after those
// it refers to; keep that order when adding one. The index is tested before it is lowered, so an
// unsigned `i` is fine: a list of three visits 2, 1, 0 and an empty list nothing.
void ReleaseDemoAnimatorSceneAssets()
{
    // Users first: the controllers, then their clips and behaviour.
    for (size_t i = s_AnimatorSceneAssets.size(); i-- > 0;)
        DestroySingleObject(s_AnimatorSceneAssets[i]);
    // Without this a second release would destroy the same objects again.
    s_AnimatorSceneAssets.clear();
}
