/*
 * Builds two one-second clips, a controller over them and an override of that controller in
 * memory, then writes them into a scene file together with a character that plays the override.
 * BuildDemoAnimatorAssets makes the assets once and keeps them in statics. AddDemoAnimatorToScene
 * calls it itself, hooks the override to the character's animator and numbers what it writes from
 * the caller's `nextID`. The release destroys the assets and the script and resets the statics,
 * after which a new build can start; the character stays with the caller through `roots`.
 */
#include "Tools/DemoGame/DemoAnimator.h"

#include <initializer_list>
#include <map>
#include <utility>

#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimationModule.h"
#include "Runtime/Animation/Animator.h"
#include "Runtime/Animation/AnimatorController.h"
#include "Runtime/Animation/AnimatorOverrideController.h"
#include "Runtime/Animation/GaitrixClipBuilder.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Interfaces/IAnimation.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/ZeruVizorozud.h"
#include "Runtime/Misc/GOCreation.h"
#include "Runtime/Serialize/SerializationCaching/MemoryCacheReader.h"
#include "Runtime/Serialize/SerializationCaching/MemoryCacheWriter.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/gaitrix/animation/Controller.h"
#include "Runtime/gaitrix/generic/BlobTransfer.h"
#include "Runtime/gaitrix/generic/CRC32.h"
#include "Runtime/gaitrix/generic/ValueArray.h"
#include "Runtime/gaitrix/skeleton/Skeleton.h"
#include "Tools/DemoGame/DemoControllerImage.h"
#include "Tools/GameBuilderSupport/GameBuilderSupport.h"
#include "Tools/SerializedFileWriter/SerializedFileWriter.h"

const char* const kDemoCharacterName = "DemoCharacter";
const char* const kDemoCharacterHipsName = "Hips";
const char* const kDemoLocomotionName = "DemoLocomotion";
const char* const kDemoLocomotionVariantName = "DemoLocomotionVariant";
const char* const kDemoCharacterClipNames[2] = {"DemoStride", "DemoTurn"};

