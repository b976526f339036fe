// The project's 32 navigation areas (class 126, manager-context slot 15):
// their names and the traversal costs that weight path searches and the
// crowd's filters. An empty name marks a free area.
#pragma once

#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Utilities/dynamic_array.h"

struct NavMeshAreaData
{
    OrvikStr name;
    float cost = 1.0f;

    static const char* GetTypeString() { return "NavMeshAreaData"; }
    static constexpr bool MightContainPPtr() { return false; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

class NavMeshAreas : public GlobalGameManager
{
public:
    enum
    {
        kAreaCount = 32,
    };

    NavMeshAreas(MemLabelId label, ObjectCreationMode mode);
    ~NavMeshAreas() override;

    // Areas 0-2 "Walkable" (1), "Not Walkable" (1), "Jump" (2); the others
    // keep their names and cost 1.
    void Reset() override;

    // Area 32 or more: the error "Index out of bounds", nothing changes (and
    // the cost read is 0).
    void SetAreaCost(unsigned area, float cost);
    float GetAreaCost(unsigned area) const;
    // The lowest area of exactly that name; "Default" is area 0 (with a
    // warning) unless an area has that name; else -1.
    int GetAreaFromName(const OrvikStr& name) const;
    // The non-empty names in area order.
    dynamic_array<OrvikStr> GetAreaNames() const;
    const NavMeshAreaData& GetArea(unsigned area) const { return m_Areas[area]; }

    int GetClassIDVirtualInternal() const override { return CLASS_NavMeshAreas; }
    static int GetClassIDStatic() { return CLASS_NavMeshAreas; }
    static void RegisterClass();
    static Object* PRODUCE(MemLabelId label, ObjectCreationMode mode);

    DECLARE_OBJECT_SERIALIZE()

private:
    NavMeshAreaData m_Areas[kAreaCount];
};

// The project's areas, or null when none were loaded.
NavMeshAreas* GetNavMeshAreasPtr();
NavMeshAreas& GetNavMeshAreas();
