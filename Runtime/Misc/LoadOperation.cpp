/*
 * Loads objects by instance ID in two stages, reading on the loading thread and waking on the main
 * thread. LoadResource collects the IDs of the matching entries and their dependencies, then
 * queues the operation; with no match it hands back one that is already done. Perform reads the
 * list under the persistent manager's lock, while a per-object callback feeds the time-sliced
 * queue and publishes progress. IntegrateTimeSliced then drains that queue in slices and reports
 * the end once it and the procedural material queues are empty.
 */
#include "Runtime/Misc/LoadOperation.h"

#include "Runtime/Graphics/Substance/SubstanceSystem.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Misc/ResourceManager.h"
#include "Runtime/Profiler/TimeHelper.h"

// ---------------------------------------------------------------------------
// Time-sliceable classes

bool IsTimeslicableAsset(int classID)
{
    return Object::IsDerivedFromClassID(classID, CLASS_Material) || Object::IsDerivedFromClassID(classID, CLASS_Sprite) ||
           Object::IsDerivedFromClassID(classID, CLASS_AnimationClip) || Object::IsDerivedFromClassID(classID, CLASS_Texture) ||
           Object::IsDerivedFromClassID(classID, CLASS_Mesh);
}

// The queue pointer is cast unchecked, so it must be a TimeSliceAwakeFromLoadQueue. Only the
// instance ID is handed over, not the object pointer.
void AddToTimeSliceAwakeFromLoadQueueProgressCallback(Object& object, void* queue)
{
    // Materials and sprites wait for the list to complete: they refer to
    // textures and meshes read in the same load.
    if (object.IsDerivedFrom(CLASS_AnimationClip) || object.IsDerivedFrom(CLASS_Texture) || object.IsDerivedFrom(CLASS_Mesh))
        static_cast<TimeSliceAwakeFromLoadQueue*>(queue)->Add(object.GetInstanceID());
}

// ---------------------------------------------------------------------------
// LoadOperation

LoadOperation::LoadOperation() : m_LoadInstanceIDs(kMemDynamicArray) {}

LoadOperation::~LoadOperation() {}

LoadProgress& LoadOperation::BeginLoadProgress(float total)
{
    // The record holds this operation as the callback's user data, so the operation has to stay at
    // its address until the read ends.
    m_LoadProgress = LoadProgress(nullptr, 0.9f, total, &LoadOperation::ObjectLoadedCallback, this);
    // Forgetting the last class makes the first object of a new load take the class test.
    m_LastLoadedClassID = -1;
    m_LastLoadedClassQueued = false;
    return m_LoadProgress;
}

void LoadOperation::PublishLoadProgress()
{
    const LoadProgress& record = m_LoadProgress;
    // With 50 of 200 items read this gives 50 * 0.9 / 200 = 0.225. An empty list gives 0.9 at once
    // instead of dividing by zero.
    SetProgress(record.totalItems > 0.0f ? record.currentItem * record.scale / record.totalItems : record.scale);
}

void LoadOperation::ObjectLoadedCallback(Object& object, void* userData)
{
    LoadOperation& operation = *static_cast<LoadOperation*>(userData);
    // AddToTimeSliceAwakeFromLoadQueueProgressCallback, with its class test
    // made once per run of objects of one class (a list is mostly such runs).
    const int classID = object.GetClassID();
    if (classID != operation.m_LastLoadedClassID)
    {
        operation.m_LastLoadedClassID = classID;
        operation.m_LastLoadedClassQueued = Object::IsDerivedFromClassID(classID, CLASS_AnimationClip) ||
                                            Object::IsDerivedFromClassID(classID, CLASS_Texture) ||
                                            Object::IsDerivedFromClassID(classID, CLASS_Mesh);
    }
    if (operation.m_LastLoadedClassQueued)
        operation.m_TimeSliceAwakeQueue.Add(object.GetInstanceID());
    operation.PublishLoadProgress();
}

void LoadOperation::Perform()
{
    // Procedural materials made by this load are stamped with the new count.
    if (SubstanceSystem* substances = GetSubstanceSystemPtr())
        substances->IncrementLoadOperationCounter();
    LoadProgress& progress = BeginLoadProgress(static_cast<float>(m_LoadInstanceIDs.size()));
    PersistentManager* persistentManager = GetPersistentManagerPtr();
    if (persistentManager == nullptr)
    {
        // Nothing can be read (the player is shutting down): the load ends empty.
        m_LoadInstanceIDs.clear_dealloc();
        SetProgress(1.0f);
        return;
    }
    PersistentManager& manager = *persistentManager;
    // One hold of the lock spans the read and the extraction, so no other holder can come between
    // them.
    manager.Lock();
    manager.LoadObjectsThreaded(m_LoadInstanceIDs.data(), static_cast<int>(m_LoadInstanceIDs.size()), progress);
    // Items skipped at the end of the list publish nothing, so the final count is published here.
    PublishLoadProgress();
    manager.ExtractTimeSliceAwakeFromLoadQueue(m_TimeSliceAwakeQueue);
    manager.Unlock();

    // The list is used up: a second Perform would find nothing to read.
    m_LoadInstanceIDs.clear_dealloc();
    SetProgress(1.0f);
}

bool LoadOperation::IntegrateTimeSliced(int milliseconds)
{
    if (!m_TimeSliceAwakeQueue.IntegrateTimeSliced(milliseconds))
        return false;
    // Done only once the procedural materials of this load are generated and uploaded.
    SubstanceSystem* substances = GetSubstanceSystemPtr();
    // A player with no substance system has nothing more to wait for.
    return substances == nullptr || substances->AreIntegratingQueuesEmpty();
}

void LoadOperation::IntegrateMainThread()
{
    m_TimeSliceAwakeQueue.FreeBuffers();
}

void LoadOperation::SetNoWorkToDo()
{
    SetProgress(1.0f);
    SetStatus(kStatusPerformed);
    SetStatus(kStatusDone);
}

// ---------------------------------------------------------------------------
// LoadResourceOperation

LoadResourceOperation::~LoadResourceOperation() {}

LoadOperation* LoadResourceOperation::LoadResource(const std::string& path)
{
    LoadResourceOperation* operation = new LoadResourceOperation();
    ResourceManager* resources = GetResourceManagerPtr();
    if (resources == nullptr)
    {
        operation->SetNoWorkToDo();
        return operation;
    }
    const ResourceManager::range entries = path.empty() ? resources->GetAll() : resources->GetPathRange(path);
    if (entries.first == entries.second)
    {
        operation->SetNoWorkToDo();
        return operation;
    }
    for (ResourceManager::iterator i = entries.first; i != entries.second; ++i)
        resources->FindDependencies(i->second.GetInstanceID(), operation->m_LoadInstanceIDs);
    // The ID list must be complete before this call, as the loading thread may start Perform
    // straight away.
    GetPreloadManager().AddToQueue(operation);
    return operation;
}
