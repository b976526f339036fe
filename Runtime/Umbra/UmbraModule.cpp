/*
 * Connects the engine's culling to the occlusion kit: it loads tomes, sets up portal gates, runs
 * visibility and shadow queries and filters lights and boxes by their results. For a camera,
 * AllocateVisibility comes first, and QueryPortalVisibility then fills the visibility's object
 * list, cluster list and occlusion buffer, using the gate states from SetupPortals. When several
 * jobs share the query, RemoveDuplicatesFromMultipleIndexLists folds their results into job 0's,
 * which later steps read. Light and shadow jobs each compact indices inside their own window of a
 * shared array. Memory goes back under the label it was allocated with.
 */
#include "Runtime/Umbra/UmbraModule.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "External/Umbra/UmbraKit.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/ClassRegistrationFunctions.h"
#include "Runtime/Camera/LightCulling.h"
#include "Runtime/Camera/OcclusionPortal.h"
#include "Runtime/Camera/SceneSettings.h"
#include "Runtime/Camera/ShadowCulling.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
// The kit's scratch inside culling jobs.
class TempJobKitAllocator final : public Umbra::Allocator
{
public:
    void* allocate(size_t size, const char*) override { return ORVIK_MALLOC_ALIGNED(kMemTempJobAlloc, size, 16); }
    void deallocate(void* ptr) override { ORVIK_FREE(kMemTempJobAlloc, ptr); }
};
// The allocator keeps no state of its own, so one instance serves all query objects.
TempJobKitAllocator s_KitScratch;

// One query object per operation, in temporary-job memory.
class ScopedKitQuery
{
public:
    explicit ScopedKitQuery(const Umbra::Tome* tome) : m_Query(ORVIK_NEW(Umbra::QueryExt, kMemTempJobAlloc)(tome, &s_KitScratch)) {}
    ~ScopedKitQuery() { ORVIK_DELETE(m_Query, kMemTempJobAlloc); }
    // A copy would delete the same query a second time.
    ScopedKitQuery(const ScopedKitQuery&) = delete;
    ScopedKitQuery& operator=(const ScopedKitQuery&) = delete;
    Umbra::QueryExt* operator->() const { return m_Query; }

private:
    Umbra::QueryExt* m_Query;
};

Umbra::Vector3 ToKit(const Vector3f& v)
{
    return Umbra::Vector3{{v.x, v.y, v.z}};
}

// A visibility and its kit objects in one block, the clusters' entries after it.
struct VisibilityBlock
{
    // Has to stay the first member, because callers hold only its address and BlockOf casts that
    // back to the block. It points at the objects, clusters and buffer below, so the block must
    // not be moved.
    Umbra::Visibility visibility;
    Umbra::IndexList objects;
    Umbra::IndexList clusters;
    Umbra::OcclusionBuffer buffer;
};
static_assert(offsetof(VisibilityBlock, visibility) == 0, "a visibility is its block");

VisibilityBlock* BlockOf(Umbra::Visibility* visibility)
{
    return reinterpret_cast<VisibilityBlock*>(visibility);
}

// The lights' centres and radii are read as the kit's light spheres.
static_assert(sizeof(Umbra::SphereLight) == sizeof(Vector4f), "a light sphere is four floats");

// Marks of indices below a bound, in temporary-job memory.
class IndexMarks
{
public:
    // Uses one bit per index in zeroed words, so nothing is marked at first. A count of 33 gives
    // (33 + 31) / 32 + 1 = 3 words; the extra word keeps the allocation from being empty at a
    // count of 0. A negative count becomes 0, and Mark then refuses every index.
    explicit IndexMarks(int count)
        : m_Count(std::max(count, 0)),
          m_Words(static_cast<uint32_t*>(ORVIK_CALLOC(kMemTempJobAlloc, (static_cast<size_t>(m_Count) + 31) / 32 + 1, 4)))
    {
    }
    ~IndexMarks() { ORVIK_FREE(kMemTempJobAlloc, m_Words); }
    IndexMarks(const IndexMarks&) = delete;
    IndexMarks& operator=(const IndexMarks&) = delete;
    // False for an index out of range or one marked already.
    bool Mark(int index)
    {
        // The range is tested first, since the word and bit are only valid for an index inside it.
        // Index 37, for example, is bit 5 of word 1.
        if (index < 0 || index >= m_Count || (m_Words[index >> 5] >> (index & 31)) & 1u)
            return false;
        m_Words[index >> 5] |= 1u << (index & 31);
        return true;
    }

private:
    // Must stay declared before m_Words, whose initializer reads it.
    int m_Count;
    uint32_t* m_Words;
};

