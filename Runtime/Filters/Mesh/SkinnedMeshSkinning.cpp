// The per-frame skinning of skinned mesh renderers: preparing skin records,
// handing them to the device's geometry jobs (or the GPU), drawing the
// skinned buffer, baking, and the cloth hand-over.
#include <algorithm>
#include <cstring>

#include "Runtime/Interfaces/AnimatorSkinMatrices.h"
#include "Runtime/Filters/Mesh/SkinnedMeshRenderer.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/DrawUtil.h"
#include "Runtime/Interfaces/IAnimation.h"
#include "Runtime/Interfaces/IPhysics.h"
#include "Runtime/Jobs/JobBatchDispatcher.h"
#include "Runtime/Jobs/Jobs.h"
#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Shaders/ShaderState/MaterialPropertyBlock.h"
#include "Runtime/Transform/Transform.h"

namespace
{
// Used by renderers whose own m_Quality is 0.
int s_QualityBlendWeights = 1;
bool s_GPUSkinningSetting = false;

// The channel's last byte must lie within the stride. With a stride of 24, a 12-byte normal at
// offset 12 ends at 24 and fits; a 16-byte tangent there would end at 28 and does not.
bool IsFloatChannelInside(const ChannelInfo& channel, int stride, int bytes)
{
    return channel.stream == 0 && channel.format == kFormatFloat32 && channel.offset + bytes <= stride;
}
} // namespace

void SkinnedMeshRenderer::SetQualityBlendWeights(int bonesPerVertex)
{
    s_QualityBlendWeights = bonesPerVertex;
}

void SkinnedMeshRenderer::SetGPUSkinningSetting(bool enabled)
{
    s_GPUSkinningSetting = enabled;
}

int SkinnedMeshRenderer::GetBonesPerVertexCount() const
{
    // A renderer set to 2 uses 2 whatever the quality level says; one set to 0 with a level of 4
    // uses 4.
    return m_Quality != 0 ? m_Quality : s_QualityBlendWeights;
}

bool SkinnedMeshRenderer::DoesQualifyForGPUSkinning() const
{
    // A cloth rules out the GPU because it reads the skinned vertices from main memory.
    return m_AttachedCloth == nullptr && m_PoseBuffer != nullptr && s_GPUSkinningSetting && gGraphicsCaps.hasGPUSkinning;
}

void SkinnedMeshRenderer::ReportDataFault(const std::string& message)
{
    // UpdateCachedMesh clears the flag when the resolved mesh changes, so after the first fault
    // any further one on the same mesh goes unlogged.
    if (m_ReportedDataFault)
        return;
    m_ReportedDataFault = true;
    DebugStringToFile(message.c_str(), 0, __FILE__, __LINE__, kError, GetInstanceID());
}

bool SkinnedMeshRenderer::CheckSkinnableLayout(const Mesh& mesh)
{
    const VertexData& data = mesh.GetVertexData();
    const int stride = data.GetStream(0).bytesPerVertex;
    const ChannelInfo& position = data.GetChannel(kShaderChannelVertex);
    const ChannelInfo& normal = data.GetChannel(kShaderChannelNormal);
    const ChannelInfo& tangent = data.GetChannel(kShaderChannelTangent);
    // Positions must lead the vertex, while normals and tangents may sit anywhere inside the
    // stride. The byte sizes are three floats (12) and four floats (16). An absent normal or
    // tangent does not fail the check.
    bool fits = position.IsValid() && position.offset == 0 && position.dimension >= 3 && IsFloatChannelInside(position, stride, 12);
    if (normal.IsValid())
        fits = fits && normal.dimension >= 3 && IsFloatChannelInside(normal, stride, 12);
    if (tangent.IsValid())
        fits = fits && tangent.dimension >= 4 && IsFloatChannelInside(tangent, stride, 16);
    if (!fits)
        ReportDataFault(
            Format("Mesh \"%s\" cannot be skinned: its positions, normals and tangents are not Float32 in its first vertex stream",
                   mesh.GetName()));
    return fits;
}

// ---------------------------------------------------------------------------
// Preparation

