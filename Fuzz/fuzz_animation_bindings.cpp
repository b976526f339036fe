// Fuzzes the binding cache: generic binding records with any class ID,
// custom type, attribute and path, bound against a fixed hierarchy that holds
// a skinned renderer with blend shapes, a mesh renderer with a material and a
// sprite renderer; every bound curve is read, written as a number and as an
// object reference, and read again.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "Fuzz/FuzzAnimationBindingRecord.h"
#include "Fuzz/FuzzSupport.h"
#include "Runtime/Animation/GenericAnimationBindingCache.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Filters/Mesh/BlendShapeAnimationBinding.h"
#include "Runtime/Filters/Mesh/MeshRenderer.h"
#include "Runtime/Filters/Mesh/SkinnedMeshRenderer.h"
#include "Runtime/Filters/Misc/SpriteRenderer.h"
#include "Runtime/Graphics/Mesh/BlendShapeData.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/RendererAnimationBinding.h"
#include "Runtime/Graphics/Sprites/Sprite.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderState/ShaderSystem.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/gaitrix/animation/MuscleClip.h"
#include "Testing/RecordingGfxDevice.h"

using namespace OrvikEngine::Animation;

namespace
{
// Built once by Initialize and kept for the life of the process, so values written through one
// bound curve stay in its objects for later records and later inputs. The cache is given the
// addresses of the four binding members, so the fixture has to stay where it was allocated.
struct Fixture
{
    GenericAnimationBindingCache cache;
    BlendshapePropertyBinding blendShapes;
    RendererAnimationBinding slots;
    RendererMaterialAnimationBinding properties;
    SpriteRendererAnimationBinding sprites;
    // Root, Root/Face, Root/Face/Body, Root/Icon.
    Transform* transforms[4] = {};
    // Parallel to transforms: one index picks both the path that goes into the binding and the
    // transform it is bound on.
    const char* paths[4] = {"", "Face", "Face/Body", "Icon"};
    // The eight entries listed in Initialize fill this exactly, and the loop there has no bound
    // check, so a ninth needs a larger array.
    Object* objects[8] = {};
    int objectCount = 0;
};

// Null until Initialize has run; Exercise dereferences it unchecked.
Fixture* s_Fixture = nullptr;

template <class T> T* Produce(int classID)
{
    return static_cast<T*>(Object::Produce(classID, 0, kMemBaseObject, kCreateRegistered));
}

Transform& MakeGameObject(const char* name, Transform* parent)
{
    GameObject& go = *Produce<GameObject>(CLASS_GameObject);
    go.Reset();
    go.SetName(name);
    go.AwakeFromLoad(kAwakeCreatedFromCode);
    Transform& t = *Produce<Transform>(CLASS_Transform);
    t.Reset();
    go.AddComponentInternal(&t);
    // The root passes null and stays unparented.
    if (parent != nullptr)
        t.SetParent(parent, kKeepLocalValues);
    return t;
}

template <class T> T& Add(Transform& t, int classID)
{
    T& c = *Produce<T>(classID);
    c.Reset();
    t.GetGameObject().AddComponentInternal(&c);
    return c;
}

void Initialize()
{
    // True on the first call only, so the set-up below runs once however many inputs follow. The
    // class registry has to be filled because Produce makes its objects by class ID.
    if (!InitializeFuzzEngine(kFuzzWithClasses))
        return;
    RecordingGfxDevice* device = new RecordingGfxDevice();
    SetGfxDevice(device);
    SetRealGfxDevice(device);
    Orvik::GameObject::InitializeMessageIdentifiers();
    Object::CallInitializeClass();
    Orvik::GameObject::InitializeMessageHandlers();
    gaitrix::animation::InitializeMuscleClipTables();
    Kromel::InitKromel();

    Fixture& f = *(s_Fixture = new Fixture());
    f.cache.RegisterIAnimationBinding(CLASS_SkinnedMeshRenderer, kBlendShapeWeightAnimationBindingType, &f.blendShapes);
    // This binding and the next share the base renderer class and are told apart by their custom
    // type alone.
    f.cache.RegisterIAnimationBinding(CLASS_Renderer, kRendererMaterialSlotBindingType, &f.slots);
    f.cache.RegisterIAnimationBinding(CLASS_Renderer, kRendererMaterialPropertyBindingType, &f.properties);
    f.cache.RegisterIAnimationBinding(CLASS_SpriteRenderer, kSpriteRendererSpriteBindingType, &f.sprites);

    f.transforms[0] = &MakeGameObject("Root", nullptr);
    f.transforms[1] = &MakeGameObject("Face", f.transforms[0]);
    f.transforms[2] = &MakeGameObject("Body", f.transforms[1]);
    f.transforms[3] = &MakeGameObject("Icon", f.transforms[0]);

    Mesh* mesh = Produce<Mesh>(CLASS_Mesh);
    mesh->ResizeVertices(2, 1u << kShaderChannelVertex);
    BlendShapeData data;
    for (const char* name : {"Smile", "Blink"})
    {
        BlendShapeChannel channel;
        InitializeChannel(name, 0, 1, channel);
        data.channels.push_back(channel);
    }
    mesh->SwapBlendShapeData(data);
    SkinnedMeshRenderer& skinned = Add<SkinnedMeshRenderer>(*f.transforms[1], CLASS_SkinnedMeshRenderer);
    skinned.SetMesh(mesh);

    Material* material =
        Material::CreateMaterial("Shader \"F/Tint\" { Properties { _Color (\"c\", Color) = (1,1,1,1) } SubShader { Pass { } } }", 0);
    MeshRenderer& meshRenderer = Add<MeshRenderer>(*f.transforms[2], CLASS_MeshRenderer);
    // Two slots but one material: slot 1 stays empty, so slot curves can meet both a filled and an
    // unfilled slot.
    meshRenderer.SetMaterialCount(2);
    meshRenderer.SetMaterial(PPtr<Material>(material), 0);

    // The renderer starts with the first sprite; the second gives a reference curve another valid
    // one to switch to.
    Sprite* sprites[2];
    for (Sprite*& sprite : sprites)
    {
        sprite = Produce<Sprite>(CLASS_Sprite);
        sprite->Initialize(nullptr, Rectf(0, 0, 32, 16), Vector2f(0.5f, 0.5f), 100.0f, 0, kSpriteMeshTypeFullRect, Vector4f(0, 0, 0, 0));
    }
    SpriteRenderer& spriteRenderer = Add<SpriteRenderer>(*f.transforms[3], CLASS_SpriteRenderer);
    spriteRenderer.SetSprite(PPtr<Sprite>(sprites[0]));

    // The order is part of the input's meaning, as a record's reference indexes this list: 0 is
    // the mesh, 2 and 3 the sprites, 7 the Face transform. Reordering it changes what stored
    // inputs do.
    Object* objects[] = {mesh, material, sprites[0], sprites[1], &skinned, &meshRenderer, &spriteRenderer, f.transforms[1]};
    for (Object* object : objects)
        f.objects[f.objectCount++] = object;
}

void Exercise(const FuzzAnimationBindingRecord& record)
{
    Fixture& f = *s_Fixture;
    // Any target value lands on one of the four transforms; 6 gives 2, "Face/Body".
    const int target = record.target % 4;
    GenericBinding binding;
    if (record.attributeMode < kFuzzNamedAttributeCount)
    {
        f.cache.CreateGenericBinding(f.paths[target], record.classID, 0, FuzzAnimationBindingAttribute(record.attributeMode),
                                     record.isPPtrCurve != 0, binding);
        // Keep the fuzzed custom type when the record asks for one.
        if (record.customType != 0)
            binding.customType = record.customType;
    }
    else
    {
        binding.path = ComputeBindingHash(f.paths[target]);
        binding.attribute = record.attribute;
        binding.classID = record.classID;
        binding.customType = record.customType;
        // Only the low bit counts here, so 2 means a number curve, whereas the named branch above
        // takes any nonzero value as a reference curve.
        binding.isPPtrCurve = record.isPPtrCurve & 1;
    }
    // Applied after both branches so that it replaces the hashed path; a record with raw
    // attributes then has the same number as path and attribute.
    if ((record.target & kFuzzRawPathFlag) != 0)
        binding.path = record.attribute;

    BoundCurve bound;
    // Tests the finished binding, not the record, since the two can differ after the branches
    // above.
    const int result = binding.isPPtrCurve != 0 ? f.cache.BindPPtrGeneric(binding, *f.transforms[target], bound)
                                                : f.cache.BindGeneric(binding, *f.transforms[target], bound);
    // The accessors below need a bound curve, so a failed bind ends the record here.
    if (result == kAnimationBindingNotBound || bound.bindType == 0)
        return;
    if (binding.isPPtrCurve != 0)
    {
        GetBoundCurveIntValue(bound);
        const uint32_t pick = record.reference;
        // A small number picks a fixture object, so 3 writes the second sprite's instance ID. From
        // 8 up the number itself is the ID, which need not name a live object; 4294967295 becomes
        // -1.
        const int id = pick < static_cast<uint32_t>(f.objectCount) ? f.objects[pick]->GetInstanceID() : static_cast<int>(pick);
        SetBoundCurveIntValue(bound, id);
        GetBoundCurveIntValue(bound);
    }
    else
    {
        GetBoundCurveFloatValue(bound);
        // Hundredths keep ordinary values moderate: 150 becomes 1.5.
        float value = record.value / 100.0f;
        // The lowest 16-bit value is an escape: the reference's bits are then taken as the float,
        // which lets in NaN, infinities and huge magnitudes that the division cannot produce.
        if (record.value == INT16_MIN)
            std::memcpy(&value, &record.reference, sizeof(value));
        SetBoundCurveFloatValue(bound, value);
        GetBoundCurveFloatValue(bound);
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Initialize();
    // Runs at most 64 whole records in order, each seeing the changes of those before it; a
    // partial record at the end is ignored.
    for (size_t offset = 0; offset + sizeof(FuzzAnimationBindingRecord) <= size && offset < 64 * sizeof(FuzzAnimationBindingRecord);
         offset += sizeof(FuzzAnimationBindingRecord))
    {
        FuzzAnimationBindingRecord record;
        // Copied out because the input bytes need not be aligned for the record's fields.
        std::memcpy(&record, data + offset, sizeof(record));
        Exercise(record);
    }
    return 0;
}