// Appends the entries of from that are not marked yet to to (as far as it has room).
void AppendUnmarked(const Umbra::IndexList& from, Umbra::IndexList& to, IndexMarks& marks)
{
    for (int k = 0; k < from.getSize(); ++k)
    {
        const int value = from.getPtr()[k];
        // Room is tested before marking, so a value that did not fit is not recorded as present.
        // Mark also filters out values beyond its bound.
        if (to.getSize() < to.getCapacity() && marks.Mark(value))
            to.pushBack(value);
    }
}

// The one instance and its owner; SetIUmbra only publishes the same pointer to the rest of the
// engine.
UmbraModule* s_UmbraModule = nullptr;
} // namespace

// Returns a tome that the caller owns and gives back through CleanupUmbraTomeData, or null. Empty
// input gives null silently, while data the kit does not accept also logs a warning.
Umbra::Tome* UmbraModule::LoadUmbraTome(const unsigned char* data, size_t size)
{
    if (data == nullptr || size == 0)
        return nullptr;
    Umbra::Tome* tome = Umbra::TomeLoader::loadFromBuffer(data, size, nullptr);
    if (tome == nullptr || tome->getStatus() != Umbra::Tome::STATUS_OK)
    {
        // The loader can return a tome whose status is not OK, and that one still has to be
        // released here because the caller only sees null.
        Umbra::TomeLoader::freeTome(tome);
        WarningString("Loading deprecated Occlusion Culling is not supported. Please rebake the occlusion culling data.");
        return nullptr;
    }
    return tome;
}

void UmbraModule::CleanupUmbraTomeData(const Umbra::Tome* tome)
{
    if (tome != nullptr)
        Umbra::TomeLoader::freeTome(tome);
}

int UmbraModule::GetTomeSize(const Umbra::Tome* tome)
{
    return tome != nullptr ? static_cast<int>(tome->getSize()) : 0;
}

int UmbraModule::GetUmbraObjectCount(const Umbra::Tome* tome)
{
    return tome != nullptr ? tome->getObjectCount() : 0;
}

int UmbraModule::GetObjectUserID(const Umbra::Tome* tome, int index)
{
    // A missing tome answers -1 because 0 can be a real user ID.
    return tome != nullptr ? tome->getObjectUserID(index) : -1;
}

Umbra::ShadowCullerExt* UmbraModule::CreateShadowCuller()
{
    // DeleteShadowCuller frees with this same label, so the two have to change together.
    return ORVIK_NEW(Umbra::ShadowCullerExt, kMemTempAlloc)();
}

void UmbraModule::DeleteShadowCuller(Umbra::ShadowCullerExt* culler)
{
    ORVIK_DELETE(culler, kMemTempAlloc);
}

Umbra::OcclusionBuffer* UmbraModule::GetUmbraVisibilityOutputBuffer(const Umbra::Visibility* visibility)
{
    return visibility != nullptr ? visibility->getOutputBuffer() : nullptr;
}

// Builds an empty visibility sized for the tome, or returns null without a tome. The caller may
// supply the object buffer, which then needs room for the tome's object count. It must remember
// whether it did, as FreeVisibility has to be told.
Umbra::Visibility* UmbraModule::AllocateVisibility(const Umbra::Tome* tome, int* objectBuffer, MemLabelId label)
{
    if (tome == nullptr)
        return nullptr;
    const int clusters = tome->getClusterCount();
    const int objects = tome->getObjectCount();
    // The one extra entry keeps the allocation from being empty for a tome without objects. The
    // cluster entries below are sized the same way.
    if (objectBuffer == nullptr)
        objectBuffer = static_cast<int*>(ORVIK_MALLOC_ALIGNED(label, sizeof(int) * (static_cast<size_t>(objects) + 1), 16));
    void* memory = ORVIK_MALLOC_ALIGNED(label, sizeof(VisibilityBlock) + sizeof(int) * (static_cast<size_t>(clusters) + 1), 16);
    VisibilityBlock* block = static_cast<VisibilityBlock*>(memory);
    // Points just past the block, where the allocation left room for the cluster indices. They are
    // released together with the block and never on their own.
    int* clusterBuffer = reinterpret_cast<int*>(block + 1);
    // The lists start with size 0 and the tome's counts as capacity. They and the buffer are
    // constructed before the visibility, which is handed their addresses.
    new (&block->objects) Umbra::IndexList(objectBuffer, objects, 0);
    new (&block->clusters) Umbra::IndexList(clusterBuffer, clusters, 0);
    new (&block->buffer) Umbra::OcclusionBuffer();
    new (&block->visibility) Umbra::Visibility(&block->objects, &block->buffer);
    block->visibility.setOutputClusters(&block->clusters);
    return &block->visibility;
}

