/*
 * Prepares the engine once per process for the navigation tests and builds the meshes, assets and
 * game objects they work on. A global test environment runs the setup before the first test, and
 * MakeNavMeshData calls it again at no cost because a registered settings class ends it early.
 * Fixture tiles pass through the writer to become blobs, which TestNavMesh stores and hands to the
 * mesh. Transform-changed messages end up in a shared counter for agents and in a list of masks
 * for the recorder component.
 */
#include "Runtime/AI/Tests/NavigationTestSupport.h"

#include <gtest/gtest.h>

#include "Runtime/AI/AIModule.h"
#include "Runtime/AI/Internal/Components/NavMeshAgent.h"
#include "Runtime/AI/Internal/NavMeshSettings.h"
#include "Runtime/BaseClasses/ClassRegistrationFunctions.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/Misc/GOCreation.h"
#include "Testing/EngineClasses.h"
#include "Testing/TransferTestSupport.h"

namespace
{
void RegisterRecorderClass()
{
    Object::RegisterClass(TransformChangeRecorder::kClassID, CLASS_Component, "TransformChangeRecorder", sizeof(TransformChangeRecorder),
                          TransformChangeRecorder::PRODUCE, false, false);
}

void RegisterRendererClass()
{
    Object::RegisterClass(BoxBoundsRenderer::kClassID, CLASS_Renderer, "BoxBoundsRenderer", sizeof(BoxBoundsRenderer),
                          BoxBoundsRenderer::PRODUCE, false, false);
}

void RegisterNavigationTestClasses()
{
    RegisterObjectModelClasses();
    RegisterClass_TimeManager();
    ClassRegistrationContext context;
    RegisterModuleClasses_AI(context);
    // Agents' bounds come from their renderers.
    RegisterClass_Renderer();
    RegisterInitializeClassCallback(TransformChangeRecorder::kClassID, RegisterRecorderClass, nullptr, nullptr, nullptr);
    RegisterInitializeClassCallback(BoxBoundsRenderer::kClassID, RegisterRendererClass, nullptr, nullptr, nullptr);
}

// The cast is sound because the handler is registered under the recorder's own class ID only.
void RecordTransformChanged(void* receiver, int, MessageData& data)
{
    static_cast<TransformChangeRecorder*>(receiver)->masks.push_back(data.GetData<int>());
}

// Stands in front of the agent's own handler: it counts the message and passes it on unchanged, so
// agents behave as usual while being counted.
void CountTransformChangedToAgent(void* receiver, int messageID, MessageData& data)
{
    ++TransformChangedToAgents();
    NavMeshAgent::OnTransformChangedMessage(receiver, messageID, data);
}
} // namespace

// Returned by reference so that a test can reset it. The count is shared by the whole process, so
// compare it with a value taken just before the action.
int& TransformChangedToAgents()
{
    static int s_Count = 0;
    return s_Count;
}

void SetUpNavigationTests()
{
    // The settings class is registered only by a finished or running setup, so its type
    // information serves as the "already done" flag.
    if (Object::ClassIDToRTTI(CLASS_NavMeshSettings) != nullptr)
        return;
    RegisterEngineClassesOnce(RegisterNavigationTestClasses);
    Orvik::GameObject::InitializeMessageIdentifiers();
    Object::CallInitializeClass();
    // Handlers are registered after the message identifiers and classes are initialised and before
    // InitializeMessageHandlers; the module comes last, when all of these are in place.
    Orvik::GameObject::RegisterMessageHandler(CLASS_NavMeshAgent, kTransformChanged, &CountTransformChangedToAgent, kMessageParamInt);
    Orvik::GameObject::RegisterMessageHandler(TransformChangeRecorder::kClassID, kTransformChanged, &RecordTransformChanged,
                                              kMessageParamInt);
    Orvik::GameObject::InitializeMessageHandlers();
    InitializeModule_AI();
}

Object* TransformChangeRecorder::PRODUCE(MemLabelId label, ObjectCreationMode mode)
{
    return ORVIK_NEW(TransformChangeRecorder, label)(label, mode);
}

Object* BoxBoundsRenderer::PRODUCE(MemLabelId label, ObjectCreationMode mode)
{
    return ORVIK_NEW(BoxBoundsRenderer, label)(label, mode);
}