namespace
{
const char* const kDemoSpeedName = "Speed";

// May be filled only in part when a step of the build fails; the release therefore tests each
// member for null.
DemoCharacterAssets s_Assets;
bool s_Built = false;
// Made by AddDemoAnimatorToScene rather than with the other assets, but destroyed by the same
// release.
MonoScript* s_CharacterScript = nullptr;

// "Hips" steps forward over a second (and turns a little in the second clip).
AnimationClip* BuildDemoCharacterClip(const char* name, bool turn)
{
    AnimationClip* clip = static_cast<AnimationClip*>(ProduceBuilderObject(CLASS_AnimationClip));
    if (clip == nullptr)
        return nullptr;
    clip->SetName(name);
    // The builder borrows the curves until the muscle clip is built.
    AnimationCurveTpl<Vector3f> moving;
    moving.AddKey(KeyframeTpl<Vector3f>(0.0f, Vector3f(0, 0, 0)));
    moving.AddKey(KeyframeTpl<Vector3f>(1.0f, Vector3f(0, 0, 1)));
    // Declared outside the `if`, because the builder still refers to it when BuildMuscleClip runs
    // further down.
    AnimationCurveTpl<Quaternionf> turning;
    GaitrixClipBuilder builder;
    AddPositionCurveToClipBuilder(moving, kDemoCharacterHipsName, builder, false);
    if (turn)
    {
        turning.AddKey(KeyframeTpl<Quaternionf>(0.0f, Quaternionf(0, 0, 0, 1)));
        // A unit quaternion (0.36 + 0.64 = 1) about y. Its half angle has the sine 0.6, so the
        // turn is about 74 degrees.
        turning.AddKey(KeyframeTpl<Quaternionf>(1.0f, Quaternionf(0, 0.6f, 0, 0.8f)));
        AddRotationCurveToClipBuilder(turning, kDemoCharacterHipsName, builder, false);
    }
    AnimationClipSettings settings;
    // The time of the last keys above; the two have to change together.
    settings.m_StopTime = 1.0f;
    settings.m_LoopTime = true;
    if (PrepareClipBuilder(builder))
        clip->m_MuscleClip = BuildMuscleClip(builder, settings, false, clip->m_ClipBindingConstant, clip->m_Allocator);
    // One test for two failures: if PrepareClipBuilder refuses, the build is skipped and the
    // pointer is still null.
    if (clip->m_MuscleClip == nullptr)
    {
        // The clip is not in s_Assets yet, so the release could not find it later.
        DestroySingleObject(clip);
        return nullptr;
    }
    // Counts whole allocator blocks, so the size covers the memory reserved for the clip and not
    // just the bytes in use.
    clip->m_MuscleClipSize = static_cast<UInt32>(clip->m_Allocator.GetBlockCount() * clip->m_Allocator.GetBlockSize());
    return clip;
}

// The controller constant: the float parameter and two layers without a
// state machine, the second masked to "Hips".
gaitrix::animation::ControllerConstant* BuildDemoLocomotionConstant(gaitrix::memory::ChainedAllocator& chain)
{
    using namespace gaitrix::animation;
    gaitrix::ValueArrayConstant* values = gaitrix::CreateValueArrayConstant(gaitrix::kValueTypeFloat, 1, chain);
    // A parameter is known by the CRC32 of its name. BuildDemoLocomotion enters the same hash in
    // the name table, and the two must agree.
    values->m_ValueArray[0].m_ID = gaitrix::processCRC32(kDemoSpeedName);
    LayerConstant* layers[2] = {CreateLayerConstant(kLayerNoStateMachine, 0, chain), CreateLayerConstant(kLayerNoStateMachine, 0, chain)};
    gaitrix::skeleton::SkeletonMask* mask = gaitrix::memory::Construct<gaitrix::skeleton::SkeletonMask>(chain);
    gaitrix::skeleton::SkeletonMaskElement* element = gaitrix::memory::ConstructArray<gaitrix::skeleton::SkeletonMaskElement>(1, chain);
    // The hash of the path the clips' curves are bound to, so the mask lets exactly that transform
    // through.
    element->m_PathHash = gaitrix::processCRC32(kDemoCharacterHipsName);
    element->m_Weight = 1.0f;
    mask->m_Count = 1;
    mask->m_Data = element;
    // The base layer is given no mask here.
    layers[1]->m_SkeletonMask = mask;
    gaitrix::ValueArray* defaults = gaitrix::CreateValueArray(values, chain);
    // Two layers but no state machines, which agrees with kLayerNoStateMachine in both layers.
    return CreateControllerConstant(2, layers, 0, nullptr, values, defaults, chain);
}

AnimatorController* BuildDemoLocomotion(AnimationClip& stride, AnimationClip& turn)
{
    AnimatorController* controller = static_cast<AnimatorController*>(ProduceBuilderObject(CLASS_AnimatorController));
    if (controller == nullptr)
        return nullptr;
    // The constant lives in this chain, which ends with the function, so the image has to be read
    // into the controller before the return.
    gaitrix::memory::ChainedAllocator chain(4096);
    DemoControllerImage image;
    image.name = kDemoLocomotionName;
    image.chain = &chain;
    image.controller = BuildDemoLocomotionConstant(chain);
    image.tos[gaitrix::processCRC32(kDemoSpeedName)] = kDemoSpeedName;
    image.tos[gaitrix::processCRC32(kDemoCharacterHipsName)] = kDemoCharacterHipsName;
    image.clips.push_back(PPtr<AnimationClip>(&stride));
    image.clips.push_back(PPtr<AnimationClip>(&turn));

    ReadDemoControllerImage(image, *controller);
    return controller;
}
} // namespace

const DemoCharacterAssets& BuildDemoAnimatorAssets()
{
    // A failed build also returns here: it is not tried again until the release clears the flag,
    // and callers get the same partial assets.
    if (s_Built)
        return s_Assets;
    s_Built = true;
    // The core's tables and the binding cache the clip builder uses: the
    // module's initialisation, unless it ran.
    if (GetIAnimation() == nullptr)
        InitializeModule_Animation();
    for (int i = 0; i < 2; ++i)
        s_Assets.clips[i] = BuildDemoCharacterClip(kDemoCharacterClipNames[i], i == 1);
    // A clip that did succeed stays in s_Assets, where the release finds it.
    if (s_Assets.clips[0] == nullptr || s_Assets.clips[1] == nullptr)
        return s_Assets;
    s_Assets.controller = BuildDemoLocomotion(*s_Assets.clips[0], *s_Assets.clips[1]);
    s_Assets.overrides = static_cast<AnimatorOverrideController*>(ProduceBuilderObject(CLASS_AnimatorOverrideController));
    if (s_Assets.controller == nullptr || s_Assets.overrides == nullptr)
        return s_Assets;
    s_Assets.overrides->SetName(kDemoLocomotionVariantName);
    s_Assets.overrides->SetAnimatorController(PPtr<RuntimeAnimatorController>(s_Assets.controller));
    // The first argument names the controller's clip to replace and the second is what plays
    // instead, so "DemoTurn" gives way to "DemoStride".
    s_Assets.overrides->SetClip(kDemoCharacterClipNames[1], PPtr<AnimationClip>(s_Assets.clips[0]));
    return s_Assets;
}

