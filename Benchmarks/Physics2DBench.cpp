// 200 fixed steps of 1,000 falling 2D bodies through the manager (the world
// step and the write-back into their transforms) against the same bodies in
// a world of the same library, their poses read after each step; one frame's
// interpolation of 1,000 bodies against a plain loop doing the same blend and
// transform writes; 200 steps of a pyramid of 1,000 boxes with colliders and
// contact reports against the same bodies and fixtures in a world of the
// library with an empty listener; a ray across 1,000 colliders reporting
// every one against the library's ray cast over the same world collecting
// every fixture; 200 steps of a chain of 500 links hinged one to the next
// against the same revolute joints in a world of the library; and 200 steps
// of an area effector over 500 bodies against the same force and drag put on
// the same bodies by a plain loop before the same world's steps.
// bindings/physics2d_raycast_nonalloc: 1,000 Physics2D.RaycastNonAlloc calls
// from C# into one array of four hits across eight boxes, against the same
// casts made natively through Physics2DManager::Raycast into a native buffer
// (the peer "naive"); the managed bytes the C# loop allocated as a counter
// (it must read 0).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <vector>

#include "Benchmarks/BenchEngine.h"
#include "Benchmarks/BenchScripting.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/Settings/TimeManager.h"
#include "Runtime/Interfaces/IPhysics2D.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Misc/GOCreation.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Physics2D/Colliders2D.h"
#include "Runtime/Physics2D/Effectors2D.h"
#include "Runtime/Physics2D/Joints2D.h"
#include "Runtime/Physics2D/Physics2DManager.h"
#include "Runtime/Physics2D/Physics2DModule.h"
#include "Runtime/Physics2D/Physics2DSettings.h"
#include "Runtime/Physics2D/Rigidbody2D.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Scripting/Backend/MonoFunctions.h"
#include "Runtime/Transform/Transform.h"