SkinMeshInfo* SkinnedMeshRenderer::PrepareSkinCommon(int flags, JobBatchDispatcher* dispatcher)
{
    // Builds the record that describes one deformation. Null means there is nothing to skin or the
    // data does not fit; otherwise the caller owns the record and must deallocate it or hand it to
    // SkinMesh or a job that does.
    m_SkinAtRender = false;
    Mesh* mesh = m_ResolvedMesh;
    if (mesh == nullptr || mesh->GetSubMeshCount() == 0 || mesh->GetVertexCount() == 0)
        return nullptr;
    if (!CheckSkinnableLayout(*mesh))
        return nullptr;
    // One matrix is needed per bind pose, so this count sizes the matrix array and bounds the bone
    // indices checked below.
    const int n = static_cast<int>(mesh->GetBindposeCount());
    // The channel count the renderer noted may be older than the mesh's data.
    int w = std::min(GetValidBlendShapeWeightCount(), mesh->GetBlendShapeChannelCount());
    const uint32_t vertexCount = mesh->GetVertexCount();
    // Blend-shape entries naming vertices past the vertex count (a mesh
    // shrunk by an edit) would add outside the buffer.
    if (w > 0 && mesh->GetBlendShapeVertexLimit() > vertexCount)
    {
        ReportDataFault(
            Format("Mesh \"%s\": its blend shapes name vertices past its %u vertices; they are not applied", mesh->GetName(), vertexCount));
        // The mesh is still skinned by its bones; just the shapes are dropped.
        w = 0;
    }

    // Stays false for a mesh with bind poses but no bone weights, and when there are neither bones
    // nor a usable animator binding.
    bool skinned = false;
    int matrixCount = 0;
    if (n > 0)
    {
        // Influences select matrices by bone index and are read per vertex, so an index past the
        // bind poses or a short influence array would read out of bounds.
        if (!mesh->VerifyBoneIndices(static_cast<uint32_t>(n)) ||
            (mesh->HasBoneWeights() && mesh->GetSharedMeshData().m_Skinning.m_Skin.size() < vertexCount))
        {
            DebugStringToFile("Bone influences do not match bones.", 0, __FILE__, __LINE__, kError, GetInstanceID());
            return nullptr;
        }
        if (mesh->HasBoneWeights())
        {
            // Explicit bones win; the animator binding is created on demand when there are none.
            if (!m_Bones.empty())
                skinned = true;
            else
            {
                if (!HasUsableBinding())
                    CreateCachedAnimatorBinding();
                skinned = HasUsableBinding();
            }
        }
        if (skinned)
            matrixCount = n;
    }
    // Any active blend shape sends the mesh to the CPU, as does a caller that does not pass
    // kPrepareAllowGpu.
    const bool onGpu = skinned && w == 0 && (flags & kPrepareAllowGpu) != 0 && DoesQualifyForGPUSkinning();

    // Kept for BakeMesh, which gives its target the same channels.
    m_SourceChannels = mesh->GetAvailableChannels();
    SkinMeshInfo* info = SkinMeshInfo::Allocate(matrixCount, w);
    info->matrixCount = matrixCount;
    info->shapeWeightCount = w;
    info->vertexCount = static_cast<int32_t>(vertexCount);
    info->onGpu = onGpu;

    if (skinned)
    {
        // Set before the influences are fetched, because the influence data is requested for this
        // number of bones.
        info->bonesPerVertex = GetBonesPerVertexCount();
        info->influences = mesh->GetSkinInfluence(info->bonesPerVertex);
        // Takes world space into the root's space without the root's scale.
        const Matrix4x4f root = GetRootTransform().GetWorldToLocalMatrixNoScale();
        if (m_Bones.empty())
        {
            // On this path a job fills the matrices later, so the record carries a fence instead
            // of finished values.
            CalculateSkinMatricesTask* task = CreateSkinMatricesTask(info->skinMatrices, n, true);
            if (task == nullptr)
            {
                SkinMeshInfo::Deallocate(info);
                return nullptr;
            }
            // This is a reference to the animator's own fence, so the assignments below change
            // what the animator waits for.
            JobFence& poseFence = GetIAnimation()->GetReadWriteGlobalSpaceSkeletonPoseFence(m_BoundAnimator);
            // Copied before the shared fence is replaced. The matrix job waits for the pose writes
            // through this copy, so clearing the original without a sync loses no dependency.
            const JobFence dependsOn = poseFence;
            if (dispatcher != nullptr)
                dispatcher->ScheduleJobDependsInternal(m_MatrixJobFence, gCalculateAnimatorSkinMatricesFunc, task, dependsOn);
            else
                ScheduleJobDependsInternal(m_MatrixJobFence, gCalculateAnimatorSkinMatricesFunc, task, dependsOn);
            // The animator's next pose write waits for this job.
            ClearFenceWithoutSync(poseFence);
            poseFence = m_MatrixJobFence;
            // Whoever reads skinMatrices has to complete this fence first.
            info->matricesFence = m_MatrixJobFence;
        }
        else if (!CalculateSkinningMatrices(root, info->skinMatrices, n))
        {
            SkinMeshInfo::Deallocate(info);
            return nullptr;
        }
    }
    else
    {
        if (m_AttachedCloth != nullptr && w == 0)
        {
            // The one matrix the record reserves: the root's world scale.
            const Matrix3x3f scale = GetRootTransform().GetWorldScale();
            // The 3x3 scale fills the upper left and the identity supplies the rest, so there is
            // no translation. An unrotated root with a world scale of 2 gives the diagonal 2, 2,
            // 2, 1.
            Matrix4x4f& m = *info->skinMatrices;
            m.SetIdentity();
            for (int c = 0; c < 3; ++c)
                for (int r = 0; r < 3; ++r)
                    m.Get(r, c) = scale.Get(r, c);
        }
        else
        {
            // No matrix applies to this record, and the null pointer says so.
            info->skinMatrices = nullptr;
        }
        info->influences = nullptr;
    }

    if (w > 0)
    {
        // The weights are copied so that later SetBlendShapeWeight calls cannot alter a
        // deformation already under way. The reference taken next keeps the shape data alive for
        // as long as the record holds it.
        std::memcpy(info->shapeWeights, m_BlendShapeWeights.data(), static_cast<size_t>(w) * sizeof(float));
        info->shapeDataRef = mesh->AcquireSharedBlendShapeData();
        info->shapeData = &info->shapeDataRef->data;
    }

    const VertexData& data = mesh->GetVertexData();
    const StreamInfo& stream = data.GetStream(0);
    // Points at the first stream alone. Source and target share one stride, so the output has the
    // layout of that stream and can replace it when drawing.
    info->source = data.GetDataPtr() + stream.start;
    info->sourceStride = info->targetStride = stream.bytesPerVertex;

    // The buffer is created on first use and kept across frames. Its storage is specified again
    // when the mode or size changes, for example when 1000 vertices of 40 bytes (40000) become
    // 1200 (48000).
    if ((flags & kPrepareNoDeviceBuffer) == 0)
    {
        GfxDevice& device = GetGfxDevice();
        if (m_SkinOutputBuffer == nullptr)
            m_SkinOutputBuffer = device.CreateVertexBuffer();
        const GfxBufferMode mode =
            onGpu ? kGfxBufferModeStreamOut : (device.GetRenderer() == kGfxRendererOpenGL ? kGfxBufferModeCircular : kGfxBufferModeDynamic);
        const size_t size = static_cast<size_t>(vertexCount) * stream.bytesPerVertex;
        if (m_SkinOutputBuffer != nullptr && (m_SkinOutputBufferMode != mode || m_SkinOutputBuffer->GetBufferSize() != size))
        {
            // Passes no data: this call sets mode and size, and skinning supplies the contents.
            device.UpdateVertexBuffer(m_SkinOutputBuffer, mode, kGfxBufferLabelDefault, size, nullptr, 0);
            m_SkinOutputBufferMode = mode;
        }
    }
    if (onGpu)
        return info;

    const ChannelInfo& normal = data.GetChannel(kShaderChannelNormal);
    const ChannelInfo& tangent = data.GetChannel(kShaderChannelTangent);
    // An offset has meaning only together with its flag; for an absent channel it must not be
    // used.
    info->deformNormals = normal.IsValid();
    info->normalByteOffset = normal.offset;
    info->deformTangents = tangent.IsValid();
    info->tangentByteOffset = tangent.offset;
    // The target points into m_CpuSkinBuffer, which must not be resized while the record is in
    // use. Without this flag the target is left to the caller, as in BakeMesh, or to the geometry
    // job.
    if ((flags & kPrepareToCpuBuffer) != 0)
    {
        m_CpuSkinBuffer.resize_uninitialized(static_cast<size_t>(vertexCount) * stream.bytesPerVertex);
        info->target = m_CpuSkinBuffer.data();
    }
    return info;
}

