// Fuzzes one mesh record: read by the reader the first byte picks (native,
// byte-swapping, or by name against the record's type tree in either byte
// order), then woken on the null device (which uploads it), with its bounds,
// bone bounds and channel extraction, as a loaded mesh is used.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "Fuzz/FuzzMeshRecord.h"
#include "Fuzz/FuzzRecordRead.h"
#include "Fuzz/FuzzSupport.h"
#include "Runtime/GfxDevice/GfxDeviceNull.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Serialize/SerializationCaching/MemoryCacheReader.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"

namespace
{
const TypeTree& MeshTree()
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

void Initialize()
{
    if (!InitializeFuzzEngine(kFuzzWithClasses))
        return;
    static GfxDeviceNull s_Device;
    SetGfxDevice(&s_Device);
    SetRealGfxDevice(&s_Device);
    MeshTree();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Initialize();
    if (size < 1)
        return 0;
    const uint8_t reader = data[0] % kFuzzMeshReaderCount;
    Mesh* mesh = static_cast<Mesh*>(Object::Produce(CLASS_Mesh, 0, kMemBaseObject, kCreateRegistered));
    ReadFuzzedRecord(static_cast<FuzzRecordReader>(reader), MeshTree(), data + 1, size - 1,
                     [&](auto& read) { mesh->VirtualRedirectTransfer(read); });

    mesh->AwakeFromLoadThreaded();
    mesh->AwakeFromLoad(kDefaultAwakeFromLoad);
    mesh->RecalculateBounds();
    mesh->GetCachedBonesBounds();
    const uint32_t count = mesh->GetVertexCount();
    if (mesh->GetVertexData().GetDataPtr() != nullptr && count <= 65535)
    {
        std::vector<Vector3f> vectors(count);
        std::vector<Vector4f> tangents(count);
        std::vector<ColorRGBA32> colors(count);
        std::vector<float> uv(size_t(count) * 4);
        mesh->ExtractVertexArray(vectors.data());
        mesh->ExtractNormalArray(vectors.data());
        mesh->ExtractTangentArray(tangents.data());
        mesh->ExtractColorArray(colors.data());
        mesh->ExtractUvArray(0, uv.data(), 4);
    }
    mesh->UnloadFromGfxDevice();
    mesh->CreateMesh();
    DestroySingleObject(mesh);
    return 0;
}
