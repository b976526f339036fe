// The occlusion kit's stand-in: loading and checking tomes, portal queries
// over two rooms joined by a door, the occlusion buffer, gate states, local
// lights and the shadow culler.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

#include "External/Umbra/UmbraKit.h"
#include "External/Umbra/UmbraTomeFormat.h"
#include "Testing/CameraTestMatrices.h"
#include "Tools/OcclusionTomeWriter/OcclusionTomeWriter.h"

namespace
{
using namespace Umbra;

// Hands the tome back to the loader that made it. unique_ptr does not call its deleter on null, so
// a refused load needs no check here.
struct TomeDeleter
{
    void operator()(Tome* tome) const { TomeLoader::freeTome(tome); }
};
typedef std::unique_ptr<Tome, TomeDeleter> TomePtr;

// Gives a null pointer when the loader refuses the bytes outright, and a tome with a failing
// status when it can at least read a header, so callers check both.
TomePtr Load(const std::vector<uint8_t>& bytes)
{
    return TomePtr(TomeLoader::loadFromBuffer(bytes.data(), bytes.size()));
}

Vector3 V(float x, float y, float z)
{
    return Vector3{{x, y, z}};
}

// The position is passed next to the matrix because the query also needs to know which cluster the
// camera stands in.
CameraTransform Camera(const Vector3f& position, const Vector3f& forward, float fieldOfView = 60.0f)
{
    const Matrix4x4f worldToClip = MakeTestWorldToClip(position, forward, fieldOfView);
    Matrix4x4 matrix;
    std::memcpy(matrix.m, worldToClip.GetPtr(), sizeof(matrix.m));
    CameraTransform camera;
    camera.set(matrix, V(position.x, position.y, position.z));
    return camera;
}

// One query's output over buffers the test owns.
struct QueryOutput
{
    // The lists get the bare count as their capacity, while each buffer has one element more, so
    // that data() is a real address even for a count of 0.
    explicit QueryOutput(int objectCount, int clusterCount)
        : objectBuffer(objectCount + 1), clusterBuffer(clusterCount + 1), objects(objectBuffer.data(), objectCount),
          clusters(clusterBuffer.data(), clusterCount), visibility(&objects, &buffer)
    {
        visibility.setOutputClusters(&clusters);
    }
    std::vector<int> Objects() const { return std::vector<int>(objects.getPtr(), objects.getPtr() + objects.getSize()); }
    std::vector<int> Clusters() const { return std::vector<int>(clusters.getPtr(), clusters.getPtr() + clusters.getSize()); }

