// The renderers' curve bindings reached through the binding cache, on real
// components and the recording device: a blend-shape weight, a colour
// component in a renderer's property block and a sprite swap.
#include <gtest/gtest.h>

#include <vector>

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
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderState/MaterialPropertyBlock.h"
#include "Runtime/Shaders/ShaderState/ShaderSystem.h"
#include "Runtime/Transform/Transform.h"
#include "Testing/GLTestSupport.h"
#include "Testing/RecordingGfxDevice.h"

using namespace OrvikEngine::Animation;

namespace
{
// Builds a small scene of one root with three children, each carrying one kind of renderer, and a
// binding cache that knows four custom types. Game objects and their components belong to the
// hierarchy under the root; the mesh, material and sprites belong to m_Objects.
class CustomBindingComponentTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Material::InitializeClass();
        Kromel::InitKromel();
        // Both device pointers are set to the recording device before any mesh or renderer is
        // made, so whatever the components ask of the graphics device goes to the recorder.
        SetGfxDevice(&device);
        SetRealGfxDevice(&device);
        // Each registration ties a class and a custom type to one implementation. The cache is
        // handed the address of a fixture member, so the implementations have to live as long as
        // the cache is in use.
        ASSERT_TRUE(cache.RegisterIAnimationBinding(CLASS_SkinnedMeshRenderer, kBlendShapeWeightAnimationBindingType, &blendShapes));
        // Two custom types share the base renderer class. The attribute decides between them, and
        // derived renderers reach them through their base.
        ASSERT_TRUE(cache.RegisterIAnimationBinding(CLASS_Renderer, kRendererMaterialSlotBindingType, &slots));
        ASSERT_TRUE(cache.RegisterIAnimationBinding(CLASS_Renderer, kRendererMaterialPropertyBindingType, &properties));
        ASSERT_TRUE(cache.RegisterIAnimationBinding(CLASS_SpriteRenderer, kSpriteRendererSpriteBindingType, &sprites));

        // The root comes first because the children are parented to its transform. The child names
        // are also the path strings hashed in the bindings.
        root = &MakeGameObject("Root", nullptr);
        face = &MakeGameObject("Face", root);
        body = &MakeGameObject("Body", root);
        icon = &MakeGameObject("Icon", root);

        mesh = Track(Produce<Mesh>(CLASS_Mesh));
        mesh->ResizeVertices(2, 1u << kShaderChannelVertex);
        BlendShapeData data;
        // The order sets the channel indices: Smile is 0 and Blink is 1, which the weight checks
        // rely on.
        for (const char* name : {"Smile", "Blink"})
        {
            BlendShapeChannel channel;
            InitializeChannel(name, 0, 1, channel);
            data.channels.push_back(channel);
        }
        mesh->SwapBlendShapeData(data);
        skinned = &Add<SkinnedMeshRenderer>(*face, CLASS_SkinnedMeshRenderer);
        skinned->SetMesh(mesh);

        meshRenderer = &Add<MeshRenderer>(*body, CLASS_MeshRenderer);
        // The shader's default for _Color is opaque white, so the material's green is 1 until
        // something writes to the material itself.
        material =
            Material::CreateMaterial("Shader \"T/Tint\" { Properties { _Color (\"c\", Color) = (1,1,1,1) } SubShader { Pass { } } }", 0);
        Track(material);
        // The slot has to exist before a material can be put at index 0.
        meshRenderer->SetMaterialCount(1);
        meshRenderer->SetMaterial(PPtr<Material>(material), 0);

