// Writes tomes (the occlusion kit's baked data, External/Umbra) from boxes:
// static objects with their user IDs, clusters with the objects they hold,
// and gates joining two clusters. For tests, the demo game and fuzz seeds.
#pragma once

#include <cstdint>
#include <vector>

#include "Runtime/Geometry/AABB.h"

struct OcclusionTomeDescription
{
    struct Object
    {
        int userID;
        MinMaxAABB box;
    };
    struct Cluster
    {
        MinMaxAABB box;
        // Indices into objects.
        std::vector<int> objects;
    };
    struct Gate
    {
        int userID;
        int clusterA;
        int clusterB;
        MinMaxAABB box;
    };

    std::vector<Object> objects;
    std::vector<Cluster> clusters;
    std::vector<Gate> gates;
};

// The tome's bytes, written as the description says (nothing is checked, so
// damaged tomes can be written too).
std::vector<uint8_t> WriteOcclusionTome(const OcclusionTomeDescription& description);

// Two rooms side by side along x, joined by one door (gate 0):
//     room 0 (cluster 0): x -10 .. 0, room 1 (cluster 1): x 0 .. 10, both y 0 .. 5, z -5 .. 5;
//     the door: x -0.1 .. 0.1, y 0 .. 3, z -1 .. 1, user ID objectsPerRoom * 2 + doorPortal;
//     objectsPerRoom objects in each room (room 0's first), 1-unit cubes in a row
//     along z at x = -5 and x = 5, y = 1, user IDs 0, 1, 2, ... in object order.
OcclusionTomeDescription MakeTwoRoomsWithDoor(int objectsPerRoom = 1, int doorPortal = 0);
