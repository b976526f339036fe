/*
 * Turns a canvas's list of UI instructions into meshes with one sub-mesh per batch, along with the
 * material, texture block and nested-canvas flag for each batch. CreateBatchOutput drives it: it
 * destroys the previous outputs, sorts the instructions, merges neighbours that share material and
 * texture, then spreads the batches over as many meshes as the vertex limit needs.
 * GenerateInternalBatch fills one such mesh, writing transformed and tinted vertices straight into
 * its storage and then building 16-bit quad indices. Storage of destroyed meshes passes through a
 * small locked pool, so destroying the old outputs comes first and lets the new meshes borrow it.
 */
#include "Runtime/UI/BatchGeneration.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/VertexData/SharedMeshData.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Math/ColorSpaceConversion.h"
#include "Runtime/Shaders/ShaderState/ShaderSystem.h"
#include "Runtime/Shaders/ShaderState/MaterialPropertyBlock.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/UI/BatchSorting.h"
#include "Runtime/UI/CanvasManager.h"
#include "Runtime/UI/UIScratch.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Math/Matrix3x3.h"

namespace UI
{
namespace
{
// The same channel set sizes the mesh's vertices and marks them dirty afterwards. A channel added
// here also needs a pointer in VertexTarget and a write in WriteVertices, or its data stays
// unwritten.
const uint32_t kUIChannels = (1u << kShaderChannelVertex) | (1u << kShaderChannelNormal) | (1u << kShaderChannelColor) |
                             (1u << kShaderChannelTexCoord0) | (1u << kShaderChannelTexCoord1) | (1u << kShaderChannelTangent);

void EnsureMesh(BatchOutput& output)
{
    // An existing mesh is left alone, so callers may ask again for the same output.
    // DestroyBatchOutput sets the pointer to null, which is what makes the next regeneration
    // produce a new mesh.
    if (output.mesh != nullptr)
        return;
    Mesh* mesh = static_cast<Mesh*>(Object::Produce(CLASS_Mesh, 0, kMemBaseObject, kCreateRegistered));
    mesh->Reset();
    mesh->AwakeFromLoad(kAwakeCreatedFromCode);
    mesh->SetHideFlags(61);
    mesh->SetName("BatchedMesh");
    output.mesh = mesh;
}

// The vertex and index storage of batch meshes a regeneration destroyed,
// lent to the fresh meshes the next regenerations fill. Every regeneration
// makes new meshes; without this their blocks would be new memory, touched
// page by page, each time a canvas changes. Only storage that nothing else
// holds (no device reading it) is kept, a few blocks at most; a mesh that
// borrows one is filled completely, as a fresh one is, before anyone reads it.
struct SpareMeshStorage
{
    VertexData vertices;
    dynamic_array<uint8_t, 16> indices;
};
const int kMaxSpareMeshStorages = 4;
struct SpareMeshStoragePool
{
    // Guards count and spares. Slots below count hold storage and the slots from count upwards are
    // empty; both swaps rely on this, as whatever lies in a slot ends up in the mesh.
    Mutex lock;
    SpareMeshStorage spares[kMaxSpareMeshStorages];
    int count = 0;
};
SpareMeshStoragePool* s_SpareStorage = nullptr;
// Covers the creation and deletion of the pool itself, so it has to live outside the pool.
Mutex s_SpareStorageCreation;

SpareMeshStoragePool& SpareStorage()
{
    // The pool is made on first use. The creation lock is released on return, before a caller
    // takes the pool's own lock, so the two are not held together.
    Mutex::AutoLock creation(s_SpareStorageCreation);
    if (s_SpareStorage == nullptr)
        s_SpareStorage = ORVIK_NEW(SpareMeshStoragePool, kMemRenderer)();
    return *s_SpareStorage;
}

// Only while the canvas manager lives: its clean-up frees what is kept.
void KeepMeshStorage(Mesh& mesh)
{
    SharedMeshData& shared = mesh.GetWritableSharedMeshData();
    // A count of 1 means this mesh is the sole holder; swapping storage out of shared data would
    // empty it for the other holders too. A mesh without vertices is turned away so that it does
    // not use up one of the few slots.
    if (shared.GetRefCount() != 1 || shared.m_VertexData.GetDataPtr() == nullptr || GetCanvasManager() == nullptr)
        return;
    SpareMeshStoragePool& pool = SpareStorage();
    Mutex::AutoLock lock(pool.lock);
    // With the pool full, the mesh keeps its storage and the blocks go when the mesh does.
    if (pool.count == kMaxSpareMeshStorages)
        return;
    SpareMeshStorage& spare = pool.spares[pool.count++];
    spare.vertices.Swap(shared.m_VertexData);
    spare.indices.swap(shared.m_IndexBuffer);
}

// Only into a mesh that has no vertices and no index storage yet.
void LendMeshStorage(Mesh& mesh)
{
    SharedMeshData& shared = mesh.GetWritableSharedMeshData();
    // The swap hands the mesh's old storage to the slot, so that storage must be empty or the slot
    // would no longer be free. Hence this has to run before the mesh is resized or given indices.
    if (shared.GetRefCount() != 1 || shared.m_VertexData.GetDataPtr() != nullptr || shared.m_IndexBuffer.capacity() != 0)
        return;
    SpareMeshStoragePool& pool = SpareStorage();
    Mutex::AutoLock lock(pool.lock);
    if (pool.count == 0)
        return;
    // The slot kept last is lent first, which keeps the used slots contiguous from 0.
    SpareMeshStorage& spare = pool.spares[--pool.count];
    shared.m_VertexData.Swap(spare.vertices);
    shared.m_IndexBuffer.swap(spare.indices);
    // The sub-meshes reserve their indices from an empty buffer.
    shared.m_IndexBuffer.clear();
}

// Clamps to 0..1 and rounds to the nearest byte: 0.5 gives 127.5 + 0.5 = 128, and 1.0 gives 255.5,
// cut to 255.
inline uint8_t ToByte(float x)
{
    // NaN ends as 0 (max/min return their first operand for NaN).
    x = std::max(x, 0.0f);
    x = std::min(x, 1.0f);
    return static_cast<uint8_t>(static_cast<int>(x * 255.0f + 0.5f));
}

// Start addresses of the channels inside one mesh's vertex data. They hold only until that storage
// is resized or swapped. The single stride serves all six channels, so they are expected to be
// interleaved in one stream.
struct VertexTarget
{
    uint8_t* position;
    uint8_t* normal;
    uint8_t* color;
    uint8_t* uv0;
    uint8_t* uv1;
    uint8_t* tangent;
    size_t stride;
};

// Each vertex goes straight to the mesh: when the stream lies out as a
// UIVertex (as the mesh makes it) the source vertex is copied whole and the
// transformed fields written over it, else channel by channel. Nothing is
// assembled on the stack first: reading a vertex back whole there, right
// after writing it field by field, stalls every vertex. An untinted, unfaded
// element outside linear space keeps its vertex colours as they are: the
// byte conversion below gives back every byte unchanged then.
// x - x is 0 for a finite x and NaN otherwise; the sum carries any NaN.
inline bool AllFinite(const Vector3f& n, const Vector4f& t)
{
    // Infinity minus infinity is NaN as well, and NaN compares unequal to 0, so one comparison
    // covers all six components. The tangent's w is left out because both paths copy it unchanged.
    return ((n.x - n.x) + (n.y - n.y)) + ((n.z - n.z) + (t.x - t.x)) + ((t.y - t.y) + (t.z - t.z)) == 0.0f;
}

// Coordinate by coordinate: a whole-vector copy would read the position
// back from the stack right after it was written there.
inline void StorePosition(uint8_t* out, const Vector3f& p)
{
    std::memcpy(out, &p.x, 4);
    std::memcpy(out + 4, &p.y, 4);
    std::memcpy(out + 8, &p.z, 4);
}

// The four choices are fixed for a whole instruction, so they are template arguments and cost no
// branch per vertex. The tint must already be in the working colour space, and alphaFactor must
// already include the tint's alpha, since color.a is not read here. Vertex i is written at index
// first + i, and box grows by the transformed positions.
template <bool kLinear, bool kSwizzle, bool kUntinted, bool kIdentityNormals>
void WriteVertices(const UIInstruction& instruction, const Matrix3x3f& normalMatrix, float alphaFactor, const ColorRGBAf& color,
                   const VertexTarget& target, bool packed, uint32_t first, MinMaxAABB& box)
{
    const Matrix4x4f& m = instruction.transform;
    const UIVertex* source = instruction.vertices;
    const int count = instruction.vertexCount;
    static const float kInv255 = 1.0f / 255.0f;
    // Held here, in registers, rather than through the reference the stores
    // below might alias.
    MinMaxAABB bounds = box;
    for (int i = 0; i < count; ++i)
    {
        const UIVertex& v = source[i];
        const Vector3f position = m.MultiplyPoint3(v.position);
        // The identity leaves finite directions as they are (a zero may keep
        // its sign); an infinite or NaN component spreads through the
        // product, so those multiply.
        const bool keepDirections = kIdentityNormals && AllFinite(v.normal, v.tangent);
        Vector3f normal;
        Vector4f tangent;
        if (!keepDirections)
        {
            normal = normalMatrix.MultiplyVector3(v.normal);
            const Vector3f t = normalMatrix.MultiplyVector3(Vector3f(v.tangent.x, v.tangent.y, v.tangent.z));
            tangent = Vector4f(t.x, t.y, t.z, v.tangent.w);
        }
        uint8_t bytes[4];
        if constexpr (kUntinted)
        {
            bytes[0] = v.color.r;
            bytes[1] = v.color.g;
            bytes[2] = v.color.b;
            bytes[3] = v.color.a;
        }
        else
        {
            // Vertex colours are converted to linear space before the tint is applied, and alpha
            // is never converted. A byte of 255 with a tint of 0.2 ends as 51.
            float r = v.color.r * kInv255, g = v.color.g * kInv255, b = v.color.b * kInv255;
            const float a = v.color.a * kInv255;
            if constexpr (kLinear)
            {
                r = GammaToLinearSpace(r);
                g = GammaToLinearSpace(g);
                b = GammaToLinearSpace(b);
            }
            bytes[0] = ToByte(r * color.r);
            bytes[1] = ToByte(g * color.g);
            bytes[2] = ToByte(b * color.b);
            bytes[3] = ToByte(a * alphaFactor);
        }
        // Red and blue trade places after tinting, so the tint still meets its own channel.
        if constexpr (kSwizzle)
            std::swap(bytes[0], bytes[2]);
        const size_t offset = (first + static_cast<size_t>(i)) * target.stride;
        if (packed)
        {
            uint8_t* out = target.position + offset;
            // The copy carries the uv sets, and also the normal, tangent and colour where they
            // need no change. It must come before the writes below, which replace the fields that
            // differ.
            std::memcpy(out, &v, sizeof(UIVertex));
            StorePosition(out, position);
            if (!keepDirections)
            {
                std::memcpy(out + offsetof(UIVertex, normal), &normal, sizeof(normal));
                std::memcpy(out + offsetof(UIVertex, tangent), &tangent, sizeof(tangent));
            }
            // Untinted and unswizzled bytes equal the source colour, which the whole copy has
            // already stored.
            if (!kUntinted || kSwizzle)
                std::memcpy(out + offsetof(UIVertex, color), bytes, 4);
        }
        else
        {
            StorePosition(target.position + offset, position);
            std::memcpy(target.normal + offset, keepDirections ? &v.normal : &normal, sizeof(normal));
            std::memcpy(target.color + offset, bytes, 4);
            std::memcpy(target.uv0 + offset, &v.uv0, sizeof(v.uv0));
            std::memcpy(target.uv1 + offset, &v.uv1, sizeof(v.uv1));
            std::memcpy(target.tangent + offset, keepDirections ? &v.tangent : &tangent, sizeof(tangent));
        }
        bounds.Encapsulate(position);
    }
    box = bounds;
}

// Zeros of either sign count.
inline bool IsIdentity3x3(const Matrix3x3f& matrix)
{
    // A NaN element fails its comparison, so such a matrix takes the multiplying path.
    const float* n = matrix.GetPtr();
    return n[0] == 1.0f && n[1] == 0.0f && n[2] == 0.0f && n[3] == 0.0f && n[4] == 1.0f && n[5] == 0.0f && n[6] == 0.0f && n[7] == 0.0f &&
           n[8] == 1.0f;
}

// Works out once per instruction which WriteVertices variant fits. The colour and space decide
// untinted, the channel addresses decide packed, and the matrix decides whether directions can be
// copied.
template <bool kLinear, bool kSwizzle>
void WriteInstruction(const UIInstruction& instruction, const Matrix3x3f& normalMatrix, float alphaFactor, const ColorRGBAf& color,
                      const VertexTarget& target, uint32_t first, MinMaxAABB& box)
{
    // Linear space rules this out even for a white tint, because the gamma conversion changes the
    // bytes.
    const bool untinted = !kLinear && color.r == 1.0f && color.g == 1.0f && color.b == 1.0f && alphaFactor == 1.0f;
    // Each channel must sit at its UIVertex offset and the stride must equal the struct's size;
    // otherwise a whole-struct copy would overwrite other data.
    const bool packed =
        target.normal == target.position + offsetof(UIVertex, normal) && target.color == target.position + offsetof(UIVertex, color) &&
        target.uv0 == target.position + offsetof(UIVertex, uv0) && target.uv1 == target.position + offsetof(UIVertex, uv1) &&
        target.tangent == target.position + offsetof(UIVertex, tangent) && target.stride == sizeof(UIVertex);
    const bool identity = IsIdentity3x3(normalMatrix);
    if (untinted && identity)
        WriteVertices<kLinear, kSwizzle, true, true>(instruction, normalMatrix, alphaFactor, color, target, packed, first, box);
    else if (untinted)
        WriteVertices<kLinear, kSwizzle, true, false>(instruction, normalMatrix, alphaFactor, color, target, packed, first, box);
    else if (identity)
        WriteVertices<kLinear, kSwizzle, false, true>(instruction, normalMatrix, alphaFactor, color, target, packed, first, box);
    else
        WriteVertices<kLinear, kSwizzle, false, false>(instruction, normalMatrix, alphaFactor, color, target, packed, first, box);
}

// Fills three parallel arrays in which entry i belongs to batch i and sub-mesh i. Nested canvases
// keep material 0 and a null block. The output owns the blocks made here until DestroyBatchOutput
// deletes them with the same memory label.
void FillArrays(BatchInstructions* batches, BatchOutput& output, unsigned int count)
{
    output.materials.resize_initialized(count, 0);
    output.propertyBlocks.resize_initialized(count, nullptr);
    output.nestedCanvas.resize_initialized(count, false);
    static const Kromel::FastPropertyName kMainTex("_MainTex");
    for (unsigned int i = 0; i < count; ++i)
    {
        const BatchInstructions& batch = batches[i];
        output.nestedCanvas[i] = !batch.isMeshBatch;
        if (!batch.isMeshBatch)
            continue;
        // The first instruction speaks for the whole batch, since PrepareBatchData merges only
        // equal material and texture IDs.
        output.materials[i] = batch.firstInstruction->materialID;
        const int textureID = batch.firstInstruction->textureID;
        if (textureID == 0)
            continue;
        Texture* texture = dynamic_pptr_cast<Texture*>(PPtr<Texture>(textureID));
        // An ID that does not resolve to a texture leaves the block null, while the batch keeps
        // its material.
        if (texture == nullptr)
            continue;
        MaterialPropertyBlock* block = ORVIK_NEW(MaterialPropertyBlock, kMemRenderer)();
        block->AddPropertyTexture(kMainTex, static_cast<TextureDimension>(texture->GetDimension()), texture->GetTextureID());
        output.propertyBlocks[i] = block;
    }
}
} // namespace

// Rounds alpha to the nearest step of 1/255, so 0.5 becomes 128/255, about 0.502. The negated test
// below also sends NaN to 0.
float QuantizeCanvasAlpha(float alpha)
{
    // Scripts can store any alpha; a value outside 0..1 must not wrap.
    if (!(alpha > 0.0f))
        return 0.0f;
    if (alpha > 1.0f)
        alpha = 1.0f;
    return std::floor(alpha * 255.0f + 0.5f) / 255.0f;
}

AABB BatchOutput::GetMeshBounds() const
{
    if (mesh == nullptr)
        return AABB(Vector3f::zero, Vector3f::zero);
    return mesh->GetLocalAABB();
}

// Takes the longest run from first that can be drawn together and returns the position just after
// it. The range must not be empty, since first is read at once. A nested canvas forms a batch of
// its own with no vertices. Instructions with materials A, A, B, a nested canvas and A, all with
// one texture, give batches of 2, 1, 1 and 1.
const UIInstruction* PrepareBatchData(const UIInstruction* first, const UIInstruction* last, BatchInstructions& batch)
{
    batch.firstInstruction = first;
    batch.vertexCount = 0;
    if (first->isNestedCanvas)
    {
        batch.isMeshBatch = false;
        batch.instructionCount = 1;
        return first + 1;
    }
    const UIInstruction* it = first;
    int64_t vertices = 0;
    while (it != last && !it->isNestedCanvas && it->materialID == first->materialID && it->textureID == first->textureID)
    {
        vertices += it->vertexCount;
        ++it;
    }
    // Beyond any mesh's limit either way; kept in range for the sums above.
    batch.vertexCount = static_cast<int32_t>(std::min<int64_t>(vertices, INT32_MAX));
    batch.instructionCount = static_cast<int32_t>(it - first);
    batch.isMeshBatch = true;
    return it;
}

void PrepareBatches(const UIInstruction* first, const UIInstruction* last, dynamic_array<BatchInstructions>& batches)
{
    while (first != last)
    {
        BatchInstructions batch;
        first = PrepareBatchData(first, last, batch);
        batches.push_back(batch);
    }
}

// Fills one output from count consecutive batches; output.mesh must already exist. Count may be 0,
// when the first batch alone exceeds the limit and CreateBatchOutput closes the still empty group
// before it.
void GenerateInternalBatch(BatchInstructions* batches, BatchOutput& output, unsigned int count, float alpha)
{
    Mesh* mesh = output.mesh;
    int64_t total = 0;
    for (unsigned int i = 0; i < count; ++i)
        total += batches[i].vertexCount;
    // CreateBatchOutput splits between batches but never inside one, so a single oversized batch
    // ends here. The mesh gets no geometry, yet the arrays are still filled to one entry per
    // batch.
    if (count >= 1 && total > kMaxUIBatchVertices)
    {
        ErrorString(Format("Canvas element contains more than %d vertices. This is not supported", int(kMaxUIBatchVertices)));
        FillArrays(batches, output, count);
        return;
    }
    const uint32_t vertexTotal = static_cast<uint32_t>(total);
    // Borrowing only pays when there are vertices to store, and it must precede the resize, which
    // gives the mesh storage of its own.
    if (vertexTotal > 0)
        LendMeshStorage(*mesh);
    mesh->ResizeVertices(vertexTotal, kUIChannels);
    mesh->SetSubMeshCount(count, false);
    // Only reserves index space, six per whole quad: 10 vertices make 2 quads and 12 indices.
    // Reserving in batch order lets the fill below run through all sub-meshes with one pointer.
    for (unsigned int i = 0; i < count; ++i)
        mesh->SetIndicesComplex(nullptr, static_cast<uint32_t>(batches[i].vertexCount / 4) * 6, i, kPrimitiveTriangles,
                                Mesh::kSetIndicesSource16Bit | Mesh::kSetIndicesSizeOnly | Mesh::kSetIndicesKeepBounds);

    const float canvasAlpha = QuantizeCanvasAlpha(alpha);
    const bool linear = Kromel::GetShaderColorSpace() == kLinearColorSpace;
    const bool swizzle = gGraphicsCaps.needsVertexColorSwizzle;

    // Read after the resize, because the channel addresses belong to the storage it set up.
    const VertexData& data = mesh->GetVertexData();
    VertexTarget target;
    target.position = data.GetChannelDataPtr(kShaderChannelVertex);
    target.normal = data.GetChannelDataPtr(kShaderChannelNormal);
    target.color = data.GetChannelDataPtr(kShaderChannelColor);
    target.uv0 = data.GetChannelDataPtr(kShaderChannelTexCoord0);
    target.uv1 = data.GetChannelDataPtr(kShaderChannelTexCoord1);
    target.tangent = data.GetChannelDataPtr(kShaderChannelTangent);
    target.stride = data.GetChannelStride(kShaderChannelVertex);

    MinMaxAABB meshBox;
    bool meshHasVertices = false;
    // Next vertex slot in the mesh, running on across batches. It must advance by exactly what
    // PrepareBatchData counted, or the indices of later batches would point at the wrong vertices.
    uint32_t v = 0;
    for (unsigned int i = 0; i < count; ++i)
    {
        const BatchInstructions& batch = batches[i];
        if (!batch.isMeshBatch)
            continue;
        MinMaxAABB box;
        bool any = false;
        for (int n = 0; n < batch.instructionCount; ++n)
        {
            const UIInstruction& instruction = batch.firstInstruction[n];
            if (instruction.vertexCount <= 0 || instruction.vertices == nullptr)
            {
                v += static_cast<uint32_t>(std::max(instruction.vertexCount, 0));
                continue;
            }
            ColorRGBAf color = instruction.color;
            if (linear)
                color = GammaToLinearSpace(color);
            const float alphaFactor = color.a * canvasAlpha * instruction.inheritedAlpha;
            const Matrix4x4f& m = instruction.transform;
            Matrix3x3f normalMatrix;
            for (int c = 0; c < 3; ++c)
                for (int r = 0; r < 3; ++r)
                    normalMatrix.Get(r, c) = m.Get(r, c);
            // An unturned, unscaled element (the usual one) has a first
            // column of length exactly 1: the scaling would change nothing.
            if (!IsIdentity3x3(normalMatrix))
            {
                // Dividing by the first column's length removes uniform scale from normals and
                // tangents. A scale of 2 gives length 2 and factor 0.5, which restores the
                // identity and with it the cheaper path. With unequal scales the ratio stays: 2,
                // 4, 2 becomes 1, 2, 1. A column of almost no length is left as it is, to avoid
                // dividing by zero.
                const float length = std::sqrt(m.Get(0, 0) * m.Get(0, 0) + m.Get(1, 0) * m.Get(1, 0) + m.Get(2, 0) * m.Get(2, 0));
                if (length > 1e-6f)
                {
                    const float scale = 1.0f / length;
                    for (int e = 0; e < 9; ++e)
                        normalMatrix[e] *= scale;
                }
            }
            if (linear)
            {
                if (swizzle)
                    WriteInstruction<true, true>(instruction, normalMatrix, alphaFactor, color, target, v, box);
                else
                    WriteInstruction<true, false>(instruction, normalMatrix, alphaFactor, color, target, v, box);
            }
            else
            {
                if (swizzle)
                    WriteInstruction<false, true>(instruction, normalMatrix, alphaFactor, color, target, v, box);
                else
                    WriteInstruction<false, false>(instruction, normalMatrix, alphaFactor, color, target, v, box);
            }
            any = true;
            v += static_cast<uint32_t>(instruction.vertexCount);
        }
        // A sub-mesh that received no vertices gets a zero box, which stays out of the mesh's box
        // so that it does not stretch the bounds to the origin.
        if (any)
        {
            mesh->SetBounds(i, AABB(box));
            meshBox.Encapsulate(box);
            meshHasVertices = true;
        }
        else
            mesh->SetBounds(i, AABB(Vector3f::zero, Vector3f::zero));
    }

    if (count > 0)
    {
        // Sub-mesh 0 starts the index buffer, and the pointer then walks on through the others.
        uint16_t* indices = mesh->GetSubMeshBuffer16(0);
        uint32_t first = 0;
        for (unsigned int i = 0; i < count; ++i)
        {
            const uint32_t quads = static_cast<uint32_t>(batches[i].vertexCount) / 4;
            for (uint32_t q = 0; q < quads && indices != nullptr; ++q)
            {
                // Two triangles per quad share the corners base and base + 2; a base of 4 gives 4,
                // 5, 6 and 6, 7, 4. The narrowing relies on kMaxUIBatchVertices staying within the
                // 16-bit range.
                const uint16_t base = static_cast<uint16_t>(first + 4 * q);
                *indices++ = base;
                *indices++ = static_cast<uint16_t>(base + 1);
                *indices++ = static_cast<uint16_t>(base + 2);
                *indices++ = static_cast<uint16_t>(base + 2);
                *indices++ = static_cast<uint16_t>(base + 3);
                *indices++ = base;
            }
            // Advances by the full vertex count, not by quads times 4: after a batch of 10
            // vertices the next starts at 10, where its vertices were written.
            first += static_cast<uint32_t>(batches[i].vertexCount);
        }
        // Runs once the indices are in place, as they decide which vertices a sub-mesh spans.
        for (unsigned int i = 0; i < count; ++i)
            mesh->UpdateSubMeshVertexRange(static_cast<int>(i));
    }
    mesh->SetBounds(meshHasVertices ? AABB(meshBox) : AABB(Vector3f::zero, Vector3f::zero));
    mesh->SetChannelsDirty(kUIChannels, true);
    FillArrays(batches, output, count);
}

// Empties the outputs but leaves their entries in the container. Pointers are nulled as they are
// released, so a second call finds nothing to free.
void DestroyBatchOutput(BatchOutputs& outputs)
{
    for (auto& entry : outputs)
    {
        BatchOutput& output = entry.second;
        if (output.mesh != nullptr)
        {
            // The storage must be taken before the mesh is destroyed, since it would go with it.
            KeepMeshStorage(*output.mesh);
            DestroySingleObject(output.mesh);
            output.mesh = nullptr;
        }
        output.materials.clear_dealloc();
        for (MaterialPropertyBlock*& block : output.propertyBlocks)
        {
            if (block != nullptr)
                ORVIK_DELETE(block, kMemRenderer);
            block = nullptr;
        }
        output.propertyBlocks.clear_dealloc();
    }
}

// Rebuilds all outputs from scratch. The instructions are only read; sorting goes through an index
// array and, if the order changes, a copy.
void CreateBatchOutput(const UIInstruction* instructions, unsigned int count, float alpha, BatchOutputs& outputs)
{
    DestroyBatchOutput(outputs);
    ScratchArray<uint32_t> order(count);
    bool unchanged = false;
    const unsigned int kept = OrderForBatching(instructions, count, order.Get(), unchanged);
    // A list already in batch order is batched where it lies.
    ScratchArray<UIInstruction> sorted(unchanged ? 0 : kept);
    if (!unchanged)
        for (unsigned int i = 0; i < kept; ++i)
            sorted[i] = instructions[order[i]];
    // The batches point into this list, so the sorted copy has to outlive the last
    // GenerateInternalBatch call.
    const UIInstruction* list = unchanged ? instructions : sorted.Get();
    dynamic_array<BatchInstructions> batches(kMemTempAlloc);
    PrepareBatches(list, list + kept, batches);
    // The first output has a mesh even when there is nothing to draw.
    EnsureMesh(outputs[0]);
    // Batches b0 up to i wait for output k, and sum is their vertex total including batch i.
    int64_t sum = 0;
    size_t b0 = 0;
    unsigned int k = 0;
    for (size_t i = 0; i < batches.size(); ++i)
    {
        sum += batches[i].vertexCount;
        // The batch that would pass the limit opens the next mesh. Were the limit 100, batches of
        // 60, 30 and 20 would sum to 60, 90 and 110: the first two share a mesh and the third
        // starts another with a sum of 20.
        if (sum >= kMaxUIBatchVertices + 1)
        {
            GenerateInternalBatch(batches.data() + b0, outputs[k], static_cast<unsigned int>(i - b0), alpha);
            ++k;
            EnsureMesh(outputs[k]);
            sum = batches[i].vertexCount;
            b0 = i;
        }
    }
    // The loop only closes a group when a later batch overflows it, so the last group is still
    // waiting here.
    if (!batches.empty())
        GenerateInternalBatch(batches.data() + b0, outputs[k], static_cast<unsigned int>(batches.size() - b0), alpha);
}
void ReleaseSpareBatchMeshStorage()
{
    // Deletes the pool together with the storage it keeps. The pointer is nulled under the same
    // lock, so a later SpareStorage call makes a new pool.
    Mutex::AutoLock creation(s_SpareStorageCreation);
    if (s_SpareStorage != nullptr)
        ORVIK_DELETE(s_SpareStorage, kMemRenderer);
    s_SpareStorage = nullptr;
}
} // namespace UI
