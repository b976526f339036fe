// The skinning kernels, blend shapes and the skin record, each against an
// oracle written here from the skinning formulas in double precision.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "Runtime/Filters/Deformation/SkinMeshInfo.h"
#include "Runtime/Graphics/Mesh/BlendShapeData.h"
#include "Runtime/Graphics/Mesh/VertexData/SharedMeshData.h"

namespace
{
// A vertex: position at 0, normal at 12, tangent at 24, 8 more bytes that
// skinning must leave alone.
const int kStride = 48;
const int kNormalOffset = 12;
const int kTangentOffset = 24;
// Target buffers are filled with this byte before a kernel runs, so a byte that still holds it
// afterwards counts as unwritten.
const uint8_t kSentinel = 0xCD;

// A raw vertex buffer laid out with kStride. At does no bounds check and returns a float pointer,
// so its offset is in bytes and has to be a multiple of four: At(2, 12) points at byte 108, the
// normal of vertex 2.
struct Vertices
{
    std::vector<uint8_t> bytes;
    float* At(int vertex, int offset) { return reinterpret_cast<float*>(bytes.data() + vertex * kStride + offset); }
};

Vertices RandomVertices(int count, std::mt19937& random)
{
    std::uniform_real_distribution<float> value(-2.0f, 2.0f);
    Vertices v;
    v.bytes.resize(static_cast<size_t>(count) * kStride);
    // Ten floats cover position (3), normal (3) and tangent (4), bytes 0 to 39. The last 8 bytes
    // keep the zero from resize, which differs from kSentinel, so a kernel that copied them into
    // the target would be noticed.
    for (int i = 0; i < count; ++i)
        for (int k = 0; k < 10; ++k)
            v.At(i, 4 * k)[0] = value(random);
    return v;
}

Matrix4x4f RandomMatrix(std::mt19937& random)
{
    std::uniform_real_distribution<float> value(-1.5f, 1.5f);
    Matrix4x4f m;
    for (int i = 0; i < 16; ++i)
        m.m_Data[i] = value(random);
    // Matrices are stored by column, so elements 3, 7, 11 and 15 form the bottom row. Fixing it at
    // (0, 0, 0, 1) makes the matrix affine, which is what lets the oracle ignore that row.
    m.m_Data[3] = m.m_Data[7] = m.m_Data[11] = 0.0f;
    m.m_Data[15] = 1.0f;
    return m;
}

// The blended matrix of one vertex, element by element, in double.
struct DoubleMatrix
{
    // Starts at zero because Add accumulates; each vertex needs a fresh object. Weights are not
    // divided by their sum, so the result scales with whatever they add up to.
    double m[16] = {};
    void Add(const Matrix4x4f& b, double w)
    {
        for (int i = 0; i < 16; ++i)
            m[i] += w * b.m_Data[i];
    }
    // Applies the upper 3x3 part only: component r of column c is m[4 * c + r]. Translation is
    // left to the caller, so the same function serves positions, normals and tangents.
    void Rotate(const float* v, double* out) const
    {
        for (int r = 0; r < 3; ++r)
            out[r] = m[r] * v[0] + m[4 + r] * v[1] + m[8 + r] * v[2];
    }
};

void ExpectNear3(const double* want, const float* got, const char* what, int vertex)
{
    // The tolerance grows with the expected value: 1e-4 around zero, 1e-3 for an expected 9. The
    // sum is taken in double here and compared with a float result.
    for (int k = 0; k < 3; ++k)
        EXPECT_NEAR(want[k], got[k], 1e-4 * (1.0 + std::fabs(want[k]))) << what << " of vertex " << vertex << " component " << k;
}

// The ASSERT inside returns from this helper alone: one failure is reported per range, at its
// first changed byte, and the calling test goes on with its next check.
void ExpectUntouched(Vertices& v, int vertex, int offset, int size, const char* what)
{
    for (int b = 0; b < size; ++b)
        ASSERT_EQ(kSentinel, v.bytes[vertex * kStride + offset + b]) << what << " of vertex " << vertex << " byte " << b;
}

struct KernelCase
{
    int bones;
    bool normals;
    bool tangents;
};

class SkinKernelTest : public ::testing::TestWithParam<KernelCase>
{
};

TEST_P(SkinKernelTest, MatchesTheDoubleOracleAndWritesOnlyItsChannels)
{
    const KernelCase c = GetParam();
    // The flags add 0 to 3 and the bone count a multiple of 4, so each case draws its own
    // repeatable data. Four bones with tangents alone give 1234 + 16 + 0 + 1 = 1251.
    std::mt19937 random(1234 + c.bones * 4 + c.normals * 2 + c.tangents);
    // An odd count, so code that handles vertices in groups of 2, 4 or 8 is left with a remainder:
    // 37 is nine groups of four and one more.
    const int kVertices = 37;
    const int kBones = 5;
    Vertices source = RandomVertices(kVertices, random);
    std::vector<Matrix4x4f> matrices;
    for (int i = 0; i < kBones; ++i)
        matrices.push_back(RandomMatrix(random));

    // Influences in each of the three layouts, with weights that do not sum
    // to 1 (they are used as stored).
    std::uniform_real_distribution<float> weight(0.0f, 0.7f);
    // Both ends of this distribution are inclusive; without the - 1 an index could equal kBones
    // and point past the matrix array.
    std::uniform_int_distribution<int> bone(0, kBones - 1);
    std::vector<int32_t> one(kVertices);
    std::vector<TwoBoneInfluence> two(kVertices);
    std::vector<BoneInfluence> four(kVertices);
    for (int i = 0; i < kVertices; ++i)
    {
        one[i] = bone(random);
        // Braced initialisers are evaluated left to right, so the draws from the generator happen
        // in a fixed order.
        two[i] = TwoBoneInfluence{{weight(random), weight(random)}, {bone(random), bone(random)}};
        four[i] = BoneInfluence{{weight(random), weight(random), weight(random), weight(random)},
                                {bone(random), bone(random), bone(random), bone(random)}};
    }
    Vertices target;
    target.bytes.assign(source.bytes.size(), kSentinel);

    SkinMeshInfo info;
    info.bonesPerVertex = c.bones;
    // The pointer is untyped, so bonesPerVertex alone tells the kernel how to read it. The two
    // must agree: a bare index for one bone, weights plus indices for two and four.
    info.influences = c.bones == 1 ? static_cast<const void*>(one.data())
                                   : (c.bones == 2 ? static_cast<const void*>(two.data()) : static_cast<const void*>(four.data()));
    info.matrixCount = kBones;
    info.skinMatrices = matrices.data();
    info.source = source.bytes.data();
    info.target = target.bytes.data();
    info.sourceStride = info.targetStride = kStride;
    // Both offsets are set in every case, even when the channel is off, so it is the two flags
    // below that decide what gets written.
    info.normalByteOffset = kNormalOffset;
    info.tangentByteOffset = kTangentOffset;
    info.deformNormals = c.normals;
    info.deformTangents = c.tangents;
    info.vertexCount = kVertices;
    DeformSkinnedMesh(info);

    // Tangents are expected only together with normals. For the case {4, false, true} this is
    // false, and the tangent bytes must still be the sentinel.
    const bool writesTangents = c.normals && c.tangents;
    for (int i = 0; i < kVertices; ++i)
    {
        DoubleMatrix m;
        // The one-bone layout carries no weight, so the matrix counts in full.
        if (c.bones == 1)
            m.Add(matrices[one[i]], 1.0);
        else if (c.bones == 2)
            for (int k = 0; k < 2; ++k)
                m.Add(matrices[two[i].boneIndex[k]], two[i].weight[k]);
        else
            for (int k = 0; k < 4; ++k)
                m.Add(matrices[four[i].boneIndex[k]], four[i].weight[k]);
        double want[3];
        m.Rotate(source.At(i, 0), want);
        // Elements 12 to 14 hold the translation, already blended with the same weights as the
        // rest. Only positions receive it.
        for (int k = 0; k < 3; ++k)
            want[k] += m.m[12 + k];
        ExpectNear3(want, target.At(i, 0), "position", i);
        if (c.normals)
        {
            // Normals go through the same blended 3x3 part as positions, with no inverse transpose
            // and no rescaling to unit length. The tangent below follows the same rule.
            m.Rotate(source.At(i, kNormalOffset), want);
            ExpectNear3(want, target.At(i, kNormalOffset), "normal", i);
        }
        else
        {
            ExpectUntouched(target, i, kNormalOffset, 12, "normal");
        }
        if (writesTangents)
        {
            m.Rotate(source.At(i, kTangentOffset), want);
            ExpectNear3(want, target.At(i, kTangentOffset), "tangent", i);
            // Compared exactly, unlike the other components: w has to come through as a plain
            // copy, untouched by matrix or weights.
            EXPECT_EQ(source.At(i, kTangentOffset)[3], target.At(i, kTangentOffset)[3]) << "tangent w of vertex " << i;
        }
        else
        {
            ExpectUntouched(target, i, kTangentOffset, 16, "tangent");
        }
        ExpectUntouched(target, i, 40, 8, "trailing bytes");
    }
}

// Three bone counts times three channel sets give the nine kernels; the tenth entry checks which
// of them a tangent flag without normals selects.
INSTANTIATE_TEST_SUITE_P(AllNineKernels, SkinKernelTest,
                         ::testing::Values(KernelCase{1, true, true}, KernelCase{2, true, true}, KernelCase{4, true, true},
                                           KernelCase{1, true, false}, KernelCase{2, true, false}, KernelCase{4, true, false},
                                           KernelCase{1, false, false}, KernelCase{2, false, false}, KernelCase{4, false, false},
                                           // Tangents without normals: positions only.
                                           KernelCase{4, false, true}));

// One vertex at (2, 4, 6) with four bones of translation (10, 20, 30), all
// weights 0.125: half the blended transform, nothing normalised.
TEST(SkinKernel, WeightsSummingToHalfGiveHalfTheTransform)
{
    Matrix4x4f bone;
    bone.SetIdentity();
    bone.SetPosition(Vector3f(10, 20, 30));
    // All four slots name bone 0, so a repeated bone has to add up: 4 * 0.125 = 0.5.
    const BoneInfluence influence{{0.125f, 0.125f, 0.125f, 0.125f}, {0, 0, 0, 0}};
    float source[3] = {2, 4, 6};
    float target[3] = {};
    SkinMeshInfo info;
    info.bonesPerVertex = 4;
    info.influences = &influence;
    info.matrixCount = 1;
    info.skinMatrices = &bone;
    info.source = reinterpret_cast<uint8_t*>(source);
    info.target = reinterpret_cast<uint8_t*>(target);
    info.sourceStride = info.targetStride = 12;
    info.vertexCount = 1;
    DeformSkinnedMesh(info);
    // The blended matrix has 0.5 on its diagonal and (5, 10, 15) as translation, so x is 0.5 * 2 +
    // 5 = 6, y is 2 + 10 = 12 and z is 3 + 15 = 18. Weights normalised to 1 would give 12, 24 and
    // 36.
    EXPECT_FLOAT_EQ(6.0f, target[0]);
    EXPECT_FLOAT_EQ(12.0f, target[1]);
    EXPECT_FLOAT_EQ(18.0f, target[2]);
}

TEST(SkinKernel, OtherBoneCountsWriteNothing)
{
    Matrix4x4f bone;
    bone.SetIdentity();
    const BoneInfluence influence{{1, 0, 0, 0}, {0, 0, 0, 0}};
    for (int bones : {0, 3, 5, -1})
    {
        float source[3] = {1, 2, 3};
        uint8_t target[12];
        std::memset(target, kSentinel, sizeof(target));
        SkinMeshInfo info;
        info.bonesPerVertex = bones;
        info.influences = &influence;
        // With a matrix count set, a bone count of 0 must write nothing. The plain copy tests
        // below leave this field alone and do expect a written target.
        info.matrixCount = 1;
        info.skinMatrices = &bone;
        info.source = reinterpret_cast<uint8_t*>(source);
        info.target = target;
        info.sourceStride = info.targetStride = 12;
        info.vertexCount = 1;
        DeformSkinnedMesh(info);
        for (uint8_t b : target)
            ASSERT_EQ(kSentinel, b) << "bones per vertex " << bones;
    }
}

// ---------------------------------------------------------------------------
// Blend shapes

// One channel of `fullWeights.size()` frames; frame k moves vertex 1 by
// (k + 1) on x, its normal by (0, k + 1, 0) and its tangent by (0, 0, k + 1).
BlendShapeData OneChannel(const std::vector<float>& fullWeights, uint32_t vertexIndex = 1)
{
    BlendShapeData data;
    for (size_t k = 0; k < fullWeights.size(); ++k)
    {
        const float d = static_cast<float>(k + 1);
        BlendShape shape;
        // Read before the push_back below, so it is the index of the delta about to be added. For
        // frames {50, 100} the shapes start at 0 and 1, with one delta each.
        shape.firstVertex = static_cast<uint32_t>(data.vertices.size());
        shape.vertexCount = 1;
        shape.hasNormals = shape.hasTangents = true;
        data.vertices.push_back(BlendShapeVertex{Vector3f(d, 0, 0), Vector3f(0, d, 0), Vector3f(0, 0, d), vertexIndex});
        data.shapes.push_back(shape);
        // Runs parallel to shapes: entry k is the weight at which frame k applies in full.
        data.fullWeights.push_back(fullWeights[k]);
    }
    BlendShapeChannel channel;
    channel.frameIndex = 0;
    channel.frameCount = static_cast<int32_t>(fullWeights.size());
    data.channels.push_back(channel);
    return data;
}

// Blends three zeroed vertices with one channel at `weight`; the x offset
// of vertex 1.
struct Blended
{
    Vertices out;
    float x() { return out.At(1, 0)[0]; }
};

Blended Blend(const BlendShapeData& data, std::vector<float> weights, int matrixCount = 0)
{
    Vertices source;
    // With an all-zero source, whatever lands in the target's position, normal and tangent is the
    // blended delta itself.
    source.bytes.assign(3 * kStride, 0);
    Blended result;
    result.out.bytes.assign(3 * kStride, kSentinel);
    Matrix4x4f identity;
    identity.SetIdentity();
    const int32_t bones[3] = {0, 0, 0};
    SkinMeshInfo info;
    info.source = source.bytes.data();
    info.target = result.out.bytes.data();
    info.sourceStride = info.targetStride = kStride;
    info.normalByteOffset = kNormalOffset;
    info.tangentByteOffset = kTangentOffset;
    info.deformNormals = info.deformTangents = true;
    info.vertexCount = 3;
    info.shapeWeights = weights.data();
    info.shapeWeightCount = static_cast<int32_t>(weights.size());
    info.shapeData = &data;
    // Used as a switch, not as a count: a nonzero value adds one identity bone per vertex, so the
    // result goes through skinning without changing the numbers.
    if (matrixCount != 0)
    {
        info.bonesPerVertex = 1;
        info.influences = bones;
        info.matrixCount = 1;
        info.skinMatrices = &identity;
    }
    // The record points at locals and at the weights parameter. That works because the target is
    // complete when the call returns, before they go out of scope.
    DeformSkinnedMesh(info);
    return result;
}

TEST(BlendShapes, FramesInterpolateAndClamp)
{
    struct Case
    {
        std::vector<float> frames;
        float weight;
        float x; // frame k adds (k + 1) on x
    };
    // Below the first frame the delta scales from zero: 25 / 50 = 0.5 of frame 0. Between frames
    // both contribute: 75 is halfway from 50 to 100, giving 0.5 * 1 + 0.5 * 2 = 1.5. The last case
    // shows that a weight as small as 0.00011 must still move the vertex, as the 1e-6 tolerance
    // would not hide its loss.
    const Case cases[] = {
        {{100}, 50, 0.5f},  // half of the single frame
        {{100}, 250, 1.0f}, // clamped to the full frame, never 2.5x
        {{50, 100}, 25, 0.5f},  {{50, 100}, 75, 0.5f * 1 + 0.5f * 2},
        {{50, 100}, 100, 2.0f}, {{50, 100}, 150, 2.0f}, // the lower frame's weight is negative and skipped
        {{100}, 0.0001f, 0.0f}, {{1}, 0.00011f, 0.00011f},
    };
    for (const Case& c : cases)
    {
        const BlendShapeData data = OneChannel(c.frames);
        Blended result = Blend(data, {c.weight});
        EXPECT_NEAR(c.x, result.x(), 1e-6) << "frames " << c.frames.size() << " weight " << c.weight;
    }
}

TEST(BlendShapes, NormalsAndTangentsTakeTheirDeltasAndTheRestIsTheSource)
{
    const BlendShapeData data = OneChannel({100});
    for (int bones : {0, 1})
    {
        // Weight 50 of 100 takes half of the unit deltas, normal y and tangent z. Both paths
        // expect exactly 0.5, so neither rescales the vectors to unit length.
        Blended result = Blend(data, {50}, bones);
        EXPECT_FLOAT_EQ(0.5f, result.out.At(1, kNormalOffset)[1]);
        EXPECT_FLOAT_EQ(0.5f, result.out.At(1, kTangentOffset)[2]);
        // The other vertices are the source (zero); with bones the trailing
        // bytes keep the destination's, without them the whole vertex is copied.
        EXPECT_FLOAT_EQ(0.0f, result.out.At(0, 0)[0]);
        EXPECT_FLOAT_EQ(0.0f, result.out.At(2, kNormalOffset)[1]);
        // Byte 40 is the first trailing byte of vertex 0: zero if it came from the source, the
        // sentinel if it was left alone.
        EXPECT_EQ(bones == 0 ? 0 : kSentinel, result.out.bytes[40]);
    }
}

TEST(BlendShapes, NoBonesNoShapesNoScaleIsAByteCopy)
{
    std::mt19937 random(7);
    Vertices source = RandomVertices(9, random);
    std::vector<uint8_t> target(source.bytes.size(), kSentinel);
    SkinMeshInfo info;
    info.source = source.bytes.data();
    info.target = target.data();
    info.sourceStride = info.targetStride = kStride;
    info.vertexCount = 9;
    DeformSkinnedMesh(info);
    // Compares whole vertices, including normals, tangents and trailing bytes, although no channel
    // flag or offset was set.
    EXPECT_EQ(source.bytes, target);

    // With the one scale matrix of a cloth renderer: positions scaled, the
    // rest copied.
    Matrix4x4f scale;
    scale.SetIdentity();
    scale.m_Data[0] = 2;
    scale.m_Data[5] = 3;
    scale.m_Data[10] = 4;
    scale.m_Data[12] = 100; // translation is not applied
    // No matrix count is set, so the pointer is taken as a scale and not as a bone. The second
    // call reuses the same target; its positions come from the source again, so nothing
    // accumulates.
    info.skinMatrices = &scale;
    DeformSkinnedMesh(info);
    // This copies the target, so it has to follow the second call to see the scaled positions.
    Vertices out{target};
    EXPECT_FLOAT_EQ(2 * source.At(4, 0)[0], out.At(4, 0)[0]);
    EXPECT_FLOAT_EQ(3 * source.At(4, 0)[1], out.At(4, 0)[1]);
    EXPECT_FLOAT_EQ(4 * source.At(4, 0)[2], out.At(4, 0)[2]);
    EXPECT_EQ(0, std::memcmp(source.bytes.data() + 4 * kStride + 12, target.data() + 4 * kStride + 12, kStride - 12));
}

// A mesh without vertices has an empty (null) vertex block; one whose bytes
// are missing has none either. Neither is read, and the target keeps its bytes.
TEST(BlendShapes, AMeshWithoutVertexBytesLeavesTheTarget)
{
    Matrix4x4f scale;
    scale.SetIdentity();
    scale.m_Data[0] = 2;
    // Covers four combinations, as the plain copy and the scaled copy each have to cope with a
    // null source. With 3 vertices the target has room for them, so a stray write would show up in
    // the comparison.
    for (int vertices : {0, 3})
        for (Matrix4x4f* matrices : {static_cast<Matrix4x4f*>(nullptr), &scale})
        {
            SCOPED_TRACE(testing::Message() << vertices << " vertices, scale " << (matrices != nullptr));
            std::vector<uint8_t> target(3 * kStride, kSentinel);
            SkinMeshInfo info;
            info.source = nullptr;
            info.target = target.data();
            info.sourceStride = info.targetStride = kStride;
            info.vertexCount = vertices;
            info.skinMatrices = matrices;
            DeformSkinnedMesh(info);
            EXPECT_EQ(std::vector<uint8_t>(3 * kStride, kSentinel), target);
        }
}

// ---------------------------------------------------------------------------
// The record

TEST(SkinMeshInfoBlock, OneAlignedZeroedBlock)
{
    struct Case
    {
        int matrices, weights;
        bool hasMatrices, hasWeights;
    };
    // Asking for neither matrices nor weights still reserves one matrix, while asking for weights
    // alone reserves none. The first case is why the loop below checks at least one matrix.
    for (const Case c : {Case{0, 0, true, false}, Case{3, 0, true, false}, Case{0, 2, false, true}, Case{5, 7, true, true}})
    {
        SkinMeshInfo* info = SkinMeshInfo::Allocate(c.matrices, c.weights);
        EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(info) % 64);
        EXPECT_EQ(c.hasMatrices, info->skinMatrices != nullptr);
        EXPECT_EQ(c.hasWeights, info->shapeWeights != nullptr);
        if (info->skinMatrices != nullptr)
        {
            EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(info->skinMatrices) % 64);
            // The matrices must start beyond the record itself; info + 1 is the first address
            // after it.
            EXPECT_GE(reinterpret_cast<uint8_t*>(info->skinMatrices), reinterpret_cast<uint8_t*>(info + 1));
            // Every reserved matrix is writable and zeroed.
            for (int m = 0; m < std::max(1, c.matrices); ++m)
                for (float f : info->skinMatrices[m].m_Data)
                    ASSERT_EQ(0.0f, f);
        }
        // Where no weights were requested the count is 0, so the null pointer is not read.
        for (int w = 0; w < c.weights; ++w)
            EXPECT_EQ(0.0f, info->shapeWeights[w]);
        EXPECT_EQ(nullptr, info->target);
        EXPECT_EQ(0, info->matrixCount);
        SkinMeshInfo::Deallocate(info);
    }
    // Null is accepted, so a caller may free a record it never obtained.
    SkinMeshInfo::Deallocate(nullptr);
}