void UmbraModule::FreeVisibility(Umbra::Visibility* visibility, bool freeObjectBuffer, MemLabelId label)
{
    if (visibility == nullptr)
        return;
    VisibilityBlock* block = BlockOf(visibility);
    // The buffer's address is stored inside the block, so it has to be freed before the block is.
    if (freeObjectBuffer)
        ORVIK_FREE(label, block->objects.getPtr());
    ORVIK_FREE(label, block);
}

void UmbraModule::SetOcclusionPortalEnabled(const Umbra::Tome* tome, void* gateState, unsigned index, bool open)
{
    if (tome == nullptr)
        return;
    // The comparison is unsigned, so a portal index of -1 converted by a caller becomes a huge
    // value and is refused here as well.
    if (index >= static_cast<unsigned>(tome->getGateCount()))
    {
        ErrorString("Invalid portal index");
        return;
    }
    // A missing buffer is wrapped with a size of 0, so the vector is not told of memory that does
    // not exist.
    Umbra::GateStateVector states(gateState, gateState != nullptr ? static_cast<size_t>(tome->getGateStateSize()) : 0);
    states.setState(static_cast<int>(index), open);
}

// Builds the gate states for the current scene and tells each portal which gate it drives. The
// caller owns the returned buffer, which comes from kMemCulling. Null means there is no tome, gate
// or portal, and QueryPortalVisibility then treats every gate as open.
void* UmbraModule::SetupPortals()
{
    SceneSettings* settings = GetSceneSettingsPtr();
    if (settings == nullptr || settings->GetUmbraTome() == nullptr)
        return nullptr;
    const Umbra::Tome* tome = settings->GetUmbraTome();
    const SceneSettings::PVSPortalsArray& portals = settings->GetPVSPortalsArray();
    const int gateCount = tome->getGateCount();
    if (gateCount == 0 || portals.empty())
        return nullptr;

    const size_t bytes = static_cast<size_t>(tome->getGateStateSize());
    void* buffer = ORVIK_CALLOC(kMemCulling, bytes, 1);
    // Gates that the loop skips keep the state they are given here.
    Umbra::GateStateVector states(buffer, bytes, true);
    const int64_t rendererCount = static_cast<int64_t>(settings->GetPVSObjectsArray().size());
    for (int gate = 0; gate < gateCount; ++gate)
    {
        // A user ID before the portals' part of the list names no portal.
        const int64_t position = static_cast<int64_t>(tome->getGateUserID(gate)) - rendererCount;
        // User IDs count through the renderers first and then the portals. With 100 renderers and
        // 3 portals, ID 101 is portal 1, while 99 gives -1 and 103 gives 3, and both are skipped.
        // Signed 64-bit values keep the subtraction from wrapping.
        if (position < 0 || position >= static_cast<int64_t>(portals.size()))
            continue;
        // The list stores instance IDs, so the object may be gone or of another class. Such a gate
        // is passed over.
        Object* found = Object::IDToPointer(portals[static_cast<size_t>(position)].GetInstanceID());
        OcclusionPortal* portal =
            found != nullptr && found->IsDerivedFrom(CLASS_OcclusionPortal) ? dynamic_cast<OcclusionPortal*>(found) : nullptr;
        if (portal == nullptr)
            continue;
        // The portal needs its gate number to report later changes of its open state.
        portal->SetPortalIndex(gate);
        states.setState(gate, portal->CalculatePortalEnabled());
    }
    return buffer;
}

