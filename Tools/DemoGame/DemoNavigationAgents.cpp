/*
 * Builds a capsule mesh and a lit material, then twenty game objects that share them, each with a
 * navigation agent. Placement, avoidance type and priority are pure functions of the agent's
 * index, so other code can work out the same values without reading the scene. The mesh and
 * material are written before the agents whose renderers name them. They go to the caller's
 * `owned` list, while the game objects go to `roots`.
 */
#include "Tools/DemoGame/DemoNavigationAgents.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "Runtime/AI/Internal/Components/NavMeshAgent.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Filters/Mesh/MeshFilter.h"
#include "Runtime/Filters/Mesh/MeshRenderer.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Misc/GOCreation.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Transform/Transform.h"
#include "Tools/DemoGame/DemoShaders.h"
#include "Tools/GameBuilderSupport/GameBuilderSupport.h"
#include "Tools/SerializedFileWriter/SerializedFileWriter.h"

const char* const kDemoNavigationAgentPrefix = "Demo Navigation Agent ";

namespace
{
const int kGroupSize = kDemoNavigationAgentCount / 2;

// A capsule around the origin along y: two hemispheres of `capRings` rings
// joined by the cylinder between their equators.
Mesh* MakeCapsuleMesh()
{
    const int segments = 16, capRings = 6;
    const float radius = kDemoNavigationAgentRadius;
    // Half the length of the cylinder part: 0.5 * 1.8 - 0.3 = 0.6, so the hemispheres are centred
    // at y = 0.6 and y = -0.6. The height must be at least twice the radius, or this turns
    // negative.
    const float half = 0.5f * kDemoNavigationAgentHeight - radius;
    const float quarter = 0.5f * 3.1415927f;
    std::vector<Vector3f> positions, normals;
    // Each hemisphere has capRings + 1 rows, making 14. Rows 6 and 7 are both equators with the
    // same angle, one at y = 0.6 and one at y = -0.6; the strip between them is the cylinder's
    // wall.
    const int rows = 2 * (capRings + 1);
    for (int row = 0; row < rows; ++row)
    {
        const bool top = row <= capRings;
        const float theta = top ? quarter * float(row) / float(capRings) : quarter + quarter * float(row - capRings - 1) / float(capRings);
        // The last segment repeats the first one's place to close the seam, giving 17 vertices a
        // row and 238 in total, well within 16-bit indices.
        for (int segment = 0; segment <= segments; ++segment)
        {
            const float phi = 2.0f * 3.1415927f * float(segment) / float(segments);
            const Vector3f n(std::sin(theta) * std::cos(phi), std::cos(theta), std::sin(theta) * std::sin(phi));
            positions.push_back(n * radius + Vector3f(0.0f, top ? half : -half, 0.0f));
            normals.push_back(n);
        }
    }
    std::vector<uint16_t> indices;
    auto outward = [&](uint16_t a, uint16_t b, uint16_t c)
    {
        // Facing away from the nearest point of the axis.
        const Vector3f centre = (positions[a] + positions[b] + positions[c]) * (1.0f / 3.0f);
        // The axis point is clamped to the cylinder's part, so a cap triangle is tested against
        // its hemisphere's centre and a wall triangle against the axis beside it. The winding is
        // swapped if the normal points inwards.
        const Vector3f inside(0.0f, std::clamp(centre.y, -half, half), 0.0f);
        if (Dot(Cross(positions[b] - positions[a], positions[c] - positions[a]), centre - inside) < 0.0f)
            std::swap(b, c);
        indices.insert(indices.end(), {a, b, c});
    };
    for (int row = 0; row + 1 < rows; ++row)
    {
        for (int segment = 0; segment < segments; ++segment)
        {
            // The corners of one quad: a and b on this row, c and d below them on the next. Row 1,
            // segment 2 gives 19, 20, 36 and 37.
            const uint16_t a = uint16_t(row * (segments + 1) + segment), b = uint16_t(a + 1);
            const uint16_t c = uint16_t(a + segments + 1), d = uint16_t(c + 1);
            // The poles' rows are single points: one triangle per segment there.
            if (row != 0)
                outward(a, b, d);
            // In the last strip c and d are the same pole point, so this triangle would have no
            // area; in the first strip that holds for a and b above. The mesh ends up with 384
            // triangles.
            if (row != rows - 2)
                outward(a, d, c);
        }
    }
    Mesh* mesh = static_cast<Mesh*>(Object::Produce(CLASS_Mesh, 0, kMemBaseObject, kCreateRegistered));
    mesh->Reset();
    mesh->SetName("DemoAgentCapsule");
    mesh->SetVertices(positions.data(), positions.size());
    mesh->SetNormals(normals.data(), normals.size());
    mesh->SetIndices(indices.data(), uint32_t(indices.size()), 0, kPrimitiveTriangles);
    mesh->RecalculateBounds();
    return mesh;
}

Material* MakeAgentMaterial()
{
    Material* material = static_cast<Material*>(Object::Produce(CLASS_Material, 0, kMemBaseObject, kCreateRegistered));
    material->ResetWithShader(GetDemoLitShader());
    material->SetName("DemoAgentMaterial");
    material->GetSavedProperties().m_Colors[Kromel::FastPropertyName("_Color")] = ColorRGBAf(0.3f, 0.55f, 0.95f, 1.0f);
    return material;
}
} // namespace

