/*
 * Creates the demo's animation content and registers it with a serialized file writer: a camera, a
 * light, a humanoid rig with its avatar, a bobbing cube and a bending skinned cylinder. Each
 * object takes the next local ID from `nextID`, so the order of the calls decides the IDs. The
 * produced assets are held in file-level pointers, because the writer receives references to them.
 * AddDemoAnimatedFieldCurve extends the cube's clip and therefore has to follow
 * AddDemoAnimationToScene. ReleaseDemoAnimationAssets destroys the assets and belongs after the
 * files are written.
 */
#include "Tools/DemoGame/DemoAnimation.h"

#include <cmath>
#include <string>

#include "Runtime/Animation/Animation.h"
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/Avatar.h"
#include "Runtime/Animation/AvatarBuilder.h"
#include "Runtime/Animation/HumanTrait.h"
#include "Runtime/Animation/AnimationModule.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Filters/Mesh/MeshFilter.h"
#include "Runtime/Filters/Mesh/MeshRenderer.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Misc/GOCreation.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Misc/PreloadData.h"
#include "Runtime/Shaders/ShaderState/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Transform/Transform.h"
#include "Tools/DemoGame/DemoClips.h"
#include "Tools/DemoGame/DemoMoreRenderers.h"
#include "Tools/DemoGame/DemoRenderers.h"
#include "Tools/DemoGame/DemoShaders.h"
#include "Tools/GameBuilderSupport/GameBuilderSupport.h"
#include "Tools/SerializedFileWriter/SerializedFileWriter.h"

const char* const kDemoAnimationClipName = "DemoClip";
const char* const kDemoAnimationCameraName = "Demo Animation";
// Names both the rig's root object and the first skeleton entry of the avatar's description, which
// have to agree.
const char* const kDemoAnimationRigName = "DemoRig";
const char* const kDemoAvatarName = "DemoAvatar";
const char* const kDemoBobName = "DemoBob";
const char* const kDemoBendName = "DemoBend";
const char* const kDemoAnimationLightName = "Demo Animation Light";

