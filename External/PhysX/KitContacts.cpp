// Which shapes touch and what the scene reports of it. The library pairs
// collision objects (a dynamic actor's simulation shapes are the children of
// one compound); the kit pairs shapes: the filter shader decides each pair of
// shapes once, contact points of pairs it suppresses are dropped before the
// solver sees them, and the reports come from comparing the touching pairs
// after each step with those after the last one.
#include <algorithm>

#include <BulletCollision/BroadphaseCollision/btBroadphaseProxy.h>
#include <BulletCollision/BroadphaseCollision/btCollisionAlgorithm.h>
#include <BulletCollision/BroadphaseCollision/btOverlappingPairCache.h>
#include <BulletCollision/CollisionDispatch/btCollisionDispatcher.h>
#include <BulletCollision/CollisionDispatch/btCollisionObject.h>
#include <BulletCollision/CollisionDispatch/btCollisionObjectWrapper.h>
#include <BulletCollision/CollisionDispatch/btDefaultCollisionConfiguration.h>
#include <BulletCollision/CollisionDispatch/btManifoldResult.h>
#include <BulletCollision/NarrowPhaseCollision/btPersistentManifold.h>
#include <BulletDynamics/ConstraintSolver/btSequentialImpulseConstraintSolver.h>
#include <BulletCollision/CollisionShapes/btSphereShape.h>
#include <BulletDynamics/Dynamics/btDiscreteDynamicsWorld.h>
#include <BulletDynamics/Dynamics/btRigidBody.h>

#include "External/PhysX/KitInternal.h"
#include "External/PhysX/KitLibrary.h"
#include "External/PhysX/KitObjects.h"
#include "External/PhysX/PxMaterial.h"
#include "External/PhysX/PxSimulationEventCallback.h"

