// 200 fixed steps of 20 four-wheel cars driving on a ground box through the
// physics manager (one batch of suspension rays, the vehicle update, the
// step, the write-back to the transforms) against 20 of Bullet's ray-cast
// vehicles of the same size driven the same way on the same ground, each
// step followed by reading every chassis transform.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include <BulletCollision/CollisionShapes/btBoxShape.h>
#include <BulletDynamics/Dynamics/btRigidBody.h>
#include <BulletDynamics/Vehicle/btRaycastVehicle.h>

#include "Benchmarks/BenchBulletWorld.h"
#include "Benchmarks/BenchPhysicsManagers.h"
#include "Runtime/Dynamics/Dynamics3/PhysicsKitBridge.h"
#include "Runtime/Dynamics/Dynamics3/PhysicsManager.h"
#include "Runtime/Dynamics/Dynamics3/PrimitiveColliders.h"
#include "Runtime/Dynamics/Dynamics3/Rigidbody.h"
#include "Runtime/Dynamics/Dynamics3/WheelCollider.h"
#include "Runtime/Misc/GOCreation.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Transform/Transform.h"

namespace
{
// Builds the same small car park twice, once as game objects stepped by
// PhysicsManager::FixedUpdate and once as plain Bullet bodies, and times 200 steps of each. The
// constants, kCorners and CarStart feed both sides, so a change there keeps the two scenes alike.
// VehicleWorld holds the managers and the objects for the engine side, where Build and Clear must
// alternate. Scene setup runs with the timer paused, and both benchmarks count car-steps, 200 × 20
// = 4,000 per iteration, so their rates compare directly.
const int kCarCount = 20;
const int kStepCount = 200;
const float kFixedStep = 0.02f;
const float kCarMass = 1000.0f;
const float kWheelRadius = 0.35f;
const float kMotorTorque = 300.0f;
// A 2 × 0.5 × 4 chassis, its wheels 0.3 below its centre; it rests 0.8 up.
const float kRestHeight = 0.8f;
// Front pair first, then rear: indices 2 and 3 have z = -1.5, and both benchmarks rely on that
// order when they pick the driven wheels.
const btVector3 kCorners[4] = {{-0.9f, -0.3f, 1.5f}, {0.9f, -0.3f, 1.5f}, {-0.9f, -0.3f, -1.5f}, {0.9f, -0.3f, -1.5f}};

// Five cars to a row, 6 apart in x and 12 apart in z. Car 7 has i % 5 = 2 and i / 5 = 1, so it
// starts at x = 0, z = -12. At height 0.8 the wheel centres sit at 0.5, which leaves 0.15 between
// a wheel of radius 0.35 and the ground.
btVector3 CarStart(int i)
{
    return btVector3((i % 5) * 6.0f - 12.0f, kRestHeight, (i / 5) * 12.0f - 24.0f);
}

class VehicleWorld
{
    BenchPhysicsManagers m_Managers;

public:
    VehicleWorld() { m_Managers.Time().SetFixedDeltaTime(kFixedStep); }
    // The destructor body runs before the members are destroyed, so the objects go while
    // m_Managers is still alive.
    ~VehicleWorld() { Clear(); }
    bool Ready() const { return gPhysicsScene != nullptr; }