bool SkinnedMeshRenderer::CalculateSkinningMatrices(const Matrix4x4f& rootMatrix, Matrix4x4f* out, int count)
{
    // The output array first receives the bones' world poses and is then overwritten in place by
    // root times pose times bind pose. Take a bone bound at x = 1, now at x = 3, under a root at x
    // = 1, all unrotated: a vertex at x = 1 goes to 0, then 3, then 2.
    if (!CalculateAnimatedPoses(out, count))
        return false;
    // Count must not exceed the mesh's bind poses; PrepareSkinCommon passes exactly their number.
    const Matrix4x4f* bindPoses = m_ResolvedMesh->GetSharedMeshData().m_Skinning.m_BindPose.data();
    MultiplyMatrixArrayWithBase4x4REF(&rootMatrix, out, bindPoses, out, static_cast<size_t>(count));
    return true;
}

CalculateSkinMatricesTask* SkinnedMeshRenderer::CreateSkinMatricesTask(Matrix4x4f* output, int count, bool withBindPoses)
{
    // Returns null when there is no usable binding, job function or animation interface. The
    // caller has to treat that as having no matrices.
    if (m_BoneSkeletonIndices.empty())
        CreateCachedAnimatorBinding();
    if (!HasUsableBinding() || gCalculateAnimatorSkinMatricesFunc == nullptr || GetIAnimation() == nullptr)
        return nullptr;
    // The block is raw memory and no constructor runs, so a field added to the task needs an
    // assignment here.
    void* block = ORVIK_MALLOC_ALIGNED(kMemTempJobAlloc, sizeof(CalculateSkinMatricesTask), 16);
    CalculateSkinMatricesTask* task = static_cast<CalculateSkinMatricesTask*>(block);
    task->animator = m_BoundAnimator;
    // Borrowed, not copied: m_BoneSkeletonIndices must stay as it is until the job has finished,
    // which is why the destructor completes the matrix job.
    task->nodeIndices = m_BoneSkeletonIndices.data();
    task->rootNode = m_RootSkeletonIndex;
    // Keeps the job within both the output and the index array: a count of 40 with 38 indices
    // gives 38.
    task->boneCount = std::min<int>(count, static_cast<int>(m_BoneSkeletonIndices.size()));
    // Takes a reference so that the bind poses outlive a change of mesh while the job runs.
    task->bindPoseSource = withBindPoses && m_ResolvedMesh != nullptr ? m_ResolvedMesh->AcquireSharedMeshData() : nullptr;
    task->output = output;
    return task;
}