namespace physx
{
namespace
{
// Points at most this far apart count as touching; a trigger needs overlap.
const float kTouchDistance = 0.02f;
// Mask of the shader's flags that can become reported events. Other bits, such as eLINEAR_CCD and
// eCONTACT_POINTS, steer how a pair is handled and must not appear in a report.
const PxPairFlags kReportEvents = PxPairFlag::eTOUCH_FOUND | PxPairFlag::eTOUCH_PERSISTS | PxPairFlag::eTOUCH_LOST;

// What a collision object of the library stands for: a dynamic actor's
// compound (shape null) or one shape of its own.
struct Side
{
    // Null when the library object has no kit object behind it. Callers test this before they use
    // the side, because ForEachShape follows the pointer without a check of its own.
    KitRigidCore* actor = nullptr;
    KitShape* shape = nullptr;
};

// Recovers the kit objects from the library's user pointer. For a rigid body the untyped pointer
// is read back as PxRigidActor and then cast down to KitRigidDynamic, so whoever fills it must
// store it as a PxRigidActor pointer. For other objects it must be a KitShape. A null user pointer
// gives a side with a null actor.
Side SideOf(const btCollisionObject* object)
{
    Side side;
    // Only dynamic actors have a library body, and its user pointer is the actor.
    if (object->getInternalType() == btCollisionObject::CO_RIGID_BODY)
    {
        if (PxRigidActor* self = static_cast<PxRigidActor*>(object->getUserPointer()))
            side.actor = &static_cast<KitRigidDynamic*>(self)->m_Core;
        return side;
    }
    side.shape = static_cast<KitShape*>(object->getUserPointer());
    if (side.shape != nullptr)
        side.actor = &side.shape->m_Actor;
    return side;
}

// Kinematic actors count as dynamic in m_Dynamic but are moved by the caller, so they are excluded
// here.
bool IsSimulatedBody(const KitRigidCore& actor)
{
    return actor.m_Dynamic && !actor.IsKinematic();
}

// The shape of a side that a contact's child index names: the side's own
// shape, or the compound's child of that index (children are the actor's
// simulation shapes in their order).
KitShape* ShapeAt(const Side& side, int index)
{
    if (side.shape != nullptr)
        return side.shape;
    if (side.actor == nullptr)
        return nullptr;
    // Counts compound children only, since shapes that are not part of the compound have no child
    // index in the library. With the list trigger, box, sphere, where only the last two are
    // children, index 1 is the sphere. A negative index, which the library uses when it names no
    // child, gives the first child. The list order must therefore stay the order in which the
    // children were added.
    int child = 0;
    for (KitLink* link = side.actor->m_Shapes.next; link != &side.actor->m_Shapes; link = link->next)
    {
        KitShape* shape = link->Owner<KitShape>();
        if (!shape->IsCompoundChild())
            continue;
        if (child == index || index < 0)
            return shape;
        ++child;
    }
    return nullptr;
}

// Every shape of a side that takes part in its library object's contacts.
template <class Visit> void ForEachShape(const Side& side, Visit visit)
{
    // An object that stands for one shape is visited once, even if its actor has other shapes;
    // those have library objects of their own.
    if (side.shape != nullptr)
    {
        visit(*side.shape);
        return;
    }
    for (KitLink* link = side.actor->m_Shapes.next; link != &side.actor->m_Shapes; link = link->next)
    {
        KitShape* shape = link->Owner<KitShape>();
        if (shape->IsCompoundChild())
            visit(*shape);
    }
}

// Two materials' values by the higher of their combine modes.
float Combine(float a, float b, PxCombineMode::Enum modeA, PxCombineMode::Enum modeB)
{
    // The two modes may differ, so the larger enum value decides for both and the result does not
    // depend on the order of the shapes. For values 0.2 and 0.6, eMIN gives 0.2, eMULTIPLY 0.12,
    // eMAX 0.6 and the default case the average, 0.4.
    switch (modeA > modeB ? modeA : modeB)
    {
    case PxCombineMode::eMIN:
        return a < b ? a : b;
    case PxCombineMode::eMULTIPLY:
        return a * b;
    case PxCombineMode::eMAX:
        return a > b ? a : b;
    default:
        return 0.5f * (a + b);
    }
}

// A new contact point takes the friction (the dynamic ones combined) and
// the restitution of its two shapes' materials.
bool CombineMaterials(btManifoldPoint& point, const btCollisionObjectWrapper* wrap0, int, int index0, const btCollisionObjectWrapper* wrap1,
                      int, int index1)
{
    // Runs as the library's contact-added callback, while the point is being put into its
    // manifold. The child indexes arrive in the order of the wrappers, so each is resolved against
    // its own wrapper's object. If a shape or its first material cannot be found, the point keeps
    // the values the library had already computed.
    KitShape* first = ShapeAt(SideOf(wrap0->getCollisionObject()), index0);
    KitShape* second = ShapeAt(SideOf(wrap1->getCollisionObject()), index1);
    const PxMaterial* a = first != nullptr ? first->GetMaterial() : nullptr;
    const PxMaterial* b = second != nullptr ? second->GetMaterial() : nullptr;
    if (a == nullptr || b == nullptr)
        return false;
    point.m_combinedFriction =
        Combine(a->getDynamicFriction(), b->getDynamicFriction(), a->getFrictionCombineMode(), b->getFrictionCombineMode());
    point.m_combinedRestitution =
        Combine(a->getRestitution(), b->getRestitution(), a->getRestitutionCombineMode(), b->getRestitutionCombineMode());
    return true;
}

// The library calls the contact-added callback only for points where at least one of the two
// objects carries this flag, so marking one object of a pair is enough. The near callback receives
// const objects, hence the cast. The flag stays set, and the test skips the write on later steps.
void AskForMaterials(const btCollisionObject* object)
{
    btCollisionObject* mutableObject = const_cast<btCollisionObject*>(object);
    if (!(object->getCollisionFlags() & btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK))
        mutableObject->setCollisionFlags(object->getCollisionFlags() | btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK);
}

// Puts the shader's decisions in front of the library's narrow phase. NearCallback asks the scene
// about each pair of shapes behind an object pair, then either skips the library's collision work
// or lets it run and removes the points that belong to suppressed shapes. needsCollision answers
// two different questions, told apart by m_InNarrowPhase.
class KitDispatcher final : public btCollisionDispatcher
{
public:
    KitDispatcher(KitScene& scene, btDefaultCollisionConfiguration& configuration) : btCollisionDispatcher(&configuration), m_Scene(scene)
    {
        // Replaces the library's default near callback, which NearCallback still calls itself for
        // pairs that are kept. The callback casts the dispatcher it is given to KitDispatcher, so
        // it must be installed on this class alone.
        setNearCallback(&KitDispatcher::NearCallback);
    }

    void dispatchAllCollisionPairs(btOverlappingPairCache* pairCache, const btDispatcherInfo& info, btDispatcher* dispatcher) override
    {
        // The library's default near callback asks needsCollision again for each pair. Without
        // this flag that question would be answered by the continuous test below, and pairs with
        // ordinary contacts would get no points at all.
        m_InNarrowPhase = true;
        btCollisionDispatcher::dispatchAllCollisionPairs(pairCache, info, dispatcher);
        m_InNarrowPhase = false;
    }

