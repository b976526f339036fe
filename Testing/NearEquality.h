// Near-equality checks of vectors and matrices for tests. They report both
// values and, through the macro, the compared expressions and the caller's
// line.
//
//     EXPECT_VECTOR3_NEAR(a, b, tolerance);     // every component within tolerance
//     EXPECT_TRUE(MatricesNear(m, expected, tolerance));
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector3.h"

inline ::testing::AssertionResult Vector3sNear(const char* aText, const char* bText, const char* toleranceText, const Vector3f& a,
                                               const Vector3f& b, float tolerance)
{
    for (int i = 0; i < 3; ++i)
    {
        if (!(std::fabs(a[i] - b[i]) <= tolerance))
            return ::testing::AssertionFailure() << aText << " = (" << a.x << ", " << a.y << ", " << a.z << ") and " << bText << " = ("
                                                 << b.x << ", " << b.y << ", " << b.z << ") differ by " << std::fabs(a[i] - b[i])
                                                 << " in component " << i << ", more than " << toleranceText << " = " << tolerance;
    }
    return ::testing::AssertionSuccess();
}

#define EXPECT_VECTOR3_NEAR(a, b, tolerance) EXPECT_PRED_FORMAT3(Vector3sNear, a, b, tolerance)

// Every element within tolerance × max(1, |expected element|).
inline ::testing::AssertionResult MatricesNear(const Matrix4x4f& actual, const Matrix4x4f& expected, float tolerance)
{
    for (int column = 0; column < 4; ++column)
    {
        for (int row = 0; row < 4; ++row)
        {
            const float want = expected.Get(row, column);
            if (!(std::fabs(actual.Get(row, column) - want) <= tolerance * std::max(1.0f, std::fabs(want))))
                return ::testing::AssertionFailure()
                       << "element (" << row << ", " << column << ") is " << actual.Get(row, column) << ", expected " << want;
        }
    }
    return ::testing::AssertionSuccess();
}
