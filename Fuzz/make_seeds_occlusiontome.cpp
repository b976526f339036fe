// Writes the seed corpus of fuzz_occlusiontome: tomes from the tome writer
// (two rooms joined by a door, a corridor of rooms, objects named twice or
// by no renderer, a tome without clusters).   make_seeds_occlusiontome <output folder>
#include <cstdio>
#include <string>
#include <vector>

#include "Tools/OcclusionTomeWriter/OcclusionTomeWriter.h"

namespace
{
// Turns five occlusion descriptions into files in one output folder. Each description comes from a
// helper or is filled in by main, is serialised by WriteOcclusionTome, and goes to Write, which
// stores the bytes with nothing added in front. main gathers the results in ok and reports one
// error at the end, so a failed file does not stop the ones after it.
bool Write(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // fclose is tested first so that the file is closed even after a short fwrite; its result also
    // catches data that could not be flushed.
    return std::fclose(file) == 0 && written;
}

OcclusionTomeDescription Corridor(int rooms)
{
    OcclusionTomeDescription tome;
    for (int room = 0; room < rooms; ++room)
    {
        // With 6 rooms, x runs -12, -8, up to 8 and the width is 4, so the rooms fill -12 to 12
        // without gaps.
        const float x = -12.0f + 24.0f * static_cast<float>(room) / static_cast<float>(rooms);
        const float width = 24.0f / static_cast<float>(rooms);
        tome.clusters.push_back({MinMaxAABB(Vector3f(x, -5, -5), Vector3f(x + width, 5, 5)), {}});
        for (int i = 0; i < 3; ++i)
        {
            const int index = static_cast<int>(tome.objects.size());
            const float z = -3.0f + 3.0f * static_cast<float>(i);
            tome.objects.push_back({index, MinMaxAABB(Vector3f(x + 0.5f, 0, z), Vector3f(x + 1.5f, 1, z + 1))});
            tome.clusters.back().objects.push_back(index);
        }
        // A gate joins a room to the one before it, so room 0 adds none. The first number carries
        // on after the objects: with 6 rooms the objects take 0 to 17 and the gates 18 to 22.
        if (room > 0)
            tome.gates.push_back({rooms * 3 + room - 1, room - 1, room, MinMaxAABB(Vector3f(x - 0.1f, -2, -2), Vector3f(x + 0.1f, 2, 2))});
    }
    return tome;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: %s <output folder>\n", argv[0]);
        return 1;
    }
    const std::string out = argv[1];
    bool ok = Write(out + "/tworooms", WriteOcclusionTome(MakeTwoRoomsWithDoor(1)));
    ok &= Write(out + "/tworooms_many", WriteOcclusionTome(MakeTwoRoomsWithDoor(6, 1)));
    ok &= Write(out + "/corridor", WriteOcclusionTome(Corridor(6)));
    OcclusionTomeDescription odd = MakeTwoRoomsWithDoor(3);
    // These edits index objects 0 to 3 and cluster 1, so the helper has to return at least that
    // many.
    odd.objects[1].userID = odd.objects[0].userID;
    odd.objects[2].userID = -1;
    odd.objects[3].userID = 1000;
    odd.clusters[1].objects.push_back(0);
    ok &= Write(out + "/odd_user_ids", WriteOcclusionTome(odd));
    OcclusionTomeDescription noClusters;
    noClusters.objects.push_back({0, MinMaxAABB(Vector3f(0, 0, 0), Vector3f(1, 1, 1))});
    ok &= Write(out + "/no_clusters", WriteOcclusionTome(noClusters));
    if (!ok)
    {
        std::fprintf(stderr, "make_seeds_occlusiontome: cannot write into %s\n", out.c_str());
        return 1;
    }
    return 0;
}