// Facing +z, the left side at +x; the feet 0.08 above the root.
const DemoRigBone kDemoRigBones[] = {
    {"pelvis", "Hips", -1, 0, 1.0f, 0},
    {"thigh_L", "LeftUpperLeg", 0, 0.1f, -0.05f, 0},
    {"calf_L", "LeftLowerLeg", 1, 0, -0.43f, 0.01f},
    {"foot_L", "LeftFoot", 2, 0, -0.44f, -0.01f},
    {"toe_L", "LeftToes", 3, 0, -0.06f, 0.14f},
    {"thigh_R", "RightUpperLeg", 0, -0.1f, -0.05f, 0},
    {"calf_R", "RightLowerLeg", 5, 0, -0.43f, 0.01f},
    {"foot_R", "RightFoot", 6, 0, -0.44f, -0.01f},
    {"toe_R", "RightToes", 7, 0, -0.06f, 0.14f},
    {"spine_01", "Spine", 0, 0, 0.1f, 0},
    {"spine_02", "Chest", 9, 0, 0.2f, 0},
    {"neck", "Neck", 10, 0, 0.25f, 0},
    {"head", "Head", 11, 0, 0.1f, 0},
    {"eye_L", "LeftEye", 12, 0.03f, 0.07f, 0.08f},
    {"eye_R", "RightEye", 12, -0.03f, 0.07f, 0.08f},
    {"jaw", "Jaw", 12, 0, -0.03f, 0.05f},
    {"clavicle_L", "LeftShoulder", 10, 0.05f, 0.18f, 0},
    {"upperarm_L", "LeftUpperArm", 16, 0.13f, 0, 0},
    {"lowerarm_L", "LeftLowerArm", 17, 0.28f, 0, -0.01f},
    {"hand_L", "LeftHand", 18, 0.26f, 0, 0.01f},
    {"clavicle_R", "RightShoulder", 10, -0.05f, 0.18f, 0},
    {"upperarm_R", "RightUpperArm", 20, -0.13f, 0, 0},
    {"lowerarm_R", "RightLowerArm", 21, -0.28f, 0, -0.01f},
    {"hand_R", "RightHand", 22, -0.26f, 0, 0.01f},
    {"thumb_01_L", "Left Thumb Proximal", 19, 0.02f, -0.01f, 0.03f},
    {"thumb_02_L", "Left Thumb Intermediate", 24, 0.03f, -0.01f, 0.02f},
    {"thumb_03_L", "Left Thumb Distal", 25, 0.02f, -0.01f, 0.01f},
    {"index_01_L", "Left Index Proximal", 19, 0.08f, 0, 0.03f},
    {"index_02_L", "Left Index Intermediate", 27, 0.04f, 0, 0},
    {"index_03_L", "Left Index Distal", 28, 0.03f, 0, 0},
    {"middle_01_L", "Left Middle Proximal", 19, 0.085f, 0, 0.01f},
    {"middle_02_L", "Left Middle Intermediate", 30, 0.045f, 0, 0},
    {"middle_03_L", "Left Middle Distal", 31, 0.03f, 0, 0},
    {"ring_01_L", "Left Ring Proximal", 19, 0.08f, 0, -0.01f},
    {"ring_02_L", "Left Ring Intermediate", 33, 0.04f, 0, 0},
    {"ring_03_L", "Left Ring Distal", 34, 0.03f, 0, 0},
    {"pinky_01_L", "Left Little Proximal", 19, 0.07f, 0, -0.03f},
    {"pinky_02_L", "Left Little Intermediate", 36, 0.03f, 0, 0},
    {"pinky_03_L", "Left Little Distal", 37, 0.02f, 0, 0},
};
// Taken from the table, so adding a bone needs no second edit. Parents are given as row numbers,
// however, so inserting a row in the middle shifts the parent numbers that point past it.
const int kDemoRigBoneCount = static_cast<int>(sizeof(kDemoRigBones) / sizeof(kDemoRigBones[0]));

