// The demo game's meshes in its shared assets: a plain sphere, compressed
// copies of it at levels 1 and 3, a skinned sphere with a blend shape, a
// sphere in two streams and a non-readable sphere, each listed in the
// preload table so that loading the first level loads them. Made while the
// writer is filled and destroyed with this object.
#pragma once

#include <vector>

class Object;
class Mesh;
class SerializedFileWriter;

class DemoMeshes
{
public:
    // The meshes' local IDs in the shared-assets file, in the order above.
    static constexpr long long kFirstLocalID = 100;
    static constexpr int kCount = 6;
    static const char* const kNames[kCount];

    // `preload` is the file's PreloadData.
    DemoMeshes(SerializedFileWriter& writer, Object& preload);
    ~DemoMeshes();
    DemoMeshes(const DemoMeshes&) = delete;
    DemoMeshes& operator=(const DemoMeshes&) = delete;

    // Builds one demo mesh (index in the order above) into an empty mesh.
    static void Build(int index, Mesh& mesh);

private:
    std::vector<Object*> m_Meshes;
};
