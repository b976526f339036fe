// The demo game's shader variant collection and compute shader, both in
// "sharedassets0.assets": the collection lists variants of the demo's
// shaders (kDemoWarmupDrawCount of them have a matching pass; the others
// name light modes the shaders have no pass for) and the graphics settings
// preload it; the compute shader has a variant for renderer 0 and one for
// another renderer.
#pragma once

enum
{
    kDemoVariantCollectionLocalID = 2300,
    kDemoComputeShaderLocalID = 2301,
    // Variants listed, and those warm-up draws.
    kDemoWarmupVariantCount = 6,
    kDemoWarmupDrawCount = 4,
};

class Object;
class SerializedFileWriter;
template <class T> class PPtr;

// A reference to the collection from the file the writer writes (mainData's
// graphics settings).
PPtr<Object> ReferenceDemoVariantCollection(SerializedFileWriter& writer);
// Both join "sharedassets0.assets" and its preload table.
void AddDemoGpuProgramsToSharedAssets(SerializedFileWriter& writer, Object& preloadData);
// Destroys what the two calls above made.
void ReleaseDemoGpuPrograms();
