// The wind-zone component (class 182) and the one list of the zones that are
// enabled on active game objects. A zone is directional (it blows along its
// game object's forward axis everywhere) or spherical (it blows outward from
// its position and fades out at its radius). The trees read one zone's plain
// wind vector or the pulsing force of all zones; the particles walk the list
// themselves. Main thread only, no lock.
#pragma once

#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Utilities/LinkedList.h"

class WindZone : public Behaviour
{
public:
    enum WindZoneMode
    {
        kDirectional = 0,
        kSpherical = 1
    };
    typedef ListNode<WindZone> WindZoneNode;

    WindZone(MemLabelId label = kMemBaseObject, ObjectCreationMode mode = kCreateRegistered);
    ~WindZone() override;

    int GetClassIDVirtualInternal() const override { return CLASS_WindZone; }
    static int GetClassIDStatic() { return CLASS_WindZone; }
    static void RegisterClass();
    static Object* PRODUCE(MemLabelId label, ObjectCreationMode mode);
    // The six fields after the behaviour's, without a version.
    DECLARE_OBJECT_SERIALIZE()

    void AddToManager() override;
    void RemoveFromManager() override;

    // (unit direction, m_WindMain) when the zone reaches the box; false and
    // `out` untouched otherwise. No falloff: a spherical zone gives its main
    // strength anywhere inside its radius.
    bool ComputeWindVector(const AABB& box, Vector4f& out) const;
    // The pulsing force for the box at `time` seconds: direction times
    // strength in x, y, z and the turbulence in w; a spherical zone fades
    // linearly in the squared distance.
    Vector4f ComputeWindForce(const AABB& box, float time) const;

    // Any mode other than 0 acts spherical.
    int GetMode() const { return m_Mode; }
    float GetRadius() const { return m_Radius; }
    float GetWindMain() const { return m_WindMain; }
    float GetWindTurbulence() const { return m_WindTurbulence; }
    float GetWindPulseMagnitude() const { return m_WindPulseMagnitude; }
    float GetWindPulseFrequency() const { return m_WindPulseFrequency; }
    // Stored as given; nothing is clamped or told.
    void SetMode(int value) { m_Mode = value; }
    void SetRadius(float value) { m_Radius = value; }
    void SetWindMain(float value) { m_WindMain = value; }
    void SetWindTurbulence(float value) { m_WindTurbulence = value; }
    void SetWindPulseMagnitude(float value) { m_WindPulseMagnitude = value; }
    void SetWindPulseFrequency(float value) { m_WindPulseFrequency = value; }

    const WindZoneNode& GetNode() const { return m_Node; }

private:
    friend class WindManager;
    // The world position, and the normalised forward axis of the transform.
    Vector3f GetPosition() const;
    Vector3f GetDirection() const;

    int m_Mode;
    float m_Radius;
    float m_WindMain;
    float m_WindTurbulence;
    float m_WindPulseMagnitude;
    float m_WindPulseFrequency;
    WindZoneNode m_Node;
};

// The zones in the order they were last enabled. Exists from runtime start-up
// to shutdown.
class WindManager
{
public:
    typedef List<WindZone> WindZoneList;

    static WindManager& GetInstance() { return *s_WindManager; }
    // Walk from the root's next node until the root comes round again; each
    // node's data is its zone.
    WindZoneList& GetList() { return m_WindZones; }

    // The sum over the listed zones of their force for the box at the time
    // since the last scene finished loading; zero without zones.
    Vector4f ComputeWindForce(const AABB& box);

    static void StaticInitialize();
    // Unlinks every zone first, so that a surviving zone's later removal
    // does nothing.
    static void StaticDestroy();

    static WindManager* s_WindManager;

private:
    friend class WindZone;
    WindZoneList m_WindZones;
};