Vector3f DemoNavigationAgentFeet(int index)
{
    const bool west = index < kGroupSize;
    // Index 3 stands at (-3.5, 0, 4.5) and index 13 at (11.5, 0, 4). The half unit between the
    // groups' rows keeps agents that cross from meeting head on. An index past 19 is not rejected
    // and lands on an east place already taken.
    return Vector3f(west ? -3.5f : 11.5f, 0.0f, (west ? 1.5f : 1.0f) + float(index % kGroupSize));
}

int DemoNavigationAgentAvoidanceType(int index)
{
    return 1 + index % 4;
}

int DemoNavigationAgentPriority(int index)
{
    // Index 7 gets 30 + 10 * 2 = 50. The priorities repeat every five agents and the avoidance
    // types every four, so the twenty agents cover each pairing of the two exactly once.
    return 30 + 10 * (index % 5);
}

void AddDemoNavigationAgentsToScene(SerializedFileWriter& writer, SInt64& nextID, std::vector<Orvik::GameObject*>& roots,
                                    std::vector<Object*>& owned)
{
    Mesh* mesh = MakeCapsuleMesh();
    Material* material = MakeAgentMaterial();
    owned.push_back(mesh);
    owned.push_back(material);
    writer.AddObject(nextID++, *mesh);
    writer.AddObject(nextID++, *material);
    for (int i = 0; i < kDemoNavigationAgentCount; ++i)
    {
        Orvik::GameObject& go =
            CreateGameObject(kDemoNavigationAgentPrefix + std::to_string(i), "Transform", "MeshFilter", "MeshRenderer", nullptr);
        // Half of 1.8 is 0.9. The same value raises the transform above the feet and is given to
        // the agent below; if the two differed, the capsule would no longer stand where its agent
        // does.
        const float baseOffset = 0.5f * kDemoNavigationAgentHeight;
        go.GetTransform().SetPosition(DemoNavigationAgentFeet(i) + Vector3f(0.0f, baseOffset, 0.0f));
        go.QueryComponent<MeshFilter>()->SetSharedMesh(PPtr<Mesh>(mesh));
        MeshRenderer& renderer = *go.QueryComponent<MeshRenderer>();
        renderer.SetMaterialCount(1);
        renderer.SetMaterial(PPtr<Material>(material), 0);
        // Added without waking: the builder has no nav mesh to place it on.
        NavMeshAgent* made = static_cast<NavMeshAgent*>(ProduceBuilderObject(CLASS_NavMeshAgent));
        if (made == nullptr)
            continue;
        Orvik::GameObject::AddComponentInternal(go, *made);
        NavMeshAgent& agent = *made;
        agent.SetRadius(kDemoNavigationAgentRadius);
        agent.SetHeight(kDemoNavigationAgentHeight);
        agent.SetBaseOffset(baseOffset);
        agent.SetSpeed(kDemoNavigationAgentSpeed);
        agent.SetObstacleAvoidanceType(DemoNavigationAgentAvoidanceType(i));
        agent.SetAvoidancePriority(DemoNavigationAgentPriority(i));
        roots.push_back(&go);
        // Five local IDs are used per agent, in this order, after the two for the mesh and the
        // material.
        writer.AddObject(nextID++, go);
        writer.AddObject(nextID++, go.GetTransform());
        writer.AddObject(nextID++, *go.QueryComponent<MeshFilter>());
        writer.AddObject(nextID++, renderer);
        writer.AddObject(nextID++, agent);
    }
}
