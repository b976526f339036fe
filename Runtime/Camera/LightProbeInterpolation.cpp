// Finding the cell of the probe tetrahedralization that holds a point, the
// point's weights there, and the blend of the cell's probe lighting.
#include <cmath>

#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Camera/LightProbeUtils.h"
#include "Runtime/Camera/LightProbes.h"
#include "Runtime/Graphics/LightmapSettings.h"
#include "Runtime/Shaders/ShaderState/ShaderSystem.h"

// Weighs a point beyond a hull face. The face is moved out along its corners' hull rays until it
// passes through the point, and the weights are taken on that moved triangle.
void GetBarycentricCoordinatesForOuterCell(const Vector3f* corners[], const dynamic_array<Vector3f>& hullRays, const Vector3f& position,
                                           const Tetrahedron& cell, Vector4f& weights, float& t)
{
    const Vector3f& p0 = *corners[0];
    const Vector3f& p1 = *corners[1];
    const Vector3f& p2 = *corners[2];
    const Vector3f normal = Cross(p2 - p0, p1 - p0);
    const float side = Dot(position - p0, normal);
    // This signed side value is what the caller gets only on the early return; otherwise the
    // distance along the rays replaces it.
    t = side;
    // The -1 makes the fourth weight the smallest, which sends the caller's walk to neighbors[3].
    if (side < 0.0f)
    {
        // The inner side of the hull face: the walk goes on behind it.
        weights = Vector4f(0.0f, 0.0f, 0.0f, -1.0f);
        return;
    }

    // The matrix turns the position into the coefficients of a polynomial in t, whose root is how
    // far to move the face; the cell's fourth index selects the cubic or the quadratic.
    const Matrix3x4f& m = cell.matrix;
    const Vector3f& p = position;
    const float a = m.Get(0, 0) * p.x + m.Get(0, 1) * p.y + m.Get(0, 2) * p.z + m.Get(0, 3);
    const float b = m.Get(1, 0) * p.x + m.Get(1, 1) * p.y + m.Get(1, 2) * p.z + m.Get(1, 3);
    const float c = m.Get(2, 0) * p.x + m.Get(2, 1) * p.y + m.Get(2, 2) * p.z + m.Get(2, 3);

    float root;
    if (cell.indices[3] == -1)
    {
        // The real root of t^3 + a t^2 + b t + c, in double precision.
        const double da = a, db = b, dc = c;
        // Shifting by a third of a removes the squared term. For t^3 - 6t^2 + 11t - 6, with roots
        // 1, 2 and 3, k is -2, g is -1/3 and f is 0; the discriminant is negative, and the cosine
        // branch gives 1 + 2 = 3, the largest root.
        const double k = da / 3.0;
        const double g = db / 3.0 - k * k;
        const double f = dc / 2.0 + k * k * k - k * db / 2.0;
        const double discriminant = f * f + g * g * g;
        double value;
        if (discriminant >= 0.0)
        {
            // pow gives no number for a negative base with a fractional exponent, so the sign is
            // taken out first. For t^3 - 8, q is 8, u is 2 and the root is 2.
            const double q = std::sqrt(discriminant) - f;
            const double u = q > 0.0 ? std::pow(q, 1.0 / 3.0) : -std::pow(-q, 1.0 / 3.0);
            // A triple root (g = 0, q = 0) would divide zero by zero.
            value = u != 0.0 ? -k - g / u + u : -k;
        }
        else
        {
            // A negative discriminant means g is below zero, so this square root is real and r is
            // not zero in the division below.
            const double r = std::sqrt(-g * g * g);
            // Rounding can put the ratio just outside [-1, 1].
            const double ratio = std::fmax(-1.0, std::fmin(1.0, -f / r));
            const double theta = std::acos(ratio);
            const double cubeRoot = std::cbrt(r);
            value = std::cos(theta / 3.0) * (cubeRoot - g / cubeRoot) - k;
        }
        root = static_cast<float>(value);
    }
    else
    {
        // a t^2 + b t + c, in single precision.
        if (std::fabs(a) < 0.00001f)
            root = std::fabs(b) > 0.00001f ? -c / b : 0.0f;
        else
        {
            // With a = 1, b = -3 and c = 2 the root is (1 + 3) * 0.5 = 2. A negative discriminant
            // gives 0, which leaves the face where it is.
            const float discriminant = b * b - 4.0f * a * c;
            root = discriminant < 0.0f ? 0.0f : (std::sqrt(discriminant) - b) * (0.5f / a);
        }
    }
    t = root;

    // Hull rays are indexed by probe, like the positions, so the corners must come in the order of
    // cell.indices.
    const Vector3f moved[3] = {p0 + hullRays[cell.indices[0]] * root, p1 + hullRays[cell.indices[1]] * root,
                               p2 + hullRays[cell.indices[2]] * root};
    const Vector3f w = LightProbeUtils::BarycentricCoordinates3DTriangle(moved, position);
    weights = Vector4f(w.x, w.y, w.z, 0.0f);
}

