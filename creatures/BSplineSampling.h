#pragma once
// Points along an open uniform B-spline of a control polygon P[0..c] (c + 1 points) and order k
// (degree k - 1). The knot vector has c + k + 1 integer knots; the parameter runs from 0 to
// c - k + 2. Only a temporary knot vector is allocated.

#include <cstdint>
#include <vector>

#include "core/Vector3.h"

// Fills u[0..c + k]: 0 below k, c - k + 2 above c, j - k + 1 between.
void buildOpenUniformKnots(std::vector<std::int32_t>& knots, int c, int k);
// The basis function N(i, k)(t) over the knots (Cox-de Boor, 0 / 0 taken as 0); 0 for an index
// or order the knot vector does not hold.
float bSplineBasis(int i, int k, const std::vector<std::int32_t>& knots, float t);
// One curve point: the sum over i = 0..c of N(i, k)(t) P[i].
void evaluateBSpline(const std::vector<std::int32_t>& knots, int c, int k, float t, const Vector3* points,
                     Vector3& out);
// Fills out[0..m - 1]: m - 1 points at parameters 0, s, 2s, ... with s = (c - k + 2) / (m - 1),
// then P[c] itself. Refuses (false, nothing written) fewer than two output points, an order
// below 1 or above c + 1, a negative c and null arrays.
bool sampleBSpline(int c, int k, const Vector3* points, Vector3* out, int m);