// The job writes to jobOutput when the device mapped one, nothing when it
// did not, and in both cases frees the record and drops the mesh reference.
TEST(SkinMeshInfoBlock, JobWritesToItsOutputAndDropsItsMeshReference)
{
    SharedMeshData* shared = ORVIK_NEW(SharedMeshData, kMemVertexData)(kMemDefault);
    const float source[3] = {1, 2, 3};
    for (bool mapped : {true, false})
    {
        float output[3] = {0, 0, 0};
        // With no counts given, the block holds one zeroed matrix. Left in place it would act as a
        // scale of zero, turning the expected 2 into 0, which is why the pointer is cleared below.
        SkinMeshInfo* info = SkinMeshInfo::Allocate(0, 0);
        info->jobOutput = mapped ? output : nullptr;
        info->source = reinterpret_cast<const uint8_t*>(source);
        info->sourceStride = info->targetStride = 12;
        info->vertexCount = 1;
        // A plain copy: no scale matrix (the preparation clears the reserved one).
        info->skinMatrices = nullptr;
        // Gives the job a reference of its own to drop: the count goes from 1 to 2 here and back
        // to 1 in the job, leaving the mesh data alive for the next pass.
        shared->AddRef();
        info->meshDataRef = shared;
        // The job frees the record, so info must not be used after this call and needs no
        // Deallocate here.
        DeformSkinnedMeshJob(info);
        EXPECT_EQ(1, shared->GetRefCount());
        // Element 1 is the source's y, 2 when copied. In the unmapped pass the job has no pointer
        // to output, which stays at its initial 0.
        EXPECT_EQ(mapped ? 2.0f : 0.0f, output[1]);
    }
    // Drops the reference held since creation, the last one, under the same memory label the
    // object was created with.
    shared->Release(kMemVertexData);
}
} // namespace
