// Blend trees: each rule's edge cases, the freeform rules on random layouts
// against a brute-force evaluation over all pairs, the tree walk's leaves and
// duration, broken nodes, and the queries on a nested tree.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "Runtime/gaitrix/animation/BlendTree.h"

using namespace gaitrix::animation;
using gaitrix::memory::GaitrixAllocator;

namespace blendtreetest
{
// One function-local allocator serves the whole file, because a node is made in one place and
// released in another: Leaf creates it and the Tree destructor tears down the tree built from it
// with this same allocator.
GaitrixAllocator& TreeAllocator()
{
    static GaitrixAllocator s_Allocator(kMemTempAlloc);
    return s_Allocator;
}

const float kTreePi = 3.14159265f;

// Float parameters by identifier, in one layout and value array.
struct Parameters
{
    // The layout and the value array hold raw pointers into these two vectors, so neither vector
    // may grow once the constructor has taken its pointers.
    std::vector<gaitrix::ValueConstant> entries;
    std::vector<float> values;
    gaitrix::ValueArrayConstant layout;
    gaitrix::ValueArray array;
    BlendTreeInput input;

    // Gives the identifiers slots in the order listed. With {{10, a}, {11, b}}, identifier 11 gets
    // index 1 and its value sits at values[1].
    Parameters(std::vector<std::pair<UInt32, float>> named)
    {
        for (const auto& n : named)
        {
            gaitrix::ValueConstant c;
            c.m_ID = n.first;
            c.m_Type = gaitrix::kValueTypeFloat;
            // The index is the size before the push below, which is the slot this value is about
            // to take.
            c.m_Index = UInt32(values.size());
            entries.push_back(c);
            values.push_back(n.second);
        }
        // The pointers are taken after the loop because a push_back may move the vector's storage.
        // An empty list gives count 0 and null pointers, which is how a test asks for a parameter
        // that does not exist.
        layout.m_Count = UInt32(entries.size());
        layout.m_ValueArray = entries.empty() ? nullptr : entries.data();
        array.m_FloatCount = UInt32(values.size());
        array.m_FloatValues = values.empty() ? nullptr : values.data();
        input.m_ParameterLayout = &layout;
        input.m_ParameterValues = &array;
    }
    // A copy's input would still point at the layout and array of the object it was copied from.
    Parameters(const Parameters&) = delete;
};

// A tree made of nodes, evaluated with its own output and workspace.
struct Tree
{
    BlendTreeConstant* tree;
    BlendTreeOutput* output;
    BlendTreeWorkspace* workspace;
    // Empty unless a test fills it. Clip lengths come from here, so it has to be set before
    // Evaluate wherever the duration matters.
    AnimationSet set;

    // A node's position in the vector is its index in the tree, and the child lists of the nodes
    // refer to these positions. Output and workspace are sized by the same node count.
    explicit Tree(std::vector<BlendTreeNodeConstant*> nodes)
    {
        tree = CreateBlendTreeConstant(nodes.data(), UInt32(nodes.size()), TreeAllocator());
        output = CreateBlendTreeOutput(UInt32(nodes.size()), TreeAllocator());
        workspace = CreateBlendTreeWorkspace(UInt32(nodes.size()), TreeAllocator());
    }
    ~Tree()
    {
        DestroyBlendTreeWorkspace(workspace, TreeAllocator());
        DestroyBlendTreeOutput(output, TreeAllocator());
        DestroyBlendTreeConstant(tree, TreeAllocator());
    }
    // Two copies would destroy the same tree, output and workspace.
    Tree(const Tree&) = delete;

