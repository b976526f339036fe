// Light probes: the walk and the outer cells against independent oracles
// (barycentric coordinates in double precision, Eigen's polynomial solver)
// over a qhull tetrahedralization, the walk's edge cases on small hand-made
// cells, the blending of probe lighting, the stored form, the probe-set
// bookkeeping, the data checks on load and the geometry helpers.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include <Eigen/Core>
#include <unsupported/Eigen/Polynomials>

#include "Runtime/Camera/LightProbeUtils.h"
#include "Runtime/Camera/LightProbes.h"
#include "Runtime/Graphics/Image/TextureFormat.h"
#include "Runtime/Shaders/ShaderState/ShaderSystem.h"
#include "Runtime/Utilities/SpookyV2.h"
#include "Testing/LogCapture.h"
#include "Testing/SceneTestSupport.h"
#include "Testing/TransferTestSupport.h"
#include "Tools/LightProbeWriter/LightProbeWriter.h"
#include "Testing/SettingsTestSupport.h"

namespace
{
// Does nothing once the class is known, so the fixture can call it before each test.
void RegisterLightProbes()
{
    if (Object::ClassIDToRTTI(CLASS_LightProbes) == nullptr)
        LightProbes::RegisterClass();
}

// Random probes in a ball of radius 10, tetrahedralized.
LightProbes::LightProbeData RandomProbeData(int count, unsigned seed)
{
    // The seed fixes the sequence, so a failure comes back on the next run.
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    std::vector<Vector3f> positions;
    while (static_cast<int>(positions.size()) < count)
    {
        const Vector3f p(unit(random), unit(random), unit(random));
        // Points are drawn from a cube and those outside the unit ball thrown away, which keeps
        // the density even; the rest are scaled to radius 10. Tests count on no probe lying
        // farther out than that.
        if (SqrMagnitude(p) <= 1.0f)
            positions.push_back(p * 10.0f);
    }
    LightProbes::LightProbeData data;
    std::string error;
    EXPECT_TRUE(LightProbeWriter::Build(positions.data(), count, data, error)) << error;
    return data;
}

// A point's barycentric coordinates in an inner cell, in double precision;
// the cell's matrix is inverted once, for all the points asked about.
struct DoubleBarycentric
{
    // Solves p - c3 = w0 (c0 - c3) + w1 (c1 - c3) + w2 (c2 - c3), with the three edges as the
    // columns of m. The cell must be an inner one: an outer cell has a negative fourth index,
    // which would read before the positions.
    DoubleBarycentric(const LightProbes::LightProbeData& data, const Tetrahedron& cell)
    {
        const Vector3f* c[4];
        for (int i = 0; i < 4; ++i)
            c[i] = &data.m_Positions[cell.indices[i]];
        Eigen::Matrix3d m;
        // The first operand is widened before the subtraction, so the difference of two floats is
        // taken in double and loses nothing to float rounding.
        for (int i = 0; i < 3; ++i)
            m.col(i) = Eigen::Vector3d(double(c[i]->x) - c[3]->x, double(c[i]->y) - c[3]->y, double(c[i]->z) - c[3]->z);
        inverse = m.inverse();
        last = *c[3];
    }
    void Weights(const Vector3f& p, double out[4]) const
    {
        const Eigen::Vector3d w = inverse * Eigen::Vector3d(double(p.x) - last.x, double(p.y) - last.y, double(p.z) - last.z);
        // The four weights sum to 1, so the last follows from the other three and needs no row of
        // its own.
        out[0] = w[0], out[1] = w[1], out[2] = w[2], out[3] = 1.0 - w[0] - w[1] - w[2];
    }
    Eigen::Matrix3d inverse;
    Vector3f last;
};

// Finds the inner cell that holds a point in double precision by trying
// every cell.
struct InnerCellsByBruteForce
{
    // Keeps each inner cell's index in the full array beside its inverse, as skipping the outer
    // cells would otherwise lose it.
    explicit InnerCellsByBruteForce(const LightProbes::LightProbeData& data)
    {
        const dynamic_array<Tetrahedron>& cells = data.m_Tetrahedralization.m_Tetrahedra;
        for (size_t i = 0; i < cells.size(); ++i)
        {
            if (!cells[i].IsOuter())
                inner.push_back({static_cast<int>(i), DoubleBarycentric(data, cells[i])});
        }
    }
    // The cell's index, or -1.
    int Find(const Vector3f& p) const
    {
        for (const Cell& cell : inner)
        {
            double w[4];
            cell.barycentric.Weights(p, w);
            // The margin turns down points on or very near a face, where rounding could favour
            // either neighbour. A result of -1 therefore means "not clearly inside a cell", not
            // strictly "outside the hull".
            if (w[0] >= 1e-4 && w[1] >= 1e-4 && w[2] >= 1e-4 && w[3] >= 1e-4)
                return cell.index;
        }
        return -1;
    }
    struct Cell
    {
        int index;
        DoubleBarycentric barycentric;
    };
    std::vector<Cell> inner;
};

// Brute force serves only to pick points that are inside the hull. The walk's answer is then
// checked by itself: weights computed in double for the cell it returned must match its own, and
// none may be negative.
TEST(LightProbeInterpolation, InsideTheHullTheWalkEndsInTheCellHoldingThePointWithItsBarycentricWeights)
{
    const LightProbes::LightProbeData data = RandomProbeData(150, 1);
    const int cells = static_cast<int>(data.m_Tetrahedralization.m_Tetrahedra.size());
    ASSERT_GT(cells, 300);
    std::mt19937 random(2);
    // The corners of this cube are about 12.1 from the origin, beyond the ball of radius 10, so
    // some points miss the hull and have to be skipped.
    std::uniform_real_distribution<float> unit(-7.0f, 7.0f);
    // The range runs five past either end, so starts that name no cell are tried too.
    std::uniform_int_distribution<int> start(-5, cells + 5);
    const InnerCellsByBruteForce bruteForce(data);
    int tested = 0;
    // Only accepted points are counted, so the test makes 2000 real queries however many are
    // skipped.
    while (tested < 2000)
    {
        const Vector3f p(unit(random), unit(random), unit(random));
        if (bruteForce.Find(p) < 0)
            continue;
        ++tested;
        int cell = start(random);
        Vector4f weights;
        float t = 0.0f;
        int steps = 0;
        // The cell is read as the start of the walk and overwritten with the cell it ended in.
        data.GetLightProbeInterpolationWeights(p, cell, weights, t, steps);
        ASSERT_GE(cell, 0);
        ASSERT_LT(cell, cells);
        const Tetrahedron& found = data.m_Tetrahedralization.m_Tetrahedra[cell];
        ASSERT_FALSE(found.IsOuter()) << tested;
        // More steps than there are cells would mean that the walk went round in a circle.
        EXPECT_LE(steps, cells);
        const float w[4] = {weights.x, weights.y, weights.z, weights.w};
        double expected[4];
        DoubleBarycentric(data, found).Weights(p, expected);
        for (int i = 0; i < 4; ++i)
        {
            // A little slack below zero allows for float rounding at a face; the comparison with
            // the double result bounds the error from both sides.
            ASSERT_GE(w[i], -1e-5f) << tested;
            ASSERT_NEAR(expected[i], w[i], 1e-4) << tested << " corner " << i;
        }
    }
}

// The cell lives outside the loop, so each query starts where the last one ended, as a renderer
// does with its stored cell.
TEST(LightProbeInterpolation, ASlowlyMovingPointWithItsCachedCellTakesAtMostTwoStepsOnAverage)
{
    const LightProbes::LightProbeData data = RandomProbeData(150, 3);
    int cell = -1;
    long totalSteps = 0;
    const int queries = 5000;
    for (int i = 0; i < queries; ++i)
    {
        // A circle of radius 5 travelled in 5000 small moves.
        const float angle = 6.2831853f * i / queries;
        // The circle stays about 5.1 from the origin (the root of 25 + 1), well within the ball.
        // One move is about 6.28 * 5 / 5000 = 0.006 long, so most moves stay in the same cell.
        const Vector3f p(5.0f * std::cos(angle), 5.0f * std::sin(angle), 1.0f);
        Vector4f weights;
        float t;
        int steps;
        data.GetLightProbeInterpolationWeights(p, cell, weights, t, steps);
        // The first query has no cached cell and walks from the start cell, so it is left out of
        // the average, which divides by 4999.
        if (i > 0)
            totalSteps += steps;
        ASSERT_TRUE(weights.x >= -1e-5f && weights.y >= -1e-5f && weights.z >= -1e-5f && weights.w >= -1e-5f) << i;
    }
    EXPECT_LE(static_cast<double>(totalSteps) / (queries - 1), 2.0);
}

TEST(LightProbeInterpolation, OutsideTheHullTheWalkEndsInAnOuterCellOnTheSweptTriangleAtARootOfItsCubic)
{
    const LightProbes::LightProbeData data = RandomProbeData(80, 4);
    const dynamic_array<Tetrahedron>& cells = data.m_Tetrahedralization.m_Tetrahedra;
    std::mt19937 random(5);
    std::normal_distribution<float> normal(0.0f, 1.0f);
    // The probes lie within 10 of the origin, so a point at 11 or more is outside their hull for
    // certain.
    std::uniform_real_distribution<float> distance(11.0f, 16.0f);
    int cubics = 0;
    for (int i = 0; i < 2000; ++i)
    {
        Vector3f direction(normal(random), normal(random), normal(random));
        // Dividing by the length keeps the direction and sets the distance exactly; normally
        // distributed components favour no direction.
        const Vector3f p = direction * (distance(random) / Magnitude(direction));
        int cell = 0;
        Vector4f weights;
        float t = 0.0f;
        int steps;
        data.GetLightProbeInterpolationWeights(p, cell, weights, t, steps);
        ASSERT_GE(cell, 0);
        ASSERT_LT(cell, static_cast<int>(cells.size()));
        const Tetrahedron& outer = cells[cell];
        ASSERT_TRUE(outer.IsOuter()) << i;
        // An outer cell has three probes, so its fourth weight is 0 for a point beyond the face.
        EXPECT_EQ(0.0f, weights.w);
        EXPECT_TRUE(weights.x >= -1e-5f && weights.y >= -1e-5f && weights.z >= -1e-5f) << i;

        // t is a real root of the cell's polynomial as Eigen finds it.
        ASSERT_EQ(-1, outer.indices[3]);
        ++cubics;
        const Matrix3x4f& m = outer.matrix;
        double row[3];
        // The cell's matrix times (p, 1) gives the a, b and c of t^3 + a t^2 + b t + c. It is
        // recomputed in double, so the oracle shares only the stored matrix with the code under
        // test.
        for (int r = 0; r < 3; ++r)
            row[r] = double(m.Get(r, 0)) * p.x + double(m.Get(r, 1)) * p.y + double(m.Get(r, 2)) * p.z + m.Get(r, 3);
        // Eigen takes coefficients from the constant term upwards, so the rows go in reverse, with
        // the leading 1 last.
        Eigen::Vector4d coefficients(row[2], row[1], row[0], 1.0);
        Eigen::PolynomialSolver<double, 3> solver;
        solver.compute(coefficients);
        std::vector<double> roots;
        solver.realRoots(roots);
        double nearest = 1e30;
        for (double root : roots)
            nearest = std::min(nearest, std::fabs(root - t));
        // The tolerance grows with t: at t = 5 the root may be off by 0.005, while below 1 it
        // stays at 0.001.
        EXPECT_LT(nearest, 1e-3 * std::max(1.0, std::fabs(double(t)))) << i << " t=" << t;

        // The point lies on the triangle swept to t.
        Vector3f onTriangle(0.0f, 0.0f, 0.0f);
        const float w[3] = {weights.x, weights.y, weights.z};
        for (int k = 0; k < 3; ++k)
        {
            const int probe = outer.indices[k];
            // Each corner slides along its own hull ray by t before it is weighted. With t = 0
            // this would be a point on the hull face itself.
            onTriangle += (data.m_Positions[probe] + data.m_Tetrahedralization.m_HullRays[probe] * t) * w[k];
        }
        EXPECT_LT(Magnitude(onTriangle - p), 1e-2f) << i;
    }
    // Reached with the full count only if no fatal check ended the loop early, so each of the 2000
    // points was solved as a cubic.
    EXPECT_EQ(2000, cubics);
}

// One inner cell (probes at the unit axes and the origin, in the order qhull
// gives) with an outer cell across each face.
struct SmallCells
{
    LightProbes::LightProbeData data;
    SmallCells()
    {
        const Vector3f positions[4] = {Vector3f(1, 0, 0), Vector3f(0, 1, 0), Vector3f(0, 0, 1), Vector3f(0, 0, 0)};
        std::string error;
        EXPECT_TRUE(LightProbeWriter::Build(positions, 4, data, error)) << error;
    }
    // The inner cell's point of these weights of its corners.
    Vector3f Point(float w0, float w1, float w2, float w3) const
    {
        // The weights follow the corner order of cell 0, not the order of the positions above, so
        // the tests hold whichever order the builder chose.
        const int* corner = data.m_Tetrahedralization.m_Tetrahedra[0].indices;
        return data.m_Positions[corner[0]] * w0 + data.m_Positions[corner[1]] * w1 + data.m_Positions[corner[2]] * w2 +
               data.m_Positions[corner[3]] * w3;
    }
};

// The checks share one set of cells and go from starts that need no step, through an outer cell,
// to a tie between two weights.
TEST(LightProbeInterpolation, ThePartsEdgeCasesOfTheWalk)
{
    SmallCells small;
    const LightProbes::LightProbeData& data = small.data;
    const int cells = static_cast<int>(data.m_Tetrahedralization.m_Tetrahedra.size());
    // One inner cell and one outer cell for each of its four faces. The checks below depend on the
    // inner one being cell 0.
    ASSERT_EQ(5, cells);
    ASSERT_FALSE(data.m_Tetrahedralization.m_Tetrahedra[0].IsOuter());
    Vector4f weights;
    float t = 0.0f;
    // Starts at -1, so a step count of 0 must have been written by the call.
    int steps = -1;

    // A start of -1 or past the cells starts at cell 0 (the point is in it).
    for (int start : {-1, cells, cells + 7})
    {
        int cell = start;
        data.GetLightProbeInterpolationWeights(Vector3f(0.1f, 0.1f, 0.1f), cell, weights, t, steps);
        EXPECT_EQ(0, cell);
        EXPECT_EQ(0, steps);
    }
    // A point on a face (a weight of 0) counts as inside.
    int cell = 0;
    // Positions of 0 and 1 with weights that are sums of powers of two are exact in float, so the
    // weight on the face is exactly 0 and can be compared with ==.
    data.GetLightProbeInterpolationWeights(small.Point(0.0f, 0.25f, 0.25f, 0.5f), cell, weights, t, steps);
    EXPECT_EQ(0.0f, weights.x);
    EXPECT_EQ(0, cell);
    EXPECT_EQ(0, steps);

    // The inner side of an outer face: (0, 0, 0, -1), and the walk goes on
    // into the inner cell behind it.
    const Tetrahedron& inner = data.m_Tetrahedralization.m_Tetrahedra[0];
    // Entry i of the neighbours is the cell across the face opposite corner i, so this is the
    // outer cell on the face of corners 0, 1 and 2.
    const int outerIndex = inner.neighbors[3];
    const Tetrahedron& outer = data.m_Tetrahedralization.m_Tetrahedra[outerIndex];
    const Vector3f* corners[3] = {&data.m_Positions[outer.indices[0]], &data.m_Positions[outer.indices[1]],
                                  &data.m_Positions[outer.indices[2]]};
    // Called directly, as the walk would move on and hide the weights that tell it to.
    GetBarycentricCoordinatesForOuterCell(corners, data.m_Tetrahedralization.m_HullRays, Vector3f(0.2f, 0.2f, 0.2f), outer, weights, t);
    EXPECT_EQ(Vector4f(0.0f, 0.0f, 0.0f, -1.0f), weights);
    cell = outerIndex;
    // This time the walk itself starts in the outer cell; a single step brings it to cell 0.
    data.GetLightProbeInterpolationWeights(Vector3f(0.2f, 0.2f, 0.2f), cell, weights, t, steps);
    EXPECT_EQ(0, cell);
    EXPECT_EQ(1, steps);

    // Equal smallest weights step across the later corner's face: w0 = w1 < w2, w3.
    LightProbes::LightProbeData ties = data;
    // The tie is set up in a copy, so the cells of the earlier checks stay as built.
    Tetrahedron& tied = ties.m_Tetrahedralization.m_Tetrahedra[0];
    // Each face gets its own number, so the index the walk ends with tells which face it crossed:
    // 10 for corner 0, 11 for corner 1.
    for (int i = 0; i < 4; ++i)
        tied.neighbors[i] = 10 + i; // past the cells: the walk ends on its first step
    cell = 0;
    // The weights sum to 1 and are exact in float, so the first two are truly equal. Ending at 11
    // means that corner 1 won the tie, and as there are five cells the walk stops there.
    ties.GetLightProbeInterpolationWeights(small.Point(-0.125f, -0.125f, 0.625f, 0.625f), cell, weights, t, steps);
    EXPECT_EQ(weights.x, weights.y);
    EXPECT_EQ(11, cell);
    EXPECT_EQ(1, steps);
}

TEST(LightProbeInterpolation, QuadraticAndCubicOuterCellsOfHandMadeRows)
{
    // A hull face z = 0 (corners ordered so that the outside is z > 0) swept
    // straight up: the point lies on the triangle at t = p.z.
    dynamic_array<Vector3f> rays(kMemTempAlloc);
    rays.assign({Vector3f(0, 0, 1), Vector3f(0, 0, 1), Vector3f(0, 0, 1)});
    const Vector3f positions[3] = {Vector3f(0, 0, 0), Vector3f(0, 1, 0), Vector3f(1, 0, 0)};
    const Vector3f* corners[3] = {&positions[0], &positions[1], &positions[2]};
    // The point is 2 above the face, so a cell solved to t = 2 has it on the swept triangle; other
    // values of t still have to give finite weights that sum to 1.
    const Vector3f p(0.25f, 0.25f, 2.0f);
    struct Case
    {
        int kind;
        // Rows (a, b, c) as constants: the fourth column only.
        float a, b, c;
        float expectedT;
    };
    // The fourth quadratic, traced: D = (-1)^2 - 4 * 1 * (-2) = 9, so t = (3 + 1) / 2 = 2. The
    // cubic with three roots has them at -1, 0 and 2, and the largest is taken.
    const Case cases[] = {
        // Quadratic: |a| and |b| small give t = 0; |a| small gives -c/b.
        {-2, 0.000009f, 0.000009f, 5.0f, 0.0f},
        {-2, 0.0f, 1.0f, -2.0f, 2.0f},
        // A negative discriminant gives t = 0.
        {-2, 1.0f, 0.0f, 1.0f, 0.0f},
        // (t - 2)(t + 1) = t^2 - t - 2: the root (sqrt(D) - b) / 2a = 2.
        {-2, 1.0f, -1.0f, -2.0f, 2.0f},
        // Cubic with one real root: (t - 2)(t^2 + 1) = t^3 - 2t^2 + t - 2.
        {-1, -2.0f, 1.0f, -2.0f, 2.0f},
        // Three real roots (t - 2)(t)(t + 1) = t^3 - t^2 - 2t: the largest.
        {-1, -1.0f, -2.0f, 0.0f, 2.0f},
        // A triple root at 0 (t^3) divides nothing by zero.
        {-1, 0.0f, 0.0f, 0.0f, 0.0f},
    };
    for (const Case& c : cases)
    {
        // The test relies on a new cell's matrix being zero in its first three columns; the rows
        // then come out as the constants below whatever p is.
        Tetrahedron cell;
        // The fourth index tells the kind of outer cell: -1 is solved as a cubic and -2 as a
        // quadratic.
        cell.indices[0] = 0, cell.indices[1] = 1, cell.indices[2] = 2, cell.indices[3] = c.kind;
        cell.matrix.Get(0, 3) = c.a;
        cell.matrix.Get(1, 3) = c.b;
        cell.matrix.Get(2, 3) = c.c;
        Vector4f weights;
        // No case expects -1, so a branch that forgot to write t would be caught.
        float t = -1.0f;
        GetBarycentricCoordinatesForOuterCell(corners, rays, p, cell, weights, t);
        EXPECT_NEAR(c.expectedT, t, 1e-5f) << c.kind << " " << c.a << " " << c.b << " " << c.c;
        EXPECT_EQ(0.0f, weights.w);
        EXPECT_NEAR(1.0f, weights.x + weights.y + weights.z, 1e-5f);
        // NaN also fails the comparison above, but this line names the cause when it does.
        EXPECT_FALSE(std::isnan(weights.x));
    }
}

// Checks that the root is a root and finite, without saying which one, as the choice flips between
// the two at the edge of D = 0.
TEST(LightProbeInterpolation, CubicsWithThreeRootsNearTheClampStayFinite)
{
    // t^3 - 3t + 2 = (t - 1)^2 (t + 2): D = 0 exactly; a hair below gives a
    // ratio that rounding may push past 1.
    dynamic_array<Vector3f> rays(kMemTempAlloc);
    rays.assign({Vector3f(0, 0, 1), Vector3f(0, 0, 1), Vector3f(0, 0, 1)});
    const Vector3f positions[3] = {Vector3f(0, 0, 0), Vector3f(0, 1, 0), Vector3f(1, 0, 0)};
    const Vector3f* corners[3] = {&positions[0], &positions[1], &positions[2]};
    // Below 2 a float step is 2^-23, about 1.2e-7, so the last three values round to one, two and
    // four steps under 2. They are the closest that c can come to the edge from below.
    for (float c : {2.0f, 1.9999999f, 1.9999998f, 1.9999995f})
    {
        Tetrahedron cell;
        cell.indices[0] = 0, cell.indices[1] = 1, cell.indices[2] = 2, cell.indices[3] = -1;
        // The t^2 coefficient is left at the new cell's zero, which gives t^3 - 3t + c.
        cell.matrix.Get(1, 3) = -3.0f;
        cell.matrix.Get(2, 3) = c;
        Vector4f weights;
        float t;
        GetBarycentricCoordinatesForOuterCell(corners, rays, Vector3f(0.2f, 0.2f, 0.5f), cell, weights, t);
        EXPECT_TRUE(std::isfinite(t)) << c;
        // A root: the double root 1 (or, at D = 0 exactly, the simple root -2).
        EXPECT_NEAR(0.0, double(t) * t * t - 3.0 * t + c, 1e-4) << c << " t=" << t;
        // The weights are computed from t, so a bad root could still spoil them after t itself
        // looked fine.
        EXPECT_TRUE(std::isfinite(weights.x) && std::isfinite(weights.y) && std::isfinite(weights.z)) << c;
    }
}

class LightProbesAssetTest : public ::testing::Test
{
protected:
    // The class has to be registered before an object of it can be produced. Tests that switch to
    // gamma space start from linear because of the setting here.
    void SetUp() override
    {
        RegisterLightProbes();
        m_Probes = ProduceObject<LightProbes>();
        m_ColorSpace.Set(kLinearColorSpace);
    }
    void TearDown() override { DestroySingleObject(m_Probes); }