    // Outside the narrow phase the library asks this for its swept
    // (continuous) tests: only pairs the shader gave continuous contacts.
    bool needsCollision(const btCollisionObject* body0, const btCollisionObject* body1) override
    {
        // The library's own test comes first: it rejects pairs where both objects are inactive and
        // pairs excluded from colliding with each other, before the shapes are walked.
        if (!btCollisionDispatcher::needsCollision(body0, body1))
            return false;
        if (m_InNarrowPhase)
            return true;
        const Side a = SideOf(body0), b = SideOf(body1);
        if (a.actor == nullptr || b.actor == nullptr || a.actor == b.actor)
            return false;
        // One kept shape pair with eLINEAR_CCD is enough to let the whole object pair sweep, since
        // the sweep works on objects and not on single children. PairFor may run the shader here
        // if the pair is new or its filtering was reset.
        bool continuous = false;
        ForEachShape(a,
                     [&](KitShape& first)
                     {
                         ForEachShape(b,
                                      [&](KitShape& second)
                                      {
                                          const KitPairState* state = m_Scene.PairFor(first, second);
                                          continuous |=
                                              state != nullptr && state->Kept() && (state->pairFlags & PxPairFlag::eLINEAR_CCD) != 0;
                                      });
                     });
        return continuous;
    }

private:
    static void NearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher, const btDispatcherInfo& info)
    {
        KitDispatcher& self = static_cast<KitDispatcher&>(dispatcher);
        const btCollisionObject* object0 = static_cast<const btCollisionObject*>(pair.m_pProxy0->m_clientObject);
        const btCollisionObject* object1 = static_cast<const btCollisionObject*>(pair.m_pProxy1->m_clientObject);
        const Side a = SideOf(object0), b = SideOf(object1);
        // An actor never meets itself; a pair without a simulated body never
        // reaches the shader.
        if (a.actor == nullptr || b.actor == nullptr || a.actor == b.actor || (!IsSimulatedBody(*a.actor) && !IsSimulatedBody(*b.actor)))
            return;
        // Each combination is asked even after the answer is known, because PairFor also marks the
        // pair as seen in this step, which keeps its record alive in GatherContacts. Compounds of
        // 2 and 3 children give 6 calls. A null state, meaning the record could not be stored,
        // counts as dropped.
        int kept = 0, dropped = 0;
        ForEachShape(a,
                     [&](KitShape& first)
                     {
                         ForEachShape(b,
                                      [&](KitShape& second)
                                      {
                                          KitPairState* state = self.m_Scene.PairFor(first, second);
                                          if (state != nullptr && state->Kept())
                                              ++kept;
                                          else
                                              ++dropped;
                                      });
                     });
        if (kept == 0)
        {
            // Points made before the pair was suppressed go too.
            ClearManifolds(pair);
            return;
        }
        // New points take the materials' combined values.
        AskForMaterials(object0);
        // Finds or creates the pair's collision algorithm and fills its manifolds. It must run
        // before DropSuppressedPoints, which works on those manifolds. When nothing was dropped,
        // the second walk over the points is skipped.
        btCollisionDispatcher::defaultNearCallback(pair, dispatcher, info);
        if (dropped > 0)
            self.DropSuppressedPoints(pair, object0, a, b);
    }

    static void ClearManifolds(btBroadphasePair& pair)
    {
        // A pair has no algorithm until the library has processed it once, so there are no points
        // to clear yet.
        if (pair.m_algorithm == nullptr)
            return;
        btManifoldArray manifolds;
        pair.m_algorithm->getAllContactManifolds(manifolds);
        for (int i = 0; i < manifolds.size(); ++i)
            manifolds[i]->clearManifold();
    }

    void DropSuppressedPoints(btBroadphasePair& pair, const btCollisionObject* object0, const Side& a, const Side& b)
    {
        if (pair.m_algorithm == nullptr)
            return;
        btManifoldArray manifolds;
        pair.m_algorithm->getAllContactManifolds(manifolds);
        for (int i = 0; i < manifolds.size(); ++i)
        {
            btPersistentManifold* manifold = manifolds[i];
            // The collision algorithm may store the two objects in the opposite order to the
            // broadphase pair. The point's indexes follow the manifold's order, while a and b
            // follow the pair's, so they are crossed over when the orders differ.
            const bool straight = manifold->getBody0() == object0;
            // Walks from the end because removing a point moves the last one into its slot. Of
            // points 0 to 3, removing 1 puts 3 there, and 3 has already been checked; a walk from
            // the front would skip it.
            for (int p = manifold->getNumContacts() - 1; p >= 0; --p)
            {
                const btManifoldPoint& point = manifold->getContactPoint(p);
                KitShape* first = ShapeAt(a, straight ? point.m_index0 : point.m_index1);
                KitShape* second = ShapeAt(b, straight ? point.m_index1 : point.m_index0);
                const KitPairState* state = first != nullptr && second != nullptr ? m_Scene.PairFor(*first, *second) : nullptr;
                if (state == nullptr || !state->Kept())
                    manifold->removeContactPoint(p);
            }
        }
    }

    KitScene& m_Scene;
    bool m_InNarrowPhase = false;
};
} // namespace

