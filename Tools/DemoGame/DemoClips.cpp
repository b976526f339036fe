#include "Tools/DemoGame/DemoClips.h"

#include <cmath>
#include <cstring>
#include <string>

#include "Runtime/Animation/Animation.h"
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimationModule.h"
#include "Runtime/Animation/GaitrixClipBuilder.h"
#include "Runtime/Animation/GenericAnimationBindingCache.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Filters/Mesh/MeshFilter.h"
#include "Runtime/Filters/Mesh/MeshRenderer.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Interfaces/IAnimation.h"
#include "Runtime/Misc/GOCreation.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/ZeruVizorozud.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Shaders/ShaderState/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Transform/Transform.h"
#include "Tools/DemoGame/DemoRenderers.h"
#include "Tools/DemoGame/DemoShaders.h"
#include "Tools/GameBuilderSupport/GameBuilderSupport.h"
#include "Tools/SerializedFileWriter/SerializedFileWriter.h"

const char* const kDemoClipNames[4] = {"DemoBob", "DemoBobCompressed", "DemoWave", "DemoHumanPose"};
const char* const kDemoClipCubeName = "DemoCube";
const char* const kDemoClipsHolderName = "Demo Clips";
const char* const kDemoClipsMirrorName = "DemoBobMirror";

namespace
{
// DemoClips's public fields, in declaration order, one per clip.
const char* const kDemoClipsFieldNames[4] = {"bob", "bobCompressed", "wave", "humanPose"};

std::vector<AnimationClip*> s_DemoClips;
MonoScript* s_DemoClipsScript = nullptr;
Material* s_DemoCubeMaterial = nullptr;

// The rig's left arm and forearm, as paths below the rig's root.
const char* const kDemoWaveUpperArmPath = "pelvis/spine_01/spine_02/clavicle_L/upperarm_L";
const char* const kDemoWaveLowerArmPath = "pelvis/spine_01/spine_02/clavicle_L/upperarm_L/lowerarm_L";

AnimationClip* NewDemoClip(const char* name)
{
    AnimationClip* clip = static_cast<AnimationClip*>(ProduceBuilderObject(CLASS_AnimationClip));
    if (clip != nullptr)
        clip->SetName(name);
    return clip;
}

Quaternionf DemoClipAboutAxis(const Vector3f& axis, float degrees)
{
    const float half = degrees * 3.14159265f / 360.0f;
    return Quaternionf(axis.x * std::sin(half), axis.y * std::sin(half), axis.z * std::sin(half), std::cos(half));
}

// The cube rises, turns half a circle about y, swells and reddens over one
// second; events at the top and at the end.
void FillDemoBob(AnimationClip& clip)
{
    clip.m_Legacy = true;
    clip.m_SampleRate = 30.0f;
    clip.m_WrapMode = kWrapModeRepeat;
    const float times[3] = {0.0f, 0.5f, 1.0f};
    QuaternionCurve rotation;
    Vector3Curve position, scale;
    FloatCurve red;
    rotation.path = position.path = scale.path = red.path = kDemoClipCubeName;
    // The legacy binder drives a material's colour through class Material
    // (the renderer's material) with the bare property name.
    red.attribute = "_Color.r";
    red.classID = CLASS_Material;
    for (int k = 0; k < 3; ++k)
    {
        rotation.curve.AddKey(KeyframeTpl<Quaternionf>(times[k], DemoClipAboutAxis(Vector3f(0, 1, 0), 90.0f * static_cast<float>(k))));
        position.curve.AddKey(KeyframeTpl<Vector3f>(times[k], Vector3f(1.0f, k == 1 ? 1.0f : 0.5f, 0.0f)));
        scale.curve.AddKey(KeyframeTpl<Vector3f>(times[k], Vector3f(1, 1, 1) * (k == 1 ? 1.25f : 1.0f)));
        red.curve.AddKey(KeyframeTpl<float>(times[k], k == 1 ? 1.0f : 0.25f));
    }
    clip.m_RotationCurves.push_back(rotation);
    clip.m_PositionCurves.push_back(position);
    clip.m_ScaleCurves.push_back(scale);
    clip.m_FloatCurves.push_back(red);
    AnimationClip::Events events(2);
    events[0].time = 0.5f;
    events[0].functionName = "OnBobTop";
    events[0].floatParameter = 1.0f;
    events[1].time = 1.0f;
    events[1].functionName = "OnBobEnd";
    events[1].data = "landed";
    clip.SetRuntimeEvents(events.data(), events.size());
}

// Builds the muscle clip of the builder's curves into the clip; false when
// the builder had nothing or ran out.
bool BuildDemoMuscleClip(AnimationClip& clip, GaitrixClipBuilder& builder, float stopTime, bool loop)
{
    if (!PrepareClipBuilder(builder))
        return false;
    AnimationClipSettings settings;
    settings.m_StopTime = stopTime;
    settings.m_LoopTime = loop;
    clip.m_MuscleClip = BuildMuscleClip(builder, settings, false, clip.m_ClipBindingConstant, clip.m_Allocator);
    if (clip.m_MuscleClip == nullptr)
        return false;
    clip.m_MuscleClipSize = static_cast<UInt32>(clip.m_Allocator.GetBlockCount() * clip.m_Allocator.GetBlockSize());
    return true;
}

// The left arm waves for two seconds (rotation curves sampled densely, a
// position curve that holds still, and the camera's field of view as a
// generic float curve).
bool FillDemoWave(AnimationClip& clip)
{
    // The builder borrows the curves until the muscle clip is built.
    AnimationCurveTpl<Quaternionf> upper, lower;
    AnimationCurveTpl<Vector3f> held;
    AnimationCurveTpl<float> view;
    for (int k = 0; k <= 8; ++k)
    {
        const float t = 0.25f * static_cast<float>(k);
        upper.AddKey(KeyframeTpl<Quaternionf>(t, DemoClipAboutAxis(Vector3f(0, 0, 1), 60.0f + 20.0f * std::sin(t * 3.14159265f))));
        lower.AddKey(KeyframeTpl<Quaternionf>(t, DemoClipAboutAxis(Vector3f(0, 1, 0), 30.0f * std::sin(t * 6.2831853f))));
    }
    held.AddKey(KeyframeTpl<Vector3f>(0.0f, Vector3f(0.13f, 0, 0)));
    held.AddKey(KeyframeTpl<Vector3f>(2.0f, Vector3f(0.13f, 0, 0)));
    view.AddKey(KeyframeTpl<float>(0.0f, 60.0f));
    view.AddKey(KeyframeTpl<float>(2.0f, 50.0f));
    GaitrixClipBuilder builder;
    AddRotationCurveToClipBuilder(upper, kDemoWaveUpperArmPath, builder, false);
    AddRotationCurveToClipBuilder(lower, kDemoWaveLowerArmPath, builder, false);
    AddPositionCurveToClipBuilder(held, kDemoWaveUpperArmPath, builder, false);
    OrvikEngine::Animation::GenericBinding fieldOfView;
    OrvikEngine::Animation::GetGenericAnimationBindingCache().CreateGenericBinding("", CLASS_Camera, 0, "field of view", false,
                                                                                   fieldOfView);
    AddGenericCurveToClipBuilder(view, fieldOfView, builder, false);
    return BuildDemoMuscleClip(clip, builder, 2.0f, true);
}

// A humanoid pose that breathes: four body muscles (spine and chest
// front-back, both arms down-up) as muscle curves of the animator, bound by
// the binding cache as the build pipeline binds them.
bool FillDemoHumanPose(AnimationClip& clip)
{
    static const char* const kMuscles[] = {"Spine Front-Back", "Chest Front-Back", "Left Arm Down-Up", "Right Arm Down-Up"};
    AnimationCurveTpl<float> curves[4];
    GaitrixClipBuilder builder;
    for (int m = 0; m < 4; ++m)
    {
        for (int k = 0; k <= 4; ++k)
        {
            const float t = 0.5f * static_cast<float>(k);
            curves[m].AddKey(KeyframeTpl<float>(t, 0.2f * std::sin(t * 3.14159265f + static_cast<float>(m))));
        }
        OrvikEngine::Animation::GenericBinding muscle;
        OrvikEngine::Animation::GetGenericAnimationBindingCache().CreateGenericBinding("", CLASS_Animator, 0, kMuscles[m], false, muscle);
        AddGenericCurveToClipBuilder(curves[m], muscle, builder, false);
    }
    return BuildDemoMuscleClip(clip, builder, 2.0f, true);
}

// A type-tree node of one object-reference field of a script.
void AddDemoClipsField(TypeTree& tree, const char* name, const char* typeName)
{
    const size_t field = tree.AddChild(0);
    tree.AssignTypeString(TypeTreeIterator(&tree, field), typeName);
    tree.AssignNameString(TypeTreeIterator(&tree, field), name);
    tree.GetNodeMutable(field).m_ByteSize = 12;
    tree.GetNodeMutable(field).m_Index = static_cast<SInt32>(field);
    const char* const kParts[2][2] = {{"int", "m_FileID"}, {"SInt64", "m_PathID"}};
    for (int part = 0; part < 2; ++part)
    {
        const size_t child = tree.AddChild(field);
        tree.AssignTypeString(TypeTreeIterator(&tree, child), kParts[part][0]);
        tree.AssignNameString(TypeTreeIterator(&tree, child), kParts[part][1]);
        tree.GetNodeMutable(child).m_ByteSize = part == 0 ? 4 : 8;
        tree.GetNodeMutable(child).m_Index = static_cast<SInt32>(child);
    }
}

template <class T> void AppendDemoClipsLittle(std::vector<UInt8>& bytes, T value)
{
    for (size_t i = 0; i < sizeof(T); ++i)
        bytes.push_back(static_cast<UInt8>(static_cast<UInt64>(value) >> (8 * i)));
}
} // namespace

