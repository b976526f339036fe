/*
 * Keeps one shared list of light probe groups without allocating list entries: each group carries
 * its own node, which goes to the front when the behaviour is added to its manager and is unlinked
 * on removal or destruction.
 */
#include "Runtime/Graphics/LightProbeGroup.h"

#include "Runtime/BaseClasses/ClassRegistrationFunctions.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"

LightProbeGroup::GroupList& GetLightProbeGroups()
{
    // A function-local static is built on the first call, so callers don't depend on static
    // initialization order.
    static LightProbeGroup::GroupList s_Groups;
    return s_Groups;
}

LightProbeGroup::LightProbeGroup(MemLabelId label, ObjectCreationMode mode) : Behaviour(label, mode), m_Node(this) {}

LightProbeGroup::~LightProbeGroup()
{
    // The list links to nodes inside the objects, so a destroyed group must not stay linked.
    m_Node.RemoveFromList();
}

void LightProbeGroup::AddToManager()
{
    GetLightProbeGroups().push_front(m_Node);
}

void LightProbeGroup::RemoveFromManager()
{
    m_Node.RemoveFromList();
}

template <class TransferFunction> void LightProbeGroup::Transfer(TransferFunction& transfer)
{
    Behaviour::Transfer(transfer);
}

IMPLEMENT_OBJECT_SERIALIZE(LightProbeGroup)

Object* LightProbeGroup::PRODUCE(MemLabelId label, ObjectCreationMode mode)
{
    return ORVIK_NEW(LightProbeGroup, label)(label, mode);
}

void LightProbeGroup::RegisterClass()
{
    if (Object::ClassIDToRTTI(CLASS_Behaviour) == nullptr)
        Behaviour::RegisterClass();
    Object::RegisterClass(CLASS_LightProbeGroup, CLASS_Behaviour, "LightProbeGroup", sizeof(LightProbeGroup), PRODUCE, false, false);
}

void RegisterClass_LightProbeGroup()
{
    RegisterInitializeClassCallback(CLASS_LightProbeGroup, LightProbeGroup::RegisterClass, nullptr, nullptr, nullptr);
}