    // The order of these members matters: the lists are built over the buffers, and the visibility
    // over the lists and the occlusion buffer. A copy's lists would still point into the
    // original's buffers, so an output is used where it was made.
    std::vector<int> objectBuffer;
    std::vector<int> clusterBuffer;
    IndexList objects;
    IndexList clusters;
    OcclusionBuffer buffer;
    Visibility visibility;
};

// Runs one portal query with clusters switched on. The defaults are job 0 of 1, which is the whole
// result, and no gate states, which leaves every door open.
Query::ErrorCode RunQuery(const Tome* tome, const CameraTransform& camera, QueryOutput& out, const GateStateVector* gates = nullptr,
                          int jobIndex = 0, int jobCount = 1)
{
    Query query(tome);
    query.setGateStates(gates);
    return query.queryPortalVisibility(Query::QUERYFLAG_OUTPUT_CLUSTERS, out.visibility, camera, 0.0f, -1.0f, nullptr, jobIndex, jobCount);
}

TEST(UmbraTome, AWrittenTomeLoadsAsItWasWritten)
{
    const std::vector<uint8_t> bytes = WriteOcclusionTome(MakeTwoRoomsWithDoor(2, 3));
    TomePtr tome = Load(bytes);
    ASSERT_NE(tome, nullptr);
    EXPECT_EQ(tome->getStatus(), Tome::STATUS_OK);
    ASSERT_EQ(tome->getSize(), bytes.size());
    // The tome's block is its stored form.
    EXPECT_EQ(std::memcmp(tome.get(), bytes.data(), bytes.size()), 0);
    EXPECT_EQ(tome->getObjectCount(), 4);
    EXPECT_EQ(tome->getClusterCount(), 2);
    EXPECT_EQ(tome->getGateCount(), 1);
    EXPECT_EQ(tome->getObjectUserID(3), 3);
    // This comes to 7: the 4 objects plus the 3 given as the second argument above.
    EXPECT_EQ(tome->getGateUserID(0), 2 * 2 + 3);
    // The objects are 0 to 3, so 4 is the first index past the end.
    EXPECT_EQ(tome->getObjectUserID(4), -1);
    // One gate needs one bit, but the states are kept in whole 32-bit words.
    EXPECT_EQ(tome->getGateStateSize(), 4);
}

// Each case spoils one thing in a good tome and names the status it must give. The real header
// supplies the offsets, so the cases follow the tables wherever the writer puts them.
TEST(UmbraTome, OnlyThisFormatAndVersionWhenWholeHasStatusZero)
{
    using namespace TomeFormat;
    const std::vector<uint8_t> good = WriteOcclusionTome(MakeTwoRoomsWithDoor(2));
    TomeHeader header;
    std::memcpy(&header, good.data(), sizeof(header));
    // Overwrites 32 bits at a byte offset; memcpy keeps this valid at any alignment.
    auto word = [](std::vector<uint8_t>& bytes, size_t offset, uint32_t value) { std::memcpy(bytes.data() + offset, &value, 4); };
    const float nan = std::numeric_limits<float>::quiet_NaN();

    struct Case
    {
        const char* what;
        std::function<void(std::vector<uint8_t>&)> damage;
        Tome::Status expected;
    };
    // Several values sit just past a limit: the tome has objects 0 to 3 and clusters 0 and 1, so
    // object 4 and cluster 2 are the first missing ones. An offset of 0xFFFFFFF0 would wrap to a
    // small number if a table's size were added in 32 bits. NaN compares false with everything, so
    // a bare test for minimum above maximum would let it through.
    const Case cases[] = {
        {"other magic", [&](std::vector<uint8_t>& b) { word(b, 0, 0x4D4F5455u); }, Tome::STATUS_UNKNOWN_FORMAT},
        {"other version", [&](std::vector<uint8_t>& b) { word(b, 4, 2); }, Tome::STATUS_UNSUPPORTED_VERSION},
        {"stored size differs", [&](std::vector<uint8_t>& b) { word(b, 8, header.size + 4); }, Tome::STATUS_CORRUPT},
        {"cut short", [&](std::vector<uint8_t>& b) { b.resize(b.size() - 4); }, Tome::STATUS_CORRUPT},
        {"object count past the bytes", [&](std::vector<uint8_t>& b) { word(b, 12, 0x00FFFFFFu); }, Tome::STATUS_CORRUPT},
        {"cluster count past the limit", [&](std::vector<uint8_t>& b) { word(b, 16, kMaxClusters + 1); }, Tome::STATUS_CORRUPT},
        {"gate table past the end", [&](std::vector<uint8_t>& b) { word(b, 40, header.size - 8); }, Tome::STATUS_CORRUPT},
        {"table over the header", [&](std::vector<uint8_t>& b) { word(b, 28, 4); }, Tome::STATUS_CORRUPT},
        {"offset near 2^32", [&](std::vector<uint8_t>& b) { word(b, 32, 0xFFFFFFF0u); }, Tome::STATUS_CORRUPT},
        {"cluster list past its table",
         [&](std::vector<uint8_t>& b) { word(b, header.clustersOffset + offsetof(ClusterRecord, objectCount), 0xFFFFFFFFu); },
         Tome::STATUS_CORRUPT},
        {"object index past the objects", [&](std::vector<uint8_t>& b) { word(b, header.clusterObjectsOffset, 4); }, Tome::STATUS_CORRUPT},
        {"gate to a missing cluster", [&](std::vector<uint8_t>& b) { word(b, header.gatesOffset + offsetof(GateRecord, clusterB), 2); },
         Tome::STATUS_CORRUPT},
        {"box not finite", [&](std::vector<uint8_t>& b) { std::memcpy(b.data() + header.objectsOffset + 4, &nan, 4); },
         Tome::STATUS_CORRUPT},
        {"box inside out",
         [&](std::vector<uint8_t>& b)
         {
             // This replaces the lower x of the first room's box, and 100 lies beyond its upper x.
             const float big = 100.0f;
             std::memcpy(b.data() + header.clustersOffset, &big, 4);
         },
         Tome::STATUS_CORRUPT},
    };
    for (const Case& c : cases)
    {
        // A fresh copy for each case, so that no damage carries over to the next.
        std::vector<uint8_t> bytes = good;
        c.damage(bytes);
        TomePtr tome = Load(bytes);
        ASSERT_NE(tome, nullptr) << c.what;
        EXPECT_EQ(tome->getStatus(), c.expected) << c.what;
    }

    // One byte less than a header leaves nothing to take a status from, so the answer is null and
    // not a corrupt tome.
    EXPECT_EQ(TomeLoader::loadFromBuffer(good.data(), sizeof(TomeHeader) - 1), nullptr);
    EXPECT_EQ(TomeLoader::loadFromBuffer(nullptr, 100), nullptr);
    // An empty tome (no objects, clusters or gates) is whole.
    TomePtr empty = Load(WriteOcclusionTome(OcclusionTomeDescription()));
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->getStatus(), Tome::STATUS_OK);
}

