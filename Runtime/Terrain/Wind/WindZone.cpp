/*
 * Works out how much wind reaches a bounding box, from one zone or summed over the enabled ones. A
 * zone links its own node into the manager's list in AddToManager and takes it out in
 * RemoveFromManager; the manager walks that list and adds up the forces. Position and axis are
 * read from the transform at each call, so a moved zone needs no update step. The manager lives
 * between the two runtime callbacks, and a zone added outside that span stays unlisted.
 */
#include "Runtime/Terrain/Wind/WindZone.h"

#include <cmath>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/ClassRegistrationFunctions.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/Settings/TimeManager.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"

WindManager* WindManager::s_WindManager = nullptr;

namespace
{
// Divides by the length; a vector of length 0 stays (0, 0, 0), so that a
// zone aimed at its own position blows nowhere instead of giving NaN.
Vector3f NormalizeWindDirection(const Vector3f& v)
{
    const float length = Magnitude(v);
    // Negated so that a NaN length ends here too, which a plain `length <= 0` would let through.
    if (!(length > 0.0f))
        return Vector3f::zero;
    return Vector3f(v.x / length, v.y / length, v.z / length);
}

// The point of the box a spherical zone aims at: the centre raised by a
// quarter of the box's height.
Vector3f TargetPoint(const AABB& box)
{
    const Vector3f& c = box.GetCenter();
    const float maxY = c.y + box.GetExtent().y;
    const float minY = c.y - box.GetExtent().y;
    // With the centre at y = 10 and an extent of 4, the box spans 6 to 14 and the aim is at 10 + 8
    // * 0.25 = 12.
    return Vector3f(c.x, c.y + (maxY - minY) * 0.25f, c.z);
}

RegisterRuntimeInitializeAndCleanup s_WindManagerCallbacks(WindManager::StaticInitialize, WindManager::StaticDestroy, 0);
} // namespace

WindZone::WindZone(MemLabelId label, ObjectCreationMode mode)
    : Behaviour(label, mode), m_Mode(kDirectional), m_Radius(20.0f), m_WindMain(1.0f), m_WindTurbulence(1.0f), m_WindPulseMagnitude(0.5f),
      m_WindPulseFrequency(0.01f), m_Node(this)
{
}

WindZone::~WindZone() {}

template <class TransferFunction> void WindZone::Transfer(TransferFunction& transfer)
{
    Behaviour::Transfer(transfer);
    // A remap pass only visits object references, and the six fields below hold none, so the base
    // class's share is enough.
    if constexpr (TransferFunction::IsRemapPPtrTransfer())
        return;
    transfer.Transfer(m_Mode, "m_Mode");
    transfer.Transfer(m_Radius, "m_Radius");
    transfer.Transfer(m_WindMain, "m_WindMain");
    transfer.Transfer(m_WindTurbulence, "m_WindTurbulence");
    transfer.Transfer(m_WindPulseMagnitude, "m_WindPulseMagnitude");
    transfer.Transfer(m_WindPulseFrequency, "m_WindPulseFrequency");
}

IMPLEMENT_OBJECT_SERIALIZE(WindZone)

Object* WindZone::PRODUCE(MemLabelId label, ObjectCreationMode mode)
{
    return ORVIK_NEW_ALIGNED(WindZone, label, 16)(label, mode);
}

void WindZone::RegisterClass()
{
    if (Object::ClassIDToRTTI(CLASS_Behaviour) == nullptr)
        Behaviour::RegisterClass();
    Object::RegisterClass(CLASS_WindZone, CLASS_Behaviour, "WindZone", sizeof(WindZone), PRODUCE, false, false);
}

void RegisterClass_WindZone()
{
    RegisterInitializeClassCallback(CLASS_WindZone, WindZone::RegisterClass, nullptr, nullptr, nullptr);
}

void WindZone::AddToManager()
{
    // Unlinked first when still listed, then appended: the list keeps the
    // order in which the zones were last enabled. Outside the runtime's
    // lifetime there is no list to join.
    if (WindManager::s_WindManager == nullptr)
    {
        m_Node.RemoveFromList();
        return;
    }
    WindManager::s_WindManager->m_WindZones.push_back(m_Node);
}