// ---------------------------------------------------------------------------
// Issuing records

void SkinnedMeshRenderer::SkinMesh(SkinMeshInfo* info, bool lastGpuRecord, GfxDevice& device, GeometryJobInstruction* instructions,
                                   int& count)
{
    // Takes over the record: the GPU path frees it here and the CPU path passes it to the job
    // through an instruction. The previous deformation ends first because it writes to the same
    // output buffer.
    EndCurrentSkinningInstance();
    if (info->onGpu)
    {
        // The matrices are uploaded right below, so the job that computes them must be done.
        if (info->matricesFence.HasFenceBeenUsed())
            CompleteFenceInternal(info->matricesFence);
        device.UpdateSkinPoseBuffer(m_PoseBuffer, info->skinMatrices, static_cast<uint32_t>(info->matrixCount));
        // Only the first stream is skinned, so only its channels are requested.
        const uint32_t channels = m_ResolvedMesh->GetVertexData().GetStream(0).channelBits;
        MeshBuffers buffers = m_ResolvedMesh->GetMeshBuffers(channels);
        if (buffers.streamCount > 0)
            device.SkinOnGPU(buffers.streams[0], m_SkinOutputBuffer, m_PoseBuffer, info->gpuSource,
                             static_cast<uint32_t>(info->vertexCount), static_cast<uint32_t>(info->bonesPerVertex), channels,
                             lastGpuRecord);
        SkinMeshInfo::Deallocate(info);
        return;
    }
    // Keeps the source vertices alive until the job is done, even if the mesh lets go of that
    // data.
    info->meshDataRef = m_ResolvedMesh->AcquireSharedMeshData();
    // Remembered so that EndCurrentSkinningInstance can wait for this job before the buffer is
    // drawn, rewritten or deleted.
    m_PendingGeometryJob = device.CreateGeometryJobID();
    // Only CPU records take a slot, so the array needs room for one instruction per record at
    // most.
    GeometryJobInstruction& instruction = instructions[count++];
    instruction.fence = m_PendingGeometryJob;
    instruction.data = reinterpret_cast<GeometryJobData*>(info);
    instruction.vertexBuffer = m_SkinOutputBuffer;
    instruction.vertexOffset = 0;
    instruction.vertexSize = static_cast<uint32_t>(m_SkinOutputBuffer != nullptr ? m_SkinOutputBuffer->GetBufferSize() : 0);
}