namespace
{
// Assets made here, null until produced and again after ReleaseDemoAnimationAssets.
Object* s_Clip = nullptr;
Avatar* s_Avatar = nullptr;
AnimationClip* s_BobClip = nullptr;
AnimationClip* s_BendClip = nullptr;
Material* s_BobMaterial = nullptr;

// "DemoBob": one second in repeat, the cube rising and turning and
// swelling, with an event at half a second.
AnimationClip* MakeBobClip()
{
    AnimationClip* clip = static_cast<AnimationClip*>(ProduceBuilderObject(CLASS_AnimationClip));
    if (clip == nullptr)
        return nullptr;
    clip->SetName(kDemoBobName);
    clip->SetLegacy(true);
    clip->m_WrapMode = 2;
    AnimationCurveVec3 position, scale;
    AnimationCurveQuat rotation;
    // Five keys a quarter of a second apart, from 0 to 1. The last position and scale keys equal
    // the first, so the repeat shows no jump.
    for (int k = 0; k <= 4; ++k)
    {
        const float t = 0.25f * k;
        // Up at a quarter, down at three quarters: the height runs 1, 1.3, 1, 0.7, 1 and the
        // vertical scale 1, 1.15, 1, 0.85, 1.
        const float lift = k == 1 ? 0.3f : (k == 3 ? -0.3f : 0.0f);
        // Keys hold whole positions, not offsets. They are centred on (1, 1, 0), where
        // AddDemoAnimationToScene places the cube, so the two must move together.
        position.AddKey(KeyframeTpl<Vector3f>(t, Vector3f(1.0f, 1.0f + lift, 0.0f)));
        scale.AddKey(KeyframeTpl<Vector3f>(t, Vector3f(1.0f, 1.0f + 0.5f * lift, 1.0f)));
        // Half the turn angle, as a quaternion needs. Key k stands for k * 45 degrees about y: k =
        // 1 gives a half angle of 22.5 degrees, and k = 4 a half turn, after which a cube has the
        // same outline as at the start.
        const float half = 0.5f * 3.14159265f * k / 4.0f;
        rotation.AddKey(KeyframeTpl<Quaternionf>(t, Quaternionf(0.0f, std::sin(half), 0.0f, std::cos(half))));
    }
    clip->AddPositionCurve(position, "");
    clip->AddRotationCurve(rotation, "");
    clip->AddScaleCurve(scale, "");
    // Its material turns from blue to cyan at half a second and back.
    AnimationCurve green;
    // The first and last values match the green that AddDemoAnimationToScene gives the material,
    // so playing starts and repeats from the stored colour.
    const float greens[5] = {0.2f, 0.5f, 0.9f, 0.5f, 0.2f};
    for (int k = 0; k <= 4; ++k)
        green.AddKey(KeyframeTpl<float>(0.25f * k, greens[k]));
    // The part before ".g" must be the name of the colour property set on the material, "_Color".
    clip->AddFloatCurve(green, "", CLASS_Material, "_Color.g");
    AnimationEvent bob;
    bob.time = 0.5f;
    bob.functionName = "OnBob";
    bob.floatParameter = 0.5f;
    clip->SetRuntimeEvents(&bob, 1);
    return clip;
}

// "DemoBend": two seconds in repeat, the skinned cylinder's upper bone
// swinging 40 degrees either way about z.
AnimationClip* MakeBendClip()
{
    AnimationClip* clip = static_cast<AnimationClip*>(ProduceBuilderObject(CLASS_AnimationClip));
    if (clip == nullptr)
        return nullptr;
    clip->SetName(kDemoBendName);
    clip->SetLegacy(true);
    clip->m_WrapMode = 2;
    AnimationCurveQuat rotation;
    // Both ends are 0, so the two-second cycle closes smoothly in position.
    const float degrees[5] = {0.0f, 40.0f, 0.0f, -40.0f, 0.0f};
    for (int k = 0; k <= 4; ++k)
    {
        // Dividing by 360 rather than 180 converts to radians and halves the angle in one step: 40
        // degrees gives 0.349, hence z = 0.342 and w = 0.940.
        const float half = degrees[k] * 3.14159265f / 360.0f;
        rotation.AddKey(KeyframeTpl<Quaternionf>(0.5f * k, Quaternionf(0.0f, 0.0f, std::sin(half), std::cos(half))));
    }
    // The curve finds the bone by this parent/child path, so it has to match the names in the
    // cylinder's hierarchy.
    clip->AddRotationCurve(rotation, (std::string(kDemoBendingBoneParentName) + "/" + kDemoBendingBoneName).c_str());
    return clip;
}

// An animation on `go` playing `clip` automatically; it joins the writer.
void AddPlayingAnimation(Orvik::GameObject& go, AnimationClip& clip, SerializedFileWriter& writer, SInt64& nextID)
{
    Animation* animation = go.QueryComponent<Animation>();
    if (animation == nullptr)
    {
        animation = static_cast<Animation*>(ProduceBuilderObject(CLASS_Animation));
        go.AddComponentInternal(animation);
    }
    animation->SetClip(PPtr<AnimationClip>(&clip));
    animation->SetClips({PPtr<AnimationClip>(&clip)});
    writer.AddObject(nextID++, *animation);
}

// Makes one object of the rig and registers it, using two IDs: the game object's, then its
// transform's. A null `parent` leaves it at the top level.
Orvik::GameObject& AddRigObject(const char* name, Transform* parent, const Vector3f& position, SerializedFileWriter& writer, SInt64& nextID)
{
    Orvik::GameObject& go = CreateGameObject(name, "Transform", nullptr);
    Transform& transform = go.GetTransform();
    if (parent != nullptr)
        transform.SetParent(parent, kKeepLocalValues);
    // `position` is relative to the parent, so it is set after parenting.
    transform.SetLocalPosition(position);
    writer.AddObject(nextID++, go);
    writer.AddObject(nextID++, transform);
    return go;
}
} // namespace