namespace
{
// The closest object a swept sphere of a body meets: never the body itself,
// only objects with contact response whose pair the dispatcher lets sweep,
// and only when the body moves towards the hit.
class SweptSphereHit final : public btCollisionWorld::ClosestConvexResultCallback
{
public:
    // Copies the body's own filter group and mask, so the sweep meets what the body itself could
    // meet. The body must have a broadphase proxy, which integrateTransforms checks before it
    // creates one of these.
    SweptSphereHit(btRigidBody& body, const btVector3& from, const btVector3& to, btDispatcher& dispatcher, float allowedPenetration)
        : btCollisionWorld::ClosestConvexResultCallback(from, to), m_Body(body), m_Dispatcher(dispatcher),
          m_AllowedPenetration(allowedPenetration)
    {
        m_collisionFilterGroup = body.getBroadphaseProxy()->m_collisionFilterGroup;
        m_collisionFilterMask = body.getBroadphaseProxy()->m_collisionFilterMask;
    }
    bool needsCollision(btBroadphaseProxy* proxy) const override
    {
        const btCollisionObject* other = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        if (other == &m_Body || !btCollisionWorld::ClosestConvexResultCallback::needsCollision(proxy))
            return false;
        // This runs outside the narrow phase, so the dispatcher's needsCollision gives its
        // continuous answer: at least one kept shape pair must have asked for eLINEAR_CCD.
        return m_Dispatcher.needsCollision(&m_Body, other) && m_Dispatcher.needsResponse(&m_Body, other);
    }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& result, bool normalInWorldSpace) override
    {
        // Returning without calling the base class leaves m_closestHitFraction as it was, so an
        // ignored object neither stops the sweep nor hides one further along.
        if (result.m_hitCollisionObject == &m_Body || !result.m_hitCollisionObject->hasContactResponse())
            return 1.0f;
        const btVector3 motion = m_convexToWorld - m_convexFromWorld;
        // The motion is the whole displacement, not a unit vector, so the test measures how deep
        // the step would go into the surface. Moving 0.5 straight into a face gives -0.5, which
        // counts with an allowance of 0.04; sliding along it gives 0 and is ignored, so a body
        // resting on the ground is not held by it.
        if (result.m_hitNormalLocal.dot(motion) >= -m_AllowedPenetration)
            return 1.0f;
        return btCollisionWorld::ClosestConvexResultCallback::addSingleResult(result, normalInWorldSpace);
    }

private:
    btRigidBody& m_Body;
    btDispatcher& m_Dispatcher;
    float m_AllowedPenetration;
};

// The library sweeps only convex bodies; every kit body is a compound. A body
// with continuous detection that would move further than its threshold in
// the step is swept as a sphere first, and moves only as far as the first
// object in its way (its velocity is kept, so the next step's contact stops it).
class KitWorld final : public btDiscreteDynamicsWorld
{
public:
    using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;

protected:
    void integrateTransforms(btScalar timeStep) override
    {
        // Damping comes first so that the predicted motion, the sweep and the library's
        // integration all use the same velocities.
        ApplyDamping(timeStep);
        // The real velocities of a body whose motion is shortened, kept until the library has
        // moved it.
        struct Held
        {
            btRigidBody* body;
            btVector3 linear, angular;
        };
        btAlignedObjectArray<Held> held;
        for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i)
        {
            // Skips bodies that will not move, bodies without continuous detection and those not
            // in the broadphase. Convex shapes are left to the library's own sweep, which would
            // otherwise be done twice.
            btRigidBody* body = m_nonStaticRigidBodies[i];
            if (!body->isActive() || body->isStaticOrKinematicObject() || body->getCollisionShape()->isConvex() ||
                body->getCcdSquareMotionThreshold() <= 0.0f || body->getBroadphaseProxy() == nullptr)
                continue;
            btTransform predicted;
            body->predictIntegratedTransform(timeStep, predicted);
            const btVector3 from = body->getWorldTransform().getOrigin();
            // Both sides are squared, which saves a root: a threshold of 0.5 is stored as 0.25,
            // and a motion of 0.4 gives 0.16 and is not swept.
            if ((predicted.getOrigin() - from).length2() <= body->getCcdSquareMotionThreshold())
                continue;
            btSphereShape sphere(body->getCcdSweptSphereRadius());
            SweptSphereHit hit(*body, from, predicted.getOrigin(), *getDispatcher(), getDispatchInfo().m_allowedCcdPenetration);
            btTransform start = body->getWorldTransform();
            btTransform end = predicted;
            // A sphere looks the same at any rotation, so clearing it loses nothing and leaves a
            // plain translation for the sweep.
            start.setRotation(btQuaternion::getIdentity());
            end.setRotation(btQuaternion::getIdentity());
            convexSweepTest(&sphere, start, end, hit);
            if (!hit.hasHit() || hit.m_closestHitFraction >= 1.0f)
                continue;
            held.push_back(Held{body, body->getLinearVelocity(), body->getAngularVelocity()});
            // The library integrates velocity times step, so scaling the velocity shortens the
            // motion by the same factor. At 100 units per second and a step of 0.02 the body would
            // move 2 units; a hit at fraction 0.25 sets 25 and it moves 0.5. Rotation is shortened
            // alike.
            body->setLinearVelocity(body->getLinearVelocity() * hit.m_closestHitFraction);
            body->setAngularVelocity(body->getAngularVelocity() * hit.m_closestHitFraction);
        }
        btDiscreteDynamicsWorld::integrateTransforms(timeStep);
        for (int i = 0; i < held.size(); ++i)
        {
            // Putting back the full velocity lets the solver see the real impact speed in the next
            // step. With the scaled one left in place, the body would seem to have slowed down
            // before touching anything.
            held[i].body->setLinearVelocity(held[i].linear);
            held[i].body->setAngularVelocity(held[i].angular);
        }
    }

