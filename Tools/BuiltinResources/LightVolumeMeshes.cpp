/*
 * Builds closed triangle meshes for light volumes and turns them into engine Mesh objects. The two
 * spheres start from the same icosahedron, which is optionally subdivided, then flattened and
 * scaled by FlatSphere; the pyramid is put together directly. All of them pass through EmitFace,
 * which settles winding and normals and gives every triangle three vertices of its own.
 * ProduceLightVolumeMesh copies the finished arrays into a new Mesh and names it after its
 * resource.
 */
#include "Tools/BuiltinResources/LightVolumeMeshes.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Graphics/Mesh/Mesh.h"

namespace
{
// Three indices into the point list that travels alongside the faces.
struct Triangle
{
    int a, b, c;
};

// A regular icosahedron on the unit sphere, faces counter-clockwise seen from outside.
void Icosahedron(std::vector<Vector3f>& points, std::vector<Triangle>& faces)
{
    // The golden ratio, about 1.618. The corners (±1, ±t, 0) and their rotations then lie at equal
    // distances from their neighbours.
    const float t = (1.0f + std::sqrt(5.0f)) * 0.5f;
    const Vector3f corners[12] = {Vector3f(-1, t, 0), Vector3f(1, t, 0), Vector3f(-1, -t, 0), Vector3f(1, -t, 0),
                                  Vector3f(0, -1, t), Vector3f(0, 1, t), Vector3f(0, -1, -t), Vector3f(0, 1, -t),
                                  Vector3f(t, 0, -1), Vector3f(t, 0, 1), Vector3f(-t, 0, -1), Vector3f(-t, 0, 1)};
    for (const Vector3f& p : corners)
        points.push_back(Normalize(p));
    // The indices follow the order of `corners`, so the two tables must change together.
    faces = {{0, 11, 5}, {0, 5, 1}, {0, 1, 7}, {0, 7, 10}, {0, 10, 11}, {1, 5, 9}, {5, 11, 4}, {11, 10, 2}, {10, 7, 6}, {7, 1, 8},
             {3, 9, 4},  {3, 4, 2}, {3, 2, 6}, {3, 6, 8},  {3, 8, 9},   {4, 9, 5}, {2, 4, 11}, {6, 2, 10},  {8, 6, 7},  {9, 8, 1}};
}

// Every triangle split in four, the new points pushed out to the unit sphere.
void Subdivide(std::vector<Vector3f>& points, std::vector<Triangle>& faces)
{
    // Maps an edge to its midpoint's index. Neighbouring triangles share midpoints this way, and
    // the point count goes 12, 42, 162 instead of gaining duplicates.
    std::map<std::pair<int, int>, int> middles;
    auto middle = [&](int a, int b)
    {
        // Neighbours walk a shared edge in opposite directions; sorting the ends makes (0, 11) and
        // (11, 0) one key.
        const std::pair<int, int> key(std::min(a, b), std::max(a, b));
        const auto found = middles.find(key);
        if (found != middles.end())
            return found->second;
        points.push_back(Normalize(points[a] + points[b]));
        const int index = static_cast<int>(points.size()) - 1;
        middles[key] = index;
        return index;
    };
    std::vector<Triangle> finer;
    for (const Triangle& f : faces)
    {
        const int ab = middle(f.a, f.b), bc = middle(f.b, f.c), ca = middle(f.c, f.a);
        // Three corner triangles and the central one, each keeping the parent's winding.
        finer.push_back({f.a, ab, ca});
        finer.push_back({f.b, bc, ab});
        finer.push_back({f.c, ca, bc});
        finer.push_back({ab, bc, ca});
    }
    faces.swap(finer);
}

// One flat triangle, its corners ordered so that (p1 - p0) x (p2 - p0)
// points away from the inside point (the winding of the engine's front
// faces), with that normal.
void EmitFace(LightVolumeGeometry& g, Vector3f p0, Vector3f p1, Vector3f p2, const Vector3f& inside)
{
    Vector3f n = Normalize(Cross(p1 - p0, p2 - p0));
    // The normal must point away from `inside`. Swapping two corners reverses the winding, so the
    // normal is negated with it.
    if (Dot(n, p0 - inside) < 0.0f)
    {
        std::swap(p1, p2);
        n = -n;
    }
    for (const Vector3f& p : {p0, p1, p2})
    {
        g.indices.push_back(static_cast<uint16_t>(g.positions.size()));
        g.positions.push_back(p);
        g.normals.push_back(n);
    }
}

// Flat-shaded, scaled so that the nearest face plane lies just beyond 1.
LightVolumeGeometry FlatSphere(const std::vector<Vector3f>& points, const std::vector<Triangle>& faces)
{
    // The smallest distance from the origin to a face plane. For the plain icosahedron it is about
    // 0.795, which gives a scale of about 1.26.
    float nearest = 1.0f;
    for (const Triangle& f : faces)
    {
        const Vector3f n = Normalize(Cross(points[f.b] - points[f.a], points[f.c] - points[f.a]));
        nearest = std::min(nearest, std::fabs(Dot(n, points[f.a])));
    }
    // A hair beyond 1, so that rounding never lets a face cut into the sphere.
    const float scale = 1.001f / nearest;
    LightVolumeGeometry g;
    for (const Triangle& f : faces)
        EmitFace(g, points[f.a] * scale, points[f.b] * scale, points[f.c] * scale, Vector3f::zero);
    return g;
}

LightVolumeGeometry Pyramid()
{
    const Vector3f apex(0, 0, 0);
    const Vector3f base[4] = {Vector3f(-1, -1, 1), Vector3f(1, -1, 1), Vector3f(1, 1, 1), Vector3f(-1, 1, 1)};
    // A point strictly within the pyramid. The origin would not do: the side faces start at the
    // apex, so the test in EmitFace would give 0 and turn none of them.
    const Vector3f inside(0, 0, 0.75f);
    LightVolumeGeometry g;
    for (int i = 0; i < 4; ++i)
        EmitFace(g, apex, base[i], base[(i + 1) % 4], inside);
    EmitFace(g, base[0], base[1], base[2], inside);
    EmitFace(g, base[0], base[2], base[3], inside);
    return g;
}
} // namespace