void AddDemoAnimationAssetsToSharedAssets(SerializedFileWriter& writer, Object& preloadData)
{
    // The cast further down relies on this check; an object of another class leaves the function
    // without adding anything.
    if (!preloadData.IsDerivedFrom(CLASS_PreloadData))
        return;
    // The clip is made once and reused by later calls until it is released. It receives a name and
    // no curves here.
    if (s_Clip == nullptr)
    {
        s_Clip = ProduceBuilderObject(CLASS_AnimationClip);
        if (s_Clip == nullptr)
            return;
        static_cast<AnimationClip*>(s_Clip)->SetName(kDemoAnimationClipName);
    }
    writer.AddObject(kDemoAnimationClipLocalID, *s_Clip);
    // Lists the clip among the preload data's assets. Each call appends another entry, even for
    // the same clip.
    static_cast<PreloadData&>(preloadData).m_Assets.push_back(PPtr<Object>(s_Clip->GetInstanceID()));
}

// Fills the scene and returns false, with a message if `error` is given, when an asset cannot be
// made or the avatar cannot be built. Objects registered before the failure stay with the writer
// and in `roots`, and assets already made wait for ReleaseDemoAnimationAssets. Call that before
// running this again, since the asset pointers are assigned anew.
bool AddDemoAnimationToScene(SerializedFileWriter& writer, SInt64& nextID, std::vector<Orvik::GameObject*>& roots, std::string* error)
{
    // The camera looks back along -z at the cube (left) and the cylinder
    // (right) over a plain background, lit by one directional light.
    Orvik::GameObject& camera = CreateGameObject(kDemoAnimationCameraName, "Transform", "Camera", nullptr);
    camera.GetTransform().SetPosition(Vector3f(0.0f, 1.0f, 4.5f));
    // A half turn about y. Facing -z puts +x on the left of the picture, which is why the cube at
    // x = 1 appears left and the cylinder at x = -1.2 right.
    camera.GetTransform().SetRotation(Quaternionf(0.0f, 1.0f, 0.0f, 0.0f));
    Camera& view = *camera.QueryComponent<Camera>();
    view.SetClearFlags(Camera::kSolidColor);
    view.SetBackgroundColor(ColorRGBAf(0.15f, 0.15f, 0.2f, 1.0f));
    roots.push_back(&camera);
    // The game object and each of its components are separate objects in the file, so the camera
    // uses three IDs.
    writer.AddObject(nextID++, camera);
    writer.AddObject(nextID++, camera.GetTransform());
    writer.AddObject(nextID++, view);

    Orvik::GameObject& lightObject = CreateGameObject(kDemoAnimationLightName, "Transform", "Light", nullptr);
    // The angles are written in degrees and converted to radians for EulerToQuaternion. The yaw of
    // 150 degrees turns the light mostly towards -z, the way the camera looks.
    lightObject.GetTransform().SetRotation(EulerToQuaternion(Vector3f(40.0f, 150.0f, 0.0f) * (3.14159265f / 180.0f)));
    Light& light = *lightObject.QueryComponent<Light>();
    light.SetType(kLightDirectional);
    light.SetColor(ColorRGBAf(1.0f, 0.95f, 0.9f, 1.0f));
    light.SetIntensity(1.0f);
    roots.push_back(&lightObject);
    writer.AddObject(nextID++, lightObject);
    writer.AddObject(nextID++, lightObject.GetTransform());
    writer.AddObject(nextID++, light);

    Orvik::GameObject& rig = AddRigObject(kDemoAnimationRigName, nullptr, Vector3f(0.0f, 0.0f, 0.0f), writer, nextID);
    // Only the top object of the rig is a root; the bones hang below it through their parents.
    roots.push_back(&rig);
    // Runs parallel to kDemoRigBones: entry i is the transform made from row i.
    std::vector<Transform*> bones;
    HumanDescription description;
    SkeletonBone rootBone;
    rootBone.m_Name = kDemoAnimationRigName;
    description.m_Skeleton.push_back(rootBone);
    for (int i = 0; i < kDemoRigBoneCount; ++i)
    {
        const DemoRigBone& bone = kDemoRigBones[i];
        const Vector3f position(bone.x, bone.y, bone.z);
        // A parent of -1 means the rig's root. Any other parent must stand earlier in the table,
        // because its transform is looked up among those already made.
        Transform* parent = bone.parent < 0 ? &rig.GetTransform() : bones[static_cast<size_t>(bone.parent)];
        bones.push_back(&AddRigObject(bone.name, parent, position, writer, nextID).GetTransform());
        HumanBone human(bone.human);
        // Ties the human bone to the transform by name. The object, this entry and the skeleton
        // entry below all take the name from the same row.
        human.m_BoneName = bone.name;
        description.m_Human.push_back(human);
        SkeletonBone skeleton;
        skeleton.m_Name = bone.name;
        // The skeleton repeats the local position given to the transform, so the description and
        // the scene hierarchy show the same pose.
        skeleton.m_Position = position;
        description.m_Skeleton.push_back(skeleton);
    }

    // The trait names and the core's tables the builder uses.
    if (HumanTrait::GetBoneName().empty())
        InitializeModule_Animation();
    // Stored in the file-level pointer before it is built, so that an avatar whose build fails is
    // still destroyed on release.
    s_Avatar = static_cast<Avatar*>(ProduceBuilderObject(CLASS_Avatar));
    if (s_Avatar == nullptr)
    {
        if (error != nullptr)
            *error = "Avatar cannot be produced";
        return false;
    }
    s_Avatar->SetName(kDemoAvatarName);
    AvatarBuilder::Options options;
    options.m_AvatarType = AvatarBuilder::kHumanoid;
    options.m_UseSkeletonFilter = true;
    // Needs the complete hierarchy under `rig` as well as the description, hence its place after
    // the bone loop. The result is an error text, and empty means success.
    const std::string built = AvatarBuilder::BuildAvatar(*s_Avatar, rig, false, description, options);
    if (!built.empty())
    {
        if (error != nullptr)
            *error = built;
        return false;
    }
    // Registered only once the build has succeeded, so a failed avatar does not reach the writer.
    writer.AddObject(nextID++, *s_Avatar);

    // The bobbing cube's animation and its clip.
    s_BobClip = MakeBobClip();
    if (s_BobClip == nullptr)
    {
        if (error != nullptr)
            *error = "AnimationClip cannot be produced";
        return false;
    }
    writer.AddObject(nextID++, *s_BobClip);
    // The cube draws the demo's cube mesh over a lit material of its own,
    // which its clip's colour curve instantiates.
    MapDemoRendererAssets(writer);
    s_BobMaterial = static_cast<Material*>(ProduceBuilderObject(CLASS_Material));
    if (s_BobMaterial == nullptr)
    {
        if (error != nullptr)
            *error = "Material cannot be produced";
        return false;
    }
    s_BobMaterial->ResetWithShader(GetDemoLitShader());
    s_BobMaterial->SetName("DemoBobMaterial");
    // The property the clip's "_Color.g" curve drives; its green of 0.2 equals that curve's first
    // key.
    s_BobMaterial->GetSavedProperties().m_Colors[Kromel::FastPropertyName("_Color")] = ColorRGBAf(0.2f, 0.2f, 0.95f, 1.0f);
    writer.AddObject(nextID++, *s_BobMaterial);
    Orvik::GameObject& bob = CreateGameObject(kDemoBobName, "Transform", "MeshFilter", "MeshRenderer", "Animation", nullptr);
    bob.GetTransform().SetPosition(Vector3f(1.0f, 1.0f, 0.0f));
    bob.QueryComponent<MeshFilter>()->SetSharedMesh(PPtr<Mesh>(GetDemoCubeMesh()));
    MeshRenderer& renderer = *bob.QueryComponent<MeshRenderer>();
    // The slot has to exist before a material is put at index 0.
    renderer.SetMaterialCount(1);
    renderer.SetMaterial(PPtr<Material>(s_BobMaterial), 0);
    roots.push_back(&bob);
    writer.AddObject(nextID++, bob);
    writer.AddObject(nextID++, bob.GetTransform());
    writer.AddObject(nextID++, *bob.QueryComponent<MeshFilter>());
    writer.AddObject(nextID++, renderer);
    // The cube was created with an Animation, which this call fills in and registers as the last
    // of its components.
    AddPlayingAnimation(bob, *s_BobClip, writer, nextID);

    // A copy of the demo's skinned cylinder, on the right, whose upper bone
    // its own clip bends.
    s_BendClip = MakeBendClip();
    if (s_BendClip == nullptr)
    {
        if (error != nullptr)
            *error = "AnimationClip cannot be produced";
        return false;
    }
    writer.AddObject(nextID++, *s_BendClip);
    MapDemoMoreAssets(writer);
    AddDemoSkinnedToScene(writer, nextID, roots);
    // Relies on AddDemoSkinnedToScene having appended the cylinder's top object last; anything
    // pushed to `roots` in between would be moved and animated instead.
    Orvik::GameObject& cylinder = *roots.back();
    cylinder.GetTransform().SetLocalPosition(Vector3f(-1.2f, 0.0f, 0.0f));
    AddPlayingAnimation(cylinder, *s_BendClip, writer, nextID);
    return true;
}