private:
    // An actor's damping is a rate per second with no upper bound: once the
    // step's forces, gravity and contacts have changed the velocities, each
    // is scaled by 1 - damping x step (never below 0), before it moves the
    // body. The library's own damping stays 0.
    void ApplyDamping(btScalar timeStep)
    {
        for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i)
        {
            btRigidBody* body = m_nonStaticRigidBodies[i];
            PxRigidActor* self = static_cast<PxRigidActor*>(body->getUserPointer());
            // Bodies without a kit actor have no damping values to read, and sleeping or kinematic
            // bodies are left as they are.
            if (self == nullptr || !body->isActive() || body->isStaticOrKinematicObject())
                continue;
            const KitRigidCore& core = static_cast<KitRigidDynamic*>(self)->m_Core;
            // With damping 0.5 and a step of 0.02 the factor is 0.99. With damping 60 it would be
            // -0.2, and the lower bound turns that into 0, so heavy damping stops the body instead
            // of reversing it.
            if (core.m_LinearDamping > 0.0f)
                body->setLinearVelocity(body->getLinearVelocity() * std::max(0.0f, 1.0f - core.m_LinearDamping * timeStep));
            if (core.m_AngularDamping > 0.0f)
                body->setAngularVelocity(body->getAngularVelocity() * std::max(0.0f, 1.0f - core.m_AngularDamping * timeStep));
        }
    }
};
} // namespace

btDiscreteDynamicsWorld* CreateKitWorld(btCollisionDispatcher& dispatcher, btBroadphaseInterface& broadphase,
                                        btSequentialImpulseConstraintSolver& solver, btDefaultCollisionConfiguration& configuration)
{
    // The world keeps the pointers to all four parts it is given, so they must outlive it. Callers
    // see only the library's base type; integrateTransforms is reached through its virtual call.
    return LibraryNew<KitWorld>(&dispatcher, &broadphase, &solver, &configuration);
}

unsigned int KitPairKey::getHash() const
{
    // The shift drops the low address bits, which barely vary between aligned objects. The two
    // addresses get different multipliers, so their roles in the key matter. Only the low 32 bits
    // are returned, hence the fold that first mixes the high bits into them.
    const uint64_t a = reinterpret_cast<uintptr_t>(low), b = reinterpret_cast<uintptr_t>(high);
    uint64_t h = (a >> 4) * 0x9E3779B97F4A7C15ull ^ (b >> 4) * 0xC2B2AE3D27D4EB4Full;
    h ^= h >> 29;
    return static_cast<unsigned int>(h);
}

btCollisionDispatcher* CreateKitDispatcher(KitScene& scene, btDefaultCollisionConfiguration& configuration)
{
    // This callback is one global of the library, shared by all worlds in the process.
    // CombineMaterials reads only the objects it is handed and no scene, so setting it again for a
    // second scene changes nothing. The dispatcher itself keeps a reference to its scene, which
    // must outlive it.
    gContactAddedCallback = CombineMaterials;
    return LibraryNew<KitDispatcher>(scene, configuration);
}

// Finds or creates the record of a shape pair, marks it as seen in this step and runs the filter
// shader if the decision is missing or out of date. The null result means that the record could
// not be stored, and callers treat it as suppressed.
KitPairState* KitScene::PairFor(KitShape& first, KitShape& second)
{
    const KitPairKey key(&first, &second);
    KitPairState* state = m_Pairs.find(key);
    if (state == nullptr)
    {
        KitPairState fresh;
        fresh.shapes[0] = &first;
        fresh.shapes[1] = &second;
        // A revision that differs from the shape's current one makes the comparison below fail, so
        // a new pair goes through the shader at once.
        fresh.revisions[0] = first.m_FilterRevision + 1;
        m_Pairs.insert(key, fresh);
        state = m_Pairs.find(key);
        if (state == nullptr)
            return nullptr;
    }
    state->seenStep = m_StepCount;
    // The shader runs again only after a shape's revision has changed, so its result must depend
    // on nothing but the arguments passed here. A change to filter data or flags reaches existing
    // pairs only through a new revision.
    if (state->revisions[0] != state->shapes[0]->m_FilterRevision || state->revisions[1] != state->shapes[1]->m_FilterRevision)
    {
        // Uses the order stored in the record and not that of the arguments, which may come the
        // other way round in a later call. The shader, the revisions and the reports thus agree on
        // which shape is number 0.
        KitShape& s0 = *state->shapes[0];
        KitShape& s1 = *state->shapes[1];
        const bool trigger0 = (s0.getFlags() & PxShapeFlag::eTRIGGER_SHAPE) != 0;
        const bool trigger1 = (s1.getFlags() & PxShapeFlag::eTRIGGER_SHAPE) != 0;
        const PxFilterObjectAttributes attributes0 = trigger0 ? PxFilterObjectAttribute::eTRIGGER_SHAPE : 0;
        const PxFilterObjectAttributes attributes1 = trigger1 ? PxFilterObjectAttribute::eTRIGGER_SHAPE : 0;
        PxPairFlags flags = 0;
        state->filter = m_Desc.filterShader(attributes0, s0.getSimulationFilterData(), attributes1, s1.getSimulationFilterData(), flags,
                                            m_Desc.filterShaderData, m_Desc.filterShaderDataSize);
        state->pairFlags = flags;
        state->trigger = trigger0 || trigger1;
        state->revisions[0] = s0.m_FilterRevision;
        state->revisions[1] = s1.m_FilterRevision;
    }
    return state;
}