// Object 0 and cluster 0 belong to the near room, object 1 and cluster 1 to the far one. The
// camera starts in the near room and the single gate between them is the door.
TEST(UmbraQuery, AClosedDoorHidesTheFarRoomAndTheViewPlanesCut)
{
    TomePtr tome = Load(WriteOcclusionTome(MakeTwoRoomsWithDoor(1)));
    // The vector works on this word directly, so the word has to outlive it. Zero means that the
    // door starts closed.
    uint32_t gateBits = 0;
    GateStateVector gates(&gateBits, sizeof(gateBits));
    const CameraTransform lookingAtDoor = Camera(Vector3f(-8, 1, 0), Vector3f(1, 0, 0));

    QueryOutput out(2, 2);
    // The cluster list matters as much as the objects: with the door closed, the far room is not
    // even reached.
    ASSERT_EQ(RunQuery(tome.get(), lookingAtDoor, out, &gates), Query::ERROR_OK);
    EXPECT_EQ(out.Objects(), std::vector<int>({0}));
    EXPECT_EQ(out.Clusters(), std::vector<int>({0}));

    // The same output object is used again, so the expected lists also show that a query replaces
    // the earlier results.
    gates.setState(0, true);
    ASSERT_EQ(RunQuery(tome.get(), lookingAtDoor, out, &gates), Query::ERROR_OK);
    EXPECT_EQ(out.Objects(), std::vector<int>({0, 1}));
    EXPECT_EQ(out.Clusters(), std::vector<int>({0, 1}));

    // Without gate states every gate is open.
    ASSERT_EQ(RunQuery(tome.get(), lookingAtDoor, out), Query::ERROR_OK);
    EXPECT_EQ(out.Objects(), std::vector<int>({0, 1}));

    // Looking away, the open door is out of view: the far room is not reached
    // and the near room's object behind the camera is not visible.
    ASSERT_EQ(RunQuery(tome.get(), Camera(Vector3f(-3, 1, 0), Vector3f(-1, 0, 0)), out, &gates), Query::ERROR_OK);
    EXPECT_EQ(out.Objects(), std::vector<int>({0}));
    EXPECT_EQ(out.Clusters(), std::vector<int>({0}));
    ASSERT_EQ(RunQuery(tome.get(), Camera(Vector3f(-8, 1, 0), Vector3f(-1, 0, 0)), out, &gates), Query::ERROR_OK);
    EXPECT_TRUE(out.Objects().empty());

    // A user clip plane that keeps x < 2 cuts the far room's object.
    CameraTransform clipped = lookingAtDoor;
    // A point is kept when -x + 2 is not negative: x = 0 at the door gives 2 and stays, x = 5
    // gives -3 and is cut. The far room is therefore still reached through the door although its
    // object is gone.
    const Vector4 keepLeft{{-1, 0, 0, 2}};
    clipped.setUserClipPlanes(&keepLeft, 1);
    ASSERT_EQ(RunQuery(tome.get(), clipped, out, &gates), Query::ERROR_OK);
    EXPECT_EQ(out.Objects(), std::vector<int>({0}));
    EXPECT_EQ(out.Clusters(), std::vector<int>({0, 1}));
}