    // (clip, weight) of the listed leaves.
    std::vector<std::pair<UInt32, float>> Evaluate(const Parameters& parameters)
    {
        // The output is reused from call to call, so a test that looks at time scales or the
        // duration through t.output sees those of its latest Evaluate.
        EvaluateBlendTree(*tree, parameters.input, *output, *workspace, set, 0);
        std::vector<std::pair<UInt32, float>> leaves;
        // The list ends at the first entry without a clip, or at the capacity when it is full. The
        // capacity is tested first so that no entry past the end is read.
        for (UInt32 i = 0; i < output->m_LeafCapacity && output->m_Leaves[i].m_ClipID != kBlendTreeNone; ++i)
            leaves.push_back({output->m_Leaves[i].m_ClipID, output->m_Leaves[i].m_Weight});
        return leaves;
    }
};

// The duration is a factor on the clip's length: the duration test expects a leaf of 0.5 to play
// at time scale 2 and to count for half of its clip's stop time.
BlendTreeNodeConstant* Leaf(UInt32 clip, float duration = 1.0f)
{
    return CreateBlendTreeNodeConstant(clip, duration, false, 0.0f, TreeAllocator());
}

// Weighs one 2D node outside any tree. With keep set, the node passes to the caller, who must
// destroy it; this lets a test alter the node's precomputed data and call a rule directly.
std::vector<float> Weights2d(int rule, const std::vector<Vector2f>& positions, float x, float y, BlendTreeNodeConstant** keep = nullptr)
{
    std::vector<UInt32> children(positions.size());
    // Child indices start at 1, as if the node itself were at index 0 of a tree. This is also why
    // the workspace below has room for one node more than there are children.
    for (size_t i = 0; i < children.size(); ++i)
        children[i] = UInt32(i + 1);
    BlendTreeNodeConstant* node =
        CreateBlendTreeNodeConstant(1, 2, rule, UInt32(positions.size()), children.data(), positions.data(), TreeAllocator());
    BlendTreeWorkspace* workspace = CreateBlendTreeWorkspace(UInt32(positions.size()) + 1, TreeAllocator());
    // Starting at -1 makes a child that the rule does not write stand out from one weighted 0.
    std::vector<float> weights(positions.size(), -1.0f);
    GetWeights(*node, *workspace, weights.data(), x, y);
    DestroyBlendTreeWorkspace(workspace, TreeAllocator());
    if (keep != nullptr)
        *keep = node;
    else
        DestroyBlendTreeNodeConstant(node, TreeAllocator());
    return weights;
}

void ExpectWeights(const std::vector<float>& actual, const std::vector<float>& expected, float tolerance, const char* what)
{
    // A size mismatch leaves this helper before the loop could index past the shorter vector. It
    // does not end the calling test.
    ASSERT_EQ(actual.size(), expected.size()) << what;
    for (size_t i = 0; i < actual.size(); ++i)
        EXPECT_NEAR(actual[i], expected[i], tolerance) << what << " child " << i;
}

// Freeform weights over every pair, written from the rules' definitions.
std::vector<float> BruteForce(int rule, const std::vector<Vector2f>& p, float x, float y)
{
    // A child's weight is the smallest h over the other children, where h is 1 at the child and
    // falls to 0 at the other one. Cartesian with children at (0,0) and (1,0) and the point at
    // (0.25,0): child 0 gets 1 - 0.25 = 0.75, child 1 gets 1 - 0.75 = 0.25.
    const size_t n = p.size();
    std::vector<float> w(n);
    auto length = [](Vector2f v) { return std::sqrt(v.x * v.x + v.y * v.y); };
    auto origin = [](Vector2f v) { return v.x == 0 && v.y == 0; };
    auto angle = [&](Vector2f a, Vector2f b, float cross)
    {
        // The origin has no direction, and its length of 0 would be a divisor below.
        if (origin(a) || origin(b))
            return 0.0f;
        float c = (a.x * b.x + a.y * b.y) / (length(a) * length(b));
        // Rounding can push the cosine of parallel vectors just past 1, where acos returns NaN.
        c = std::fmin(std::fmax(c, -1.0f), 1.0f);
        return cross < 0 ? -std::acos(c) : std::acos(c);
    };
    const Vector2f P(x, y);
    std::vector<Vector2f> v(n);
    // Cartesian keeps the offset from the child to the point. The directional rule keeps the
    // signed angle from the child to the point and the difference of their lengths.
    for (size_t i = 0; i < n; ++i)
        v[i] =
            rule == 3 ? Vector2f(x - p[i].x, y - p[i].y) : Vector2f(angle(p[i], P, p[i].x * P.y - p[i].y * P.x), length(P) - length(p[i]));
    for (size_t i = 0; i < n; ++i)
    {
        // The directional start drops with whole radians of angle: 0.9 truncates to 0 and starts
        // at 1, while 1.2 truncates to 1 and starts at 1 - 1/pi, about 0.68.
        float weight = rule == 3 ? 1.0f : 1.0f - std::fabs(std::trunc(v[i].x)) / kTreePi;
        for (size_t k = 0; k < n && weight > 0; ++k)
        {
            if (k == i)
                continue;
            float h;
            if (rule == 3)
            {
                const Vector2f d(p[k].x - p[i].x, p[k].y - p[i].y);
                // The offset is projected on the line from child i to child k and divided by the
                // squared distance, so two children at the same place would divide by zero.
                h = 1.0f - (d.x * v[i].x + d.y * v[i].y) / (d.x * d.x + d.y * d.y);
            }
            else
            {
                // Length differences are scaled by the pair's mean length, which makes them
                // comparable with angles. At most one child of a pair may be at the origin, or
                // this divides by zero.
                const float inverse = 2.0f / (length(p[i]) + length(p[k]));
                Vector2f pv(angle(p[i], p[k], p[k].y * p[i].x - p[k].x * p[i].y), (length(p[k]) - length(p[i])) * inverse);
                Vector2f m(v[i].x, v[i].y * inverse);
                // An angle to or from the origin means nothing, so the centre cases borrow the
                // other child's angle to the point. With the point itself at the origin, the
                // pair's own angle stands in for the point's.
                if (origin(p[i]))
                    pv.x = v[k].x;
                else if (origin(p[k]))
                    pv.x = v[i].x;
                else if (pv.x == 0 || origin(P))
                    m.x = pv.x;
                h = 1.0f - (m.x * pv.x + m.y * pv.y) / (pv.x * pv.x + pv.y * pv.y);
            }
            weight = h <= 0 ? 0.0f : std::fmin(weight, h);
        }
        w[i] = weight;
    }
    float sum = 0;
    for (float f : w)
        sum += f;
    // When no child keeps a weight, the children share equally instead of dividing by a sum of 0.
    for (float& f : w)
        f = sum > 0 ? f / sum : 1.0f / float(n);
    return w;
}
} // namespace blendtreetest