bool SkinnedMeshRenderer::SkinMeshImmediate()
{
    // With no flags set the record goes to the CPU path, and without a dispatcher any matrix job
    // is scheduled directly.
    SkinMeshInfo* info = PrepareSkinCommon(0, nullptr);
    if (info == nullptr)
        return false;
    if (info->onGpu)
        info->gpuSource = m_ResolvedMesh->QueryGpuSkinSourceBuffer(info->bonesPerVertex);
    GfxDevice& device = GetGfxDevice();
    GeometryJobInstruction instruction;
    int count = 0;
    SkinMesh(info, false, device, &instruction, count);
    // The instruction was filled by SkinMesh only if the count moved from 0 to 1.
    if (count != 0)
        device.ScheduleGeometryJobs(DeformSkinnedMeshJob, &instruction, 1);
    return true;
}

void SkinnedMeshRenderer::EndCurrentSkinningInstance()
{
    // Index 0 means nothing is pending, which makes repeated calls harmless.
    if (m_PendingGeometryJob.index == 0)
        return;
    GetGfxDevice().SyncGeometryJob(m_PendingGeometryJob);
    m_PendingGeometryJob = UniqueSmallID{0, 0};
}

// Works in two phases: prepare all matching renderers, then issue their records. Cloth and
// non-cloth renderers take separate passes, since a cloth needs its vertices in main memory and
// the others write straight to device buffers.
void SkinnedMeshRenderer::UpdateAllSkinnedMeshes(UpdateType type, dynamic_array<SkinnedMeshRenderer*>* renderers)
{
    const int flags = type == kUpdateNonCloth ? kPrepareAllowGpu : kPrepareToCpuBuffer;
    List<SkinnedMeshRenderer>& list = GetActiveSkinnedMeshes();
    // Counted in advance so that both arrays are allocated once.
    size_t listed = 0;
    for (List<SkinnedMeshRenderer>::iterator it = list.begin(); it != list.end(); ++it)
        ++listed;
    dynamic_array<SkinnedMeshRenderer*> skinned(kMemTempAlloc);
    dynamic_array<SkinMeshInfo*> records(kMemTempAlloc);
    skinned.reserve(listed);
    records.reserve(listed);

    // Jobs are gathered and not started until KickJobs is called.
    JobBatchDispatcher dispatcher(kJobPriorityNormal, JobBatchDispatcher::kKickNever);
    SkinMeshInfo* lastGpuRecord = nullptr;
    for (List<SkinnedMeshRenderer>::iterator it = list.begin(); it != list.end(); ++it)
    {
        SkinnedMeshRenderer& renderer = *it->GetData();
        // Skips renderers of the other type: in the cloth pass one without a cloth compares false
        // with true and is passed over.
        if ((renderer.m_AttachedCloth != nullptr) != (type == kUpdateCloth))
            continue;
        SkinMeshInfo* info = renderer.PrepareSkinCommon(flags, &dispatcher);
        if (info == nullptr)
            continue;
        if (info->onGpu)
        {
            info->gpuSource = renderer.m_ResolvedMesh->QueryGpuSkinSourceBuffer(info->bonesPerVertex);
            // After the loop this is the last GPU record in list order, which SkinMesh reports to
            // the device as the end of the GPU batch.
            lastGpuRecord = info;
        }
        // The two arrays run in parallel, so a renderer is added only when it has a record.
        skinned.push_back(&renderer);
        records.push_back(info);
    }
    // Must come before any record is issued: SkinMesh waits on matrix fences for GPU records, and
    // those jobs have to be started by then.
    dispatcher.KickJobs();

    if (!records.empty())
    {
        if (type == kUpdateNonCloth)
        {
            GfxDevice& device = GetGfxDevice();
            dynamic_array<GeometryJobInstruction> instructions(kMemTempAlloc);
            // Sized for the case that all records use the CPU. With 5 records of which 2 are on
            // the GPU, the first 3 entries are filled and count is 3; the rest stay uninitialized
            // and are not passed on.
            instructions.resize_uninitialized(records.size());
            int count = 0;
            for (size_t i = 0; i < records.size(); ++i)
                skinned[i]->SkinMesh(records[i], records[i] == lastGpuRecord, device, instructions.data(), count);
            if (count != 0)
                device.ScheduleGeometryJobs(DeformSkinnedMeshJob, instructions.data(), static_cast<uint32_t>(count));
        }
        else
        {
            // The job frees its record: what the cloth needs is noted first.
            struct ClothOutput
            {
                uint8_t* vertices;
                uint8_t* normals;
                uint8_t* tangents;
                int stride;
                JobFence fence;
            };
            dynamic_array<ClothOutput> outputs(kMemTempAlloc);
            outputs.resize_initialized(records.size(), ClothOutput{nullptr, nullptr, nullptr, 0, JobFence()});
            for (size_t i = 0; i < records.size(); ++i)
            {
                SkinMeshInfo& info = *records[i];
                ClothOutput& out = outputs[i];
                // These point into the renderer's m_CpuSkinBuffer, which remains after the record
                // is freed.
                out.vertices = info.target;
                out.normals = info.deformNormals ? info.target + info.normalByteOffset : nullptr;
                out.tangents = info.deformTangents ? info.target + info.tangentByteOffset : nullptr;
                out.stride = info.targetStride;
                dispatcher.ScheduleJobDependsInternal(out.fence, DeformSkinnedMeshJob, &info, JobFence());
            }
            dispatcher.KickJobs();
            IPhysics* physics = GetIPhysics();
            for (size_t i = 0; i < records.size(); ++i)
            {
                // The cloth may be given the vertices only once their deformation has finished.
                CompleteFenceInternal(outputs[i].fence);
                if (physics != nullptr && skinned[i]->m_AttachedCloth != nullptr)
                    physics->SetUpSkinnedBuffersOnSkinnedCloth(*skinned[i]->m_AttachedCloth, outputs[i].vertices, outputs[i].normals,
                                                               outputs[i].tangents, static_cast<size_t>(outputs[i].stride), false);
            }
        }
    }
    // Assigned even when nothing was skinned, so the caller does not keep an earlier frame's
    // renderers.
    if (renderers != nullptr)
        renderers->assign(skinned.begin(), skinned.end());
}