void KitScene::resetFiltering(PxActor& actor)
{
    if (!CheckNotSimulating("resetFiltering"))
        return;
    if (actor.getType() != PxActorTypeFlag::eSTATIC_ACTOR && actor.getType() != PxActorTypeFlag::eDYNAMIC_ACTOR)
        return;
    KitRigidCore& core = actor.getType() == PxActorTypeFlag::eSTATIC_ACTOR ? static_cast<KitRigidStatic&>(actor).m_Core
                                                                           : static_cast<KitRigidDynamic&>(actor).m_Core;
    // Makes the stored decisions of this actor's pairs out of date. The shader is not run here but
    // when PairFor next meets each pair.
    for (KitLink* link = core.m_Shapes.next; link != &core.m_Shapes; link = link->next)
        ++link->Owner<KitShape>()->m_FilterRevision;
    // A sleeping body would not react to the new decision: the library skips pairs whose objects
    // are both inactive, and a body whose support is now suppressed would stay where it is.
    if (core.m_Dynamic && core.m_Body != nullptr && !core.IsKinematic())
        core.m_Body->activate(true);
}

// Runs once after a step. It first marks the pairs that touch and collects their points, then
// compares each record with the last step to queue events, and finally queues sleep changes.
// Nothing is delivered here; DeliverReports does that, and must do so before the next call,
// because the queued contacts refer to m_Points, which is emptied first.
void KitScene::GatherContacts()
{
    m_Points.resize(0);
    // Which pairs touch now, and their points in the library's order.
    btDispatcher* dispatcher = m_World->getDispatcher();
    const int manifoldCount = dispatcher->getNumManifolds();
    for (int m = 0; m < manifoldCount; ++m)
    {
        btPersistentManifold* manifold = dispatcher->getManifoldByIndexInternal(m);
        const int count = manifold->getNumContacts();
        if (count == 0)
            continue;
        const Side a = SideOf(manifold->getBody0()), b = SideOf(manifold->getBody1());
        if (a.actor == nullptr || b.actor == nullptr || a.actor == b.actor)
            continue;
        // The points of a manifold mostly share their pair: the last one is kept.
        int lastIndex0 = -2, lastIndex1 = -2;
        KitShape* first = nullptr;
        KitShape* second = nullptr;
        KitPairState* state = nullptr;
        for (int p = 0; p < count; ++p)
        {
            const btManifoldPoint& point = manifold->getContactPoint(p);
            if (point.m_index0 != lastIndex0 || point.m_index1 != lastIndex1)
            {
                lastIndex0 = point.m_index0;
                lastIndex1 = point.m_index1;
                first = ShapeAt(a, point.m_index0);
                second = ShapeAt(b, point.m_index1);
                // Looks the pair up without creating it. PairFor would also mark it as seen and
                // might run the shader, which belongs to the collision phase.
                state = first != nullptr && second != nullptr ? m_Pairs.find(KitPairKey(first, second)) : nullptr;
            }
            if (state == nullptr || !state->Kept())
                continue;
            // A gap of 0.015 counts as touching for an ordinary pair but not for a trigger, where
            // the distance must be 0 or less.
            if (point.getDistance() > (state->trigger ? 0.0f : kTouchDistance))
                continue;
            if (!state->touchingNow)
            {
                state->touchingNow = true;
                state->firstPoint = m_Points.size();
                state->pointCount = 0;
            }
            // Points of one pair come from one manifold; any others are dropped.
            if (state->firstPoint + state->pointCount != m_Points.size())
                continue;
            // The manifold's order may differ from the record's. Reports list shapes in the
            // record's order, so the normal is turned round to point from shape 1 to shape 0.
            const bool straight = state->shapes[0] == first;
            PxContactPairPoint contact;
            contact.position = FromLibrary(point.getPositionWorldOnB());
            contact.separation = point.getDistance();
            // The library's normal points from its second object to its first.
            const PxVec3 normal = FromLibrary(point.m_normalWorldOnB);
            contact.normal = straight ? normal : PxVec3(-normal.x, -normal.y, -normal.z);
            m_Points.push_back(contact);
            ++state->pointCount;
        }
    }

    // What changed since the last step.
    btAlignedObjectArray<KitPairKey> gone;
    for (int i = 0; i < m_Pairs.size(); ++i)
    {
        KitPairState& state = *m_Pairs.getAtIndex(i);
        const bool now = state.touchingNow;
        const bool before = state.touching;
        // Updated before the tests that skip a pair, so the history stays right even with no
        // callback set. A callback installed later gets no eTOUCH_FOUND for a pair that was
        // touching already.
        state.touchingNow = false;
        state.touching = now;
        // A record is dropped when the pair neither touches nor was asked about in this step,
        // which means its objects no longer overlap in the broadphase. A loss found in this same
        // pass is still reported below.
        if (!now && state.seenStep != m_StepCount)
            gone.push_back(KitPairKey(state.shapes[0], state.shapes[1]));
        if (m_EventCallback == nullptr || !state.Kept())
            continue;
        PxPairFlags events = 0;
        if (now && !before)
            events |= PxPairFlag::eTOUCH_FOUND;
        else if (!now && before)
            events |= PxPairFlag::eTOUCH_LOST;
        else if (now && !state.trigger)
        {
            // Pairs of sleeping bodies report nothing while they sleep.
            const bool asleep0 = !state.shapes[0]->m_Actor.m_Dynamic || state.shapes[0]->m_Actor.IsSleepingInLibrary();
            const bool asleep1 = !state.shapes[1]->m_Actor.m_Dynamic || state.shapes[1]->m_Actor.IsSleepingInLibrary();
            if (!(asleep0 && asleep1))
                events |= PxPairFlag::eTOUCH_PERSISTS;
        }
        // Leaves only the events the shader asked for with this pair.
        events &= state.pairFlags & kReportEvents;
        if (events == 0)
            continue;
        if (state.trigger)
        {
            // If both shapes are triggers, shape 0 is reported as the trigger.
            const bool firstIsTrigger = (state.shapes[0]->getFlags() & PxShapeFlag::eTRIGGER_SHAPE) != 0;
            KitShape* trigger = firstIsTrigger ? state.shapes[0] : state.shapes[1];
            KitShape* other = firstIsTrigger ? state.shapes[1] : state.shapes[0];
            PxTriggerPair report;
            report.triggerShape = trigger;
            report.triggerActor = &trigger->m_Actor.m_Self;
            report.otherShape = other;
            report.otherActor = &other->m_Actor.m_Self;
            report.status = events;
            m_PendingTriggers.push_back(report);
            continue;
        }
        PendingContact report;
        report.header.actors[0] = &state.shapes[0]->m_Actor.m_Self;
        report.header.actors[1] = &state.shapes[1]->m_Actor.m_Self;
        report.pair.shapes[0] = state.shapes[0];
        report.pair.shapes[1] = state.shapes[1];
        report.pair.events = events;
        // A lost pair still holds the start and count of an earlier step, whose points are gone,
        // so they are used only while it touches.
        const bool points = now && (state.pairFlags & PxPairFlag::eCONTACT_POINTS) != 0;
        report.pair.contactCount = points ? static_cast<uint32_t>(state.pointCount) : 0;
        report.firstPoint = points ? state.firstPoint : 0;
        m_PendingContacts.push_back(report);
    }
    for (int i = 0; i < gone.size(); ++i)
        m_Pairs.remove(gone[i]);

    // Bodies that fell asleep or woke during the step, for those that ask.
    for (KitLink* link = m_Actors.next; link != &m_Actors; link = link->next)
    {
        KitRigidCore* actor = link->Owner<KitRigidCore>();
        if (!actor->m_Dynamic)
            continue;
        const bool asleep = actor->IsSleepingInLibrary();
        if (asleep == actor->m_ReportedAsleep)
            continue;
        // Recorded whether or not anyone is listening, so turning the notification on later does
        // not deliver an old change.
        actor->m_ReportedAsleep = asleep;
        if (m_EventCallback != nullptr && (actor->m_ActorFlags & PxActorFlag::eSEND_SLEEP_NOTIFIES))
            (asleep ? m_PendingSleeps : m_PendingWakes).push_back(&actor->m_Self);
    }
    // Must come last: the comparison with seenStep above relies on the count PairFor used during
    // this step.
    ++m_StepCount;
}