using namespace blendtreetest;

// Between thresholds 0 and 1, x = 0.25 gives 0.75 and 0.25. Values outside, such as -5 and 7, put
// the full weight on the nearest end child.
TEST(BlendTree, OneDimensionalWeightsClampAndShareEqualThresholds)
{
    const float thresholds[2] = {0, 1};
    Blend1dDataConstant data;
    data.m_ChildCount = 2;
    data.m_ChildThresholdArray = const_cast<float*>(thresholds);
    struct Case
    {
        float x, w0, w1;
    } cases[] = {{0.25f, 0.75f, 0.25f}, {-5, 1, 0}, {7, 0, 1}, {0, 1, 0}, {1, 0, 1}};
    for (const Case& c : cases)
    {
        float w[2];
        GetWeights1d(data, w, c.x);
        EXPECT_FLOAT_EQ(w[0], c.w0) << c.x;
        EXPECT_FLOAT_EQ(w[1], c.w1) << c.x;
    }
    // Two equal thresholds at x: one child takes the weight, the sum stays 1.
    const float doubled[4] = {0, 0.5f, 0.5f, 1};
    Blend1dDataConstant twice;
    twice.m_ChildCount = 4;
    twice.m_ChildThresholdArray = const_cast<float*>(doubled);
    float w[4];
    // Interpolating between the two children at 0.5 would be 0 / 0. The expected result is that
    // the later of the two takes the full weight.
    GetWeights1d(twice, w, 0.5f);
    EXPECT_FLOAT_EQ(w[0] + w[1] + w[2] + w[3], 1.0f);
    EXPECT_EQ(w[1], 0.0f);
    EXPECT_EQ(w[2], 1.0f);
}

// At x = 2 the first child's term is 1 - 2 = -1 and is cut to 0, while the second child's is 1 + 1
// = 2 and is held at its start of 1.
TEST(BlendTree, CartesianBetweenTwoChildren)
{
    const std::vector<Vector2f> p = {{0, 0}, {1, 0}};
    ExpectWeights(Weights2d(kBlendFreeformCartesian, p, 0.25f, 0), {0.75f, 0.25f}, 1e-6f, "between");
    ExpectWeights(Weights2d(kBlendFreeformCartesian, p, 2, 0), {0, 1}, 1e-6f, "outside");
    ExpectWeights(Weights2d(kBlendFreeformCartesian, p, 1, 0), {0, 1}, 1e-6f, "on a child");
    ExpectWeights(Weights2d(kBlendFreeformCartesian, p, 0, 0), {1, 0}, 1e-6f, "on the other");

    // Stored terms that leave every weight 0 share the weight equally.
    BlendTreeNodeConstant* node = nullptr;
    Weights2d(kBlendFreeformCartesian, p, 0, 0, &node);
    Blend2dDataConstant& data = *node->m_Blend2dData;
    // The stored pair terms are overwritten in place, so the rule has to be called directly on
    // this data; Weights2d would build a new node with its own terms.
    for (UInt32 q = 0; q < data.m_ChildPairCount; ++q)
        data.m_ChildPairAvgMagInvArray[q] = 10.0f;
    float w[2];
    Vector2f vectors[2];
    SInt32 neighbours[2];
    GetWeightsFreeformCartesian(data, w, neighbours, vectors, 0.5f, 0);
    EXPECT_FLOAT_EQ(w[0], 0.5f);
    EXPECT_FLOAT_EQ(w[1], 0.5f);
    DestroyBlendTreeNodeConstant(node, TreeAllocator());
}