// Walks from cell to cell towards the position. cellIndex is the starting guess on entry and the
// cell reached on return; a close guess saves steps, and one out of range, such as -1, starts at
// cell 0.
void LightProbes::LightProbeData::GetLightProbeInterpolationWeights(const Vector3f& position, int& cellIndex, Vector4f& weights, float& t,
                                                                    int& steps) const
{
    const dynamic_array<Tetrahedron>& cells = m_Tetrahedralization.m_Tetrahedra;
    const int count = static_cast<int>(cells.size());
    if (cellIndex < 0 || cellIndex >= count)
        cellIndex = 0;
    // Counts the moves. The walk ends once they reach the number of cells, so cells linked in a
    // ring cannot hold it forever.
    steps = 0;
    if (count < 1)
        return;

    int previous = -1;
    // On a path A, B, A the second visit to A matches this index and stops the walk there, with
    // A's weights even though one is still negative.
    int beforePrevious = -1;
    for (;;)
    {
        const Tetrahedron& cell = cells[cellIndex];
        float w0, w1, w2, w3;
        if (!cell.IsOuter())
        {
            const Matrix3x4f& m = cell.matrix;
            // Relative to the fourth corner, the matrix gives three weights and the last is what
            // they lack from 1: 0.2, 0.3 and 0.1 leave 0.4.
            const Vector3f d = position - m_Positions[cell.indices[3]];
            w0 = m.Get(0, 0) * d.x + m.Get(0, 1) * d.y + m.Get(0, 2) * d.z;
            w1 = m.Get(1, 0) * d.x + m.Get(1, 1) * d.y + m.Get(1, 2) * d.z;
            w2 = m.Get(2, 0) * d.x + m.Get(2, 1) * d.y + m.Get(2, 2) * d.z;
            w3 = 1.0f - w0 - w1 - w2;
            weights = Vector4f(w0, w1, w2, w3);
        }
        else
        {
            const Vector3f* corners[3] = {&m_Positions[cell.indices[0]], &m_Positions[cell.indices[1]], &m_Positions[cell.indices[2]]};
            GetBarycentricCoordinatesForOuterCell(corners, m_Tetrahedralization.m_HullRays, position, cell, weights, t);
            w0 = weights.x, w1 = weights.y, w2 = weights.z, w3 = weights.w;
        }

        if (w0 >= 0.0f && w1 >= 0.0f && w2 >= 0.0f && w3 >= 0.0f)
            return;
        // Swinging back and forth between two cells.
        if (cellIndex == beforePrevious)
            return;

        int next;
        // Leaves through the face opposite the corner with the smallest weight, the one the point
        // lies furthest behind in weight terms. Ties go to the later corner: -0.2, -0.2, 0.7 and
        // 0.7 pick neighbors[1].
        if (w0 < w1 && w0 < w2 && w0 < w3)
            next = cell.neighbors[0];
        else if (w1 < w2 && w1 < w3)
            next = cell.neighbors[1];
        else if (w2 < w3)
            next = cell.neighbors[2];
        else
            next = cell.neighbors[3];
        beforePrevious = previous;
        previous = cellIndex;
        cellIndex = next;
        ++steps;
        // A neighbour from data that names no cell ends the walk there; the
        // caller finds no cell and gives no lighting.
        if (next < 0 || next >= count || steps >= count)
            return;
    }
}