        spriteRenderer = &Add<SpriteRenderer>(*icon, CLASS_SpriteRenderer);
        // Only the first sprite is shown; the second waits as the target of the swap.
        first = Track(MakeSprite());
        second = Track(MakeSprite());
        spriteRenderer->SetSprite(PPtr<Sprite>(first));
    }

    void TearDown() override
    {
        // The hierarchy goes first, taking the renderers with it, so no renderer is left pointing
        // at a mesh, material or sprite that is already destroyed.
        DestroyObjectHighLevel(root, true);
        // Newest first: the two sprites, the material, then the mesh.
        for (auto it = m_Objects.rbegin(); it != m_Objects.rend(); ++it)
            DestroySingleObject(*it);
        Material::ResetAllMaterialsCachedPasses();
    }

    // The cast is unchecked, so the class identifier must name T or a class derived from it.
    template <class T> T* Produce(int classID) { return static_cast<T*>(Object::Produce(classID, 0, kMemBaseObject, kCreateRegistered)); }
    // Records an object for TearDown and hands it back. Only objects outside the hierarchy belong
    // here: a component or game object under the root would be destroyed twice.
    template <class T> T* Track(T* object)
    {
        m_Objects.push_back(object);
        return object;
    }
    // The caller has to pass the result to Track, since nothing here records the sprite for
    // destruction.
    Sprite* MakeSprite()
    {
        Sprite* sprite = Produce<Sprite>(CLASS_Sprite);
        sprite->Initialize(nullptr, Rectf(0, 0, 32, 16), Vector2f(0.5f, 0.5f), 100.0f, 0, kSpriteMeshTypeFullRect, Vector4f(0, 0, 0, 0));
        return sprite;
    }
    // Makes a game object with a transform and puts it under the parent when there is one. The
    // parent must have been made this way too, because its transform is needed for the parenting.
    GameObject& MakeGameObject(const char* name, GameObject* parent)
    {
        GameObject& go = *Produce<GameObject>(CLASS_GameObject);
        go.Reset();
        go.SetName(name);
        go.AwakeFromLoad(kAwakeCreatedFromCode);
        Transform& t = *Produce<Transform>(CLASS_Transform);
        t.Reset();
        go.AddComponentInternal(&t);
        if (parent != nullptr)
            t.SetParent(&parent->GetTransform(), kKeepLocalValues);
        return go;
    }
    // Resets the component to its defaults before attaching it. The game object owns it from then
    // on, so it is not tracked.
    template <class T> T& Add(GameObject& go, int classID)
    {
        T& c = *Produce<T>(classID);
        c.Reset();
        go.AddComponentInternal(&c);
        return c;
    }

    // Declared before the device and so constructed before SetUp swaps the devices and destroyed
    // after the recording device is gone.
    KeepGfxDevices keep;
    RecordingGfxDevice device;
    GenericAnimationBindingCache cache;
    BlendshapePropertyBinding blendShapes;
    RendererAnimationBinding slots;
    RendererMaterialAnimationBinding properties;
    SpriteRendererAnimationBinding sprites;
    GameObject* root = nullptr;
    GameObject* face = nullptr;
    GameObject* body = nullptr;
    GameObject* icon = nullptr;
    Mesh* mesh = nullptr;
    SkinnedMeshRenderer* skinned = nullptr;
    MeshRenderer* meshRenderer = nullptr;
    Material* material = nullptr;
    SpriteRenderer* spriteRenderer = nullptr;
    Sprite* first = nullptr;
    Sprite* second = nullptr;
    std::vector<Object*> m_Objects;
};

TEST_F(CustomBindingComponentTest, ClipAttributesFindTheirCustomTypes)
{
    GenericBinding smile;
    // The prefix picks the custom type and is then dropped: the stored attribute is the hash of
    // "Smile" alone, the name the mesh gives its channel.
    cache.CreateGenericBinding("Face", CLASS_SkinnedMeshRenderer, 0, "blendShape.Smile", false, smile);
    EXPECT_EQ(smile.customType, kBlendShapeWeightAnimationBindingType);
    EXPECT_EQ(smile.attribute, ComputeBindingHash("Smile"));
    EXPECT_EQ(smile.path, ComputeBindingHash("Face"));

    GenericBinding red;
    // The binding names the base renderer class rather than the mesh renderer that sits on Body;
    // the value test below binds such a curve to the actual component.
    cache.CreateGenericBinding("Body", CLASS_Renderer, 0, "material._Color.r", false, red);
    EXPECT_EQ(red.customType, kRendererMaterialPropertyBindingType);

    // A mesh renderer is a renderer: its slots find the renderer's binding.
    GenericBinding slot;
    cache.CreateGenericBinding("Body", CLASS_MeshRenderer, 0, "m_Materials.Array.data[0]", true, slot);
    EXPECT_EQ(slot.customType, kRendererMaterialSlotBindingType);

    GenericBinding sprite;
    cache.CreateGenericBinding("Icon", CLASS_SpriteRenderer, 0, "m_Sprite", true, sprite);
    EXPECT_EQ(sprite.customType, kSpriteRendererSpriteBindingType);

    // No implementation accepts these: they stay plain properties.
    GenericBinding plain;
    // Both attributes are accepted on other classes. It is the pairing with the class that fails
    // here: a sprite on a skinned renderer, then a blend shape on a transform.
    cache.CreateGenericBinding("Face", CLASS_SkinnedMeshRenderer, 0, "m_Sprite", true, plain);
    EXPECT_EQ(plain.customType, 0);
    cache.CreateGenericBinding("Icon", CLASS_Transform, 0, "blendShape.Smile", false, plain);
    EXPECT_EQ(plain.customType, 0);
}