// Ring at (0.5, 0): the point lies halfway to child 0, which gets 0.5, and the other 0.5 is split
// over the four children at 0.125 each, giving 0.625 and three times 0.125. With a centre child,
// the remainder goes to the centre instead: (0.5, 0.25) leaves it 0.25.
TEST(BlendTree, SimpleDirectionalCases)
{
    const std::vector<Vector2f> ring = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}};
    ExpectWeights(Weights2d(kBlendSimpleDirectional, ring, 0.5f, 0), {0.625f, 0.125f, 0.125f, 0.125f}, 1e-6f, "ring");
    ExpectWeights(Weights2d(kBlendSimpleDirectional, ring, 0, 0), {0.25f, 0.25f, 0.25f, 0.25f}, 1e-6f, "origin without centre");
    const std::vector<Vector2f> centred = {{1, 0}, {0, 0}, {0, 1}};
    ExpectWeights(Weights2d(kBlendSimpleDirectional, centred, 0, 0), {0, 1, 0}, 1e-6f, "origin on the centre");
    ExpectWeights(Weights2d(kBlendSimpleDirectional, centred, 0.5f, 0.25f), {0.5f, 0.25f, 0.25f}, 1e-6f, "with centre");
    const std::vector<Vector2f> two = {{0, 0}, {1, 0}, {0, 0}};
    // Two children at the origin give no weight to anyone, not even a sum of 1. The tolerance of 0
    // asks for exact values here and for the single child.
    ExpectWeights(Weights2d(kBlendSimpleDirectional, two, 0.5f, 0.5f), {0, 0, 0}, 0, "two centres");
    ExpectWeights(Weights2d(kBlendSimpleDirectional, {{3, 3}}, 0.5f, 0.5f), {1}, 0, "one child");
}

// The children lie at 0.9 and -1.2 radians from the point's direction. Their starts of 1 and about
// 0.682 normalise to about 0.595 and 0.405.
TEST(BlendTree, FreeformDirectionalStartsFromTheAngle)
{
    // With no neighbours the weights are the starting weights, normalised.
    const std::vector<Vector2f> p = {{std::cos(0.9f), std::sin(0.9f)}, {std::cos(1.2f), -std::sin(1.2f)}};
    BlendTreeNodeConstant* node = nullptr;
    Weights2d(kBlendFreeformDirectional, p, 1, 0, &node);
    Blend2dDataConstant& data = *node->m_Blend2dData;
    // Emptying the lists takes away the pair terms that would otherwise lower the starting
    // weights.
    for (UInt32 i = 0; i < data.m_ChildNeighborListCount; ++i)
        data.m_ChildNeighborListArray[i].m_Count = 0;
    float w[2];
    Vector2f vectors[2];
    SInt32 neighbours[2];
    GetWeightsFreeformDirectional(data, w, neighbours, vectors, 1, 0);
    const float second = 1.0f - 1.0f / kTreePi;
    EXPECT_NEAR(w[0], 1.0f / (1.0f + second), 1e-5f);
    EXPECT_NEAR(w[1], second / (1.0f + second), 1e-5f);
    DestroyBlendTreeNodeConstant(node, TreeAllocator());
}