namespace
{
const int kBodies2D = 1000;
const int kSteps2D = 200;
const float kStep2D = 0.02f;

Vector3f GridPosition2D(int i)
{
    return Vector3f(static_cast<float>(i % 32) * 2.0f, static_cast<float>(i / 32) * 2.0f, 0.0f);
}

// The engine as the player starts it, with the 2D module, its world, the
// settings and a time manager with a 50 Hz fixed step.
bool StartPhysics2DForBenchmarks()
{
    StartEngineCoreForBenchmarks();
    if (!HasJobSystem())
    {
        CreateJobSystem();
        std::atexit(DestroyJobSystem);
    }
    if (GetIPhysics2D() == nullptr)
        InitializeModule_Physics2D();
    if (GetPhysicsWorld2D() == nullptr)
    {
        Physics2DSettings::InitializeClass();
        // The colliders' messages link them to their object's effector.
        Collider2D::InitializeClass();
        Rigidbody2D::InitializeClass();
        Orvik::GameObject::InitializeMessageHandlers();
    }
    if (GetPhysics2DSettingsPtr() == nullptr)
        SetManagerPtrInContext(ManagerContext::kPhysics2DSettings, Object::Produce(19, 0, kMemBaseObject, kCreateRegistered));
    if (GetTimeManagerPtr() == nullptr)
    {
        TimeManager* time = static_cast<TimeManager*>(Object::Produce(CLASS_TimeManager, 0, kMemBaseObject, kCreateRegistered));
        time->Reset();
        SetManagerPtrInContext(ManagerContext::kTimeManager, time);
    }
    GetTimeManager().SetFixedDeltaTime(kStep2D);
    return GetPhysicsWorld2D() != nullptr && GetPhysicsManager2D() != nullptr;
}

void AddUnitBox(b2Body& body)
{
    b2PolygonShape box;
    box.SetAsBox(0.5f, 0.5f);
    b2FixtureDef def;
    def.shape = &box;
    def.density = 1.0f;
    body.CreateFixture(&def);
}

// 1,000 objects with a 2D body and a unit box on a grid.
std::vector<Rigidbody2D*> MakeBodies2D(int interpolation)
{
    std::vector<Rigidbody2D*> bodies;
    bodies.reserve(kBodies2D);
    for (int i = 0; i < kBodies2D; ++i)
    {
        Orvik::GameObject& go = CreateGameObject("body", "Transform", nullptr);
        go.GetTransform().SetPosition(GridPosition2D(i));
        Rigidbody2D* body = static_cast<Rigidbody2D*>(AddComponent(go, 50, nullptr, nullptr));
        body->SetInterpolation(interpolation);
        AddUnitBox(*body->GetBody());
        bodies.push_back(body);
    }
    return bodies;
}

void DestroyBodies2D(std::vector<Rigidbody2D*>& bodies)
{
    for (Rigidbody2D* body : bodies)
        DestroyObjectHighLevel(&body->GetGameObject());
    bodies.clear();
}

void Bodies1000Engine(benchmark::State& state)
{
    if (!StartPhysics2DForBenchmarks())
    {
        state.SkipWithError("the 2D world did not start");
        return;
    }
    std::vector<Rigidbody2D*> bodies = MakeBodies2D(kNoInterpolation2D);
    Physics2DManager& manager = *GetPhysicsManager2D();
    for (auto _ : state)
    {
        state.PauseTiming();
        for (int i = 0; i < kBodies2D; ++i)
        {
            bodies[i]->SetPosition(Vector2f(GridPosition2D(i).x, GridPosition2D(i).y));
            bodies[i]->SetVelocity(Vector2f(0.0f, 0.0f));
        }
        state.ResumeTiming();
        for (int step = 0; step < kSteps2D; ++step)
            manager.FixedUpdate();
    }
    benchmark::DoNotOptimize(bodies.front()->GetTransform().GetPosition());
    DestroyBodies2D(bodies);
    state.SetItemsProcessed(state.iterations() * kBodies2D * kSteps2D);
}
BENCHMARK(Bodies1000Engine)->Name("physics2d/bodies_1000/engine")->Unit(benchmark::kMillisecond);

// The same bodies (the same mass data, through the library's mass hook) in a
// world of their own, stepped directly; each step reads every pose.
void Bodies1000Box2D(benchmark::State& state)
{
    if (!StartPhysics2DForBenchmarks())
    {
        state.SkipWithError("the 2D world did not start");
        return;
    }
    b2World world(b2Vec2(0.0f, -9.81f));
    std::vector<b2Body*> bodies;
    for (int i = 0; i < kBodies2D; ++i)
    {
        b2BodyDef def;
        def.type = b2_dynamicBody;
        def.angularDamping = 0.05f;
        def.position.Set(GridPosition2D(i).x, GridPosition2D(i).y);
        b2Body* body = world.CreateBody(&def);
        AddUnitBox(*body);
        bodies.push_back(body);
    }
    std::vector<b2Vec3> poses(kBodies2D);
    for (auto _ : state)
    {
        state.PauseTiming();
        for (int i = 0; i < kBodies2D; ++i)
        {
            bodies[i]->SetTransform(b2Vec2(GridPosition2D(i).x, GridPosition2D(i).y), 0.0f);
            bodies[i]->SetLinearVelocity(b2Vec2(0.0f, 0.0f));
            bodies[i]->SetAwake(true);
        }
        state.ResumeTiming();
        for (int step = 0; step < kSteps2D; ++step)
        {
            world.Step(kStep2D, 8, 3);
            for (int i = 0; i < kBodies2D; ++i)
            {
                const b2Vec2& p = bodies[i]->GetPosition();
                poses[i].Set(p.x, p.y, bodies[i]->GetAngle());
            }
            benchmark::DoNotOptimize(poses.data());
        }
    }
    state.SetItemsProcessed(state.iterations() * kBodies2D * kSteps2D);
}
BENCHMARK(Bodies1000Box2D)->Name("physics2d/bodies_1000/box2d")->Unit(benchmark::kMillisecond);

// Half a step past the last fixed step: every interpolated body's transform
// is written between its last two fixed poses.
void Interpolate1000Engine(benchmark::State& state)
{
    if (!StartPhysics2DForBenchmarks())
    {
        state.SkipWithError("the 2D world did not start");
        return;
    }
    std::vector<Rigidbody2D*> bodies = MakeBodies2D(kInterpolate2D);
    Physics2DManager& manager = *GetPhysicsManager2D();
    manager.FixedUpdate();
    manager.FixedUpdate();
    TimeManager& time = GetTimeManager();
    time.SetFixedTime(1.0);
    time.SetCurTime(1.0 + 0.5 * kStep2D);
    for (auto _ : state)
        manager.DynamicUpdate();
    benchmark::DoNotOptimize(bodies.front()->GetTransform().GetPosition());
    DestroyBodies2D(bodies);
    state.SetItemsProcessed(state.iterations() * kBodies2D);
}
BENCHMARK(Interpolate1000Engine)->Name("physics2d/interpolate_1000/engine");

// The same blend and writes by a plain loop over the same 1,000 bodies'
// transforms and poses held in an array (with the bodies' transform message
// off around the loop, as any writer of their transforms needs).
void Interpolate1000Naive(benchmark::State& state)
{
    if (!StartPhysics2DForBenchmarks())
    {
        state.SkipWithError("the 2D world did not start");
        return;
    }
    struct Entry
    {
        Transform* transform;
        Vector3f previousPosition, currentPosition;
        Quaternionf previousRotation, currentRotation;
    };
    std::vector<Rigidbody2D*> bodies = MakeBodies2D(kNoInterpolation2D);
    std::vector<Entry> entries;
    for (int i = 0; i < kBodies2D; ++i)
    {
        const Vector3f p = GridPosition2D(i);
        entries.push_back(Entry{&bodies[i]->GetTransform(), p, p + Vector3f(0.0f, -0.01f, 0.0f), Quaternionf::identity(),
                                AxisAngleToQuaternion(Vector3f(0.0f, 0.0f, 1.0f), 0.01f)});
    }
    TimeManager& time = GetTimeManager();
    time.SetFixedTime(1.0);
    time.SetCurTime(1.0 + 0.5 * kStep2D);
    MessageHandler& handler = Orvik::GameObject::GetMessageHandler();
    for (auto _ : state)
    {
        handler.SetMessageSupported(50, kTransformChanged.messageID, false);
        const float elapsed = static_cast<float>(time.GetCurTime()) - static_cast<float>(time.GetFixedTime());
        const float s = std::min(1.0f, elapsed / time.GetFixedDeltaTime());
        for (Entry& e : entries)
            e.transform->SetPositionAndRotationSafe(e.previousPosition * (1.0f - s) + e.currentPosition * s,
                                                    Slerp(e.previousRotation, e.currentRotation, s));
        handler.SetMessageSupported(50, kTransformChanged.messageID, true);
    }
    benchmark::DoNotOptimize(entries.front().transform->GetPosition());
    DestroyBodies2D(bodies);
    state.SetItemsProcessed(state.iterations() * kBodies2D);
}
BENCHMARK(Interpolate1000Naive)->Name("physics2d/interpolate_1000/naive");

// ---- the pyramid: rows of unit boxes on a static ground box, 1,000 in all.
const int kPyramidBoxes = 1000;
const int kPyramidBase = 44;

std::vector<b2Vec2> PyramidPositions()
{
    std::vector<b2Vec2> out;
    for (int row = 0; static_cast<int>(out.size()) < kPyramidBoxes; ++row)
    {
        const int count = kPyramidBase - row;
        for (int i = 0; i < count && static_cast<int>(out.size()) < kPyramidBoxes; ++i)
            out.emplace_back(static_cast<float>(i) * 1.05f + static_cast<float>(row) * 0.525f, 0.5f + static_cast<float>(row) * 1.0f);
    }
    return out;
}

// The peer builds its world anew for each run; the engine's world outlives
// the objects of a run, and the library's proxy and contact order (which
// the solver's results follow) depends on that history. So a world left with
// nothing but its ground body is made anew too, as a fresh player has it.
void RenewEmptyWorld2D()
{
    const b2World* world = GetPhysicsWorld2D();
    if (world != nullptr && world->GetBodyCount() == 1 && world->GetProxyCount() == 0 && world->GetJointCount() == 0 &&
        g_Physics2DState.listener.GetCollisionCount() == 0)
    {
        CleanupPhysicsManager2D();
        InitializePhysicsManager2D();
    }
}

void PyramidEngine(benchmark::State& state)
{
    if (!StartPhysics2DForBenchmarks())
    {
        state.SkipWithError("the 2D world did not start");
        return;
    }
    RenewEmptyWorld2D();
    Orvik::GameObject& ground = CreateGameObject("ground", "Transform", nullptr);
    ground.GetTransform().SetPosition(Vector3f(22.0f, -0.5f, 0.0f));
    static_cast<BoxCollider2D*>(AddComponent(ground, 61, nullptr, nullptr))->SetSize(Vector2f(100.0f, 1.0f));
    const std::vector<b2Vec2> positions = PyramidPositions();
    std::vector<Rigidbody2D*> bodies;
    for (const b2Vec2& p : positions)
    {
        Orvik::GameObject& go = CreateGameObject("box", "Transform", nullptr);
        go.GetTransform().SetPosition(Vector3f(p.x, p.y, 0.0f));
        bodies.push_back(static_cast<Rigidbody2D*>(AddComponent(go, 50, nullptr, nullptr)));
        AddComponent(go, 61, nullptr, nullptr);
    }
    Physics2DManager& manager = *GetPhysicsManager2D();
    for (auto _ : state)
    {
        state.PauseTiming();
        for (size_t i = 0; i < bodies.size(); ++i)
        {
            bodies[i]->SetPosition(Vector2f(positions[i].x, positions[i].y));
            bodies[i]->SetRotation(0.0f);
            bodies[i]->SetVelocity(Vector2f(0.0f, 0.0f));
            bodies[i]->SetAngularVelocity(0.0f);
            bodies[i]->SetSleeping(false);
        }
        state.ResumeTiming();
        for (int step = 0; step < kSteps2D; ++step)
            manager.FixedUpdate();
    }
    benchmark::DoNotOptimize(bodies.back()->GetTransform().GetPosition());
    DestroyBodies2D(bodies);
    DestroyObjectHighLevel(&ground);
    state.SetItemsProcessed(state.iterations() * kPyramidBoxes * kSteps2D);
}
BENCHMARK(PyramidEngine)->Name("physics2d/pyramid_1000/engine")->Unit(benchmark::kMillisecond);

// Listens to nothing: the library calls it as it would the engine's listener.
class SilentListener2D : public b2ContactListener
{
};

// The same boxes, ground and materials (friction 0.4, density 1) in a world
// of the library with an empty listener; each step reads every pose.
void PyramidBox2D(benchmark::State& state)
{
    if (!StartPhysics2DForBenchmarks())
    {
        state.SkipWithError("the 2D world did not start");
        return;
    }
    b2World world(b2Vec2(0.0f, -9.81f));
    SilentListener2D listener;
    world.SetContactListener(&listener);
    b2BodyDef groundDef;
    groundDef.position.Set(22.0f, -0.5f);
    b2PolygonShape groundBox;
    groundBox.SetAsBox(50.0f, 0.5f);
    b2FixtureDef groundFixture;
    groundFixture.shape = &groundBox;
    groundFixture.friction = 0.4f;
    world.CreateBody(&groundDef)->CreateFixture(&groundFixture);
    const std::vector<b2Vec2> positions = PyramidPositions();
    std::vector<b2Body*> bodies;
    b2PolygonShape box;
    box.SetAsBox(0.5f, 0.5f);
    for (const b2Vec2& p : positions)
    {
        b2BodyDef def;
        def.type = b2_dynamicBody;
        def.angularDamping = 0.05f;
        def.position = p;
        b2Body* body = world.CreateBody(&def);
        b2FixtureDef fixture;
        fixture.shape = &box;
        fixture.density = 1.0f;
        fixture.friction = 0.4f;
        body->CreateFixture(&fixture);
        bodies.push_back(body);
    }
    std::vector<b2Vec3> poses(bodies.size());
    for (auto _ : state)
    {
        state.PauseTiming();
        for (size_t i = 0; i < bodies.size(); ++i)
        {
            bodies[i]->SetTransform(positions[i], 0.0f);
            bodies[i]->SetLinearVelocity(b2Vec2(0.0f, 0.0f));
            bodies[i]->SetAngularVelocity(0.0f);
            bodies[i]->SetAwake(true);
        }
        state.ResumeTiming();
        for (int step = 0; step < kSteps2D; ++step)
        {
            world.Step(kStep2D, 8, 3);
            for (size_t i = 0; i < bodies.size(); ++i)
            {
                const b2Vec2& p = bodies[i]->GetPosition();
                poses[i].Set(p.x, p.y, bodies[i]->GetAngle());
            }
            benchmark::DoNotOptimize(poses.data());
        }
    }
    state.SetItemsProcessed(state.iterations() * kPyramidBoxes * kSteps2D);
}
BENCHMARK(PyramidBox2D)->Name("physics2d/pyramid_1000/box2d")->Unit(benchmark::kMillisecond);

// ---- a ray across 1,000 colliders: half-unit boxes one unit apart on a line,
// on the world's ground body.
const int kRayColliders = 1000;

std::vector<Orvik::GameObject*> MakeRayColliders()
{
    std::vector<Orvik::GameObject*> objects;
    for (int i = 0; i < kRayColliders; ++i)
    {
        Orvik::GameObject& go = CreateGameObject("box", "Transform", nullptr);
        go.GetTransform().SetPosition(Vector3f(static_cast<float>(i), 0.0f, 0.0f));
        static_cast<BoxCollider2D*>(AddComponent(go, 61, nullptr, nullptr))->SetSize(Vector2f(0.5f, 0.5f));
        objects.push_back(&go);
    }
    return objects;
}

void RaycastAll1000Engine(benchmark::State& state)
{
    if (!StartPhysics2DForBenchmarks())
    {
        state.SkipWithError("the 2D world did not start");
        return;
    }
    std::vector<Orvik::GameObject*> objects = MakeRayColliders();
    Physics2DManager& manager = *GetPhysicsManager2D();
    dynamic_array<RaycastHit2D> hits(kMemTempAlloc);
    for (auto _ : state)
    {
        hits.clear();
        manager.RaycastAll(Vector2f(-1.0f, 0.1f), Vector2f(1.0f, 0.0f), 1001.0f, ~0, -FLT_MAX, FLT_MAX, &hits);
        benchmark::DoNotOptimize(hits.data());
    }
    if (hits.size() != kRayColliders)
        state.SkipWithError("the ray missed colliders");
    for (Orvik::GameObject* go : objects)
        DestroyObjectHighLevel(go);
    state.SetItemsProcessed(state.iterations() * kRayColliders);
}
BENCHMARK(RaycastAll1000Engine)->Name("physics2d/raycast_all_1000/engine");

// Collects every fixture the library's ray cast reports, never clipping.
class CollectAll2D : public b2RayCastCallback
{
public:
    float ReportFixture(b2Fixture* fixture, const b2Vec2& point, const b2Vec2&, float fraction) override
    {
        hits.push_back({fixture, point, fraction});
        return 1.0f;
    }
    struct Hit
    {
        b2Fixture* fixture;
        b2Vec2 point;
        float fraction;
    };
    std::vector<Hit> hits;
};

// The library's own ray cast over the same colliders in the same world (the
// same fixtures in the same tree).
void RaycastAll1000Box2D(benchmark::State& state)
{
    if (!StartPhysics2DForBenchmarks())
    {
        state.SkipWithError("the 2D world did not start");
        return;
    }
    std::vector<Orvik::GameObject*> objects = MakeRayColliders();
    b2World& world = *GetPhysicsWorld2D();
    CollectAll2D collect;
    for (auto _ : state)
    {
        collect.hits.clear();
        world.RayCast(&collect, b2Vec2(-1.0f, 0.1f), b2Vec2(1000.0f, 0.1f));
        benchmark::DoNotOptimize(collect.hits.data());
    }
    if (collect.hits.size() != kRayColliders)
        state.SkipWithError("the ray missed fixtures");
    for (Orvik::GameObject* go : objects)
        DestroyObjectHighLevel(go);
    state.SetItemsProcessed(state.iterations() * kRayColliders);
}
BENCHMARK(RaycastAll1000Box2D)->Name("physics2d/raycast_all_1000/box2d");

// ---- joints and effectors

const int kChainLinks2D = 500;
const int kEffectorBodies2D = 500;

b2Vec2 ChainPosition2D(int i)
{
    return b2Vec2(static_cast<float>(i), 0.0f);
}

// A horizontal chain of unit links, each hinged at its left edge to the
// previous link's right edge, the first to the world.
void HingeChain500Engine(benchmark::State& state)
{
    if (!StartPhysics2DForBenchmarks())
    {
        state.SkipWithError("the 2D world did not start");
        return;
    }
    RenewEmptyWorld2D();
    std::vector<Rigidbody2D*> links;
    for (int i = 0; i < kChainLinks2D; ++i)
    {
        Orvik::GameObject& go = CreateGameObject("link", "Transform", nullptr);
        go.GetTransform().SetPosition(Vector3f(ChainPosition2D(i).x, ChainPosition2D(i).y, 0.0f));
        Rigidbody2D* body = static_cast<Rigidbody2D*>(AddComponent(go, 50, nullptr, nullptr));
        AddUnitBox(*body->GetBody());
        HingeJoint2D* hinge = static_cast<HingeJoint2D*>(AddComponent(go, 233, nullptr, nullptr));
        hinge->SetAnchor(Vector2f(-0.5f, 0.0f));
        if (i == 0)
            hinge->SetConnectedAnchor(Vector2f(-0.5f, 0.0f));
        else
        {
            hinge->SetConnectedBody(links.back());
            hinge->SetConnectedAnchor(Vector2f(0.5f, 0.0f));
        }
        links.push_back(body);
    }
    Physics2DManager& manager = *GetPhysicsManager2D();
    for (auto _ : state)
    {
        state.PauseTiming();
        for (int i = 0; i < kChainLinks2D; ++i)
        {
            b2Body& body = *links[i]->GetBody();
            body.SetTransform(ChainPosition2D(i), 0.0f);
            body.SetLinearVelocity(b2Vec2(0.0f, 0.0f));
            body.SetAngularVelocity(0.0f);
            body.SetAwake(true);
        }
        state.ResumeTiming();
        for (int step = 0; step < kSteps2D; ++step)
            manager.FixedUpdate();
    }
    benchmark::DoNotOptimize(links.back()->GetTransform().GetPosition());
    DestroyBodies2D(links);
    state.SetItemsProcessed(state.iterations() * kChainLinks2D * kSteps2D);
}
BENCHMARK(HingeChain500Engine)->Name("physics2d/hinge_chain_500/engine")->Unit(benchmark::kMillisecond);

// The same links (their mass data through the library's mass hook) and the
// same revolute joints in a world of the library; each step reads every pose.
void HingeChain500Box2D(benchmark::State& state)
{
    if (!StartPhysics2DForBenchmarks())
    {
        state.SkipWithError("the 2D world did not start");
        return;
    }
    b2World world(b2Vec2(0.0f, -9.81f));
    b2BodyDef groundDef;
    b2Body* ground = world.CreateBody(&groundDef);
    std::vector<b2Body*> links;
    for (int i = 0; i < kChainLinks2D; ++i)
    {
        b2BodyDef def;
        def.type = b2_dynamicBody;
        def.angularDamping = 0.05f;
        def.position = ChainPosition2D(i);
        b2Body* body = world.CreateBody(&def);
        AddUnitBox(*body);
        b2RevoluteJointDef joint;
        joint.bodyA = body;
        joint.bodyB = i == 0 ? ground : links.back();
        joint.localAnchorA.Set(-0.5f, 0.0f);
        joint.localAnchorB = i == 0 ? b2Vec2(-0.5f, 0.0f) : b2Vec2(0.5f, 0.0f);
        joint.maxMotorTorque = 10000.0f;
        joint.lowerAngle = 0.0f;
        joint.upperAngle = 359.0f * kJointDegToRad2D;
        world.CreateJoint(&joint);
        links.push_back(body);
    }
    std::vector<b2Vec3> poses(kChainLinks2D);
    for (auto _ : state)
    {
        state.PauseTiming();
        for (int i = 0; i < kChainLinks2D; ++i)
        {
            links[i]->SetTransform(ChainPosition2D(i), 0.0f);
            links[i]->SetLinearVelocity(b2Vec2(0.0f, 0.0f));
            links[i]->SetAngularVelocity(0.0f);
            links[i]->SetAwake(true);
        }
        state.ResumeTiming();
        for (int step = 0; step < kSteps2D; ++step)
        {
            world.Step(kStep2D, 8, 3);
            for (int i = 0; i < kChainLinks2D; ++i)
            {
                const b2Vec2& p = links[i]->GetPosition();
                poses[i].Set(p.x, p.y, links[i]->GetAngle());
            }
            benchmark::DoNotOptimize(poses.data());
        }
    }
    state.SetItemsProcessed(state.iterations() * kChainLinks2D * kSteps2D);
}
BENCHMARK(HingeChain500Box2D)->Name("physics2d/hinge_chain_500/box2d")->Unit(benchmark::kMillisecond);

// Bodies on a grid, apart from each other, inside one large trigger area.
b2Vec2 EffectorPosition2D(int i)
{
    return b2Vec2(static_cast<float>(i % 25) * 2.0f, static_cast<float>(i / 25) * 2.0f);
}

const float kAreaDirection2D = 90.0f;
const float kAreaMagnitude2D = 5.0f;
const float kAreaDrag2D = 0.5f;
const float kAreaAngularDrag2D = 0.25f;

void AreaEffector500Engine(benchmark::State& state)
{
    if (!StartPhysics2DForBenchmarks())
    {
        state.SkipWithError("the 2D world did not start");
        return;
    }
    RenewEmptyWorld2D();
    Orvik::GameObject& area = CreateGameObject("area", "Transform", nullptr);
    area.GetTransform().SetPosition(Vector3f(24.0f, 19.0f, 0.0f));
    BoxCollider2D* trigger = static_cast<BoxCollider2D*>(AddComponent(area, 61, nullptr, nullptr));
    trigger->SetSize(Vector2f(400.0f, 400.0f));
    trigger->SetIsTrigger(true);
    trigger->SetUsedByEffector(true);
    AreaEffector2D* effector = static_cast<AreaEffector2D*>(AddComponent(area, 249, nullptr, nullptr));
    effector->SetForceDirection(kAreaDirection2D);
    effector->SetForceMagnitude(kAreaMagnitude2D);
    effector->SetDrag(kAreaDrag2D);
    effector->SetAngularDrag(kAreaAngularDrag2D);
    std::vector<Rigidbody2D*> bodies;
    for (int i = 0; i < kEffectorBodies2D; ++i)
    {
        Orvik::GameObject& go = CreateGameObject("body", "Transform", nullptr);
        go.GetTransform().SetPosition(Vector3f(EffectorPosition2D(i).x, EffectorPosition2D(i).y, 0.0f));
        bodies.push_back(static_cast<Rigidbody2D*>(AddComponent(go, 50, nullptr, nullptr)));
        AddComponent(go, 61, nullptr, nullptr);
    }
    Physics2DManager& manager = *GetPhysicsManager2D();
    // The contacts begin in the first step.
    manager.FixedUpdate();
    for (auto _ : state)
    {
        state.PauseTiming();
        for (int i = 0; i < kEffectorBodies2D; ++i)
        {
            b2Body& body = *bodies[i]->GetBody();
            body.SetTransform(EffectorPosition2D(i), 0.0f);
            body.SetLinearVelocity(b2Vec2(0.0f, 0.0f));
            body.SetAngularVelocity(0.0f);
            body.SetAwake(true);
        }
        state.ResumeTiming();
        for (int step = 0; step < kSteps2D; ++step)
            manager.FixedUpdate();
    }
    benchmark::DoNotOptimize(bodies.back()->GetTransform().GetPosition());
    DestroyBodies2D(bodies);
    DestroyObjectHighLevel(&area);
    state.SetItemsProcessed(state.iterations() * kEffectorBodies2D * kSteps2D);
}
BENCHMARK(AreaEffector500Engine)->Name("physics2d/area_effector_500/engine")->Unit(benchmark::kMillisecond);

// The same bodies and the same trigger in a world of the library; before each
// step a plain loop gives every body the area's force and drag.
void AreaEffector500Naive(benchmark::State& state)
{
    if (!StartPhysics2DForBenchmarks())
    {
        state.SkipWithError("the 2D world did not start");
        return;
    }
    b2World world(b2Vec2(0.0f, -9.81f));
    b2BodyDef areaDef;
    areaDef.position.Set(24.0f, 19.0f);
    b2PolygonShape areaShape;
    areaShape.SetAsBox(200.0f, 200.0f);
    b2FixtureDef areaFixture;
    areaFixture.shape = &areaShape;
    areaFixture.isSensor = true;
    world.CreateBody(&areaDef)->CreateFixture(&areaFixture);
    std::vector<b2Body*> bodies;
    for (int i = 0; i < kEffectorBodies2D; ++i)
    {
        b2BodyDef def;
        def.type = b2_dynamicBody;
        def.angularDamping = 0.05f;
        def.position = EffectorPosition2D(i);
        b2Body* body = world.CreateBody(&def);
        AddUnitBox(*body);
        bodies.push_back(body);
    }
    const float theta = kAreaDirection2D * kDegToRad2D;
    const b2Vec2 force(std::cos(theta) * kAreaMagnitude2D, std::sin(theta) * kAreaMagnitude2D);
    const float linearScale = 1.0f / (1.0f + kAreaDrag2D * kStep2D);
    const float angularScale = 1.0f / (1.0f + kAreaAngularDrag2D * kStep2D);
    world.Step(kStep2D, 8, 3);
    std::vector<b2Vec3> poses(kEffectorBodies2D);
    for (auto _ : state)
    {
        state.PauseTiming();
        for (int i = 0; i < kEffectorBodies2D; ++i)
        {
            bodies[i]->SetTransform(EffectorPosition2D(i), 0.0f);
            bodies[i]->SetLinearVelocity(b2Vec2(0.0f, 0.0f));
            bodies[i]->SetAngularVelocity(0.0f);
            bodies[i]->SetAwake(true);
        }
        state.ResumeTiming();
        for (int step = 0; step < kSteps2D; ++step)
        {
            for (b2Body* body : bodies)
            {
                body->ApplyForceToCenter(force, true);
                body->SetLinearVelocity(linearScale * body->GetLinearVelocity());
                body->SetAngularVelocity(angularScale * body->GetAngularVelocity());
            }
            world.Step(kStep2D, 8, 3);
            for (int i = 0; i < kEffectorBodies2D; ++i)
            {
                const b2Vec2& p = bodies[i]->GetPosition();
                poses[i].Set(p.x, p.y, bodies[i]->GetAngle());
            }
            benchmark::DoNotOptimize(poses.data());
        }
    }
    state.SetItemsProcessed(state.iterations() * kEffectorBodies2D * kSteps2D);
}
BENCHMARK(AreaEffector500Naive)->Name("physics2d/area_effector_500/naive")->Unit(benchmark::kMillisecond);

const int kScriptCasts2D = 1000;
const int kCastBoxes2D = 8;
const int kCastCapacity2D = 4;

// Eight unit boxes without a body on the x axis, made once; false when the
// 2D module or the managed runtime is missing.
bool MakeCastRow2D()
{
    static bool s_Made = false;
    if (s_Made)
        return true;
    if (!StartPhysics2DForBenchmarks() || GetBenchMonoManager() == nullptr)
        return false;
    for (int i = 0; i < kCastBoxes2D; ++i)
    {
        Orvik::GameObject& go = CreateGameObject("cast box", "Transform", nullptr);
        go.GetTransform().SetPosition(Vector3f(2.0f + 2.0f * static_cast<float>(i), 0.0f, 0.0f));
        AddComponent(go, BoxCollider2D::GetClassIDStatic(), nullptr, nullptr);
    }
    s_Made = true;
    return true;
}

void ScriptRaycastNonAllocEngine(benchmark::State& state)
{
    MonoManager* manager = MakeCastRow2D() ? GetBenchMonoManager() : nullptr;
    MonoClass* bench = manager != nullptr ? manager->GetMonoClassWithAssemblyName("BenchPhysics2D", "", "Assembly-CSharp.dll") : nullptr;
    MonoMethod* method = bench != nullptr ? mono::class_get_method_from_name(bench, "RaycastNonAlloc", 1) : nullptr;
    if (method == nullptr)
    {
        state.SkipWithError("the managed runtime did not start");
        return;
    }
    int count = kScriptCasts2D;
    void* arguments[1] = {&count};
    const auto run = [&]()
    {
        MonoObject* exception = nullptr;
        MonoObject* result = mono::runtime_invoke(method, nullptr, arguments, &exception);
        return exception == nullptr ? *static_cast<int64_t*>(mono::object_unbox(result)) : int64_t(-2);
    };
    // The colliders' wrappers are made once, before the timing.
    if (run() < 0)
    {
        state.SkipWithError("the casts did not fill the array");
        return;
    }
    int64_t managed = 0;
    for (auto _ : state)
    {
        const int64_t allocated = run();
        if (allocated < 0)
        {
            state.SkipWithError("the casts did not fill the array");
            return;
        }
        managed += allocated;
    }
    state.counters["managed_bytes"] = static_cast<double>(managed);
    state.SetItemsProcessed(state.iterations() * kScriptCasts2D);
}
BENCHMARK(ScriptRaycastNonAllocEngine)->Name("bindings/physics2d_raycast_nonalloc/engine");

void ScriptRaycastNonAllocNaive(benchmark::State& state)
{
    if (!MakeCastRow2D())
    {
        state.SkipWithError("the managed runtime did not start");
        return;
    }
    Physics2DManager& manager = *GetPhysicsManager2D();
    RaycastHit2D hits[kCastCapacity2D];
    const float kInfinity = std::numeric_limits<float>::infinity();
    const Vector2f origin(-1.0f, 0.0f), direction(1.0f, 0.0f);
    for (auto _ : state)
    {
        int total = 0;
        for (int i = 0; i < kScriptCasts2D; ++i)
            total += manager.Raycast(origin, direction, 100.0f, -5, -kInfinity, kInfinity, hits, kCastCapacity2D);
        benchmark::DoNotOptimize(total);
        benchmark::DoNotOptimize(hits);
    }
    state.SetItemsProcessed(state.iterations() * kScriptCasts2D);
}
BENCHMARK(ScriptRaycastNonAllocNaive)->Name("bindings/physics2d_raycast_nonalloc/naive");
} // namespace