TEST_F(CustomBindingComponentTest, ValuesReachTheComponents)
{
    GenericBinding blink;
    cache.CreateGenericBinding("Face", CLASS_SkinnedMeshRenderer, 0, "blendShape.Blink", false, blink);
    BoundCurve weight;
    // The transform passed in is already the target, so the binding's path hash is not what finds
    // Face here.
    ASSERT_EQ(cache.BindGeneric(blink, face->GetTransform(), weight), kAnimationBindingFloat);
    SetBoundCurveFloatValue(weight, 40.0f);
    // Blink is channel 1. Checking that channel 0 is still zero shows that the name hash was
    // resolved to an index and did not just fall on the first channel.
    EXPECT_EQ(skinned->GetBlendShapeWeight(1), 40.0f);
    EXPECT_EQ(skinned->GetBlendShapeWeight(0), 0.0f);
    EXPECT_EQ(GetBoundCurveFloatValue(weight), 40.0f);

    GenericBinding green;
    cache.CreateGenericBinding("Body", CLASS_Renderer, 0, "material._Color.g", false, green);
    BoundCurve tint;
    ASSERT_EQ(cache.BindGeneric(green, body->GetTransform(), tint), kAnimationBindingFloat);
    // A binding made for the base renderer class resolves to the mesh renderer on the object.
    EXPECT_EQ(tint.targetObject, meshRenderer);
    SetBoundCurveFloatValue(tint, 0.25f);
    // The write creates a property block on the renderer. Green becomes 0.25 there and stays 1 in
    // the material, so other renderers sharing the material keep their colour.
    ASSERT_TRUE(meshRenderer->HasPropertyBlock());
    ColorRGBAf written;
    ASSERT_TRUE(meshRenderer->GetCustomProperties()->GetColor(Kromel::FastPropertyName("_Color"), written));
    EXPECT_FLOAT_EQ(written.g, 0.25f);
    EXPECT_FLOAT_EQ(material->GetColor(Kromel::FastPropertyName("_Color")).g, 1.0f);

    GenericBinding swap;
    cache.CreateGenericBinding("Icon", CLASS_SpriteRenderer, 0, "m_Sprite", true, swap);
    BoundCurve sprite;
    // For a reference curve a successful bind returns the class of the objects it refers to, not
    // the float kind returned above.
    ASSERT_EQ(cache.BindPPtrGeneric(swap, icon->GetTransform(), sprite), CLASS_Sprite);
    EXPECT_EQ(GetBoundCurveIntValue(sprite), first->GetInstanceID());
    // False is not a failure here: the next check finds the second sprite in place.
    EXPECT_FALSE(SetBoundCurveIntValue(sprite, second->GetInstanceID()));
    EXPECT_EQ(spriteRenderer->GetSprite().GetInstanceID(), second->GetInstanceID());
}

TEST_F(CustomBindingComponentTest, ACustomTypeBindsOnlyOnTheClassItWasRegisteredFor)
{
    // Each row is a hand-made binding and whether it may bind. A refusal can come from the wrong
    // class, as in the first two rows, or from an attribute the component cannot resolve, as in
    // the last.
    const struct
    {
        const char* path;
        int classID;
        int customType;
        const char* attribute;
        bool pptr;
        bool binds;
    } cases[] = {
        // A transform handed to the blend-shape binding.
        {"Face", CLASS_Transform, kBlendShapeWeightAnimationBindingType, "Smile", false, false},
        // A skinned renderer handed to the sprite binding.
        {"Face", CLASS_SkinnedMeshRenderer, kSpriteRendererSpriteBindingType, "", true, false},
        // A sprite renderer is a renderer: its material slots bind.
        {"Icon", CLASS_SpriteRenderer, kRendererMaterialSlotBindingType, "", true, true},
        // A channel the mesh does not have.
        {"Face", CLASS_SkinnedMeshRenderer, kBlendShapeWeightAnimationBindingType, "Frown", false, false},
    };
    // Parallel to the table by index: a row added or moved there needs the same change here.
    GameObject* objects[] = {face, face, icon, face};
    for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i)
    {
        const auto& c = cases[i];
        // Filled in directly instead of through CreateGenericBinding, which would not give a
        // transform the blend-shape type in the first place.
        GenericBinding binding;
        binding.path = ComputeBindingHash(c.path);
        binding.classID = static_cast<uint16_t>(c.classID);
        binding.customType = static_cast<uint8_t>(c.customType);
        binding.attribute = ComputeBindingHash(c.attribute);
        binding.isPPtrCurve = c.pptr ? 1 : 0;
        BoundCurve out;
        // A marker value: a refused bind must leave the output as it was, and a successful one
        // must replace the marker with the custom type.
        out.bindType = 77;
        // Reference and float curves bind through different calls, but both report a refusal with
        // the same not-bound value.
        const int result = c.pptr ? cache.BindPPtrGeneric(binding, objects[i]->GetTransform(), out)
                                  : cache.BindGeneric(binding, objects[i]->GetTransform(), out);
        EXPECT_EQ(result != kAnimationBindingNotBound, c.binds) << c.classID << "/" << c.customType;
        EXPECT_EQ(out.bindType, c.binds ? c.customType : 77) << c.classID << "/" << c.customType;
    }
}
} // namespace
