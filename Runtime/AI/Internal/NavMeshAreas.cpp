#include "Runtime/AI/Internal/NavMeshAreas.h"

#include <algorithm>
#include <vector>

#include "Runtime/AI/Internal/NavMeshManager.h"
#include "Runtime/BaseClasses/ClassRegistrationFunctions.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Utilities/LogAssert.h"

template <class TransferFunction> void NavMeshAreaData::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(name, "name");
    transfer.Transfer(cost, "cost");
}

NavMeshAreas::NavMeshAreas(MemLabelId label, ObjectCreationMode mode) : GlobalGameManager(label, mode)
{
    Reset();
}

NavMeshAreas::~NavMeshAreas() = default;

void NavMeshAreas::Reset()
{
    for (NavMeshAreaData& area : m_Areas)
        area.cost = 1.0f;
    m_Areas[0].name = "Walkable";
    m_Areas[1].name = "Not Walkable";
    m_Areas[2].name = "Jump";
    m_Areas[2].cost = 2.0f;
}

void NavMeshAreas::SetAreaCost(unsigned area, float cost)
{
    if (area >= kAreaCount)
    {
        ErrorString("Index out of bounds");
        return;
    }
    m_Areas[area].cost = cost;
    if (NavMeshManager* manager = GetNavMeshManagerPtr())
        manager->UpdateAllNavMeshAgentCosts(static_cast<int>(area), cost);
}

float NavMeshAreas::GetAreaCost(unsigned area) const
{
    if (area >= kAreaCount)
    {
        ErrorString("Index out of bounds");
        return 0.0f;
    }
    return m_Areas[area].cost;
}

int NavMeshAreas::GetAreaFromName(const OrvikStr& name) const
{
    for (int i = 0; i < kAreaCount; ++i)
    {
        if (m_Areas[i].name == name)
            return i;
    }
    if (name == "Default")
    {
        WarningString("The area name 'Default' is obsolete, please use 'Walkable' instead.");
        return 0;
    }
    return -1;
}

dynamic_array<OrvikStr> NavMeshAreas::GetAreaNames() const
{
    dynamic_array<OrvikStr> names(kMemTempAlloc);
    for (const NavMeshAreaData& area : m_Areas)
    {
        if (!area.name.empty())
            names.push_back(area.name);
    }
    return names;
}

template <class TransferFunction> void NavMeshAreas::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(2);
    GlobalGameManager::Transfer(transfer);
    if constexpr (TransferFunction::IsRemapPPtrTransfer())
        return;
    if constexpr (TransferFunction::IsReading())
    {
        // The first 32 stored areas; areas past a shorter list keep their
        // values, and entries past 32 are ignored.
        std::vector<NavMeshAreaData, stl_allocator<NavMeshAreaData, kMemTempAllocId>> stored;
        transfer.Transfer(stored, "areas", kMetaReferenceDisplay);
        bool present = true;
        if constexpr (TransferFunction::IsSafeBinaryRead())
            present = transfer.DidReadLastProperty();
        if (present)
            std::copy_n(stored.begin(), std::min<size_t>(stored.size(), kAreaCount), m_Areas);
    }
    else
    {
        std::vector<NavMeshAreaData, stl_allocator<NavMeshAreaData, kMemTempAllocId>> all(m_Areas, m_Areas + kAreaCount);
        transfer.Transfer(all, "areas", kMetaReferenceDisplay);
    }
    if (m_Areas[0].name == "Default")
        m_Areas[0].name = "Walkable";
}

IMPLEMENT_OBJECT_SERIALIZE(NavMeshAreas)

Object* NavMeshAreas::PRODUCE(MemLabelId label, ObjectCreationMode mode)
{
    return ORVIK_NEW(NavMeshAreas, label)(label, mode);
}

void NavMeshAreas::RegisterClass()
{
    if (Object::ClassIDToRTTI(CLASS_GlobalGameManager) == nullptr)
        GlobalGameManager::RegisterClass();
    Object::RegisterClass(CLASS_NavMeshAreas, CLASS_GlobalGameManager, "NavMeshAreas", sizeof(NavMeshAreas), PRODUCE, false, false);
}

NavMeshAreas* GetNavMeshAreasPtr()
{
    Object* manager = GetManagerPtrFromContext(ManagerContext::kNavMeshAreas);
    return manager != nullptr && manager->IsDerivedFrom(CLASS_NavMeshAreas) ? static_cast<NavMeshAreas*>(manager) : nullptr;
}

NavMeshAreas& GetNavMeshAreas()
{
    return *GetNavMeshAreasPtr();
}

void RegisterClass_NavMeshAreas()
{
    RegisterInitializeClassCallback(CLASS_NavMeshAreas, NavMeshAreas::RegisterClass, nullptr, nullptr, nullptr);
}