TEST(UmbraQuery, ACameraInNoClusterFailsWithCodeFive)
{
    TomePtr tome = Load(WriteOcclusionTome(MakeTwoRoomsWithDoor(1)));
    QueryOutput out(2, 2);
    // A leftover entry, so that the empty list below proves that a failing query clears its
    // output.
    out.objects.pushBack(1);
    // At y = 20 the camera is above both rooms.
    EXPECT_EQ(RunQuery(tome.get(), Camera(Vector3f(-8, 20, 0), Vector3f(1, 0, 0)), out), Query::ERROR_OUTSIDE_SCENE);
    EXPECT_TRUE(out.Objects().empty());
    // The box lies inside the near room, yet it is occluded because no cluster was reached.
    EXPECT_EQ(out.buffer.testAABBVisibility(V(-9, 1, -1), V(-8, 2, 1)), OcclusionBuffer::OCCLUDED);
    // A bad job index is refused.
    EXPECT_EQ(RunQuery(tome.get(), Camera(Vector3f(-8, 1, 0), Vector3f(1, 0, 0)), out, nullptr, 2, 2), Query::ERROR_INVALID_ARGUMENT);
}

// The shares are appended in job order and compared with the single list as they stand, so the
// jobs must give consecutive pieces, with nothing missing, doubled or out of order.
TEST(UmbraQuery, TheJobsSharesTogetherAreTheOneJobResult)
{
    // A corridor of 10 rooms along x with 7 objects each, every door open.
    OcclusionTomeDescription description;
    for (int room = 0; room < 10; ++room)
    {
        const float x = room * 10.0f;
        description.clusters.push_back({MinMaxAABB(Vector3f(x, 0, -5), Vector3f(x + 10, 5, 5)), {}});
        for (int i = 0; i < 7; ++i)
        {
            // The user ID equals the object's index. Room 3 starts at index 21, and that object is
            // listed by clusters 2 and 3, which tests that an object found twice is not reported
            // by two jobs.
            const int index = static_cast<int>(description.objects.size());
            description.objects.push_back({index, MinMaxAABB(Vector3f(x + i, 1, -1), Vector3f(x + i + 1, 2, 1))});
            description.clusters[room].objects.push_back(index);
            // Objects listed by two clusters are visible once.
            if (room > 0 && i == 0)
                description.clusters[room - 1].objects.push_back(index);
        }
        if (room > 0)
            description.gates.push_back({100 + room, room - 1, room, MinMaxAABB(Vector3f(x - 0.1f, 0, -2), Vector3f(x + 0.1f, 4, 2))});
    }
    TomePtr tome = Load(WriteOcclusionTome(description));
    ASSERT_EQ(tome->getStatus(), Tome::STATUS_OK);
    // The narrow view down the corridor keeps the doors in line while leaving some objects outside
    // it.
    const CameraTransform camera = Camera(Vector3f(3, 1.5f, 0), Vector3f(1, 0, 0), 20.0f);

    QueryOutput single(70, 10);
    ASSERT_EQ(RunQuery(tome.get(), camera, single), Query::ERROR_OK);
    // Guards the comparison below: two nearly empty lists would match without showing much.
    ASSERT_GT(single.Objects().size(), 30u);
    // Counts such as 3, 4 and 6 do not divide the 10 rooms evenly, so uneven shares are covered
    // too.
    for (int jobs = 2; jobs <= 6; ++jobs)
    {
        std::vector<int> objects, clusters;
        OcclusionBuffer combined;
        for (int j = 0; j < jobs; ++j)
        {
            QueryOutput share(70, 10);
            ASSERT_EQ(RunQuery(tome.get(), camera, share, nullptr, j, jobs), Query::ERROR_OK);
            for (int o : share.Objects())
                objects.push_back(o);
            for (int c : share.Clusters())
                clusters.push_back(c);
            // The buffers of the shares are merged the way a caller with several jobs would do it,
            // and must then hold the same clusters as one query.
            combined.combine(share.buffer);
        }
        EXPECT_EQ(objects, single.Objects()) << jobs << " jobs";
        EXPECT_EQ(clusters, single.Clusters()) << jobs << " jobs";
        for (int c = 0; c < 10; ++c)
            EXPECT_EQ(combined.hasCluster(c), single.buffer.hasCluster(c)) << c;
    }
}

