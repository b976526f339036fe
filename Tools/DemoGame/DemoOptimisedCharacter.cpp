/*
 * Builds a skinned cylinder with a two-bone skeleton, a looping bend clip, a controller and a
 * generic avatar, then optimises the hierarchy and writes the result. The order matters: the
 * avatar is built while the bones still exist as transforms, and the animator has its avatar and
 * controller before the optimisation. Clip, mesh and exposed bone are tied together by the same
 * bone path, in plain or hashed form. Assets made on the way are kept in one static list until the
 * release function is called, also when a step fails. Game objects are handed to the caller
 * through `roots`.
 */
#include "Tools/DemoGame/DemoOptimisedCharacter.h"

#include <cmath>
#include <initializer_list>

#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimationModule.h"
#include "Runtime/Animation/Animator.h"
#include "Runtime/Animation/AnimatorController.h"
#include "Runtime/Animation/AnimatorUtility.h"
#include "Runtime/Animation/Avatar.h"
#include "Runtime/Animation/AvatarBuilder.h"
#include "Runtime/Animation/GaitrixClipBuilder.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Filters/Mesh/MeshFilter.h"
#include "Runtime/Filters/Mesh/MeshRenderer.h"
#include "Runtime/Filters/Mesh/SkinnedMeshRenderer.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Interfaces/IAnimation.h"
#include "Runtime/Misc/GOCreation.h"
#include "Runtime/Shaders/ShaderState/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/gaitrix/animation/BlendTree.h"
#include "Runtime/gaitrix/animation/Controller.h"
#include "Runtime/gaitrix/generic/CRC32.h"
#include "Runtime/gaitrix/generic/ValueArray.h"
#include "Runtime/gaitrix/statemachine/StateMachine.h"
#include "Tools/DemoGame/DemoControllerImage.h"
#include "Tools/DemoGame/DemoMoreRenderers.h"
#include "Tools/DemoGame/DemoRenderers.h"
#include "Tools/DemoGame/DemoShaders.h"
#include "Tools/GameBuilderSupport/GameBuilderSupport.h"
#include "Tools/SerializedFileWriter/SerializedFileWriter.h"

const char* const kDemoOptimisedCharacterName = "Demo Optimised Cylinder";
const char* const kDemoOptimisedBodyName = "Demo Optimised Body";
const char* const kDemoOptimisedBoneNames[2] = {"Demo Optimised Bone 0", "Demo Optimised Bone 1"};
const char* const kDemoOptimisedMarkerName = "Demo Optimised Marker";
const char* const kDemoOptimisedClipName = "DemoOptimisedBend";
const char* const kDemoOptimisedAvatarName = "DemoOptimisedAvatar";
const float kDemoOptimisedPosition[3] = {-1.6f, -3.3f, 5.0f};
const float kDemoOptimisedMarkerOffset[3] = {0.45f, 0.8f, 0.0f};

