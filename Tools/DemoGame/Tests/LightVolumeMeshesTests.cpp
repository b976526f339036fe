// The light-volume meshes of the built-in resources: the spheres enclose the
// unit sphere and the pyramid the unit cone with faces wound as front faces
// seen from outside, so that the deferred paths' culling (back faces, or
// front faces from inside) and their stencil marks see the whole volume.
#include <gtest/gtest.h>

#include <cmath>

#include "Tools/BuiltinResources/LightVolumeMeshes.h"

namespace
{
// Every face as (outward unit normal, distance of its plane from the origin).
struct Face
{
    Vector3f normal;
    float distance;
};
std::vector<Face> FacesOf(const LightVolumeGeometry& g)
{
    std::vector<Face> faces;
    for (size_t i = 0; i + 2 < g.indices.size(); i += 3)
    {
        const Vector3f& a = g.positions[g.indices[i]];
        const Vector3f& b = g.positions[g.indices[i + 1]];
        const Vector3f& c = g.positions[g.indices[i + 2]];
        const Vector3f n = Normalize(Cross(b - a, c - a));
        faces.push_back({n, Dot(n, a)});
        // The stored normals agree with the winding.
        EXPECT_GT(Dot(n, g.normals[g.indices[i]]), 0.999f);
    }
    return faces;
}
bool Inside(const std::vector<Face>& faces, const Vector3f& p)
{
    for (const Face& f : faces)
        if (Dot(f.normal, p) > f.distance + 1e-5f)
            return false;
    return true;
}
} // namespace

TEST(LightVolumeMeshes, TheSpheresEncloseTheUnitSphereAndTheFineOneHasMoreFaces)
{
    size_t coarseFaces = 0;
    for (const LightVolumeShape shape : {kLightVolumeIcosahedron, kLightVolumeIcosphere})
    {
        const LightVolumeGeometry g = BuildLightVolumeGeometry(shape);
        const std::vector<Face> faces = FacesOf(g);
        ASSERT_FALSE(faces.empty());
        float nearest = 1e9f, farthest = 0.0f;
        for (const Face& f : faces)
        {
            EXPECT_GT(f.distance, 0.0f) << "every face faces away from the centre";
            nearest = std::min(nearest, f.distance);
        }
        for (const Vector3f& p : g.positions)
            farthest = std::max(farthest, Magnitude(p));
        EXPECT_GE(nearest, 1.0f) << GetLightVolumeResourceName(shape);
        EXPECT_LT(farthest, shape == kLightVolumeIcosahedron ? 1.3f : 1.05f) << "tight around the sphere";
        if (shape == kLightVolumeIcosahedron)
            coarseFaces = faces.size();
        else
            EXPECT_GT(faces.size(), coarseFaces * 4);
    }
}

TEST(LightVolumeMeshes, ThePyramidEnclosesTheUnitConeFromItsApexAtTheOrigin)
{
    const std::vector<Face> faces = FacesOf(BuildLightVolumeGeometry(kLightVolumePyramid));
    ASSERT_EQ(6u, faces.size());
    for (int step = 0; step < 64; ++step)
    {
        const float angle = 6.2831853f * step / 64.0f;
        for (const float z : {0.01f, 0.5f, 0.999f})
            EXPECT_TRUE(Inside(faces, Vector3f(std::cos(angle) * z * 0.999f, std::sin(angle) * z * 0.999f, z))) << angle << " " << z;
    }
    EXPECT_FALSE(Inside(faces, Vector3f(0, 0, -0.01f))) << "nothing behind the apex";
    EXPECT_FALSE(Inside(faces, Vector3f(0, 0, 1.01f))) << "nothing beyond the base";
    EXPECT_FALSE(Inside(faces, Vector3f(1.1f, 0, 1.0f)));
}
