// The matrix and quaternion kernels against glm and Eigen on random input.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include <Eigen/Dense>
#include <Eigen/Geometry>
#include <glm/glm.hpp>
#include <glm/gtc/matrix_inverse.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <glm/gtx/euler_angles.hpp>

#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"

namespace
{
const int kSamples = 2000;

// Random inputs from a fixed seed, so a failure is reproducible.
struct Random
{
    std::mt19937 engine{20240517u};
    float Uniform(float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(engine); }
    Vector3f Vector(float lo, float hi) { return Vector3f(Uniform(lo, hi), Uniform(lo, hi), Uniform(lo, hi)); }
    Quaternionf UnitQuaternion()
    {
        Quaternionf q;
        do
            q = Quaternionf(Uniform(-1, 1), Uniform(-1, 1), Uniform(-1, 1), Uniform(-1, 1));
        while (SqrMagnitude(q) < 0.01f);
        return Normalize(q);
    }
    Matrix4x4f General()
    {
        Matrix4x4f m;
        for (float& e : m.m_Data)
            e = Uniform(-10, 10);
        return m;
    }
    Matrix4x4f Affine()
    {
        Matrix4x4f m;
        m.SetTRS(Vector(-100, 100), UnitQuaternion(), Vector(0.1f, 10.0f));
        return m;
    }
};

glm::mat4 ToGlm(const Matrix4x4f& m)
{
    return glm::make_mat4(m.m_Data);
}

// Largest element difference relative to the larger of 1 and the peer's largest element.
float RelativeDifference(const float* a, const float* b, int count)
{
    float diff = 0.0f, scale = 1.0f;
    for (int i = 0; i < count; ++i)
    {
        diff = std::max(diff, std::fabs(a[i] - b[i]));
        scale = std::max(scale, std::fabs(b[i]));
    }
    return diff / scale;
}

// The same rotation: q and -q are equal.
float QuaternionDistance(const Quaternionf& q, float x, float y, float z, float w)
{
    float plus = std::fabs(q.x - x) + std::fabs(q.y - y) + std::fabs(q.z - z) + std::fabs(q.w - w);
    float minus = std::fabs(q.x + x) + std::fabs(q.y + y) + std::fabs(q.z + z) + std::fabs(q.w + w);
    return std::min(plus, minus);
}

// The angle wrap of MatrixToEuler: into [-0.0001, 2π - 0.0001].
float Wrap(float a)
{
    const float twoPi = 6.28318530718f;
    if (a < -0.0001f)
        a += twoPi;
    else if (a > twoPi - 0.0001f)
        a -= twoPi;
    return a;
}

// Difference of two angles on the circle.
float AngleDifference(float a, float b)
{
    float d = std::fmod(std::fabs(a - b), 6.28318530718f);
    return std::min(d, 6.28318530718f - d);
}
} // namespace

// Products: both sides do 4 multiply-adds per element in single precision, so
// they agree to a few ulps of the largest term: 1e-6 of the largest element.
TEST(MathPeers, ProductsMatchGlmAndEigen)
{
    Random rnd;
    for (int i = 0; i < kSamples; ++i)
    {
        Matrix4x4f a = rnd.General(), b = rnd.General();
        Matrix4x4f product;
        MultiplyMatrices4x4(&a, &b, &product);

        glm::mat4 peer = ToGlm(a) * ToGlm(b);
        ASSERT_LT(RelativeDifference(product.m_Data, glm::value_ptr(peer), 16), 1e-6f) << i;

        Eigen::Matrix4f ea = Eigen::Map<Eigen::Matrix4f>(a.m_Data), eb = Eigen::Map<Eigen::Matrix4f>(b.m_Data);
        Eigen::Matrix4f ep = ea * eb;
        ASSERT_LT(RelativeDifference(product.m_Data, ep.data(), 16), 1e-6f) << i;

        Matrix4x4f viaOperator = a * b;
        ASSERT_LT(RelativeDifference(viaOperator.m_Data, ep.data(), 16), 1e-6f);
        Matrix4x4f affineProduct;
        Matrix4x4f c = rnd.Affine(), d = rnd.Affine();
        MultiplyMatrices3x4(c, d, affineProduct);
        glm::mat4 affinePeer = ToGlm(c) * ToGlm(d);
        ASSERT_LT(RelativeDifference(affineProduct.m_Data, glm::value_ptr(affinePeer), 16), 1e-6f) << i;
    }
}

