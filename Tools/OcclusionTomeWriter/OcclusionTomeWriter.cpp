#include "Tools/OcclusionTomeWriter/OcclusionTomeWriter.h"

#include <cstring>

#include "External/Umbra/UmbraTomeFormat.h"

namespace
{
using namespace Umbra::TomeFormat;

void PutBox(const MinMaxAABB& box, float* min, float* max)
{
    for (int axis = 0; axis < 3; ++axis)
    {
        min[axis] = box.m_Min[axis];
        max[axis] = box.m_Max[axis];
    }
}

template <class T> void Put(std::vector<uint8_t>& out, size_t offset, const T& value)
{
    std::memcpy(out.data() + offset, &value, sizeof(T));
}
} // namespace

std::vector<uint8_t> WriteOcclusionTome(const OcclusionTomeDescription& description)
{
    uint32_t clusterObjectCount = 0;
    for (const OcclusionTomeDescription::Cluster& cluster : description.clusters)
        clusterObjectCount += static_cast<uint32_t>(cluster.objects.size());

    TomeHeader header = {};
    header.magic = kMagic;
    header.version = kVersion;
    header.objectCount = static_cast<uint32_t>(description.objects.size());
    header.clusterCount = static_cast<uint32_t>(description.clusters.size());
    header.gateCount = static_cast<uint32_t>(description.gates.size());
    header.clusterObjectCount = clusterObjectCount;
    header.objectsOffset = sizeof(TomeHeader);
    header.clustersOffset = header.objectsOffset + header.objectCount * static_cast<uint32_t>(sizeof(ObjectRecord));
    header.clusterObjectsOffset = header.clustersOffset + header.clusterCount * static_cast<uint32_t>(sizeof(ClusterRecord));
    header.gatesOffset = header.clusterObjectsOffset + clusterObjectCount * static_cast<uint32_t>(sizeof(uint32_t));
    header.size = header.gatesOffset + header.gateCount * static_cast<uint32_t>(sizeof(GateRecord));

    std::vector<uint8_t> out(header.size, 0);
    Put(out, 0, header);
    for (size_t i = 0; i < description.objects.size(); ++i)
    {
        ObjectRecord record = {};
        record.userID = description.objects[i].userID;
        PutBox(description.objects[i].box, record.min, record.max);
        Put(out, header.objectsOffset + i * sizeof(ObjectRecord), record);
    }
    uint32_t first = 0;
    for (size_t i = 0; i < description.clusters.size(); ++i)
    {
        const OcclusionTomeDescription::Cluster& cluster = description.clusters[i];
        ClusterRecord record = {};
        PutBox(cluster.box, record.min, record.max);
        record.firstObject = first;
        record.objectCount = static_cast<uint32_t>(cluster.objects.size());
        Put(out, header.clustersOffset + i * sizeof(ClusterRecord), record);
        for (int object : cluster.objects)
            Put(out, header.clusterObjectsOffset + (first++) * sizeof(uint32_t), static_cast<uint32_t>(object));
    }
    for (size_t i = 0; i < description.gates.size(); ++i)
    {
        const OcclusionTomeDescription::Gate& gate = description.gates[i];
        GateRecord record = {};
        record.userID = gate.userID;
        record.clusterA = static_cast<uint32_t>(gate.clusterA);
        record.clusterB = static_cast<uint32_t>(gate.clusterB);
        PutBox(gate.box, record.min, record.max);
        Put(out, header.gatesOffset + i * sizeof(GateRecord), record);
    }
    return out;
}

OcclusionTomeDescription MakeTwoRoomsWithDoor(int objectsPerRoom, int doorPortal)
{
    OcclusionTomeDescription tome;
    tome.clusters.push_back({MinMaxAABB(Vector3f(-10, 0, -5), Vector3f(0, 5, 5)), {}});
    tome.clusters.push_back({MinMaxAABB(Vector3f(0, 0, -5), Vector3f(10, 5, 5)), {}});
    for (int room = 0; room < 2; ++room)
    {
        const float x = room == 0 ? -5.0f : 5.0f;
        for (int i = 0; i < objectsPerRoom; ++i)
        {
            const int index = static_cast<int>(tome.objects.size());
            const float z = -4.0f + 8.0f * (i + 0.5f) / static_cast<float>(objectsPerRoom);
            tome.objects.push_back({index, MinMaxAABB(Vector3f(x - 0.5f, 0.5f, z - 0.5f), Vector3f(x + 0.5f, 1.5f, z + 0.5f))});
            tome.clusters[room].objects.push_back(index);
        }
    }
    tome.gates.push_back({objectsPerRoom * 2 + doorPortal, 0, 1, MinMaxAABB(Vector3f(-0.1f, 0, -1), Vector3f(0.1f, 3, 1))});
    return tome;
}