// Removes all records that mention the shape, so that m_Pairs keeps no pointer to it. Pairs that
// touched after the last step and asked for eTOUCH_LOST get a final report, because GatherContacts
// can no longer find them. It scans the whole pair table.
void KitScene::ForgetShape(KitShape& shape)
{
    btAlignedObjectArray<KitPairKey> gone;
    for (int i = 0; i < m_Pairs.size(); ++i)
    {
        KitPairState& state = *m_Pairs.getAtIndex(i);
        if (state.shapes[0] != &shape && state.shapes[1] != &shape)
            continue;
        gone.push_back(KitPairKey(state.shapes[0], state.shapes[1]));
        if (!state.touching || !state.Kept() || (state.pairFlags & PxPairFlag::eTOUCH_LOST) == 0)
            continue;
        // The pair ends without a normal loss: the report says which side went.
        const bool removed0 = state.shapes[0] == &shape;
        if (state.trigger)
        {
            const bool firstIsTrigger = (state.shapes[0]->getFlags() & PxShapeFlag::eTRIGGER_SHAPE) != 0;
            PxTriggerPair report;
            report.triggerShape = firstIsTrigger ? state.shapes[0] : state.shapes[1];
            report.otherShape = firstIsTrigger ? state.shapes[1] : state.shapes[0];
            report.status = PxPairFlag::eTOUCH_LOST;
            report.flags =
                report.triggerShape == &shape ? PxTriggerPairFlag::eTRIGGER_SHAPE_REMOVED : PxTriggerPairFlag::eOTHER_SHAPE_REMOVED;
            m_PendingTriggers.push_back(report);
            continue;
        }
        PendingContact report;
        // The actor of the side that went is given as null, and the flags name that side, so a
        // receiver can tell which objects it may still use.
        report.header.actors[0] = removed0 ? nullptr : &state.shapes[0]->m_Actor.m_Self;
        report.header.actors[1] = removed0 ? &state.shapes[1]->m_Actor.m_Self : nullptr;
        report.header.flags = removed0 ? PxContactPairHeaderFlag::eACTOR_0_DELETED : PxContactPairHeaderFlag::eACTOR_1_DELETED;
        report.pair.shapes[0] = state.shapes[0];
        report.pair.shapes[1] = state.shapes[1];
        report.pair.events = PxPairFlag::eTOUCH_LOST;
        report.pair.flags = removed0 ? PxContactPairFlag::eSHAPE_0_REMOVED : PxContactPairFlag::eSHAPE_1_REMOVED;
        report.firstPoint = 0;
        m_PendingContacts.push_back(report);
    }
    for (int i = 0; i < gone.size(); ++i)
        m_Pairs.remove(gone[i]);
}