void WindZone::RemoveFromManager()
{
    m_Node.RemoveFromList();
}

Vector3f WindZone::GetPosition() const
{
    return GetGameObject().GetTransform().GetPosition();
}

Vector3f WindZone::GetDirection() const
{
    return NormalizeWindDirection(GetGameObject().GetTransform().TransformDirection(Vector3f(0.0f, 0.0f, 1.0f)));
}

bool WindZone::ComputeWindVector(const AABB& box, Vector4f& out) const
{
    const Vector3f position = GetPosition();
    Vector3f direction;
    if (m_Mode == kDirectional)
    {
        direction = GetDirection();
    }
    else
    {
        // At radius 20 a squared distance of 100 gives 0.25 and passes, while 400 gives 1 and is
        // refused, so the rim itself is outside. With radius 0 the division yields infinity or
        // NaN, and the negated test turns both away.
        const float s = CalculateSqrDistance(position, box) / (m_Radius * m_Radius);
        if (!(1.0f - s > 0.0f))
            return false;
        direction = NormalizeWindDirection(TargetPoint(box) - position);
    }
    out = Vector4f(direction.x, direction.y, direction.z, m_WindMain);
    return true;
}

Vector4f WindZone::ComputeWindForce(const AABB& box, float time) const
{
    const float kPi = 3.1415927f;
    const Vector3f& c = box.GetCenter();
    // In radians. Boxes 10 units apart along x or z are 1 radian out of step, so the pulse travels
    // across the terrain; at frequency 0.01 it takes 100 seconds to advance by pi.
    const float phase = 0.1f * c.z + (0.1f * c.x + time * kPi * m_WindPulseFrequency);
    // Three cosines of different speeds sum to at most 3 either way, and 0.333 brings that to just
    // under 1. A magnitude of 0.5 thus keeps the pulse between about 0.5 and 1.5; one well above 1
    // can make it negative and turn the wind round.
    const float pulse = (std::cos(0.05f * phase) + (std::cos(phase) + std::cos(0.375f * phase))) * 0.333f * m_WindPulseMagnitude + 1.0f;
    if (m_Mode == kDirectional)
    {
        const Vector3f d = GetDirection();
        return Vector4f(d.x * m_WindMain * pulse, d.y * m_WindMain * pulse, d.z * m_WindMain * pulse, m_WindTurbulence * pulse);
    }
    const Vector3f position = GetPosition();
    // Half the radius away leaves 1 - 0.25 = 0.75 of the strength, not half of it.
    const float a = 1.0f - CalculateSqrDistance(position, box) / (m_Radius * m_Radius);
    if (!(a > 0.0f))
        return Vector4f(0.0f, 0.0f, 0.0f, 0.0f);
    const Vector3f d = NormalizeWindDirection(TargetPoint(box) - position);
    const float s = pulse * a;
    return Vector4f(d.x * m_WindMain * s, d.y * m_WindMain * s, d.z * m_WindMain * s, m_WindTurbulence * s);
}

Vector4f WindManager::ComputeWindForce(const AABB& box)
{
    Vector4f sum(0.0f, 0.0f, 0.0f, 0.0f);
    if (m_WindZones.empty())
        return sum;
    // Read once for the whole walk, so that the zones pulse against the same clock.
    const float time = static_cast<float>(GetTimeManager().GetTimeSinceLevelLoad());
    for (WindZoneList::iterator it = m_WindZones.begin(); it != m_WindZones.end(); ++it)
        sum += it->GetData()->ComputeWindForce(box, time);
    return sum;
}

void WindManager::StaticInitialize()
{
    s_WindManager = ORVIK_NEW_ALIGNED(WindManager, kMemPhysics, 16)();
}

void WindManager::StaticDestroy()
{
    if (s_WindManager == nullptr)
        return;
    s_WindManager->m_WindZones.clear();
    ORVIK_DELETE(s_WindManager, kMemPhysics);
    // AddToManager tests this pointer, so a zone enabled after shutdown joins no list instead of
    // touching freed memory.
    s_WindManager = nullptr;
}