// Inverses: Gauss-Jordan against cofactors (glm) and LU (Eigen, in double so it
// is the reference). Random matrices with elements in ±10 are well conditioned
// except rarely, so those with condition above 1000 are skipped; single
// precision then loses at most about condition·eps·n ≈ 3e-4, so elements must
// agree to 1e-3 of the largest and M·M⁻¹ must be I to 1e-3.
TEST(MathPeers, InversesMatchGlmAndEigen)
{
    Random rnd;
    for (int i = 0; i < kSamples; ++i)
    {
        Matrix4x4f m = rnd.General();
        Eigen::Matrix4d ed = Eigen::Map<Eigen::Matrix4f>(m.m_Data).cast<double>();
        Eigen::JacobiSVD<Eigen::Matrix4d> svd(ed);
        double condition = svd.singularValues()(0) / svd.singularValues()(3);
        if (condition > 1000.0)
            continue;

        Matrix4x4f inverse;
        ASSERT_TRUE(InvertMatrix4x4_Full(m.m_Data, inverse.m_Data));
        Eigen::Matrix4f reference = ed.inverse().cast<float>();
        ASSERT_LT(RelativeDifference(inverse.m_Data, reference.data(), 16), 1e-3f) << i;
        glm::mat4 peer = glm::inverse(ToGlm(m));
        ASSERT_LT(RelativeDifference(inverse.m_Data, glm::value_ptr(peer), 16), 1e-3f) << i;
        Matrix4x4f identity = m * inverse;
        ASSERT_TRUE(CompareApproximately(identity, Matrix4x4f::identity, 1e-3f)) << i;

        // In place gives the same result.
        Matrix4x4f inPlace = m;
        InvertMatrix4x4_Full(inPlace.m_Data, inPlace.m_Data);
        ASSERT_TRUE(CompareApproximately(inPlace, inverse, 0.0f));
    }
}

// Affine inverse against glm::affineInverse; TRS scales within 0.1..10 keep the
// condition below 100, so 1e-4 of the largest element.
TEST(MathPeers, AffineInverseMatchesGlm)
{
    Random rnd;
    for (int i = 0; i < kSamples; ++i)
    {
        Matrix4x4f m = rnd.Affine();
        Matrix4x4f inverse;
        ASSERT_TRUE(InvertMatrix4x4_General3D(m.m_Data, inverse.m_Data));
        glm::mat4 peer = glm::affineInverse(ToGlm(m));
        ASSERT_LT(RelativeDifference(inverse.m_Data, glm::value_ptr(peer), 16), 1e-4f) << i;
    }
}

// Quaternion to matrix: a handful of products of unit values, 2e-6 absolute.
TEST(MathPeers, QuaternionToMatrixMatchesGlmAndEigen)
{
    Random rnd;
    for (int i = 0; i < kSamples; ++i)
    {
        Quaternionf q = rnd.UnitQuaternion();
        Matrix3x3f m;
        QuaternionToMatrix(q, m);
        glm::mat3 peer = glm::mat3_cast(glm::quat(q.w, q.x, q.y, q.z));
        ASSERT_LT(RelativeDifference(m.m_Data, glm::value_ptr(peer), 9), 2e-6f) << i;
        Eigen::Matrix3f ep = Eigen::Quaternionf(q.w, q.x, q.y, q.z).toRotationMatrix();
        ASSERT_LT(RelativeDifference(m.m_Data, ep.data(), 9), 2e-6f) << i;

        // The matrix and the quaternion turn a vector alike.
        Vector3f v = rnd.Vector(-1, 1);
        ASSERT_TRUE(CompareApproximately(m.MultiplyVector3(v), RotateVectorByQuat(q, v), 1e-5f));
    }
}