void KitScene::ForgetActorShapes(KitRigidCore& actor)
{
    // ForgetShape changes the pair table but not the actor's shape list, so the list can be walked
    // meanwhile. A pair is reported once, since its record is gone after its first shape.
    for (KitLink* link = actor.m_Shapes.next; link != &actor.m_Shapes; link = link->next)
        ForgetShape(*link->Owner<KitShape>());
}

// Hands over the queued events in a fixed order: triggers, contacts one pair per call, wakes,
// sleeps and broken constraints. The queues are emptied even without a callback, otherwise they
// would grow with each step and a later callback would get old events.
void KitScene::DeliverReports()
{
    PxSimulationEventCallback* callback = m_EventCallback;
    if (callback != nullptr && m_PendingTriggers.size() > 0)
        callback->onTrigger(&m_PendingTriggers[0], static_cast<uint32_t>(m_PendingTriggers.size()));
    if (callback != nullptr)
    {
        for (int i = 0; i < m_PendingContacts.size(); ++i)
        {
            PendingContact& report = m_PendingContacts[i];
            // The address is taken only now because m_Points may have moved while GatherContacts
            // was still adding to it; until here the report holds an index. Receivers must copy
            // points they want to keep beyond the next step.
            report.pair.contacts = report.pair.contactCount > 0 ? &m_Points[report.firstPoint] : nullptr;
            callback->onContact(report.header, &report.pair, 1);
        }
    }
    if (callback != nullptr && m_PendingWakes.size() > 0)
        callback->onWake(&m_PendingWakes[0], static_cast<uint32_t>(m_PendingWakes.size()));
    if (callback != nullptr && m_PendingSleeps.size() > 0)
        callback->onSleep(&m_PendingSleeps[0], static_cast<uint32_t>(m_PendingSleeps.size()));
    if (callback != nullptr && m_PendingBreaks.size() > 0)
        callback->onConstraintBreak(&m_PendingBreaks[0], static_cast<uint32_t>(m_PendingBreaks.size()));
    m_PendingBreaks.resize(0);
    m_PendingTriggers.resize(0);
    m_PendingContacts.resize(0);
    m_PendingWakes.resize(0);
    m_PendingSleeps.resize(0);
}

uint32_t PxContactPair::extractContacts(PxContactPairPoint* buffer, uint32_t capacity) const
{
    // Copies no more than the buffer holds: with 5 points and a capacity of 3 it returns 3. With
    // no points the loop does not run, so the null contacts pointer is not read.
    const uint32_t count = contactCount < capacity ? contactCount : capacity;
    for (uint32_t i = 0; i < count; ++i)
        buffer[i] = contacts[i];
    return count;
}
} // namespace physx