// The rule under test looks just at each child's neighbour list, while BruteForce goes over all
// the pairs. Equal weights show that the lists leave out no child that matters. The fixed seed
// keeps the generator's sequence the same from run to run.
TEST(BlendTree, FreeformNeighboursMatchAllPairsOnRandomLayouts)
{
    std::mt19937 random(77);
    std::uniform_real_distribution<float> coordinate(-2.0f, 2.0f);
    for (int layout = 0; layout < 16; ++layout)
    {
        const int rule = layout % 2 == 0 ? kBlendFreeformCartesian : kBlendFreeformDirectional;
        // Gives 5 to 12 children.
        std::vector<Vector2f> p(5 + random() % 8);
        for (Vector2f& v : p)
            v = Vector2f(coordinate(random), coordinate(random));
        if (rule == kBlendFreeformDirectional)
            p[0] = Vector2f(0, 0); // a centre child
        BlendTreeNodeConstant* node = nullptr;
        Weights2d(rule, p, 0, 0, &node);
        const Blend2dDataConstant& data = *node->m_Blend2dData;
        // Strictly rising neighbour indices also rule out duplicates.
        for (UInt32 i = 0; i < data.m_ChildNeighborListCount; ++i)
            for (UInt32 j = 1; j < data.m_ChildNeighborListArray[i].m_Count; ++j)
                EXPECT_LT(data.m_ChildNeighborListArray[i].m_NeighborArray[j - 1], data.m_ChildNeighborListArray[i].m_NeighborArray[j]);
        std::vector<float> w(p.size());
        std::vector<Vector2f> vectors(p.size());
        std::vector<SInt32> neighbours(p.size());
        for (int s = 0; s < 200; ++s)
        {
            const float x = coordinate(random), y = coordinate(random);
            if (rule == kBlendFreeformCartesian)
                GetWeightsFreeformCartesian(data, w.data(), neighbours.data(), vectors.data(), x, y);
            else
                GetWeightsFreeformDirectional(data, w.data(), neighbours.data(), vectors.data(), x, y);
            const std::vector<float> expected = BruteForce(rule, p, x, y);
            float sum = 0;
            for (size_t i = 0; i < p.size(); ++i)
            {
                sum += w[i];
                ASSERT_NEAR(w[i], expected[i], 1e-4f)
                    << "rule " << rule << " layout " << layout << " child " << i << " at " << x << ", " << y;
            }
            ASSERT_NEAR(sum, 1.0f, 1e-5f);
        }
        DestroyBlendTreeNodeConstant(node, TreeAllocator());
    }
}

// The normalised case of -1 and 2 expects 0 and 2: the divisor is the raw sum, -1 + 2 = 1, and the
// negative weight ends at 0. For 1 and 3 the sum is 4, giving 0.25 and 0.75, or the plain values
// without normalising.
TEST(BlendTree, DirectNodesReadOneParameterPerChild)
{
    const UInt32 children[2] = {1, 2};
    const UInt32 ids[2] = {10, 11};
    struct Case
    {
        float a, b, w0, w1;
        bool normalised;
    } cases[] = {{-1, 2, 0, 2, true}, {1, 3, 0.25f, 0.75f, true}, {1, 3, 1, 3, false}};
    for (const Case& c : cases)
    {
        Tree t({CreateBlendTreeNodeConstant(2, children, ids, c.normalised, TreeAllocator()), Leaf(100), Leaf(101)});
        Parameters parameters({{10, c.a}, {11, c.b}});
        const auto leaves = t.Evaluate(parameters);
        // A leaf of weight 0 is not listed, so a list of one entry means the first child was
        // dropped, and the last entry is then the second child's.
        const float w0 = leaves.size() == 2 ? leaves[0].second : 0.0f;
        const float w1 = leaves.empty() ? 0.0f : leaves.back().second;
        EXPECT_FLOAT_EQ(w0, c.w0) << c.a << " " << c.b;
        EXPECT_FLOAT_EQ(w1, c.w1) << c.a << " " << c.b;
    }
}