// Adds a curve for the script field "height" to the cube's clip. Without that clip it does
// nothing, so it has to run between AddDemoAnimationToScene and the release.
void AddDemoAnimatedFieldCurve(MonoScript& script)
{
    if (s_BobClip == nullptr)
        return;
    AnimationCurve height;
    KeyframeTpl<float> start(0.0f, 0.0f), end(1.0f, 2.0f);
    // The slope of 2 is the rise from 0 to 2 over one second. With equal tangents at both keys the
    // curve is a straight line, passing 1 at half a second.
    start.inSlope = start.outSlope = end.inSlope = end.outSlope = 2.0f;
    height.AddKey(start);
    height.AddKey(end);
    s_BobClip->AddFloatCurve(height, "", CLASS_ZeruVizorozud, "height");
    // The class ID does not say which script the field belongs to, so the curve also records the
    // script. back() is the curve just added, so this line must directly follow AddFloatCurve.
    s_BobClip->m_FloatCurves.back().script = PPtr<MonoScript>(&script);
}

// Also releases the clips of ReleaseDemoClips. Each pointer is cleared after its object is
// destroyed, so a repeated call does not destroy these assets twice, and
// AddDemoAnimationAssetsToSharedAssets will produce a new clip when next called.
void ReleaseDemoAnimationAssets()
{
    ReleaseDemoClips();
    if (s_Clip != nullptr)
        DestroySingleObject(s_Clip);
    s_Clip = nullptr;
    if (s_Avatar != nullptr)
        DestroySingleObject(s_Avatar);
    s_Avatar = nullptr;
    if (s_BobClip != nullptr)
        DestroySingleObject(s_BobClip);
    s_BobClip = nullptr;
    if (s_BendClip != nullptr)
        DestroySingleObject(s_BendClip);
    s_BendClip = nullptr;
    if (s_BobMaterial != nullptr)
        DestroySingleObject(s_BobMaterial);
    s_BobMaterial = nullptr;
}
