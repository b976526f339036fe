// Loading a list of persistent objects on the loading thread and integrating
// (waking) them on the main thread a few per frame, starting while the
// thread is still reading. The loading side writes instance IDs into a
// time-sliced queue; the main thread integrates them within its time slice.
#pragma once

#include <optional>
#include <string>

#include "Runtime/Misc/PreloadManager.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Serialize/TimeSliceAwakeFromLoadQueue.h"
#include "Runtime/Utilities/dynamic_array.h"

class Object;

// True for classes the main thread integrates over several frames:
// materials, sprites, animation clips, textures and meshes.
bool IsTimeslicableAsset(int classID);

// The per-object callback of a threaded load: meshes, textures and animation
// clips go to the time-sliced queue (`queue`) as soon as each is read.
void AddToTimeSliceAwakeFromLoadQueueProgressCallback(Object& object, void* queue);

class LoadOperation : public PreloadManagerOperation
{
public:
    LoadOperation();
    ~LoadOperation() override;

    void Perform() override;
    bool IntegrateTimeSliced(int milliseconds) override;
    void IntegrateMainThread() override;

    // Progress 1, status performed, then done: for a load with nothing to read.
    void SetNoWorkToDo();

    dynamic_array<int>& GetLoadInstanceIDs() { return m_LoadInstanceIDs; }
    TimeSliceAwakeFromLoadQueue& GetTimeSliceAwakeQueue() { return m_TimeSliceAwakeQueue; }

protected:
    // The progress record of a threaded load of `total` items on the loading
    // thread: each object read publishes the progress (scaled to 0.9) and is
    // passed to AddToTimeSliceAwakeFromLoadQueueProgressCallback.
    LoadProgress& BeginLoadProgress(float total);
    // Publishes the record's value (objects that could not be read publish
    // nothing as they are skipped).
    void PublishLoadProgress();

    dynamic_array<int> m_LoadInstanceIDs;
    // Shared by both threads; on lines of its own, apart from the progress
    // record the loading thread updates for every object.
    alignas(64) TimeSliceAwakeFromLoadQueue m_TimeSliceAwakeQueue;

private:
    static void ObjectLoadedCallback(Object& object, void* operation);

    // Loading thread only; published through SetProgress.
    alignas(64) LoadProgress m_LoadProgress;
    // Loading thread only: the class of the last object read and whether its
    // objects go to the queue as they are read.
    int m_LastLoadedClassID = -1;
    bool m_LastLoadedClassQueued = false;
};

// The asynchronous load of Resources-folder entries by path.
class LoadResourceOperation : public LoadOperation
{
public:
    ~LoadResourceOperation() override;

    // The entries whose path equals `path` (every entry for an empty path)
    // and everything they depend on; with no entry the operation is done at
    // once and not queued. One reference for the caller.
    static LoadOperation* LoadResource(const std::string& path);
};