void LightProbes::GetProbeLighting(unsigned int probe, float realtimeWeight, bool gamma, SphericalHarmonicsL2& out) const
{
    const bool realtime = m_RealtimeCoefficients != nullptr && probe < m_RealtimeCoefficients->size();
    // Stored gamma values serve only without a real-time part. Otherwise baked and real-time
    // lighting are summed in linear space and converted last, because adding converted values
    // gives a different result.
    if (gamma && !realtime)
    {
        if (probe < m_BakedGammaCoefficients.size())
            out = m_BakedGammaCoefficients[probe];
        else
            out.SetZero();
        return;
    }
    // A probe past the baked array starts from zero; the real-time part has its own range check
    // and can still be added.
    if (probe < m_BakedCoefficients.size())
        out = m_BakedCoefficients[probe];
    else
        out.SetZero();
    if (realtime)
        out.AddWeighted((*m_RealtimeCoefficients)[probe], realtimeWeight);
    if (gamma)
        out.LinearToGammaSpace();
}

// Adds to result without clearing it and uses cellIndex unchecked, so the caller must zero the one
// and check the other.
void LightProbes::InterpolateLightProbeCoefficients(int cellIndex, const Vector4f& weights, float realtimeWeight,
                                                    SphericalHarmonicsL2& result) const
{
    const Tetrahedron& cell = GetTetrahedra()[cellIndex];
    const bool gamma = Kromel::GetShaderColorSpace() == kGammaColorSpace;
    const float w[4] = {weights.x, weights.y, weights.z, weights.w};
    // An outer cell blends the three probes of its hull face; its fourth index is not used as a
    // probe.
    const int corners = cell.IsOuter() ? 3 : 4;
    for (int i = 0; i < corners; ++i)
    {
        SphericalHarmonicsL2 lighting;
        GetProbeLighting(static_cast<unsigned int>(cell.indices[i]), realtimeWeight, gamma, lighting);
        result.AddWeighted(lighting, w[i]);
    }
}

bool LightProbes::GetCombinedProbe(unsigned int probeIndex, float realtimeWeight, SphericalHarmonicsL2& result) const
{
    // Replaces result instead of adding to it, and the method returns true even for a probe
    // without data.
    GetProbeLighting(probeIndex, realtimeWeight, Kromel::GetShaderColorSpace() == kGammaColorSpace, result);
    return true;
}

void LightProbes::GetInterpolatedLightProbe(const Vector3f& position, float realtimeWeight, int& cellIndex, Vector4f& weights, float& t,
                                            SphericalHarmonicsL2& result) const
{
    result.SetZero();
    // With no probe data, result is already zero, cellIndex becomes -1 and t keeps the caller's
    // value.
    if (GetTetrahedra().empty() || m_Data.m_Positions.empty())
    {
        cellIndex = -1;
        weights = Vector4f(0.0f, 0.0f, 0.0f, 0.0f);
        return;
    }
    int steps;
    m_Data.GetLightProbeInterpolationWeights(position, cellIndex, weights, t, steps);
    if (cellIndex >= 0 && cellIndex < static_cast<int>(GetTetrahedra().size()))
        InterpolateLightProbeCoefficients(cellIndex, weights, realtimeWeight, result);
}

void LightProbes::GetInterpolatedLightProbe(const Vector3f& position, BaseRenderer* renderer, SphericalHarmonicsL2& result) const
{
    // The renderer's cell is only a starting guess, copied to a local; the cell found here is not
    // stored back.
    int cellIndex = renderer != nullptr ? renderer->GetLightProbeCellIndex() : -1;
    Vector4f weights;
    float t = 0.0f;
    // Without a scene manager the real-time part counts whole.
    const LightmapSettings* settings = GetLightmapSettingsPtr();
    const float realtimeWeight = settings != nullptr ? settings->GetGISettings().m_IndirectOutputScale : 1.0f;
    GetInterpolatedLightProbe(position, realtimeWeight, cellIndex, weights, t, result);
}