// Marks the bounds dirty after storing the box, so that the next update, through UpdateLocalAABB,
// picks up the new one.
void BoxBoundsRenderer::SetBox(const AABB& box)
{
    m_Box = box;
    SetBoundsDirty();
}

void BoxBoundsRenderer::UpdateLocalAABB()
{
    GetWritableTransformInfo().localAABB = m_Box;
}

dtNavMeshParams ToMeshParams(const NavMeshFixtureParams& p)
{
    // The values are matched to the fields by position, so their order must follow the declaration
    // of dtNavMeshParams.
    return dtNavMeshParams{p.tileSize, p.walkableHeight, p.walkableRadius, p.walkableClimb, p.cellSize};
}

NavMeshFixtureTile OneQuadTile(int x, int y)
{
    return MakeGridTile(x, y, 8, 1);
}

TestNavMesh::TestNavMesh(const NavMeshFixtureParams& params) : m_Params(params), m_Mesh(dtAllocNavMesh())
{
    m_Mesh->init(ToMeshParams(params));
}

TestNavMesh::~TestNavMesh()
{
    // The destructor body runs before the members are destroyed, so the mesh is gone before the
    // blobs it was given.
    dtFreeNavMesh(m_Mesh);
}

NavStatus TestNavMesh::Add(const std::vector<uint8_t>& blob, int layer, TileRef* ref)
{
    // Each blob sits behind its own pointer, so the vector that addTile reads from stays in place
    // when m_Blobs grows. A refused blob is kept too, and LastBlob then returns that one.
    m_Blobs.push_back(std::make_unique<std::vector<uint8_t>>(blob));
    std::vector<uint8_t>& kept = *m_Blobs.back();
    return m_Mesh->addTile(kept.data(), static_cast<int>(kept.size()), 0, layer, ref);
}

NavStatus TestNavMesh::Add(const NavMeshFixtureTile& tile, int layer, TileRef* ref)
{
    // Written with the mesh's own parameters, so the tile's cell and tile size agree with the
    // mesh.
    return Add(WriteNavMeshTile(tile, m_Params), layer, ref);
}

std::vector<const dtLink*> LinksOf(const dtNavMesh& mesh, PolyRef ref)
{
    std::vector<const dtLink*> links;
    // Follows the next indices until getLink returns null. The result points into the mesh, so
    // collect it again after adding or removing tiles or connections.
    for (const dtLink* link = mesh.getFirstLink(ref); link != nullptr; link = mesh.getLink(link->next))
        links.push_back(link);
    return links;
}

NavMeshData* MakeNavMeshData(const NavMeshFixture& fixture, bool bigEndian)
{
    // The class must be registered before Produce can create the asset, even when a caller comes
    // here first.
    SetUpNavigationTests();
    NavMeshData* asset = static_cast<NavMeshData*>(Object::Produce(CLASS_NavMeshData, 0, kMemBaseObject, kCreateRegistered));
    const std::vector<uint8_t> written = WriteNavMeshDataObject(fixture, bigEndian);
    dynamic_array<UInt8> bytes(written.begin(), written.end(), kMemTempAlloc);
    // The byte order is a template argument and has to be a constant, hence the two calls for one
    // runtime flag.
    if (bigEndian)
        ReadObjectFromBytes<true>(*asset, bytes);
    else
        ReadObjectFromBytes<false>(*asset, bytes);
    return asset;
}

NavMeshFixture TwoTileFixture()
{
    NavMeshFixture fixture;
    fixture.params = NavMeshFixtureParams();
    fixture.tiles = {OneQuadTile(0, 0), OneQuadTile(1, 0)};
    return fixture;
}

Orvik::GameObject& MakeNavigationGameObject()
{
    // The null pointer ends the list of component names.
    return CreateGameObject("Navigation Test", "Transform", nullptr);
}

namespace
{
// GoogleTest owns the environment and deletes it. It is added from a static initialiser, so it is
// known before the tests start.
class NavigationTestEnvironment : public ::testing::Environment
{
public:
    void SetUp() override { SetUpNavigationTests(); }
};
::testing::Environment* const s_NavigationEnvironment = ::testing::AddGlobalTestEnvironment(new NavigationTestEnvironment);
} // namespace