// Narrows one job's window of visible lights to those the camera's occlusion result can see, and
// stores the new count in range.rangeSize. If occlusion is not in use or an input is missing, the
// range stays as it was and all its lights remain.
void UmbraModule::OcclusionCullLocalLights(LocalLightCullJobData& data, BlockRange& range)
{
    const CullingOutput* output = data.parameters != nullptr ? data.parameters->sceneCullingOutput : nullptr;
    if (output == nullptr || !output->useUmbraOcclusionCulling || output->umbraVisibility == nullptr || data.visible == nullptr)
        return;
    const Umbra::Visibility* visibility = output->umbraVisibility;
    const Umbra::OcclusionBuffer* buffer = visibility->getOutputBuffer();
    // This is the number of all light spheres, not of those in the window: the window's entries
    // are indices into the whole array.
    const int lightCount = data.visible->reservedSize;
    int* window = data.visible->indices + range.startIndex;
    const int count = static_cast<int>(range.rangeSize);

    // Lights that pass the buffer: those with shadows stay at the window's
    // start for the kit's cluster test, the others wait aside.
    int* others = count > 0 ? static_cast<int*>(ORVIK_MALLOC(kMemTempJobAlloc, sizeof(int) * static_cast<size_t>(count))) : nullptr;
    int shadowed = 0, otherCount = 0;
    for (int k = 0; k < count; ++k)
    {
        const int light = window[k];
        const Vector4f& sphere = data.lightBounds[light];
        const Vector3f center(sphere.x, sphere.y, sphere.z);
        const Vector3f extent(sphere.w, sphere.w, sphere.w);
        // Tests the box around the sphere, so a light can pass because a corner of its box is
        // visible although the sphere is not. Without an occlusion buffer the test fails for every
        // light.
        if (!TestAABBVisibility(buffer, center - extent, center + extent))
            continue;
        // Writing into the window while reading it works because shadowed never runs ahead of k.
        if (data.lightShadowFlags != nullptr && data.lightShadowFlags[light] != 0)
            window[shadowed++] = light;
        else
            others[otherCount++] = light;
    }
    // Wraps the front of the window without copying. The kit gets this list as input and output,
    // so its survivors end up at the window's start.
    Umbra::IndexList shadowLights(window, count, shadowed);
    const Umbra::IndexList* clusters = visibility->getOutputClusters();
    Umbra::IndexList noClusters;
    ScopedKitQuery query(data.parameters->umbraTome);
    query->queryLocalLights(shadowLights, 0, reinterpret_cast<const Umbra::SphereLight*>(data.lightBounds), lightCount,
                            clusters != nullptr ? *clusters : noClusters, &shadowLights);
    int total = shadowLights.getSize();
    // The unshadowed lights can only be added once the kit has finished with the front. If lights
    // 0 and 2 are shadowed, 3 and 4 are not, and the kit keeps only 0, the window becomes 0, 3, 4
    // and the range size 3.
    for (int k = 0; k < otherCount; ++k)
        window[total++] = others[k];
    range.rangeSize = static_cast<uint64_t>(total);
    if (others != nullptr)
        ORVIK_FREE(kMemTempJobAlloc, others);
}

// Writes the indices of shadow casters to the start of this job's window and returns how many
// there are. Neither the range nor the output list's size is changed, so the caller has to use the
// returned count. Without a culler there are no casters.
int UmbraModule::CullShadowCastersWithUmbraThreaded(ShadowCullingJobData& data, BlockRange& range, int jobIndex)
{
    const int start = static_cast<int>(range.startIndex);
    const int count = static_cast<int>(range.rangeSize);
    Umbra::IndexList window(data.output->indices + start, count, 0);
    if (data.shadowCuller == nullptr)
        return 0;
    if (data.rendererList != kStaticRenderers)
    {
        const AABB* boxes = data.parameters->renderCullData[data.rendererList].bounds;
        // For these lists the range names both the boxes to test and the window to fill, so at
        // most count indices are written.
        for (int i = start; i < start + count; ++i)
        {
            if (data.shadowCuller->isAABBActive(ToKit(boxes[i].GetMin()), ToKit(boxes[i].GetMax())))
                window.pushBack(i);
        }
        return window.getSize();
    }
    ScopedKitQuery query(data.parameters->umbraTome);
    // For static objects the kit divides its object table by job index and job count. The range
    // only says where the results go and how many fit. A job count below 1 is passed as 1.
    query->queryStaticShadowCasters(*data.shadowCuller, window, nullptr, jobIndex, std::max(data.jobCount, 1));
    return window.getSize();
}