// ---------------------------------------------------------------------------
// Drawing and baking

void SkinnedMeshRenderer::Render(int subsetIndex, const ChannelAssigns& channels)
{
    if (m_ResolvedMesh == nullptr)
        return;
    // Skins here if the renderer came into view since it was last prepared or has no output buffer
    // yet. If that yields nothing, nothing is drawn.
    if ((m_SkinAtRender || m_SkinOutputBuffer == nullptr) && !SkinMeshImmediate())
        return;
    if (m_SkinOutputBuffer == nullptr)
        return;
    GfxDevice& device = GetGfxDevice();
    if (m_CustomProperties != nullptr)
        device.SetMaterialProperties(*m_CustomProperties);
    // Waits for the deformation that fills the output buffer, including one scheduled a moment ago
    // by SkinMeshImmediate.
    EndCurrentSkinningInstance();
    MeshBuffers buffers = m_ResolvedMesh->GetMeshBuffers(channels.GetTargetMap());
    if (buffers.streamCount < 1)
        return;
    // Replaces just the first stream. Any other streams and the indices still come from the mesh,
    // which works because the skinned buffer keeps the vertex order and stride.
    buffers.streams[0].buffer = m_SkinOutputBuffer;
    DrawUtil::DrawMeshBuffersRaw(buffers, *m_ResolvedMesh, channels, subsetIndex, GetInstanceID());
}