namespace
{
// Both names are hashed on their own and joined with a dot. The hashes in the controller's
// constants and the keys of its string table are formed from these two strings and have to stay
// the same.
const char* const kOptimisedLayerName = "Base Layer";
const char* const kOptimisedStateName = "Bend";

// Everything made for the files, destroyed newest first by the release.
std::vector<Object*> s_OptimisedAssets;

Object* ProduceOptimisedAsset(int classID)
{
    Object* object = ProduceBuilderObject(classID);
    // Listed as soon as it is made, so a later failure in the caller still leaves it for the
    // release.
    if (object != nullptr)
        s_OptimisedAssets.push_back(object);
    return object;
}

UInt32 OptimisedHash(const std::string& text)
{
    // A CRC32 of the text. The spelling has to match exactly, letter case and slashes included,
    // for two hashes to meet.
    return gaitrix::processCRC32(text.c_str());
}

std::string UpperBonePath()
{
    // The path starts below the character's root and leaves out the root's own name. The clip's
    // curve, the mesh's second bone and the exposed transform use it, so it must follow the
    // parenting set up in AddDemoOptimisedCharacterToScene.
    return std::string(kDemoOptimisedBoneNames[0]) + "/" + kDemoOptimisedBoneNames[1];
}

// The upper bone swings about z: +40, 0, -40, 0, +40 degrees at each half
// second, so the character stands bent from its first frame.
AnimationClip* BuildOptimisedBendClip()
{
    AnimationClip* clip = static_cast<AnimationClip*>(ProduceOptimisedAsset(CLASS_AnimationClip));
    if (clip == nullptr)
        return nullptr;
    clip->SetName(kDemoOptimisedClipName);
    AnimationCurveTpl<Quaternionf> rotation;
    const float degrees[5] = {kDemoOptimisedBendDegrees, 0.0f, -kDemoOptimisedBendDegrees, 0.0f, kDemoOptimisedBendDegrees};
    for (int k = 0; k <= 4; ++k)
    {
        // A quaternion takes half the angle in radians, hence 360 and not 180. For 40 degrees that
        // is about 0.349, giving z = 0.342 and w = 0.940.
        const float half = degrees[k] * 3.14159265f / 360.0f;
        // Five keys a quarter of the clip's length apart, the last at its very end. The first and
        // last poses are equal, so the loop closes without a jump.
        rotation.AddKey(
            KeyframeTpl<Quaternionf>(0.25f * kDemoOptimisedClipLength * float(k), Quaternionf(0, 0, std::sin(half), std::cos(half))));
    }
    GaitrixClipBuilder builder;
    AddRotationCurveToClipBuilder(rotation, UpperBonePath().c_str(), builder, false);
    AnimationClipSettings settings;
    settings.m_StopTime = kDemoOptimisedClipLength;
    settings.m_LoopTime = true;
    // The muscle clip stays null if the builder cannot be prepared, and the test below then
    // reports failure. The unfinished clip remains in the asset list and is destroyed with the
    // rest.
    if (PrepareClipBuilder(builder))
        clip->m_MuscleClip = BuildMuscleClip(builder, settings, false, clip->m_ClipBindingConstant, clip->m_Allocator);
    if (clip->m_MuscleClip == nullptr)
        return nullptr;
    // Measured after the build, because the muscle clip's memory comes from this allocator; the
    // size counts whole blocks, not just the bytes in use.
    clip->m_MuscleClipSize = static_cast<UInt32>(clip->m_Allocator.GetBlockCount() * clip->m_Allocator.GetBlockSize());
    return clip;
}

// One layer whose state machine has the one state playing clip 0.
gaitrix::animation::ControllerConstant* BuildOptimisedConstant(gaitrix::memory::ChainedAllocator& chain)
{
    using namespace gaitrix;
    // The first argument is the clip's index in the controller's clip list, so
    // BuildOptimisedController must put the bend clip in place 0. What is built here lives in
    // `chain`, and the returned pointer is good only as long as the chain is.
    animation::BlendTreeConstant* tree = animation::CreateBlendTreeConstant(0, chain);
    const UInt32 path = OptimisedHash(std::string(kOptimisedLayerName) + "." + kOptimisedStateName);
    statemachine::StateConstant* state = statemachine::CreateStateConstant(nullptr, 0, 1.0f, false, true, false, 0.0f, &tree, 1,
                                                                           OptimisedHash(kOptimisedStateName), path, path, 0, true, chain);
    statemachine::StateMachineConstant* machine = statemachine::CreateStateMachineConstant(&state, 1, 0, nullptr, 0, nullptr, 0, 1, chain);
    animation::LayerConstant* layer = animation::CreateLayerConstant(0, 0, chain);
    layer->m_Binding = OptimisedHash(kOptimisedLayerName);
    // An empty value list, since the controller has no parameters. The defaults are created from
    // it and therefore come second.
    ValueArrayConstant* values = CreateValueArrayConstant(static_cast<const UInt32*>(nullptr), 0, chain);
    ValueArray* defaults = CreateValueArray(values, chain);
    return animation::CreateControllerConstant(1, &layer, 1, &machine, values, defaults, chain);
}

AnimatorController* BuildOptimisedController(AnimationClip& clip)
{
    AnimatorController* controller = static_cast<AnimatorController*>(ProduceOptimisedAsset(CLASS_AnimatorController));
    if (controller == nullptr)
        return nullptr;
    // The chain is local, so the image that points into it has to be read into the controller
    // before this function returns.
    gaitrix::memory::ChainedAllocator chain(4096);
    DemoControllerImage image;
    image.name = "DemoOptimisedBending";
    image.chain = &chain;
    image.controller = BuildOptimisedConstant(chain);
    // The string table leads from a hash back to its text. It needs the three strings hashed in
    // BuildOptimisedConstant: "Base Layer", "Bend" and "Base Layer.Bend".
    image.tos[OptimisedHash(kOptimisedLayerName)] = kOptimisedLayerName;
    image.tos[OptimisedHash(kOptimisedStateName)] = kOptimisedStateName;
    image.tos[OptimisedHash(std::string(kOptimisedLayerName) + "." + kOptimisedStateName)] =
        (std::string(kOptimisedLayerName) + "." + kOptimisedStateName).c_str();
    image.clips.push_back(PPtr<AnimationClip>(&clip));
    ReadDemoControllerImage(image, *controller);
    return controller;
}

// The demo cylinder whose bones are named by their paths below the
// character's root, so that an optimised animator's skeleton finds them.
Mesh* BuildOptimisedMesh()
{
    Mesh* mesh = MakeDemoCylinderMesh("DemoOptimisedCylinder");
    if (mesh == nullptr)
        return nullptr;
    // Added by hand, because this mesh is not made through ProduceOptimisedAsset and would
    // otherwise miss the release.
    s_OptimisedAssets.push_back(mesh);
    dynamic_array<uint32_t>& hashes = mesh->GetWritableBoneNameHashes();
    hashes.clear();
    // Lower bone, then upper bone: the same order as the bone transforms given to the renderer's
    // Setup. Swapping them in one place alone would bind the skin to the wrong bones. The lower
    // bone's hash also serves as the root bone's.
    hashes.push_back(OptimisedHash(kDemoOptimisedBoneNames[0]));
    hashes.push_back(OptimisedHash(UpperBonePath()));
    mesh->SetRootBoneNameHash(hashes[0]);
    return mesh;
}

void WriteOptimisedObject(Orvik::GameObject& object, SerializedFileWriter& writer, SInt64& nextID)
{
    writer.AddObject(nextID++, object);
    // Children are not followed; a child object needs a call of its own.
    for (int i = 0; i < object.GetComponentCount(); ++i)
        writer.AddObject(nextID++, object.GetComponentAtIndex(i));
}
} // namespace