// Merges the results of all query jobs into job 0's visibility and the static list. The static
// list's array must already hold job 0's objects, since only its size is set from the visibility.
// With a single job that is all there is to do.
void UmbraModule::RemoveDuplicatesFromMultipleIndexLists(CullingOutput& output, const Umbra::Tome* tome, Umbra::Visibility** visibilities,
                                                         int count)
{
    if (count < 1 || visibilities[0] == nullptr)
        return;
    Umbra::Visibility& first = *visibilities[0];
    IndexList& statics = output.visible[kStaticRenderers];
    statics.size = first.getOutputObjects()->getSize();
    if (count < 2)
        return;

    // The objects: job 0's, then each further job's new ones, each once.
    Umbra::IndexList merged(statics.indices, statics.reservedSize, statics.size);
    IndexMarks objects(statics.reservedSize);
    // Job 0's entries are marked in place first, so that the other jobs add only what is new. With
    // {0, 1} from job 0 and {1, 2, 3} from job 1 the list becomes {0, 1, 2, 3}.
    for (int k = 0; k < merged.getSize(); ++k)
        objects.Mark(merged.getPtr()[k]);
    for (int j = 1; j < count; ++j)
    {
        if (visibilities[j] != nullptr)
            AppendUnmarked(*visibilities[j]->getOutputObjects(), merged, objects);
    }
    // The merged list counts its own size, so the result has to be written back to both the
    // engine's list and job 0's.
    statics.size = merged.getSize();
    first.getOutputObjects()->setSize(merged.getSize());

    // The clusters the same way, into job 0's list.
    if (Umbra::IndexList* clusters = first.getOutputClusters())
    {
        // Without a tome the bound is 0, so every index is refused and job 0's clusters stay as
        // they are.
        IndexMarks marks(tome != nullptr ? tome->getClusterCount() : 0);
        for (int k = 0; k < clusters->getSize(); ++k)
            marks.Mark(clusters->getPtr()[k]);
        for (int j = 1; j < count; ++j)
        {
            if (visibilities[j] != nullptr && visibilities[j]->getOutputClusters() != nullptr)
                AppendUnmarked(*visibilities[j]->getOutputClusters(), *clusters, marks);
        }
    }

    for (int j = 1; j < count; ++j)
    {
        // Each job's buffer holds only its own part of the result, so later box tests against job
        // 0's buffer depend on this step.
        if (visibilities[j] != nullptr && first.getOutputBuffer() != nullptr && visibilities[j]->getOutputBuffer() != nullptr)
            first.getOutputBuffer()->combine(*visibilities[j]->getOutputBuffer());
    }
}

// Runs one job's share of the camera query and fills the visibility. True tells the caller that an
// input was missing or that the kit found the camera outside the scene; every other result code
// gives false.
bool UmbraModule::QueryPortalVisibility(Umbra::Visibility* visibility, const SceneCullingParameters* parameters, unsigned flags,
                                        int jobIndex, int jobCount)
{
    if (visibility == nullptr || parameters == nullptr || parameters->umbraTome == nullptr)
        return true;
    Umbra::CameraTransform camera;
    ExtractUmbraCameraTransformFromCullingParameters(*parameters, camera);
    ScopedKitQuery query(parameters->umbraTome);
    // Without a gate state buffer (no portals) every gate is open.
    const Umbra::Tome* tome = parameters->umbraTome;
    // Lives until the end of the method because the query keeps a pointer to it while it runs.
    Umbra::GateStateVector gates(parameters->umbraGateState, static_cast<size_t>(tome->getGateStateSize()));
    query->setGateStates(parameters->umbraGateState != nullptr ? &gates : nullptr);
    // The cluster output is always requested, whatever flags the caller passes:
    // OcclusionCullLocalLights needs the list for shadowed lights.
    const Umbra::Query::ErrorCode result = query->queryPortalVisibility(flags | Umbra::Query::QUERYFLAG_OUTPUT_CLUSTERS, *visibility,
                                                                        camera, 0.0f, -1.0f, nullptr, jobIndex, jobCount);
    return result == Umbra::Query::ERROR_OUTSIDE_SCENE;
}

