/*
 * Holds a mesh reference and pushes it into the mesh renderer on the same game object. Loading and
 * the component-added message go through AssignMeshToRenderer, which skips a renderer that already
 * has the same reference, while the setters go through HandMeshToRenderer, which passes it on
 * regardless. A missing game object or renderer is no error: the filter keeps its reference, and a
 * renderer added later receives it through the message.
 */
#include "Runtime/Filters/Mesh/MeshFilter.h"

#include "Runtime/BaseClasses/ClassRegistrationFunctions.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/Filters/Mesh/MeshRenderer.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Serialize/TransferFunctions/TransferNameConversions.h"

namespace
{
// The receiver arrives as an untyped pointer to a component, so it is cast to Component before
// being cast down to the filter.
void OnDidAddComponentHandler(void* receiver, int, MessageData&)
{
    static_cast<MeshFilter*>(static_cast<Orvik::Component*>(receiver))->AssignMeshToRenderer();
}

// The game object's mesh renderer, exactly of class 23.
MeshRenderer* FindMeshRenderer(Orvik::GameObject& go)
{
    // Null when the game object has no such renderer; both callers test for it.
    return static_cast<MeshRenderer*>(go.QueryComponentExactTypeImplementation(CLASS_MeshRenderer));
}
} // namespace

MeshFilter::MeshFilter(MemLabelId label, ObjectCreationMode mode) : Orvik::Component(label, mode) {}

MeshFilter::~MeshFilter() {}

void MeshFilter::RegisterClass()
{
    // The base class must be known before a class that names it as parent is registered.
    if (Object::ClassIDToRTTI(CLASS_Component) == nullptr)
        Orvik::Component::RegisterClass();
    Object::RegisterClass(CLASS_MeshFilter, CLASS_Component, "MeshFilter", sizeof(MeshFilter), PRODUCE, false, false);
}

void MeshFilter::InitializeClass()
{
    // Data saved with the field name m_LodMesh still loads into m_Mesh.
    RegisterAllowNameConversion("MeshFilter", "m_LodMesh", "m_Mesh");
    Orvik::GameObject::RegisterMessageHandler(CLASS_MeshFilter, kDidAddComponent, OnDidAddComponentHandler, CLASS_Component);
}

Object* MeshFilter::PRODUCE(MemLabelId label, ObjectCreationMode mode)
{
    return ORVIK_NEW(MeshFilter, label)(label, mode);
}

void RegisterClass_MeshFilter()
{
    RegisterInitializeClassCallback(CLASS_MeshFilter, MeshFilter::RegisterClass, MeshFilter::InitializeClass, nullptr, nullptr);
}

template <class TransferFunction> void MeshFilter::Transfer(TransferFunction& transfer)
{
    Orvik::Component::Transfer(transfer);
    transfer.Transfer(m_Mesh, "m_Mesh", static_cast<TransferMetaFlags>(0x800));
}

IMPLEMENT_OBJECT_SERIALIZE(MeshFilter)

void MeshFilter::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Orvik::Component::AwakeFromLoad(mode);
    AssignMeshToRenderer();
}

void MeshFilter::AssignMeshToRenderer()
{
    Orvik::GameObject* go = GetGameObjectPtr();
    if (go == nullptr)
        return;
    MeshRenderer* renderer = FindMeshRenderer(*go);
    // References are compared, not resolved meshes, so adding an unrelated component does not make
    // the renderer resolve its mesh again.
    if (renderer != nullptr && renderer->GetSharedMesh() != m_Mesh)
        renderer->SetSharedMesh(m_Mesh);
    // The legacy mesh particle emitter (class 87) takes the mesh too once it exists.
}

void MeshFilter::HandMeshToRenderer()
{
    Orvik::GameObject* go = GetGameObjectPtr();
    if (go == nullptr)
        return;
    // No comparison here: the renderer resolves the reference anew even when it is unchanged,
    // which matters after a deletion has cleared its cached pointer.
    if (MeshRenderer* renderer = FindMeshRenderer(*go))
        renderer->SetSharedMesh(m_Mesh);
}

void MeshFilter::SetSharedMesh(PPtr<Mesh> mesh)
{
    m_Mesh = mesh;
    HandMeshToRenderer();
}

Mesh* MeshFilter::GetInstantiatedMesh()
{
    Mesh* mesh = dynamic_pptr_cast<Mesh*>(m_Mesh);
    Mesh* instance = Mesh::GetInstantiatedMesh(mesh, *this);
    // When the call returns the mesh already referenced, nothing is stored or handed on. Otherwise
    // the instance replaces the reference, so later calls start from it.
    if (PPtr<Mesh>(instance) != m_Mesh)
    {
        m_Mesh = instance;
        HandMeshToRenderer();
    }
    return instance;
}

void MeshFilter::SetInstantiatedMesh(Mesh* mesh)
{
    m_Mesh = PPtr<Mesh>(mesh);
    HandMeshToRenderer();
}