    // Appends to m_Objects and m_Wheels without emptying them, so a second call needs a Clear
    // first or two sets of cars would overlap.
    void Build()
    {
        Orvik::GameObject& ground = CreateGameObjectWithHideFlags("ground", true, 0, "Transform", "BoxCollider", nullptr);
        ground.GetTransform().SetPosition(Vector3f(0.0f, -0.5f, 0.0f));
        // One unit thick and centred at y = -0.5, so the top face lies at y = 0, the level
        // kRestHeight is measured from.
        ground.QueryComponent<BoxCollider>()->SetSize(Vector3f(200.0f, 1.0f, 200.0f));
        m_Objects.push_back(&ground);
        for (int i = 0; i < kCarCount; ++i)
        {
            const btVector3 at = CarStart(i);
            Orvik::GameObject& car = CreateGameObjectWithHideFlags("car", false, 0, "Transform", "Rigidbody", "BoxCollider", nullptr);
            car.GetTransform().SetPosition(Vector3f(at.x(), at.y(), at.z()));
            car.QueryComponent<BoxCollider>()->SetSize(Vector3f(2.0f, 0.5f, 4.0f));
            car.Activate();
            car.QueryComponent<Rigidbody>()->SetMass(kCarMass);
            for (int w = 0; w < 4; ++w)
            {
                Orvik::GameObject& go = CreateGameObjectWithHideFlags("wheel", false, 0, "Transform", nullptr);
                // The wheel gets its parent before the collider is added and the object activated,
                // so the car's Rigidbody is already above it by then. The local position set next
                // is relative to the chassis centre.
                go.GetTransform().SetParent(&car.GetTransform(), kKeepLocalValues);
                go.GetTransform().SetLocalPosition(Vector3f(kCorners[w].x(), kCorners[w].y(), kCorners[w].z()));
                WheelCollider* wheel = static_cast<WheelCollider*>(AddComponent(go, "WheelCollider", nullptr));
                go.Activate();
                wheel->SetRadius(kWheelRadius);
                // Only the rear wheels get torque; the front ones roll along with the car.
                if (w >= 2)
                    wheel->SetMotorTorque(kMotorTorque);
                m_Wheels.push_back(wheel);
            }
            // Only the ground and the car roots are recorded. Clear relies on destroying a car to
            // take its child wheels along.
            m_Objects.push_back(&car);
        }
    }
    void Clear()
    {
        // Newest first, so the cars go before the ground they stand on.
        for (auto it = m_Objects.rbegin(); it != m_Objects.rend(); ++it)
            DestroyObjectHighLevel(*it);
        m_Objects.clear();
        // These pointers are not owned here and belong to the destroyed cars, so they must not
        // outlive this call.
        m_Wheels.clear();
    }
    PhysicsManager& Manager() { return m_Managers.Manager(); }
    const std::vector<WheelCollider*>& Wheels() const { return m_Wheels; }

private:
    std::vector<Orvik::GameObject*> m_Objects;
    std::vector<WheelCollider*> m_Wheels;
};

void VehiclesEngine(benchmark::State& state)
{
    VehicleWorld world;
    if (!world.Ready())
    {
        state.SkipWithError("the physics scene did not start");
        return;
    }
    for (auto _ : state)
    {
        state.PauseTiming();
        world.Build();
        state.ResumeTiming();
        for (int step = 0; step < kStepCount; ++step)
            world.Manager().FixedUpdate();
        // The check below stays out of the measured time. Every wheel must touch the ground, and a
        // wheel with motor torque must also turn forwards; the negated comparison makes a NaN
        // speed fail too.
        state.PauseTiming();
        // Every car drove off on its wheels.
        for (WheelCollider* wheel : world.Wheels())
            if (!wheel->IsGrounded() || (wheel->GetMotorTorque() > 0.0f && !(wheel->GetRpm() > 0.0f)))
                state.SkipWithError("a car did not drive");
        world.Clear();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kStepCount * kCarCount);
}
BENCHMARK(VehiclesEngine)->Name("dynamics/vehicles_20/engine")->Unit(benchmark::kMillisecond);

// The same chassis boxes as Bullet rigid bodies with ray-cast vehicles of the
// same wheel places, radius, travel and spring (Bullet's stiffness is per
// unit of chassis mass), the rear wheels driven by the motor torque's force
// at the tire.
void VehiclesBullet(benchmark::State& state)
{
    for (auto _ : state)
    {
        state.PauseTiming();
        BenchBulletWorld peer;
        btBoxShape groundShape(btVector3(100.0f, 0.5f, 100.0f));
        btCollisionObject ground;
        ground.setCollisionShape(&groundShape);
        ground.setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(0.0f, -0.5f, 0.0f)));
        ground.setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT);
        peer.world.addCollisionObject(&ground);
        // Bullet takes half extents, so this is the 2 × 0.5 × 4 chassis.
        btBoxShape chassisShape(btVector3(1.0f, 0.25f, 2.0f));
        btVector3 inertia;
        chassisShape.calculateLocalInertia(kCarMass, inertia);
        btDefaultVehicleRaycaster raycaster(&peer.world);
        btRaycastVehicle::btVehicleTuning tuning;
        // Dividing by the mass gives a stiffness of 35 and, below, damping of 4.5 for both
        // directions of travel. The travel limit is in centimetres: 30 is the 0.3 passed to
        // addWheel as the rest length.
        tuning.m_suspensionStiffness = 35000.0f / kCarMass;
        tuning.m_suspensionDamping = 4500.0f / kCarMass;
        tuning.m_suspensionCompression = 4500.0f / kCarMass;
        tuning.m_maxSuspensionTravelCm = 30.0f;
        std::vector<std::unique_ptr<btRigidBody>> chassis;
        std::vector<std::unique_ptr<btRaycastVehicle>> vehicles;
        for (int i = 0; i < kCarCount; ++i)
        {
            btRigidBody::btRigidBodyConstructionInfo info(kCarMass, nullptr, &chassisShape, inertia);
            info.m_startWorldTransform = btTransform(btQuaternion::getIdentity(), CarStart(i));
            auto body = std::make_unique<btRigidBody>(info);
            // A body that fell asleep would drop out of the solver and make the later steps
            // cheaper.
            body->setActivationState(DISABLE_DEACTIVATION);
            peer.world.addRigidBody(body.get());
            auto vehicle = std::make_unique<btRaycastVehicle>(tuning, body.get(), &raycaster);
            // Right is x, up is y and forward is z, matching kCorners, where the front wheels have
            // positive z.
            vehicle->setCoordinateSystem(0, 1, 2);
            for (int w = 0; w < 4; ++w)
                vehicle->addWheel(kCorners[w], btVector3(0.0f, -1.0f, 0.0f), btVector3(-1.0f, 0.0f, 0.0f), 0.3f, kWheelRadius, tuning,
                                  w < 2);
            // Registering the vehicle makes stepSimulation update its suspension and wheels, so
            // the step loop needs no call of its own for that.
            peer.world.addVehicle(vehicle.get());
            // Moving the unique_ptr leaves the body at the same address, so the raw pointers held
            // by the world and the vehicle stay valid.
            chassis.push_back(std::move(body));
            vehicles.push_back(std::move(vehicle));
        }
        state.ResumeTiming();
        for (auto& vehicle : vehicles)
        {
            // 300 / 0.35 is about 857 units of force on each rear wheel. Bullet keeps the value
            // until it is set again, so one call before the loop drives all the steps.
            vehicle->applyEngineForce(kMotorTorque / kWheelRadius, 2);
            vehicle->applyEngineForce(kMotorTorque / kWheelRadius, 3);
        }
        for (int step = 0; step < kStepCount; ++step)
        {
            // With zero substeps allowed, Bullet makes one step of exactly the given length
            // instead of collecting time for its own fixed step.
            peer.world.stepSimulation(kFixedStep, 0);
            for (auto& body : chassis)
                benchmark::DoNotOptimize(body->getWorldTransform());
        }
        // The world holds raw pointers, so everything is unregistered before it is freed. Vehicles
        // go first because they refer to the chassis bodies, and the ground, a local declared
        // after the world, would otherwise be destroyed while still registered.
        state.PauseTiming();
        for (auto& vehicle : vehicles)
            peer.world.removeVehicle(vehicle.get());
        for (auto& body : chassis)
            peer.world.removeRigidBody(body.get());
        peer.world.removeCollisionObject(&ground);
        vehicles.clear();
        chassis.clear();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kStepCount * kCarCount);
}
BENCHMARK(VehiclesBullet)->Name("dynamics/vehicles_20/bullet")->Unit(benchmark::kMillisecond);
} // namespace