void SkinnedMeshRenderer::BakeMesh(Mesh& mesh)
{
    Mesh* source = m_ResolvedMesh;
    // Baking into the source itself would resize the vertices being read.
    if (source == nullptr || source == &mesh)
        return;
    // The renderer's own transform is the root: the baked vertices are in its
    // space without its scale.
    const PPtr<Transform> rootBone = m_RootBone;
    // While this is empty, GetRootTransform returns the renderer's own transform. The saved value
    // has to be put back on each way out from here on.
    m_RootBone = PPtr<Transform>();
    // No device buffer is wanted and no CPU buffer either: the target is set below to the baked
    // mesh's own memory.
    SkinMeshInfo* info = PrepareSkinCommon(kPrepareNoDeviceBuffer, nullptr);
    if (info == nullptr)
    {
        m_RootBone = rootBone;
        return;
    }
    const VertexData& sourceData = source->GetVertexData();
    mesh.SetBoneWeights(nullptr, 0);
    // Uses the source's channels and layouts so that the baked first stream has the stride the
    // record was prepared for.
    mesh.ResizeVertices(static_cast<uint32_t>(info->vertexCount), m_SourceChannels, m_SourceChannels, sourceData.GetChannelsLayout(),
                        sourceData.GetStreamsLayout());
    VertexData& target = mesh.GetWritableVertexData();
    const StreamInfo& stream = target.GetStream(0);
    // Guards the write: if the resize did not give the expected count, stride and memory, the
    // deformation is skipped.
    if (target.GetVertexCount() == static_cast<uint32_t>(info->vertexCount) && stream.bytesPerVertex == info->targetStride &&
        target.GetDataPtr() != nullptr)
    {
        info->target = target.GetDataPtr() + stream.start;
        DeformSkinnedMesh(*info);
        // The deformation covers the first stream, so only channels stored elsewhere are copied.
        // With positions and normals in stream 0 and texture coordinates in stream 1, just the
        // texture coordinates are.
        const uint32_t otherChannels = m_SourceChannels & ~sourceData.GetStream(0).channelBits;
        if (otherChannels != 0)
            CopyVertexDataChannels(static_cast<uint32_t>(info->vertexCount), otherChannels, sourceData, target);
    }
    // No job took this record over, so it is freed by hand.
    SkinMeshInfo::Deallocate(info);

    // Other holders of the shared data must not see the index buffer change, so the mesh gets its
    // own copy before the write.
    mesh.UnshareMeshData();
    mesh.GetWritableSharedMeshData().m_IndexBuffer = source->GetSharedMeshData().m_IndexBuffer;
    mesh.GetWritableSubMeshes() = source->GetSubMeshes();
    mesh.SetColorsInDeviceOrder(source->GetColorsInDeviceOrder());
    mesh.SetChannelsDirty(1, true);

    // The box is derived from the bone poses rather than from the baked vertices. If there are no
    // bind poses, or the poses or bounds cannot be computed, no box is set here.
    const int n = static_cast<int>(source->GetBindposeCount());
    if (n > 0)
    {
        dynamic_array<Matrix4x4f, 16> poses(kMemTempAlloc);
        poses.resize_uninitialized(static_cast<size_t>(n));
        MinMaxAABB bounds;
        if (CalculateAnimatedPoses(poses.data(), n))
        {
            // Brings the world poses into the same space as the baked vertices.
            const Matrix4x4f w = Renderer::GetTransform().GetWorldToLocalMatrixNoScale();
            for (Matrix4x4f& pose : poses)
                pose = w * pose;
            if (CalculateBoneBasedBounds(poses.data(), n, bounds) && !bounds.IsEmpty())
                mesh.SetLocalAABB(AABB(bounds));
        }
    }
    m_RootBone = rootBone;
}

