// The skinned test mesh: a square tube along y from 0 to 2 (five rings of
// four vertices), bone 0 at the origin and bone 1 at y = 1. Vertices below
// y = 0.5 follow bone 0, above y = 1.5 bone 1, between they blend linearly.
// One blend-shape channel "bulge" (one frame, full weight 100) pushes the top
// ring out by 0.25 along its normals.
#pragma once

#include <cmath>
#include <vector>

#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Math/Matrix4x4.h"

namespace SkinningTest
{
const int kRings = 5;
const int kSides = 4;
const int kVertexCount = kRings * kSides;

inline float RingY(int ring)
{
    return 0.5f * static_cast<float>(ring);
}

// Weight of bone 1 at height y.
inline float Bone1Weight(float y)
{
    return std::fmin(1.0f, std::fmax(0.0f, y - 0.5f));
}

inline void FillTube(Mesh& mesh, bool withBlendShape = true, bool withBones = true)
{
    std::vector<Vector3f> positions;
    std::vector<Vector3f> normals;
    std::vector<Vector4f> tangents;
    std::vector<BoneInfluence> weights;
    for (int r = 0; r < kRings; ++r)
        for (int s = 0; s < kSides; ++s)
        {
            const float angle = 6.2831853f * (static_cast<float>(s) + 0.5f) / kSides;
            const Vector3f n(std::cos(angle), 0.0f, std::sin(angle));
            positions.push_back(Vector3f(0.5f * n.x, RingY(r), 0.5f * n.z));
            normals.push_back(n);
            tangents.push_back(Vector4f(-n.z, 0.0f, n.x, s % 2 == 0 ? 1.0f : -1.0f));
            const float a = Bone1Weight(RingY(r));
            weights.push_back(BoneInfluence{{1.0f - a, a, 0, 0}, {0, 1, 0, 0}});
        }
    std::vector<uint16_t> indices;
    for (int r = 0; r + 1 < kRings; ++r)
        for (int s = 0; s < kSides; ++s)
        {
            const uint16_t a = uint16_t(r * kSides + s), b = uint16_t(r * kSides + (s + 1) % kSides);
            const uint16_t c = uint16_t(a + kSides), d = uint16_t(b + kSides);
            indices.insert(indices.end(), {a, c, b, b, c, d});
        }
    mesh.SetVertices(positions.data(), positions.size());
    mesh.SetNormals(normals.data(), normals.size());
    mesh.SetTangents(tangents.data(), tangents.size());
    mesh.SetIndices(indices.data(), static_cast<uint32_t>(indices.size()), 0, kPrimitiveTriangles);
    if (withBones)
    {
        Matrix4x4f bind[2];
        bind[0].SetIdentity();
        bind[1].SetIdentity();
        bind[1].SetPosition(Vector3f(0, -1, 0));
        mesh.SetBindposes(bind, 2);
        mesh.SetBoneWeights(weights.data(), static_cast<uint32_t>(weights.size()));
    }
    if (withBlendShape)
    {
        BlendShapeData data;
        std::vector<Vector3f> deltas(kVertexCount, Vector3f::zero);
        for (int s = 0; s < kSides; ++s)
            deltas[(kRings - 1) * kSides + s] = normals[(kRings - 1) * kSides + s] * 0.25f;
        dynamic_array<Vector3f> v(kMemTempAlloc), none(kMemTempAlloc);
        v.assign(deltas.begin(), deltas.end());
        BlendShape shape;
        SetBlendShapeVertices(v, none, none, data.vertices, shape);
        data.shapes.push_back(shape);
        data.fullWeights.push_back(100.0f);
        BlendShapeChannel channel;
        InitializeChannel("bulge", 0, 1, channel);
        data.channels.push_back(channel);
        mesh.SwapBlendShapeData(data);
    }
    mesh.RecalculateBounds();
}

// Bone 1 turned by `degrees` about z at y = 1, as the skin matrix sees it:
// T(0,1,0) R T(0,-1,0), blended with identity by the vertex's weight.
inline Vector3f ExpectedBent(const Vector3f& p, float degrees)
{
    const double a = degrees * 3.14159265358979 / 180.0;
    const double w = Bone1Weight(p.y);
    const double qx = p.x, qy = p.y - 1.0;
    const double rx = std::cos(a) * qx - std::sin(a) * qy;
    const double ry = std::sin(a) * qx + std::cos(a) * qy + 1.0;
    return Vector3f(static_cast<float>((1 - w) * p.x + w * rx), static_cast<float>((1 - w) * p.y + w * ry), p.z);
}
} // namespace SkinningTest