const std::vector<AnimationClip*>& BuildDemoClips()
{
    if (!s_DemoClips.empty())
        return s_DemoClips;
    // The core's tables (muscle names) and the binding cache's interface the
    // builders use: the module's initialisation, unless it ran.
    if (GetIAnimation() == nullptr)
        InitializeModule_Animation();
    for (const char* name : kDemoClipNames)
        s_DemoClips.push_back(NewDemoClip(name));
    if (s_DemoClips[0] != nullptr)
        FillDemoBob(*s_DemoClips[0]);
    if (s_DemoClips[1] != nullptr)
    {
        FillDemoBob(*s_DemoClips[1]);
        s_DemoClips[1]->m_Compressed = true;
    }
    for (int i = 2; i < 4; ++i)
    {
        if (s_DemoClips[i] != nullptr && !(i == 2 ? FillDemoWave(*s_DemoClips[i]) : FillDemoHumanPose(*s_DemoClips[i])))
        {
            DestroySingleObject(s_DemoClips[i]);
            s_DemoClips[i] = nullptr;
        }
    }
    return s_DemoClips;
}

void AddDemoClipsToScene(SerializedFileWriter& writer, SInt64& nextID, std::vector<Orvik::GameObject*>& roots, bool withScript)
{
    // The clips' cube under "DemoBobMirror", whose animation holds the
    // compressed clip without playing it: the animation scene's driver plays
    // it in mirror on layer 1, restricted to the cube, and shows the cube
    // (its renderer is stored disabled).
    Orvik::GameObject& mirror = CreateGameObject(kDemoClipsMirrorName, "Transform", "Animation", nullptr);
    mirror.GetTransform().SetPosition(Vector3f(-1.0f, 0.9f, -1.0f));
    roots.push_back(&mirror);
    writer.AddObject(nextID++, mirror);
    writer.AddObject(nextID++, mirror.GetTransform());
    Orvik::GameObject& cube = CreateGameObject(kDemoClipCubeName, "Transform", "MeshFilter", "MeshRenderer", nullptr);
    cube.GetTransform().SetParent(&mirror.GetTransform(), kKeepLocalValues);
    cube.GetTransform().SetLocalPosition(Vector3f(1.0f, 0.5f, 0.0f));
    cube.QueryComponent<MeshFilter>()->SetSharedMesh(PPtr<Mesh>(GetDemoCubeMesh()));
    s_DemoCubeMaterial = static_cast<Material*>(ProduceBuilderObject(CLASS_Material));
    MeshRenderer& renderer = *cube.QueryComponent<MeshRenderer>();
    if (s_DemoCubeMaterial != nullptr)
    {
        s_DemoCubeMaterial->ResetWithShader(GetDemoLitShader());
        s_DemoCubeMaterial->SetName("DemoCubeMaterial");
        s_DemoCubeMaterial->GetSavedProperties().m_Colors[Kromel::FastPropertyName("_Color")] = ColorRGBAf(0.25f, 0.8f, 0.3f, 1.0f);
        writer.AddObject(nextID++, *s_DemoCubeMaterial);
        renderer.SetMaterialCount(1);
        renderer.SetMaterial(PPtr<Material>(s_DemoCubeMaterial), 0);
    }
    renderer.SetEnabled(false);
    writer.AddObject(nextID++, cube);
    writer.AddObject(nextID++, cube.GetTransform());
    writer.AddObject(nextID++, *cube.QueryComponent<MeshFilter>());
    writer.AddObject(nextID++, renderer);

    SInt64 clipIDs[4] = {0, 0, 0, 0};
    const std::vector<AnimationClip*>& clips = BuildDemoClips();
    for (size_t i = 0; i < clips.size(); ++i)
    {
        if (clips[i] == nullptr)
            continue;
        clipIDs[i] = nextID++;
        writer.AddObject(clipIDs[i], *clips[i]);
    }
    Animation& animation = *mirror.QueryComponent<Animation>();
    if (clips.size() > 1 && clips[1] != nullptr)
        animation.SetClips({PPtr<AnimationClip>(clips[1])});
    animation.SetPlayAutomatically(false);
    writer.AddObject(nextID++, animation);
    if (!withScript)
        return;

    // The script comes before the object that carries it, so that it is
    // loaded when the component's fields are read.
    s_DemoClipsScript = static_cast<MonoScript*>(ProduceBuilderObject(CLASS_MonoScript));
    ZeruVizorozud* behaviour = static_cast<ZeruVizorozud*>(ProduceBuilderObject(CLASS_ZeruVizorozud));
    if (s_DemoClipsScript == nullptr || behaviour == nullptr)
        return;
    s_DemoClipsScript->InitializeAndRegisterScript("", "DemoClips", "", "Assembly-CSharp.dll", false);
    s_DemoClipsScript->SetName("DemoClips");
    const SInt64 scriptID = nextID++;
    writer.AddObject(scriptID, *s_DemoClipsScript);
    Orvik::GameObject& holder = CreateGameObject(kDemoClipsHolderName, "Transform", nullptr);
    roots.push_back(&holder);
    writer.AddObject(nextID++, holder);
    writer.AddObject(nextID++, holder.GetTransform());
    behaviour->SetScriptInstanceID(s_DemoClipsScript->GetInstanceID());
    holder.AddComponentInternal(behaviour);
    LocalSerializedObjectIdentifier reference;
    reference.localIdentifierInFile = scriptID;
    const int scriptType = writer.AddScriptType(reference);

    // The component's own fields, then the four references (this file, the
    // clip's local ID), under a type of its own whose tree names them.
    TypeTree tree;
    GenerateTypeTree(*behaviour, &tree, kSerializeGameRelease);
    std::vector<UInt8> fields;
    for (int i = 0; i < 4; ++i)
    {
        AddDemoClipsField(tree, kDemoClipsFieldNames[i], "PPtr<$AnimationClip>");
        AppendDemoClipsLittle<SInt32>(fields, 0);
        AppendDemoClipsLittle<SInt64>(fields, clipIDs[i]);
    }
    const SInt32 typeID = -1 - scriptType;
    writer.SetType(typeID, &tree);
    const SInt64 behaviourID = nextID++;
    writer.AddObject(behaviourID, *behaviour, static_cast<SInt16>(scriptType), typeID);
    writer.AppendObjectBytes(behaviourID, fields);
}

void ReleaseDemoClips()
{
    for (AnimationClip* clip : s_DemoClips)
    {
        if (clip != nullptr)
            DestroySingleObject(clip);
    }
    s_DemoClips.clear();
    if (s_DemoClipsScript != nullptr)
        DestroySingleObject(s_DemoClipsScript);
    s_DemoClipsScript = nullptr;
    if (s_DemoCubeMaterial != nullptr)
        DestroySingleObject(s_DemoCubeMaterial);
    s_DemoCubeMaterial = nullptr;
}