LightVolumeGeometry BuildLightVolumeGeometry(LightVolumeShape shape)
{
    if (shape == kLightVolumePyramid)
        return Pyramid();
    std::vector<Vector3f> points;
    std::vector<Triangle> faces;
    Icosahedron(points, faces);
    if (shape == kLightVolumeIcosphere)
    {
        // Two rounds take 20 faces to 80 and then 320, hence 960 vertices, well within 16-bit
        // indices.
        Subdivide(points, faces);
        Subdivide(points, faces);
    }
    return FlatSphere(points, faces);
}

const char* GetLightVolumeResourceName(LightVolumeShape shape)
{
    // Indexed by LightVolumeShape, so the order must match the enum; kLightVolumeShapeCount itself
    // is not a valid argument.
    static const char* const kNames[kLightVolumeShapeCount] = {"icosahedron.fbx", "icosphere.fbx", "pyramid.fbx"};
    return kNames[shape];
}

int64_t GetLightVolumeLocalID(LightVolumeShape shape)
{
    static const int64_t kIDs[kLightVolumeShapeCount] = {kBuiltinIcosahedronLocalID, kBuiltinIcosphereLocalID, kBuiltinPyramidLocalID};
    return kIDs[shape];
}

Mesh* ProduceLightVolumeMesh(LightVolumeShape shape)
{
    Object* object = Object::Produce(CLASS_Mesh, 0, kMemBaseObject, kCreateRegistered);
    if (object == nullptr || !object->IsDerivedFrom(CLASS_Mesh))
        return nullptr;
    Mesh* mesh = static_cast<Mesh*>(object);
    const LightVolumeGeometry g = BuildLightVolumeGeometry(shape);
    mesh->SetVertices(g.positions.data(), g.positions.size());
    mesh->SetNormals(g.normals.data(), g.normals.size());
    mesh->SetIndices(g.indices.data(), static_cast<uint32_t>(g.indices.size()), 0, kPrimitiveTriangles);
    std::string name = GetLightVolumeResourceName(shape);
    // Drops the four characters of ".fbx": "pyramid.fbx" becomes "pyramid".
    name.resize(name.size() - 4);
    mesh->SetName(name.c_str());
    mesh->AwakeFromLoad(kAwakeCreatedFromCode);
    return mesh;
}