// Matrix to quaternion, compared up to sign: square roots of sums of unit
// values, 1e-5 summed absolute difference over the four components.
TEST(MathPeers, MatrixToQuaternionMatchesGlmAndEigenUpToSign)
{
    Random rnd;
    for (int i = 0; i < kSamples; ++i)
    {
        Quaternionf source = rnd.UnitQuaternion();
        glm::mat3 rotation = glm::mat3_cast(glm::quat(source.w, source.x, source.y, source.z));
        Matrix3x3f m;
        std::memcpy(m.m_Data, glm::value_ptr(rotation), sizeof(m.m_Data));

        Quaternionf q;
        MatrixToQuaternion(m, q);
        glm::quat peer = glm::quat_cast(rotation);
        ASSERT_LT(QuaternionDistance(q, peer.x, peer.y, peer.z, peer.w), 1e-5f) << i;
        Eigen::Quaternionf ep(Eigen::Map<Eigen::Matrix3f>(m.m_Data));
        ASSERT_LT(QuaternionDistance(q, ep.x(), ep.y(), ep.z(), ep.w()), 1e-5f) << i;
    }
}

// Euler angles: Ry(y)·Rx(x)·Rz(z) is glm's eulerAngleYXZ(y, x, z) and Eigen's
// AngleAxis product in that order; sines and cosines of floats, 2e-6 absolute.
TEST(MathPeers, EulerToMatrixAndQuaternionMatchGlmAndEigen)
{
    Random rnd;
    for (int i = 0; i < kSamples; ++i)
    {
        Vector3f e = rnd.Vector(-3.14f, 3.14f);
        Matrix3x3f m;
        EulerToMatrix(e, m);
        glm::mat3 peer(glm::eulerAngleYXZ(e.y, e.x, e.z));
        ASSERT_LT(RelativeDifference(m.m_Data, glm::value_ptr(peer), 9), 2e-6f) << i;

        Eigen::Matrix3f ep = (Eigen::AngleAxisf(e.y, Eigen::Vector3f::UnitY()) * Eigen::AngleAxisf(e.x, Eigen::Vector3f::UnitX()) *
                              Eigen::AngleAxisf(e.z, Eigen::Vector3f::UnitZ()))
                                 .toRotationMatrix();
        ASSERT_LT(RelativeDifference(m.m_Data, ep.data(), 9), 2e-6f) << i;

        Quaternionf q = EulerToQuaternion(e);
        Eigen::Quaternionf eq = Eigen::AngleAxisf(e.y, Eigen::Vector3f::UnitY()) * Eigen::AngleAxisf(e.x, Eigen::Vector3f::UnitX()) *
                                Eigen::AngleAxisf(e.z, Eigen::Vector3f::UnitZ());
        ASSERT_LT(QuaternionDistance(q, eq.x(), eq.y(), eq.z(), eq.w()), 1e-5f) << i;
    }
}

// Matrix to Euler against glm's extractEulerAngleYXZ after our wrap. Away from
// the poles (|x| < 1.5) the angles are well determined: 1e-4 rad.
TEST(MathPeers, MatrixToEulerMatchesGlmAfterWrap)
{
    Random rnd;
    for (int i = 0; i < kSamples; ++i)
    {
        Vector3f e(rnd.Uniform(-1.5f, 1.5f), rnd.Uniform(-3.14f, 3.14f), rnd.Uniform(-3.14f, 3.14f));
        glm::mat4 rotation = glm::eulerAngleYXZ(e.y, e.x, e.z);
        Matrix3x3f m(Matrix4x4f(glm::value_ptr(rotation)));

        Vector3f angles;
        ASSERT_TRUE(MatrixToEuler(m, angles));
        float y, x, z;
        glm::extractEulerAngleYXZ(rotation, y, x, z);
        for (int k = 0; k < 3; ++k)
        {
            ASSERT_GE(angles[k], -0.0001f);
            ASSERT_LE(angles[k], 6.2831855f - 0.0001f);
        }
        ASSERT_LT(AngleDifference(angles.x, Wrap(x)), 1e-4f) << i;
        ASSERT_LT(AngleDifference(angles.y, Wrap(y)), 1e-4f) << i;
        ASSERT_LT(AngleDifference(angles.z, Wrap(z)), 1e-4f) << i;
        ASSERT_LT(AngleDifference(angles.x, e.x), 1e-4f);
        ASSERT_LT(AngleDifference(angles.y, e.y), 1e-4f);
        ASSERT_LT(AngleDifference(angles.z, e.z), 1e-4f);
    }
}