bool AddDemoOptimisedCharacterToScene(SerializedFileWriter& writer, SInt64& nextID, std::vector<Orvik::GameObject*>& roots,
                                      std::string* error)
{
    const auto fail = [error](const std::string& what)
    {
        if (error != nullptr)
            *error = what;
        return false;
    };
    // The core's tables, the trait names and the binding cache the builders use.
    if (GetIAnimation() == nullptr)
        InitializeModule_Animation();

    AnimationClip* clip = BuildOptimisedBendClip();
    // The controller needs a finished clip, so it is not attempted without one. The other assets
    // are tried regardless, and one test below covers the five of them.
    AnimatorController* controller = clip != nullptr ? BuildOptimisedController(*clip) : nullptr;
    Mesh* mesh = BuildOptimisedMesh();
    Material* markerMaterial = static_cast<Material*>(ProduceOptimisedAsset(CLASS_Material));
    Avatar* avatar = static_cast<Avatar*>(ProduceOptimisedAsset(CLASS_Avatar));
    if (clip == nullptr || controller == nullptr || mesh == nullptr || markerMaterial == nullptr || avatar == nullptr)
        return fail("the optimised character's assets cannot be made");
    markerMaterial->ResetWithShader(GetDemoLitShader());
    markerMaterial->SetName("DemoOptimisedMarkerMaterial");
    markerMaterial->GetSavedProperties().m_Colors[Kromel::FastPropertyName("_Color")] = ColorRGBAf(0.95f, 0.85f, 0.1f, 1.0f);

    // The character as modelled: the root with the animator, the body with
    // the skinned renderer, the lower bone at the root and the upper one a
    // unit above it, the marker hanging beside the upper bone's end.
    Orvik::GameObject& character = CreateGameObject(kDemoOptimisedCharacterName, "Transform", "Animator", nullptr);
    character.GetTransform().SetPosition(Vector3f(kDemoOptimisedPosition[0], kDemoOptimisedPosition[1], kDemoOptimisedPosition[2]));
    // From here on the caller can reach the character through `roots`, even if a later step fails.
    // The other objects are parented beneath it and do not join `roots` themselves.
    roots.push_back(&character);
    Orvik::GameObject& body = CreateGameObject(kDemoOptimisedBodyName, "Transform", "SkinnedMeshRenderer", nullptr);
    body.GetTransform().SetParent(&character.GetTransform(), kKeepLocalValues);
    Orvik::GameObject& lower = CreateGameObject(kDemoOptimisedBoneNames[0], "Transform", nullptr);
    lower.GetTransform().SetParent(&character.GetTransform(), kKeepLocalValues);
    Orvik::GameObject& upper = CreateGameObject(kDemoOptimisedBoneNames[1], "Transform", nullptr);
    upper.GetTransform().SetParent(&lower.GetTransform(), kKeepLocalValues);
    upper.GetTransform().SetLocalPosition(Vector3f(0, 1, 0));
    Orvik::GameObject& marker = CreateGameObject(kDemoOptimisedMarkerName, "Transform", "MeshFilter", "MeshRenderer", nullptr);
    marker.GetTransform().SetParent(&upper.GetTransform(), kKeepLocalValues);
    // Relative to the upper bone. Before any bend the marker is at (-1.6, -3.3, 5) + (0, 1, 0) +
    // (0.45, 0.8, 0) = (-1.15, -1.5, 5).
    marker.GetTransform().SetLocalPosition(
        Vector3f(kDemoOptimisedMarkerOffset[0], kDemoOptimisedMarkerOffset[1], kDemoOptimisedMarkerOffset[2]));
    marker.GetTransform().SetLocalScale(Vector3f(0.25f, 0.25f, 0.25f));
    // The cube mesh is shared with other demo code, so it is neither written nor released here;
    // the same goes for the body's material below.
    marker.QueryComponent<MeshFilter>()->SetSharedMesh(PPtr<Mesh>(GetDemoCubeMesh()));
    MeshRenderer& markerRenderer = *marker.QueryComponent<MeshRenderer>();
    markerRenderer.SetMaterialCount(1);
    markerRenderer.SetMaterial(PPtr<Material>(markerMaterial), 0);

    SkinnedMeshRenderer& skin = *body.QueryComponent<SkinnedMeshRenderer>();
    dynamic_array<PPtr<Transform>> bones(kMemTempAlloc);
    bones.push_back(PPtr<Transform>(&lower.GetTransform()));
    bones.push_back(PPtr<Transform>(&upper.GetTransform()));
    skin.Setup(mesh, bones);
    skin.SetRootBone(PPtr<Transform>(&lower.GetTransform()));
    skin.SetQuality(2);
    // Room for the bend either way, around the root bone.
    skin.SetLocalAABB(AABB(Vector3f(0, 1, 0), Vector3f(1.6f, 1.6f, 0.6f)));
    UseDemoMoreMaterial(skin);

    // The generic avatar of the root and the two bones, their default pose
    // read from the transforms.
    avatar->SetName(kDemoOptimisedAvatarName);
    HumanDescription description;
    // Parents come before children, which puts the upper bone at index 2 for the line after the
    // loop. The body and the marker are not part of this skeleton.
    for (const char* name : {kDemoOptimisedCharacterName, kDemoOptimisedBoneNames[0], kDemoOptimisedBoneNames[1]})
    {
        SkeletonBone bone;
        bone.m_Name = name;
        description.m_Skeleton.push_back(bone);
    }
    // Must equal the upper bone's local position set above, or the skeleton's default pose would
    // differ from the modelled one.
    description.m_Skeleton[2].m_Position = Vector3f(0, 1, 0);
    AvatarBuilder::Options options;
    options.m_AvatarType = AvatarBuilder::kGeneric;
    options.m_UseSkeletonFilter = true;
    // The result is an error text, empty on success. This has to run before the hierarchy is
    // optimised, while the lower bone is still below the character.
    const std::string built = AvatarBuilder::BuildAvatar(*avatar, character, false, description, options);
    if (!built.empty())
        return fail(built);
    Animator& animator = *character.QueryComponent<Animator>();
    animator.SetAvatar(PPtr<Avatar>(avatar));
    animator.SetRuntimeAnimatorController(PPtr<RuntimeAnimatorController>(controller));

    // Optimised with the upper bone exposed: the lower bone goes, the upper
    // one hangs under the root holding the marker, the body stands at the
    // lower bone's place without bones.
    const OrvikStr exposed[1] = {UpperBonePath().c_str()};
    // `lower` must not be used after this call, as its object is gone. That is why it is missing
    // from the objects written below.
    OptimizeTransformHierarchy(character, exposed, 1);
    // The animator itself is asked whether the change took effect; a character that kept its
    // transforms is reported as an error and not written.
    if (animator.GetHasTransformHierarchy())
        return fail("the optimised character was not optimised");

    // The assets before the objects that name them.
    for (Object* asset : std::initializer_list<Object*>{mesh, markerMaterial, avatar, clip, controller})
        writer.AddObject(nextID++, *asset);
    WriteOptimisedObject(character, writer, nextID);
    // The body, the upper bone and the marker are listed by hand, since the character's own call
    // writes just the root and its components.
    for (Orvik::GameObject* object : {&body, &upper, &marker})
        WriteOptimisedObject(*object, writer, nextID);
    return true;
}

void ReleaseDemoOptimisedCharacterAssets()
{
    // Users first: the controller, then its clip; the avatar, the mesh.
    for (size_t i = s_OptimisedAssets.size(); i-- > 0;)
        DestroySingleObject(s_OptimisedAssets[i]);
    // Emptying the list makes a second release harmless and lets the character be built again for
    // another scene.
    s_OptimisedAssets.clear();
}