TEST(UmbraOcclusionBuffer, ABoxMeetingAReachedClusterIsVisible)
{
    TomePtr tome = Load(WriteOcclusionTome(MakeTwoRoomsWithDoor(1)));
    OcclusionBuffer empty;
    // No cluster has been set, so even a box around the whole scene is occluded.
    EXPECT_EQ(empty.testAABBVisibility(V(-100, -100, -100), V(100, 100, 100)), OcclusionBuffer::OCCLUDED);

    OcclusionBuffer room0, room1;
    room0.setCluster(tome.get(), 0);
    room1.setCluster(tome.get(), 1);
    EXPECT_EQ(room0.testAABBVisibility(V(-6, 1, 0), V(-5, 2, 1)), OcclusionBuffer::VISIBLE);
    EXPECT_EQ(room0.testAABBVisibility(V(5, 1, 0), V(6, 2, 1)), OcclusionBuffer::OCCLUDED);
    // Touching counts; a box spanning both rooms is seen from either.
    EXPECT_EQ(room1.testAABBVisibility(V(-3, 1, 0), V(0, 2, 1)), OcclusionBuffer::VISIBLE);
    // This box stands over the shared wall, but above the rooms.
    EXPECT_EQ(room0.testAABBVisibility(V(0, 6, 0), V(1, 7, 1)), OcclusionBuffer::OCCLUDED);

    room0.combine(room1);
    // The same box was occluded before the merge.
    EXPECT_EQ(room0.testAABBVisibility(V(5, 1, 0), V(6, 2, 1)), OcclusionBuffer::VISIBLE);
    empty.combine(room1);
    EXPECT_TRUE(empty.hasCluster(1));
    // Also shows that the earlier combine left its argument alone: had room1 taken on cluster 0,
    // it would turn up here.
    EXPECT_FALSE(empty.hasCluster(0));
}

TEST(UmbraGateStates, OneBitPerGateOverTheCallersMemory)
{
    // All bits start set, so that the clearing asked for by the last constructor argument can be
    // seen.
    uint32_t words[2] = {0xFFFFFFFFu, 0xFFFFFFFFu};
    GateStateVector states(words, sizeof(words), true);
    EXPECT_EQ(words[0], 0u);
    states.setState(33, true);
    // Gate 33 is bit 1 of word 1, because 33 = 32 + 1, so the word reads 2.
    EXPECT_EQ(words[1], 2u);
    EXPECT_TRUE(states.getState(33));
    states.setState(33, false);
    EXPECT_FALSE(states.getState(33));
    // Outside the memory nothing is read or written.
    states.setState(64, true);
    // Two words hold gates 0 to 63; 64 is the first one past them and -1 lies before them.
    states.setState(-1, true);
    EXPECT_FALSE(states.getState(64));
    EXPECT_EQ(words[0], 0u);
    EXPECT_EQ(words[1], 0u);
}