// Strided point transforms against glm's mat4·vec4 per point, 1e-5 of the
// largest coordinate.
TEST(MathPeers, StridedPointTransformsMatchGlm)
{
    Random rnd;
    struct Vertex
    {
        Vector3f position;
        float pad[3];
    };
    const int kCount = 257;
    std::vector<Vertex> in(kCount), out(kCount);
    for (Vertex& v : in)
        v.position = rnd.Vector(-50, 50);
    Matrix4x4f m = rnd.Affine();
    glm::mat4 g = ToGlm(m);

    TransformPoints3x4(m, &in[0].position, sizeof(Vertex), &out[0].position, sizeof(Vertex), kCount);
    for (int i = 0; i < kCount; ++i)
    {
        glm::vec4 p = g * glm::vec4(in[i].position.x, in[i].position.y, in[i].position.z, 1.0f);
        ASSERT_LT(RelativeDifference(out[i].position.GetPtr(), &p.x, 3), 1e-5f) << i;
    }

    // In place gives the same points, and the padding between them is left alone.
    std::vector<Vertex> inPlace = in;
    for (Vertex& v : inPlace)
        v.pad[0] = v.pad[1] = v.pad[2] = 7.0f;
    TransformPoints3x4(m, &inPlace[0].position, sizeof(Vertex), &inPlace[0].position, sizeof(Vertex), kCount);
    for (int i = 0; i < kCount; ++i)
    {
        ASSERT_EQ(out[i].position, inPlace[i].position) << i;
        ASSERT_EQ(7.0f, inPlace[i].pad[0]);
    }

    TransformPoints3x3(m, &in[0].position, sizeof(Vertex), &out[0].position, sizeof(Vertex), kCount);
    for (int i = 0; i < kCount; ++i)
    {
        glm::vec4 p = g * glm::vec4(in[i].position.x, in[i].position.y, in[i].position.z, 0.0f);
        ASSERT_LT(RelativeDifference(out[i].position.GetPtr(), &p.x, 3), 1e-5f) << i;
    }
}

// Projections match glm's OpenGL forms (right-handed, depth -1..1) exactly up to rounding.
TEST(MathPeers, ProjectionsMatchGlm)
{
    Matrix4x4f m;
    m.SetPerspective(60.0f, 1.5f, 0.3f, 1000.0f);
    EXPECT_LT(RelativeDifference(m.m_Data, glm::value_ptr(glm::perspective(glm::radians(60.0f), 1.5f, 0.3f, 1000.0f)), 16), 1e-6f);
    m.SetOrtho(-2, 3, -1, 4, 0.5f, 50);
    EXPECT_LT(RelativeDifference(m.m_Data, glm::value_ptr(glm::ortho(-2.0f, 3.0f, -1.0f, 4.0f, 0.5f, 50.0f)), 16), 1e-6f);
    m.SetFrustum(-2, 3, -1, 4, 0.5f, 50);
    EXPECT_LT(RelativeDifference(m.m_Data, glm::value_ptr(glm::frustum(-2.0f, 3.0f, -1.0f, 4.0f, 0.5f, 50.0f)), 16), 1e-6f);
}