// Prepares the culler that CullShadowCastersWithUmbraThreaded tests against, and returns the kit's
// error code, which is 0 on success.
int UmbraModule::BuildMaskShadowCuller(Umbra::ShadowCullerExt& culler, const Umbra::Visibility* visibility,
                                       const SceneCullingParameters* parameters, const Vector3f* lightDirection, const Vector3f* points,
                                       int pointCount)
{
    if (parameters == nullptr || lightDirection == nullptr)
        return Umbra::Query::ERROR_INVALID_ARGUMENT;
    static_assert(sizeof(Umbra::Vector3) == sizeof(Vector3f), "points are read as the kit's vectors");
    Umbra::IndexList noObjects;
    // The kit takes the visibility by reference, so a missing one is replaced by one without
    // objects or buffer.
    const Umbra::Visibility empty(&noObjects, nullptr);
    ScopedKitQuery query(parameters->umbraTome);
    return query->buildMaskShadowCuller(culler, visibility != nullptr ? *visibility : empty, ToKit(*lightDirection),
                                        reinterpret_cast<const Umbra::Vector3*>(points), pointCount, nullptr);
}

void UmbraModule::CullDynamicObjectsUmbra(const AABB* boxes, const Umbra::OcclusionBuffer* buffer, IndexList& list)
{
    // Without a buffer there is nothing to test against, so the list stays whole.
    // TestAABBVisibility answers the other way and reports false.
    if (buffer == nullptr)
        return;
    int kept = 0;
    for (int k = 0; k < list.size; ++k)
    {
        const int index = list.indices[k];
        // Only a clear OCCLUDED removes a box. Survivors are moved forward within the same array,
        // which works because kept never passes k, and their order is preserved.
        if (buffer->testAABBVisibility(ToKit(boxes[index].GetMin()), ToKit(boxes[index].GetMax()), 0) != Umbra::OcclusionBuffer::OCCLUDED)
            list.indices[kept++] = index;
    }
    list.size = kept;
}

void ExtractUmbraCameraTransformFromCullingParameters(const CullingParameters& parameters, Umbra::CameraTransform& camera)
{
    // The frustum planes come first and are already expressed by the matrix, so only those after
    // them become user clip planes. With kPlaneFrustumNum + 2 planes, extra is 2.
    if (parameters.cullingPlaneCount > kPlaneFrustumNum)
    {
        Umbra::Vector4 planes[CullingParameters::kMaxCullingPlanes];
        // Limits the count to what the culling parameters can hold, which also keeps the loop
        // inside the local array.
        const int extra = std::min(parameters.cullingPlaneCount, static_cast<int>(CullingParameters::kMaxCullingPlanes)) - kPlaneFrustumNum;
        for (int i = 0; i < extra; ++i)
        {
            const Plane& plane = parameters.cullingPlanes[kPlaneFrustumNum + i];
            planes[i] = Umbra::Vector4{{plane.normal.x, plane.normal.y, plane.normal.z, plane.distance}};
        }
        camera.setUserClipPlanes(planes, extra);
    }
    Umbra::Matrix4x4 worldToClip;
    // The floats are copied as they lie in memory, so the column-major flag given to the camera
    // below has to match the engine matrix's layout.
    std::memcpy(worldToClip.m, parameters.worldToClipMatrix.GetPtr(), sizeof(worldToClip.m));
    camera.set(worldToClip, ToKit(parameters.position), Umbra::CameraTransform::DEPTHRANGE_MINUS_ONE_TO_ONE,
               Umbra::CameraTransform::MF_COLUMN_MAJOR);
}

bool TestAABBVisibility(const Umbra::OcclusionBuffer* buffer, const Vector3f& min, const Vector3f& max)
{
    return buffer != nullptr && buffer->testAABBVisibility(ToKit(min), ToKit(max), 0) != Umbra::OcclusionBuffer::OCCLUDED;
}

void InitializeUmbraModule()
{
    // A repeated call keeps the existing instance and only publishes it again.
    if (s_UmbraModule == nullptr)
        s_UmbraModule = ORVIK_NEW(UmbraModule, kMemRenderer)();
    SetIUmbra(s_UmbraModule);
}

void CleanupUmbraModule()
{
    // Withdrawn before the instance is deleted, so GetIUmbra does not hand out a module that is
    // being destroyed.
    SetIUmbra(nullptr);
    ORVIK_DELETE(s_UmbraModule, kMemRenderer);
}

void RegisterModuleClasses_Umbra(ClassRegistrationContext&)
{
    RegisterClass_SceneSettings();
}

void RegisterModuleICalls_Umbra() {}

void InitializeModule_Umbra()
{
    InitializeUmbraModule();
}

void CleanupModule_Umbra()
{
    CleanupUmbraModule();
}