void AddDemoAnimatorToScene(SerializedFileWriter& writer, SInt64& nextID, std::vector<Orvik::GameObject*>& roots, bool withScript)
{
    const DemoCharacterAssets& assets = BuildDemoAnimatorAssets();
    // A failed clip leaves the override null; then nothing is written, no id is used and `roots`
    // is unchanged.
    if (assets.overrides == nullptr)
        return;
    Orvik::GameObject& character = CreateGameObject(kDemoCharacterName, "Transform", "Animator", nullptr);
    character.GetTransform().SetPosition(Vector3f(-1.0f, 0.0f, 0.0f));
    Orvik::GameObject& hips = CreateGameObject(kDemoCharacterHipsName, "Transform", nullptr);
    hips.GetTransform().SetParent(&character.GetTransform(), kKeepLocalValues);
    character.QueryComponent<Animator>()->SetRuntimeAnimatorController(PPtr<RuntimeAnimatorController>(assets.overrides));
    // "Hips" is not a root: as a child it is destroyed along with the character.
    roots.push_back(&character);
    // The assets first, so that the animator's references are loaded when
    // it wakes.
    for (Object* asset : std::initializer_list<Object*>{assets.clips[0], assets.clips[1], assets.controller, assets.overrides})
        writer.AddObject(nextID++, *asset);
    // The script comes before the object that carries it, so that it is
    // loaded when the component is read.
    ZeruVizorozud* behaviour = nullptr;
    // Reaches the writer solely with the behaviour's component, by which time AddScriptType has
    // replaced the -1.
    SInt16 scriptType = -1;
    if (withScript)
    {
        s_CharacterScript = static_cast<MonoScript*>(ProduceBuilderObject(CLASS_MonoScript));
        behaviour = static_cast<ZeruVizorozud*>(ProduceBuilderObject(CLASS_ZeruVizorozud));
    }
    if (s_CharacterScript != nullptr && behaviour != nullptr)
    {
        s_CharacterScript->InitializeAndRegisterScript("", kDemoCharacterName, "", "Assembly-CSharp.dll", false);
        s_CharacterScript->SetName(kDemoCharacterName);
        LocalSerializedObjectIdentifier reference;
        // The id is taken first because the script object and its type entry must name the same
        // one. With `nextID` at 10, the assets take 10 to 13, the script 14, the character 15, its
        // three components 16 to 18, and "Hips" with its transform 19 and 20.
        reference.localIdentifierInFile = nextID++;
        writer.AddObject(reference.localIdentifierInFile, *s_CharacterScript);
        scriptType = static_cast<SInt16>(writer.AddScriptType(reference));
        behaviour->SetScriptInstanceID(s_CharacterScript->GetInstanceID());
        // From here the character holds the behaviour, so it goes when the character does and the
        // release leaves it alone.
        character.AddComponentInternal(behaviour);
    }
    for (Orvik::GameObject* object : {&character, &hips})
    {
        writer.AddObject(nextID++, *object);
        for (int i = 0; i < object->GetComponentCount(); ++i)
        {
            Object& component = object->GetComponentAtIndex(i);
            // Found by address. Without a script `behaviour` is null and matches no component, so
            // all take the plain call.
            if (&component == behaviour)
                writer.AddObject(nextID++, component, scriptType);
            else
                writer.AddObject(nextID++, component);
        }
    }
}

void ReleaseDemoAnimatorAssets()
{
    // Users first: the override controller, then the controller, then its clips.
    for (Object* asset : std::initializer_list<Object*>{s_Assets.overrides, s_Assets.controller, s_Assets.clips[1], s_Assets.clips[0]})
    {
        if (asset != nullptr)
            DestroySingleObject(asset);
    }
    if (s_CharacterScript != nullptr)
        DestroySingleObject(s_CharacterScript);
    s_CharacterScript = nullptr;
    // With the pointers null again, a second release finds nothing to destroy.
    s_Assets = DemoCharacterAssets();
    s_Built = false;
}