TEST(BlendTree, LeavesTimeScalesAndDuration)
{
    ClipMuscleConstant clips[3];
    clips[0].m_StopTime = 2.0f;
    clips[1].m_StopTime = 4.0f;
    clips[2].m_StopTime = 8.0f;
    AnimationSetClip entries[3];
    for (int i = 0; i < 3; ++i)
        entries[i].m_Clip = &clips[i];
    // Root 1d over three leaves at thresholds 0, 1, 2.
    const UInt32 children[3] = {1, 2, 3};
    const float thresholds[3] = {0, 1, 2};
    auto make = [&]()
    {
        return std::vector<BlendTreeNodeConstant*>{CreateBlendTreeNodeConstant(7, 3, children, thresholds, TreeAllocator()),
                                                   Leaf(100, 0.0f), Leaf(101, 0.5f), Leaf(102, 2.0f)};
    };
    Tree t(make());
    t.set.m_ClipCount = 3;
    t.set.m_ClipConstant = entries;
    // 1.5 lies midway between thresholds 1 and 2, so clips 101 and 102 weigh 0.5 each. The
    // duration is 0.5 * 4 * 0.5 + 0.5 * 8 * 2 = 9.
    Parameters atTwo({{7, 1.5f}});
    const auto leaves = t.Evaluate(atTwo);
    ASSERT_EQ(leaves.size(), 2u);
    // The leaf of weight 0 is not listed, yet the next leaves read their own clips.
    EXPECT_EQ(leaves[0].first, 101u);
    EXPECT_FLOAT_EQ(t.output->m_Leaves[0].m_TimeScale, 2.0f);
    EXPECT_FLOAT_EQ(t.output->m_Duration, 0.5f * 4 * 0.5f + 0.5f * 8 * 2);
    Parameters atZero({{7, 0.0f}});
    t.Evaluate(atZero);
    // The time scale is otherwise one over the leaf's duration; a duration of 0 falls back to 1.
    EXPECT_FLOAT_EQ(t.output->m_Leaves[0].m_TimeScale, 1.0f); // duration 0
    EXPECT_FLOAT_EQ(t.output->m_Duration, 0.0f);              // full weight on a leaf adding nothing

    // A missing parameter counts as 0; an unknown rule weights nothing.
    Parameters none({});
    const auto missing = t.Evaluate(none);
    ASSERT_EQ(missing.size(), 1u);
    EXPECT_EQ(missing[0].first, 100u);
    // This changes the tree itself, so it has to come after the evaluations that need the 1d rule.
    t.tree->m_NodeArray[0]->m_BlendType = 9;
    EXPECT_TRUE(t.Evaluate(atTwo).empty());
    EXPECT_FLOAT_EQ(t.output->m_Duration, 1.0f); // no leaf weighted
}

// Leaves are numbered in the order a depth-first walk meets them, which lets the identifiers be
// checked against i + 1. Node 2 is expanded to clips 2 and 3 before node 3 gives 4, 5 and 6.
TEST(BlendTree, QueriesOnANestedTree)
{
    // 0: 1d over 1, 2, 3; 1: leaf; 2: direct over 4, 5; 3: cartesian over 6, 7, 8.
    const UInt32 rootChildren[3] = {1, 2, 3};
    const float thresholds[3] = {0, 1, 2};
    const UInt32 directChildren[2] = {4, 5};
    const UInt32 directIds[2] = {21, kBlendTreeNone};
    const UInt32 cartesianChildren[3] = {6, 7, 8};
    const Vector2f positions[3] = {{0, 0}, {1, 0}, {0, 1}};
    Tree t({CreateBlendTreeNodeConstant(20, 3, rootChildren, thresholds, TreeAllocator()), Leaf(1),
            CreateBlendTreeNodeConstant(2, directChildren, directIds, false, TreeAllocator()),
            CreateBlendTreeNodeConstant(22, 20, kBlendFreeformCartesian, 3, cartesianChildren, positions, TreeAllocator()), Leaf(2),
            Leaf(3), Leaf(4), Leaf(5), Leaf(6)});
    EXPECT_EQ(GetLeafCount(*t.tree), 6u);
    UInt32 ids[6];
    FillLeafIDArray(*t.tree, ids);
    for (UInt32 i = 0; i < 6; ++i)
        EXPECT_EQ(ids[i], i + 1);
    // The root weights two neighbours at most: the direct node's 2 and the cartesian's 3.
    EXPECT_EQ(GetMaxBlendCount(*t.tree), 5u);
    // Starting at node 3 counts that subtree alone, and a cartesian node may weight all three of
    // its children at once. For the root, the neighbouring pairs come to 1 + 2 = 3 and 2 + 3 = 5.
    EXPECT_EQ(GetMaxBlendCount(*t.tree, 3), 3u);
    dynamic_array<int> values(kMemTempAlloc);
    GetAllBlendValue(t.tree, values);
    // Identifier 20 drives both the root and the cartesian node but is listed once, and the direct
    // child whose parameter is kBlendTreeNone adds nothing.
    ASSERT_EQ(values.size(), 3u);
    EXPECT_EQ(values[0], 20);
    EXPECT_EQ(values[1], 21);
    EXPECT_EQ(values[2], 22);
    BlendTreeConstant empty;
    EXPECT_EQ(GetMaxBlendCount(empty), 0u);
}