// ---------------------------------------------------------------------------
// Cloth

void SkinnedMeshRenderer::UpdateClothData()
{
    if (m_AttachedCloth == nullptr)
        return;
    // Runs on the calling thread and leaves the vertices in m_CpuSkinBuffer, whose pointers the
    // cloth receives; no device buffer is needed for that.
    SkinMeshInfo* info = PrepareSkinCommon(kPrepareNoDeviceBuffer | kPrepareToCpuBuffer, nullptr);
    if (info == nullptr)
        return;
    DeformSkinnedMesh(*info);
    // True marks the first hand-over after a cloth or mesh change; the per-frame pass sends false.
    ReadSkinningDataForCloth(*info, true);
    SkinMeshInfo::Deallocate(info);
}

void SkinnedMeshRenderer::ReadSkinningDataForCloth(const SkinMeshInfo& info, bool first)
{
    IPhysics* physics = GetIPhysics();
    if (physics == nullptr || m_AttachedCloth == nullptr)
        return;
    // Vertices, normals and tangents are interleaved and share one stride, so each pointer is the
    // target plus its channel offset, such as 12 for normals right after the positions. Absent
    // channels are passed as null.
    physics->SetUpSkinnedBuffersOnSkinnedCloth(
        *m_AttachedCloth, info.target, info.deformNormals ? info.target + info.normalByteOffset : nullptr,
        info.deformTangents ? info.target + info.tangentByteOffset : nullptr, static_cast<size_t>(info.targetStride), first);
}

void SkinnedMeshRenderer::UploadCloths(const dynamic_array<SkinnedMeshRenderer*>& renderers)
{
    GfxDevice& device = GetGfxDevice();
    IPhysics* physics = GetIPhysics();
    for (SkinnedMeshRenderer* renderer : renderers)
    {
        // The buffer is filled by the cloth pass of UpdateAllSkinnedMeshes or by UpdateClothData;
        // if neither has done so, there is nothing to upload and the bounds stay as they are.
        if (renderer->m_CpuSkinBuffer.empty())
            continue;
        if (renderer->m_SkinOutputBuffer != nullptr)
        {
            // The two sizes can differ if one buffer was resized without the other, so the copy is
            // held to the smaller.
            const size_t length = std::min(renderer->m_CpuSkinBuffer.size(), renderer->m_SkinOutputBuffer->GetBufferSize());
            // A failed mapping skips the upload for this frame, while the bounds below are still
            // updated.
            if (void* mapped = device.BeginWriteVertices(renderer->m_SkinOutputBuffer, 0, 0))
            {
                std::memcpy(mapped, renderer->m_CpuSkinBuffer.data(), length);
                device.EndWriteVertices(renderer->m_SkinOutputBuffer, length);
            }
        }
        AABB world;
        if (physics != nullptr && renderer->m_AttachedCloth != nullptr && physics->GetClothWorldBounds(*renderer->m_AttachedCloth, world))
        {
            // The cloth reports its box in world space and m_AABB is relative to the root, so it
            // is transformed before being stored. BoundsChanged then makes the renderer pick up
            // the new box.
            TransformAABB(world, renderer->GetRootTransform().GetWorldToLocalMatrix(), renderer->m_AABB);
            renderer->m_DirtyAABB = false;
            renderer->BoundsChanged();
        }
    }
}
