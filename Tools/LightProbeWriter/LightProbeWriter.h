// Builds light-probe data from probe positions as a baking tool would: the
// Delaunay tetrahedralization (qhull), each inner cell's barycentric matrix,
// one open cell per hull triangle with per-probe hull rays, and the rows that
// give an outer cell's cubic (or quadratic) in t as functions of the point.
#pragma once

#include <string>

#include "Runtime/Camera/LightProbes.h"

namespace LightProbeWriter
{
// Fills `data` (positions, cells: the inner ones first, then the outer ones;
// hull rays). False with a message when qhull fails or a cell is flat.
bool Build(const Vector3f* positions, int count, LightProbes::LightProbeData& data, std::string& error);

// The coplanarity polynomial of an outer cell at a point in double
// precision: coefficients of t^3, t^2, t, 1 of det(P1' - P0', P2' - P0', p - P0')
// with Pi' = Pi + t * ray i.
void OuterCellPolynomial(const Vector3f corners[3], const Vector3f rays[3], const Vector3f& point, double out[4]);
} // namespace LightProbeWriter