// The last light is centred above the room at y = 7, but its radius of 2.5 brings it down to 4.5,
// inside the room. The one at y = 20 reaches only 19.
TEST(UmbraQueryExt, LocalLightsMustMeetAGivenCluster)
{
    TomePtr tome = Load(WriteOcclusionTome(MakeTwoRoomsWithDoor(1)));
    const SphereLight lights[] = {
        {V(-5, 2, 0), 1.0f},  // in room 0
        {V(5, 2, 0), 1.0f},   // in room 1
        {V(-5, 20, 0), 1.0f}, // above both
        {V(-5, 7, 0), 2.5f},  // reaches down into room 0
    };
    int clusterIndices[] = {0};
    IndexList roomZero(clusterIndices, 1, 1);
    int indices[4] = {3, 2, 1, 0};
    // The same list is both the candidates and the output, so the query has to filter in place
    // without overwriting entries it has yet to read.
    IndexList inOut(indices, 4, 4);
    QueryExt query(tome.get());
    ASSERT_EQ(query.queryLocalLights(inOut, 0, lights, 4, roomZero, &inOut), Query::ERROR_OK);
    ASSERT_EQ(inOut.getSize(), 2);
    // The survivors keep the candidates' order, 3 before 0, and are not sorted by index.
    EXPECT_EQ(indices[0], 3);
    EXPECT_EQ(indices[1], 0);
}

TEST(UmbraShadowCuller, ABoxIsActiveWhenItsSweepAlongTheLightMeetsTheReceivers)
{
    TomePtr tome = Load(WriteOcclusionTome(MakeTwoRoomsWithDoor(1)));
    QueryExt query(tome.get());
    // A culler that was never built has no receivers, so no box is active.
    ShadowCullerExt never;
    EXPECT_FALSE(never.isAABBActive(V(-1, -1, -1), V(1, 1, 1)));

    // Receivers: the points of a box at the origin, nothing visible; the light shines down.
    const Vector3 points[] = {V(-1, 0, -1), V(1, 1, 1)};
    IndexList noObjects;
    Visibility nothing(&noObjects, nullptr);
    ShadowCullerExt culler;
    // The direction has length 2 on purpose: it need not be normalised.
    ASSERT_EQ(query.buildMaskShadowCuller(culler, nothing, V(0, -2, 0), points, 2), Query::ERROR_OK);
    EXPECT_TRUE(culler.isAABBActive(V(-0.5f, 5, -0.5f), V(0.5f, 6, 0.5f)));    // above: its shadow falls on them
    EXPECT_FALSE(culler.isAABBActive(V(-0.5f, -6, -0.5f), V(0.5f, -5, 0.5f))); // below: shines away
    // The light goes straight down, so the sweep keeps x from 3 to 4, while the receivers end at x
    // = 1.
    EXPECT_FALSE(culler.isAABBActive(V(3, 5, 3), V(4, 6, 4)));                 // beside: misses
    EXPECT_TRUE(culler.isAABBActive(V(0.5f, 0.5f, 0.5f), V(2, 2, 2)));         // overlapping

    // The visible static objects receive too; the static query keeps the job's share.
    int visibleBuffer[] = {1};
    IndexList visibleObjects(visibleBuffer, 1, 1);
    Visibility farRoom(&visibleObjects, nullptr);
    // Without points the receivers come from the visible list alone, here the far room's object 1.
    ASSERT_EQ(query.buildMaskShadowCuller(culler, farRoom, V(0, -1, 0), nullptr, 0), Query::ERROR_OK);
    int casters[2];
    IndexList out(casters, 2);
    ASSERT_EQ(query.queryStaticShadowCasters(culler, out, nullptr, 0, 1), Query::ERROR_OK);
    EXPECT_EQ(out.getSize(), 1);
    // Object 1 is reported as a caster because its own box meets the receivers it forms. Object 0
    // is in the other room, and a vertical sweep does not bring it there.
    EXPECT_EQ(casters[0], 1);
    ASSERT_EQ(query.queryStaticShadowCasters(culler, out, nullptr, 0, 2), Query::ERROR_OK);
    // Object 1 falls to the other job, so job 0 has no caster. The list held one entry from the
    // previous call, so it must also have been emptied.
    EXPECT_EQ(out.getSize(), 0);

    // A zero direction builds nothing.
    EXPECT_EQ(query.buildMaskShadowCuller(culler, farRoom, V(0, 0, 0), points, 2), Query::ERROR_INVALID_ARGUMENT);
    // The culler had been built successfully for the far room, so this shows that a refused build
    // does not leave the old receivers in place.
    EXPECT_FALSE(culler.isAABBActive(V(4, 0, -1), V(6, 2, 1)));
}
} // namespace
