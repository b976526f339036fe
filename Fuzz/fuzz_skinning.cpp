// Fuzzes skinning: a mesh record (read as fuzz_mesh reads it, the first byte
// choosing the reader) is woken, given to a skinned mesh renderer with one
// bone per bind pose and a weight on every blend-shape channel, and deformed
// for each bones-per-vertex quality (and one quality no kernel serves) into
// a buffer of exactly vertexCount x stride bytes.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "Fuzz/FuzzMeshRecord.h"
#include "Fuzz/FuzzRecordRead.h"
#include "Fuzz/FuzzSupport.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Filters/Mesh/SkinnedMeshRenderer.h"
#include "Runtime/GfxDevice/GfxDeviceNull.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Serialize/SerializationCaching/MemoryCacheReader.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Transform/Transform.h"

namespace
{
const int kFuzzBoneTransforms = 4;
// Caps the bones handed to the renderer, however many bind poses the record claims. A mesh with
// 5000 bind poses gets 1024 bones, so the renderer then has fewer bones than the mesh has bind
// poses.
const uint32_t kFuzzMaxBones = 1024;

// The tree is recorded by running a temporary mesh's own transfer through a proxy, so it follows
// the current Mesh layout. It is built once and kept for the whole run; the mesh is needed only
// while recording.
const TypeTree& SkinMeshTree()
{
    static TypeTree* s_Tree = nullptr;
    if (s_Tree == nullptr)
    {
        s_Tree = new TypeTree();
        Mesh* mesh = static_cast<Mesh*>(Object::Produce(CLASS_Mesh, 0, kMemBaseObject, kCreateRegistered));
        ProxyTransfer proxy(*s_Tree, kNoTransferInstructionFlags, mesh, 0);
        mesh->VirtualRedirectTransfer(proxy);
        DestroySingleObject(mesh);
    }
    return *s_Tree;
}

// Makes an active game object with a transform. The transform is attached and parented before
// activation, and nothing here destroys the pair.
Transform& MakeFuzzObject(Transform* parent)
{
    Orvik::GameObject* go = static_cast<Orvik::GameObject*>(Object::Produce(CLASS_GameObject, 0, kMemBaseObject, kCreateRegistered));
    Transform* transform = static_cast<Transform*>(Object::Produce(CLASS_Transform, 0, kMemBaseObject, kCreateRegistered));
    go->Reset();
    transform->Reset();
    go->AddComponentInternal(transform);
    if (parent != nullptr)
        transform->SetParent(parent, kKeepLocalValues);
    go->Activate();
    return *transform;
}

// The renderer's body and a few bones, turned and moved apart.
struct FuzzSkeleton
{
    // Each bone hangs from the one before it, so the turns add up: the fourth is turned 4 x 0.3 =
    // 1.2 from the body. Different poses make the choice of bone show in the result.
    FuzzSkeleton()
    {
        body = &MakeFuzzObject(nullptr);
        Transform* parent = body;
        for (int i = 0; i < kFuzzBoneTransforms; ++i)
        {
            bones[i] = &MakeFuzzObject(parent);
            bones[i]->SetLocalPosition(Vector3f(0, 1, 0));
            bones[i]->SetLocalRotation(AxisAngleToQuaternion(Vector3f(0, 0, 1), 0.3f));
            parent = bones[i];
        }
    }
    Transform* body;
    Transform* bones[kFuzzBoneTransforms];
};

// Built on first use, because its objects can be produced only after the engine has started. All
// inputs share it, so each must leave the body as it found it.
FuzzSkeleton& Skeleton()
{
    static FuzzSkeleton* s_Skeleton = nullptr;
    if (s_Skeleton == nullptr)
        s_Skeleton = new FuzzSkeleton();
    return *s_Skeleton;
}

void Initialize()
{
    if (!InitializeFuzzEngine(kFuzzWithClasses))
        return;
    // Static because the engine keeps using the device after this function returns.
    static GfxDeviceNull s_Device;
    SetGfxDevice(&s_Device);
    SetRealGfxDevice(&s_Device);
    SkinMeshTree();
    Skeleton();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Initialize();
    if (size < 1)
        return 0;
    const uint8_t reader = data[0] % kFuzzMeshReaderCount;
    Mesh* mesh = static_cast<Mesh*>(Object::Produce(CLASS_Mesh, 0, kMemBaseObject, kCreateRegistered));
    ReadFuzzedRecord(static_cast<FuzzRecordReader>(reader), SkinMeshTree(), data + 1, size - 1,
                     [&](auto& read) { mesh->VirtualRedirectTransfer(read); });
    // The threaded half of waking comes first, as in a normal load, though both halves run on this
    // thread here.
    mesh->AwakeFromLoadThreaded();
    mesh->AwakeFromLoad(kDefaultAwakeFromLoad);

    FuzzSkeleton& skeleton = Skeleton();
    SkinnedMeshRenderer* renderer =
        static_cast<SkinnedMeshRenderer*>(Object::Produce(CLASS_SkinnedMeshRenderer, 0, kMemBaseObject, kCreateRegistered));
    skeleton.body->GetGameObject().AddComponentInternal(renderer);
    dynamic_array<PPtr<Transform>> bones(kMemTempAlloc);
    const uint32_t boneCount = std::min(mesh->GetBindposeCount(), kFuzzMaxBones);
    // Bones repeat when there are more bind poses than transforms: bind pose 5 uses bone 5 % 4 =
    // 1.
    for (uint32_t i = 0; i < boneCount; ++i)
        bones.push_back(PPtr<Transform>(skeleton.bones[i % kFuzzBoneTransforms]));
    renderer->Setup(mesh, bones);
    // Weights cycle through 40, 70, 100 and 130. Channels from 64 on are not set, which bounds the
    // work for a record with very many.
    for (int c = 0; c < mesh->GetBlendShapeChannelCount() && c < 64; ++c)
        renderer->SetBlendShapeWeight(static_cast<uint32_t>(c), 40.0f + 30.0f * static_cast<float>(c % 4));

    for (int quality : {1, 2, 4, 3})
    {
        renderer->SetQuality(quality);
        SkinMeshInfo* info = renderer->PrepareSkinCommon(SkinnedMeshRenderer::kPrepareNoDeviceBuffer, nullptr);
        // The renderer may have nothing to skin for this mesh and quality; the remaining qualities
        // are still tried.
        if (info == nullptr)
            continue;
        // Exactly what the renderer's output buffer would hold.
        std::vector<uint8_t> target(static_cast<size_t>(info->vertexCount) * static_cast<size_t>(info->targetStride));
        // The size is multiplied as size_t, so large counts do not wrap at 32 bits. With no bytes
        // to write, the target is an explicit null.
        info->target = target.empty() ? nullptr : target.data();
        DeformSkinnedMesh(*info);
        // Every info that was returned is released before the next quality; the target buffer
        // belongs to the vector and goes with it.
        SkinMeshInfo::Deallocate(info);
    }
    MinMaxAABB bounds;
    renderer->CalculateRootLocalSpaceBounds(bounds);
    Orvik::GameObject& body = skeleton.body->GetGameObject();
    // The body outlives this input, so the renderer is detached before it is destroyed; otherwise
    // the body would keep a pointer to a dead component. The mesh goes last because the renderer
    // was set up with it.
    body.RemoveComponentAtIndex(body.GetComponentIndex(renderer));
    DestroySingleObject(renderer);
    DestroySingleObject(mesh);
    return 0;
}
