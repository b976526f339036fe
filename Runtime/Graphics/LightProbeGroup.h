// The light probe group (class 220): marks a game object as a group of light
// probes. The baked probes live in the scene's light probes asset; enabled
// groups are listed, the latest first, for the real-time GI runtime.
#pragma once

#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Utilities/LinkedList.h"

class LightProbeGroup : public Behaviour
{
public:
    typedef List<LightProbeGroup> GroupList;

    LightProbeGroup(MemLabelId label, ObjectCreationMode mode);
    ~LightProbeGroup() override;

    void AddToManager() override;
    void RemoveFromManager() override;
    bool IsInList() const { return m_Node.IsInList(); }

    int GetClassIDVirtualInternal() const override { return CLASS_LightProbeGroup; }
    static int GetClassIDStatic() { return CLASS_LightProbeGroup; }
    static void RegisterClass();
    static Object* PRODUCE(MemLabelId label, ObjectCreationMode mode);

    DECLARE_OBJECT_SERIALIZE()

private:
    GroupList::Node m_Node;
};

// The enabled groups, the most recently registered first. Main thread only.
LightProbeGroup::GroupList& GetLightProbeGroups();