    // Probe i lights red with i + 1 in the constant term and green with 1.
    void SetCountingCoefficients(int count)
    {
        std::vector<SphericalHarmonicsL2> sh(count);
        for (int i = 0; i < count; ++i)
        {
            sh[i].SetZero();
            // The red terms differ by probe, so a blend shows which probes went in and how much.
            // Green is 1 for all of them, so it stays 1 for weights that sum to 1, and index 3
            // gives the terms beyond the constant something to carry.
            sh[i].sh[0] = static_cast<float>(i + 1);
            sh[i].sh[9] = 1.0f;
            sh[i].sh[3] = 0.25f * i;
        }
        m_Probes->SetBakedCoefficients(sh.data(), count);
    }

    LightProbes* m_Probes = nullptr;
    ScopedColorSpace m_ColorSpace;
};

// The steps build on one another: the linear result is the reference for the real-time check, and
// its converted form is the wrong answer that the gamma check must not give.
TEST_F(LightProbesAssetTest, BlendingWeightsTheCellsProbesWithRealtimeLightingAndGammaPerProbe)
{
    SmallCells small;
    m_Probes->SetLightProbeData(small.data);
    // Installing the data alone already gives one zeroed set of coefficients per position.
    ASSERT_EQ(4u, m_Probes->GetBakedCoefficients().size());
    EXPECT_EQ(0.0f, m_Probes->GetBakedCoefficients()[3].sh[0]);
    SetCountingCoefficients(4);

    // Linear: the weights blend the probes' lighting.
    const Vector3f p = small.Point(0.1f, 0.2f, 0.3f, 0.4f);
    // Maps the corners of cell 0 to probe numbers. The pointer goes into the asset's own cells and
    // is good as long as no new data is installed.
    const int* probe = m_Probes->GetTetrahedra()[0].indices;
    int cell = -1;
    Vector4f weights;
    float t;
    SphericalHarmonicsL2 result;
    m_Probes->GetInterpolatedLightProbe(p, 1.0f, cell, weights, t, result);
    ASSERT_EQ(0, cell);
    // With the corners in the order 0, 1, 2, 3 this would be 0.1 + 0.4 + 0.9 + 1.6 = 3. Reading
    // the order from the cell keeps the check right for others.
    EXPECT_NEAR(0.1f * (probe[0] + 1) + 0.2f * (probe[1] + 1) + 0.3f * (probe[2] + 1) + 0.4f * (probe[3] + 1), result.sh[0], 1e-5f);
    EXPECT_NEAR(1.0f, result.sh[9], 1e-5f);

    // Real-time coefficients scaled by 0 leave the baked result.
    dynamic_array<SphericalHarmonicsL1> realtime(kMemTempAlloc);
    // One entry per probe: an array of another length would not be installed.
    realtime.resize_uninitialized(4);
    for (SphericalHarmonicsL1& sh : realtime)
    {
        sh.SetZero();
        sh.sh[0] = 3.0f;
    }
    // The asset keeps the pointer and not a copy, so the array must live until the call with
    // nullptr further down.
    m_Probes->SetRealtimeCoefficients(&realtime);
    SphericalHarmonicsL2 scaledZero;
    cell = -1;
    m_Probes->GetInterpolatedLightProbe(p, 0.0f, cell, weights, t, scaledZero);
    EXPECT_EQ(result, scaledZero);
    SphericalHarmonicsL2 withRealtime;
    m_Probes->GetInterpolatedLightProbe(p, 0.5f, cell, weights, t, withRealtime);
    // Each probe gains 0.5 * 3 = 1.5 in red, and as the weights sum to 1 so does the blend.
    EXPECT_NEAR(result.sh[0] + 1.5f, withRealtime.sh[0], 1e-5f);
    m_Probes->SetRealtimeCoefficients(nullptr);

    // Gamma: each probe converted before weighting, not the blended sum.
    m_ColorSpace.Set(kGammaColorSpace);
    SphericalHarmonicsL2 gamma;
    m_Probes->GetInterpolatedLightProbe(p, 1.0f, cell, weights, t, gamma);
    SphericalHarmonicsL2 expected;
    expected.SetZero();
    const float w[4] = {weights.x, weights.y, weights.z, weights.w};
    for (int i = 0; i < 4; ++i)
    {
        SphericalHarmonicsL2 lighting = m_Probes->GetBakedCoefficients()[probe[i]];
        lighting.LinearToGammaSpace();
        // Uses the weights the lookup returned, so this checks only the order of converting and
        // blending, not the weights again.
        expected.AddWeighted(lighting, w[i]);
    }
    SphericalHarmonicsL2 convertedSum = result;
    convertedSum.LinearToGammaSpace();
    for (int i = 0; i < SphericalHarmonicsL2::kFloatCount; ++i)
        EXPECT_NEAR(expected.sh[i], gamma.sh[i], 1e-5f) << i;
    // The conversion is not linear, so the two orders give different values here; without this
    // line the check above might hold for either order.
    EXPECT_NE(convertedSum, gamma);
    SphericalHarmonicsL2 single;
    EXPECT_TRUE(m_Probes->GetCombinedProbe(2, 1.0f, single));
    SphericalHarmonicsL2 probe2 = m_Probes->GetBakedCoefficients()[2];
    probe2.LinearToGammaSpace();
    // A single probe has no weights to round, so the result must be equal bit for bit.
    EXPECT_EQ(probe2, single);
    // New baked values reach gamma-space lookups at once; with real-time
    // lighting the probe is converted after the two are summed.
    std::vector<SphericalHarmonicsL2> doubled(m_Probes->GetBakedCoefficients().begin(), m_Probes->GetBakedCoefficients().end());
    for (SphericalHarmonicsL2& sh : doubled)
        for (float& value : sh.sh)
            value *= 2.0f;
    // Done while still in gamma space and after probe 2 has been looked up: a converted copy kept
    // from that lookup would now give the old value.
    m_Probes->SetBakedCoefficients(doubled.data(), static_cast<int>(doubled.size()));
    SphericalHarmonicsL2 changed, expectedChanged = doubled[2];
    expectedChanged.LinearToGammaSpace();
    EXPECT_TRUE(m_Probes->GetCombinedProbe(2, 1.0f, changed));
    EXPECT_EQ(expectedChanged, changed);
    m_Probes->SetRealtimeCoefficients(&realtime);
    SphericalHarmonicsL2 summed = doubled[2];
    // Red of probe 2 is 3, doubled to 6, plus 0.5 * 3 = 7.5 before the conversion. Converting
    // first and adding after would give another value.
    summed.AddWeighted(realtime[2], 0.5f);
    summed.LinearToGammaSpace();
    EXPECT_TRUE(m_Probes->GetCombinedProbe(2, 0.5f, changed));
    EXPECT_EQ(summed, changed);
    m_Probes->SetRealtimeCoefficients(nullptr);
    m_ColorSpace.Set(kLinearColorSpace);

    // A baked array shorter than the positions: the missing probes are zero.
    SetCountingCoefficients(2);
    cell = -1;
    m_Probes->GetInterpolatedLightProbe(p, 1.0f, cell, weights, t, result);
    float expectedShort = 0.0f;
    // Probes 2 and 3 have positions but no coefficients, so their weight counts for nothing and is
    // not shared out among the others. The four floats of the weights are read as an array.
    for (int i = 0; i < 4; ++i)
        expectedShort += probe[i] < 2 ? (&weights.x)[i] * (probe[i] + 1) : 0.0f;
    EXPECT_NEAR(expectedShort, result.sh[0], 1e-5f);
    // Still a success: the index is checked against the probes, not against the shorter baked
    // array.
    EXPECT_TRUE(m_Probes->GetCombinedProbe(3, 1.0f, single));
    EXPECT_EQ(0.0f, single.sh[0]);
}

TEST_F(LightProbesAssetTest, TheRendererFormStartsAtTheRenderersCellAndLeavesItAlone)
{
    SmallCells small;
    m_Probes->SetLightProbeData(small.data);
    SetCountingCoefficients(4);
    SceneTestObjects objects;
    SceneTestRenderer& renderer = objects.Make<SceneTestRenderer>(kSceneTestRendererClassID);
    // Cell 3 is one of the four outer cells, so the walk has to move to reach the point in cell 0.
    // That it still reads 3 afterwards shows that this form works on a copy.
    renderer.GetLightProbeCellIndex() = 3;
    const Vector3f p = small.Point(0.25f, 0.25f, 0.25f, 0.25f);
    SphericalHarmonicsL2 viaRenderer, direct;
    m_Probes->GetInterpolatedLightProbe(p, &renderer, viaRenderer);
    EXPECT_EQ(3, renderer.GetLightProbeCellIndex());
    int cell = 3;
    Vector4f weights;
    float t;
    m_Probes->GetInterpolatedLightProbe(p, 1.0f, cell, weights, t, direct);
    // The form that takes the cell by reference does write back where it ended; from the same
    // start it gives the same lighting.
    EXPECT_EQ(0, cell);
    EXPECT_EQ(direct, viaRenderer);
    // A null renderer is allowed: there is simply no cell to start from.
    m_Probes->GetInterpolatedLightProbe(p, nullptr, viaRenderer);
    EXPECT_EQ(direct, viaRenderer);
}

TEST_F(LightProbesAssetTest, EmptyOrBrokenTetrahedralizationsGiveNoLighting)
{
    SphericalHarmonicsL2 result;
    // The cell and weights start with values unlike the expected ones, so the checks show that the
    // call overwrote them.
    int cell = 3;
    Vector4f weights(1, 1, 1, 1);
    float t;
    // Nothing has been installed in the probes yet, so there is no cell to walk in.
    m_Probes->GetInterpolatedLightProbe(Vector3f(0, 0, 0), 1.0f, cell, weights, t, result);
    EXPECT_EQ(-1, cell);
    EXPECT_EQ(Vector4f(0, 0, 0, 0), weights);
    EXPECT_EQ(0.0f, result.sh[0]);

    // A neighbour past the cells ends the walk: zero lighting, no read past them.
    SmallCells small;
    // Changed before the data is installed, as the asset gets the data as it stands at that call.
    for (int& neighbor : small.data.m_Tetrahedralization.m_Tetrahedra[0].neighbors)
        neighbor = 1000;
    m_Probes->SetLightProbeData(small.data);
    SetCountingCoefficients(4);
    cell = 0;
    // In the inner cell the point has weight -1 at each of the three axis probes, so the walk must
    // step and meets the bad neighbour at once.
    m_Probes->GetInterpolatedLightProbe(Vector3f(-1.0f, -1.0f, -1.0f), 1.0f, cell, weights, t, result);
    // The bad index is handed back as it is. A later lookup may be given it, and a start past the
    // cells begins at cell 0.
    EXPECT_EQ(1000, cell);
    EXPECT_EQ(0.0f, result.sh[0]);
}

TEST_F(LightProbesAssetTest, StoredFormRoundTripsInBothByteOrdersAndThroughTheTypeTree)
{
    const LightProbes::LightProbeData data = RandomProbeData(20, 7);
    m_Probes->SetLightProbeData(data);
    SetCountingCoefficients(20);
    // The set covers probes 3 to 6 of the 20, so its range is valid and the lookup after reading
    // can find it. The map's value 0 is its index in the list of sets.
    ProbeSetIndex set;
    set.m_Hash.hashData.u64[0] = 5;
    set.m_Offset = 3;
    set.m_Size = 4;
    m_Probes->m_Data.m_ProbeSets.push_back(set);
    m_Probes->m_Data.m_NonTetrahedralizedProbeSetIndexMap[set.m_Hash] = 0;

    TypeTree tree;
    // The tree serves twice: its text shows the stored names, and the third reading pass uses it
    // to find the fields.
    GenerateObjectTree(*m_Probes, tree);
    std::string text;
    tree.Root().DebugPrint(text);
    // Indices below ten are stored with a blank in place of the first digit. The names are part of
    // the stored form, so changing them would keep old data from matching.
    EXPECT_NE(std::string::npos, text.find("sh[ 0]"));
    EXPECT_NE(std::string::npos, text.find("sh[26]"));
    EXPECT_NE(std::string::npos, text.find("neighbors[3]"));
    // Row by row: "e01" comes before "e10".
    EXPECT_LT(text.find("e01"), text.find("e10"));

    const dynamic_array<UInt8> bytes = WriteObjectToBytes(*m_Probes);
    const dynamic_array<UInt8> swapped = WriteObjectToBytes<true>(*m_Probes);
    // Pass 0 reads the bytes directly, pass 1 reads the byte-swapped ones, and pass 2 goes field
    // by field through the type tree.
    for (int pass = 0; pass < 3; ++pass)
    {
        LightProbes* read = ProduceObject<LightProbes>();
        // The reader must use up exactly what was written; a field skipped or read twice would
        // change the count.
        if (pass == 0)
            EXPECT_EQ(bytes.size(), ReadObjectFromBytes(*read, bytes));
        else if (pass == 1)
            EXPECT_EQ(swapped.size(), ReadObjectFromBytes<true>(*read, swapped));
        else
            SafeReadObjectFromBytes(*read, tree, bytes);
        const dynamic_array<Tetrahedron>& cells = read->GetTetrahedra();
        // Has to hold before the memory comparison, which reads as many cells as the new object
        // has from both arrays.
        ASSERT_EQ(data.m_Tetrahedralization.m_Tetrahedra.size(), cells.size()) << pass;
        // Every cell, matrix elements in their memory places included.
        EXPECT_EQ(0, std::memcmp(cells.data(), data.m_Tetrahedralization.m_Tetrahedra.data(), cells.size() * sizeof(Tetrahedron))) << pass;
        EXPECT_TRUE(read->GetData().m_Tetrahedralization.m_HullRays == data.m_Tetrahedralization.m_HullRays);
        EXPECT_TRUE(read->GetData().m_Positions == data.m_Positions);
        ASSERT_EQ(20u, read->GetBakedCoefficients().size());
        EXPECT_EQ(m_Probes->GetBakedCoefficients()[19], read->GetBakedCoefficients()[19]);
        // The offset sits in the low 32 bits and the size in the high ones. Finding it shows that
        // both the list of sets and the map came through.
        EXPECT_EQ((3ull | (4ull << 32)), read->GetNonTetrahedralizedProbeSetIndexOffsetAndSize(set.m_Hash)) << pass;
        DestroySingleObject(read);
    }
}

// Harmonics stored by a layout that spelled the indices without the blank.
struct UnpaddedHarmonics
{
    float sh[27];
    // The same type name as the real harmonics, so the two forms differ in nothing but the field
    // names.
    static const char* GetTypeString() { return "SphericalHarmonicsL2"; }
    static constexpr bool AllowTransferOptimization() { return false; }
    static constexpr bool MightContainPPtr() { return false; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        // Static, so the character pointers passed to the transfer stay valid after the call
        // returns.
        static std::vector<std::string> names;
        if (names.empty())
            for (int i = 0; i < 27; ++i)
                names.push_back("sh[" + std::to_string(i) + "]");
        for (int i = 0; i < 27; ++i)
            transfer.Transfer(sh[i], names[i].c_str());
    }
};

TEST(LightProbeStoredForm, HarmonicsNamedWithoutTheBlankDoNotMatchTheFirstTen)
{
    UnpaddedHarmonics stored;
    for (int i = 0; i < 27; ++i)
        stored.sh[i] = static_cast<float>(i + 1);
    TypeTree tree;
    GenerateTree(stored, tree);
    const dynamic_array<UInt8> bytes = WriteToBytes(stored);
    SphericalHarmonicsL2 read;
    // A value that is not stored anywhere, so the fields that were not read can be told from those
    // that were.
    for (float& value : read.sh)
        value = -1.0f;
    SafeReadFromBytes(read, tree, bytes);
    // "sh[3]" does not match "sh[ 3]", so the first ten keep -1. From ten on the names agree:
    // sh[12] reads 13.
    for (int i = 0; i < 27; ++i)
        EXPECT_EQ(i < 10 ? -1.0f : static_cast<float>(i + 1), read.sh[i]) << i;
}

// One bad index costs the whole tetrahedralization but not the positions or coefficients, so
// probes can still be used by their number.
TEST_F(LightProbesAssetTest, CellsNamingMissingProbesOrRaysAreDroppedOnLoadAndTheRestStays)
{
    SmallCells small;
    // With four probes, 4 is the first number past the end and 99 lies far past it; -3 is a
    // negative index at a corner of an outer cell.
    struct Case
    {
        int cell, corner, value;
    };
    // Cell 0 is inner; cell 1 is outer (its rays index: a hull probe past the rays).
    const Case cases[] = {{0, 2, 4}, {0, 3, 99}, {1, 0, -3}, {1, 1, 4}};
    for (const Case& c : cases)
    {
        // Installed afresh for each case, so exactly one index is wrong at a time.
        m_Probes->SetLightProbeData(small.data);
        SetCountingCoefficients(4);
        // Written straight into the data, so that the bad index is in the stored bytes and is met
        // on load.
        m_Probes->m_Data.m_Tetrahedralization.m_Tetrahedra[c.cell].indices[c.corner] = c.value;
        const dynamic_array<UInt8> bytes = WriteObjectToBytes(*m_Probes);
        LightProbes* read = ProduceObject<LightProbes>();
        // Capturing starts after the object is written and right before it is read, so the one
        // error counted belongs to the load.
        LogCapture log;
        ReadObjectFromBytes(*read, bytes);
        EXPECT_EQ(1u, log.Errors().size()) << c.cell << " " << c.corner;
        EXPECT_TRUE(read->GetTetrahedra().empty());
        EXPECT_EQ(4, read->GetNumProbes());
        EXPECT_EQ(4u, read->GetBakedCoefficients().size());
        SphericalHarmonicsL2 result;
        int cell = 0;
        Vector4f weights;
        float t;
        read->GetInterpolatedLightProbe(Vector3f(0.1f, 0.1f, 0.1f), 1.0f, cell, weights, t, result);
        // The same result as for probes that never had a tetrahedralization: no cell and no
        // lighting.
        EXPECT_EQ(-1, cell);
        EXPECT_EQ(0.0f, result.sh[0]);
        DestroySingleObject(read);
    }
    // Outer cells past the hull rays fail too.
    m_Probes->SetLightProbeData(small.data);
    // Each outer cell names three of the four probes, so with two rays left each has at least one
    // probe without a ray.
    m_Probes->m_Data.m_Tetrahedralization.m_HullRays.resize_uninitialized(2);
    LogCapture log;
    EXPECT_FALSE(m_Probes->m_Data.ValidateTetrahedralization("test"));
    // All four outer cells are wrong, yet a single error is logged.
    EXPECT_EQ(1u, log.Errors().size());
}

// An external array can be read in place, but a change to it must go to storage of its own, since
// the image belongs to someone else.
TEST_F(LightProbesAssetTest, ResourceImageArraysAreNotOwnedAndAreCopiedWhenTheyGrow)
{
    Vector3f image[3] = {Vector3f(1, 2, 3), Vector3f(4, 5, 6), Vector3f(7, 8, 9)};
    dynamic_array<Vector3f>& positions = m_Probes->m_Data.m_Positions;
    // Only points at the image; nothing is copied yet.
    positions.assign_external(image, image + 3);
    EXPECT_FALSE(positions.owns_data());
    const Vector3f* position = nullptr;
    ASSERT_TRUE(m_Probes->m_Data.GetPosition(2, position));
    // The address is compared, not the value, which shows that the position comes from the image
    // itself.
    EXPECT_EQ(&image[2], position);
    EXPECT_FALSE(m_Probes->m_Data.GetPosition(3, position));
    // There is no room behind the image, so growing moves the elements to memory the array owns.
    // Writes from here on no longer reach the image.
    positions.push_back(Vector3f(0, 0, 0));
    EXPECT_TRUE(positions.owns_data());
    EXPECT_EQ(Vector3f(7, 8, 9), positions[2]);
    positions[0] = Vector3f(-1, -1, -1);
    EXPECT_EQ(Vector3f(1, 2, 3), image[0]);

    // Zeroing baked coefficients that live in an image leaves the image alone.
    SphericalHarmonicsL2 baked[2];
    baked[0].SetZero();
    baked[1].SetZero();
    baked[1].sh[4] = 2.0f;
    // The accessor gives only const access; the cast lets the test put an external array in its
    // place.
    dynamic_array<SphericalHarmonicsL2>& coefficients = const_cast<dynamic_array<SphericalHarmonicsL2>&>(m_Probes->GetBakedCoefficients());
    coefficients.assign_external(baked, baked + 2);
    // Must not zero through the borrowed pointer: the asset reads 0 afterwards while the image
    // keeps its 2.
    m_Probes->ZeroBakedCoefficients();
    EXPECT_EQ(0.0f, m_Probes->GetBakedCoefficients()[1].sh[4]);
    EXPECT_EQ(2.0f, baked[1].sh[4]);
}

TEST_F(LightProbesAssetTest, ProbeSetBookkeeping)
{
    SmallCells small;
    m_Probes->SetLightProbeData(small.data);
    // Sets only the first 64 bits, which is enough to order and tell apart the small numbers used
    // here.
    auto hash = [](uint64_t value)
    {
        Hash128 h;
        h.hashData.u64[0] = value;
        return h;
    };
    auto set = [&](uint64_t h, int offset, int size)
    {
        ProbeSetIndex s;
        s.m_Hash = hash(h);
        s.m_Offset = offset;
        s.m_Size = size;
        return s;
    };
    // Pending sets: sorted by hash, duplicates kept in their order.
    dynamic_array<ProbeSetIndex> sets(kMemTempAlloc);
    // The offsets number the sets in the order given, so they show where each one went after
    // sorting: the two with hash 9 must come out as offsets 0 and 2.
    sets.assign({set(9, 0, 1), set(3, 1, 1), set(9, 2, 1), set(5, 3, 1)});
    m_Probes->SetPendingData(sets);
    const LightProbes::PendingProbeSetMap& pending = m_Probes->GetPendingData();
    ASSERT_EQ(4u, pending.size());
    EXPECT_EQ(3u, pending[0].first.hashData.u64[0]);
    EXPECT_EQ(5u, pending[1].first.hashData.u64[0]);
    EXPECT_EQ(0, pending[2].second.m_Offset);
    EXPECT_EQ(2, pending[3].second.m_Offset);
    EXPECT_EQ(3, LightProbes::GetPendingCoefficientsOffset(pending, hash(5)));
    // The hash 4 falls between the stored 3 and 5, so this is a miss inside the range and not just
    // past an end.
    EXPECT_EQ(-1, LightProbes::GetPendingCoefficientsOffset(pending, hash(4)));
    // New pending data replaces the old, so an empty array leaves nothing to find.
    m_Probes->SetPendingData(dynamic_array<ProbeSetIndex>(kMemTempAlloc));
    EXPECT_EQ(-1, LightProbes::GetPendingCoefficientsOffset(m_Probes->GetPendingData(), hash(5)));

    // Non-tetrahedralized sets: found ones give (offset, size); a miss, an
    // index past the sets and a range leaving the probes give (-1, 0).
    LightProbes::LightProbeData& data = m_Probes->m_Data;
    // There are four probes. The first set covers 1 and 2; the second would end at 3 + 2 = 5, past
    // them; the third starts below zero.
    data.m_ProbeSets.assign({set(1, 1, 2), set(2, 3, 2), set(3, -1, 1)});
    data.m_NonTetrahedralizedProbeSetIndexMap[hash(1)] = 0;
    data.m_NonTetrahedralizedProbeSetIndexMap[hash(2)] = 1;
    data.m_NonTetrahedralizedProbeSetIndexMap[hash(3)] = 2;
    // There are three sets, so index 7 lies past them and the -1 below it lies before them. Hash 6
    // is not entered at all, for the plain miss.
    data.m_NonTetrahedralizedProbeSetIndexMap[hash(4)] = 7;
    data.m_NonTetrahedralizedProbeSetIndexMap[hash(5)] = -1;
    // An offset of -1 fills the low 32 bits with ones, and a size of 0 leaves the high ones clear.
    const UInt64 miss = 0xFFFFFFFFull;
    const struct
    {
        uint64_t hash;
        UInt64 expected;
    } cases[] = {{1, 1ull | (2ull << 32)}, {2, miss}, {3, miss}, {4, miss}, {5, miss}, {6, miss}};
    for (const auto& c : cases)
        EXPECT_EQ(c.expected, m_Probes->GetNonTetrahedralizedProbeSetIndexOffsetAndSize(hash(c.hash))) << c.hash;

    // Real-time coefficients: a wrong length keeps the installed array.
    dynamic_array<SphericalHarmonicsL1> four(4, kMemTempAlloc), three(3, kMemTempAlloc);
    m_Probes->SetRealtimeCoefficients(&four);
    // Three entries do not match the four probes, so this call changes nothing; it does not clear
    // the array either.
    m_Probes->SetRealtimeCoefficients(&three);
    EXPECT_EQ(&four, m_Probes->GetRealtimeCoefficients());
    // The asset holds the address of a local array, so it has to be let go before the test ends.
    m_Probes->SetRealtimeCoefficients(nullptr);
    EXPECT_EQ(nullptr, m_Probes->GetRealtimeCoefficients());

    // Order-1 baked coefficients expand into the first four of each channel.
    dynamic_array<SphericalHarmonicsL1> l1(1, kMemTempAlloc);
    for (int i = 0; i < SphericalHarmonicsL1::kFloatCount; ++i)
        l1[0].sh[i] = static_cast<float>(i + 1);
    // The array of one is taken as it is, even though there are four positions.
    m_Probes->SetBakedCoefficients(l1);
    ASSERT_EQ(1u, m_Probes->GetBakedCoefficients().size());
    SphericalHarmonicsL2 expanded;
    expanded.Expand(l1[0]);
    EXPECT_EQ(expanded, m_Probes->GetBakedCoefficients()[0]);
}

TEST(LightProbeUtils, DuplicatePositionsWithinTheThresholdAreDroppedInChains)
{
    // In the first case the third point is 0.08 from the one kept but only 0.04 from the second.
    // It goes because a dropped point still drops its neighbours. A gap of 0.05 itself is kept,
    // and 0.049 is not.
    const struct
    {
        std::vector<Vector3f> in;
        std::vector<Vector3f> out;
    } cases[] = {
        {{Vector3f(0, 0, 0), Vector3f(0.04f, 0, 0), Vector3f(0.08f, 0, 0)}, {Vector3f(0, 0, 0)}},
        {{Vector3f(0, 0, 0), Vector3f(0.05f, 0, 0)}, {Vector3f(0, 0, 0), Vector3f(0.05f, 0, 0)}},
        {{Vector3f(0, 0, 0), Vector3f(0.049f, 0, 0)}, {Vector3f(0, 0, 0)}},
        {{Vector3f(1, 1, 1), Vector3f(0, 0, 0), Vector3f(1, 1, 1.01f)}, {Vector3f(1, 1, 1), Vector3f(0, 0, 0)}},
        {{}, {}},
    };
    for (const auto& c : cases)
    {
        dynamic_array<Vector3f> out(kMemTempAlloc);
        // A leftover element: the result must replace what the output held, not follow it.
        out.push_back(Vector3f(9, 9, 9));
        LightProbeUtils::RemoveDuplicateLightProbePositions(c.in.data(), static_cast<int>(c.in.size()), out);
        EXPECT_EQ(c.out, std::vector<Vector3f>(out.begin(), out.end())) << c.in.size();
    }
    dynamic_array<Vector3f> out(kMemTempAlloc);
    const Vector3f one(1, 2, 3);
    // A negative count is treated as no points, and the pointer to a real position goes unused.
    LightProbeUtils::RemoveDuplicateLightProbePositions(&one, -2, out);
    EXPECT_TRUE(out.empty());
}

TEST(LightProbeUtils, BarycentricCoordinatesOfATriangleIn3D)
{
    // Triangles facing each projection plane, and one slanted.
    const Vector3f triangles[][3] = {{Vector3f(0, 0, 0), Vector3f(2, 0, 0), Vector3f(0, 2, 0)},
                                     {Vector3f(0, 0, 0), Vector3f(0, 0, 2), Vector3f(0, 2, 0)},
                                     {Vector3f(1, 0, 0), Vector3f(1, 0, 3), Vector3f(4, 0.5f, 0)},
                                     {Vector3f(1, 2, 3), Vector3f(-2, 0, 1), Vector3f(0, 5, -1)}};
    for (const auto& tri : triangles)
    {
        for (int corner = 0; corner < 3; ++corner)
        {
            // At a corner the weight of that corner is 1 and the others 0, which fixes the order
            // of the weights as well as their values.
            const Vector3f w = LightProbeUtils::BarycentricCoordinates3DTriangle(tri, tri[corner]);
            for (int i = 0; i < 3; ++i)
                EXPECT_NEAR(i == corner ? 1.0f : 0.0f, w[i], 1e-5f);
        }
        // The mean of the corners has equal weights in a triangle of any shape.
        const Vector3f centroid = (tri[0] + tri[1] + tri[2]) / 3.0f;
        const Vector3f w = LightProbeUtils::BarycentricCoordinates3DTriangle(tri, centroid);
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(1.0f / 3.0f, w[i], 1e-5f);
    }
    // A degenerate triangle: equal thirds rather than a division by zero.
    const Vector3f line[3] = {Vector3f(0, 0, 0), Vector3f(1, 1, 1), Vector3f(2, 2, 2)};
    // The three points lie on one line, so the area is zero and no weights are defined. The point
    // lies off that line and does not affect the answer.
    const Vector3f w = LightProbeUtils::BarycentricCoordinates3DTriangle(line, Vector3f(5, 0, 0));
    EXPECT_EQ(Vector3f(1.0f / 3.0f, 1.0f / 3.0f, 1.0f / 3.0f), w);
}

TEST(ProbeSetTetrahedralization, HashCoversTheCellsAndRaysBytesAndClearEmpties)
{
    ProbeSetTetrahedralization empty;
    // Hashing nothing gives the default hash, which the cleared copy is compared with at the end.
    EXPECT_EQ(Hash128(), empty.GetHash());

    const LightProbes::LightProbeData data = RandomProbeData(12, 9);
    const ProbeSetTetrahedralization& source = data.m_Tetrahedralization;
    ProbeSetTetrahedralization copy;
    copy.SetTetrahedra(source.m_Tetrahedra.begin(), source.m_Tetrahedra.end());
    copy.SetHullRays(source.m_HullRays.begin(), source.m_HullRays.end());
    const Hash128 hash = copy.GetHash();
    EXPECT_NE(Hash128(), hash);
    // The copy has its own memory, so equal hashes show that only the contents count.
    EXPECT_EQ(source.GetHash(), hash);
    // The chain of SpookyHash V2 over each cell's 80 bytes, then each ray's 12.
    uint64_t h1 = 0, h2 = 0;
    // The two halves are the seed going in and the hash coming out, so each call carries on from
    // the last and the order of cells counts. The 80 bytes are four indices, four neighbours and
    // twelve floats of matrix, 4 bytes each, with no padding between them.
    for (const Tetrahedron& cell : source.m_Tetrahedra)
        SpookyHash::Hash128(&cell, 80, &h1, &h2);
    for (const Vector3f& ray : source.m_HullRays)
        SpookyHash::Hash128(&ray, 12, &h1, &h2);
    EXPECT_EQ(h1, hash.hashData.u64[0]);
    EXPECT_EQ(h2, hash.hashData.u64[1]);
    // One matrix element changed changes the hash.
    copy.m_Tetrahedra[copy.m_Tetrahedra.size() / 2].matrix.Get(2, 3) += 1.0f;
    // The changed element is in the middle cell, so hashing only the first or last cell would miss
    // it.
    EXPECT_NE(hash, copy.GetHash());

    copy.Clear();
    EXPECT_TRUE(copy.m_Tetrahedra.empty() && copy.m_HullRays.empty());
    // Clearing gives the memory back too, instead of keeping it for later use.
    EXPECT_EQ(0u, copy.m_Tetrahedra.capacity());
    EXPECT_EQ(Hash128(), copy.GetHash());
}

TEST(Matrix3x4f, KeepsColumnsInMemoryAndZeroesTheFourthFromAThreeByThree)
{
    Matrix3x3f m;
    for (int i = 0; i < 9; ++i)
        m[i] = static_cast<float>(i + 1);
    // Memory runs column by column with three floats in each, so row r of column c is at c * 3 +
    // r: for row 1 of column 2 that is 2 * 3 + 1 = 7.
    const Matrix3x4f wide(m);
    for (int row = 0; row < 3; ++row)
    {
        for (int column = 0; column < 3; ++column)
            EXPECT_EQ(m.Get(row, column), wide.Get(row, column));
        EXPECT_EQ(0.0f, wide.Get(row, 3));
    }
    // e12 (row 1, column 2) sits at 7 in memory.
    EXPECT_EQ(&wide.m_Data[7], &wide.Get(1, 2));
}
} // namespace
