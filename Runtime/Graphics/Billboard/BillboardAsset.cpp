/*
 * Stores a billboard's shape and material as one serializable object. Loading and saving go
 * through one templated transfer, base fields first, and the setters change the same data in
 * memory. The class enters the type registry through a callback, which also supplies the factory
 * for new instances.
 */
#include "Runtime/Graphics/Billboard/BillboardAsset.h"

#include "Runtime/BaseClasses/ClassRegistrationFunctions.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Shaders/Material.h"

template <class TransferFunction> void Billboard::TransferFields(TransferFunction& transfer)
{
    transfer.Transfer(width, "width");
    transfer.Transfer(bottom, "bottom");
    transfer.Transfer(height, "height");
    transfer.Transfer(imageTexCoords, "imageTexCoords");
    transfer.Transfer(rotated, "rotated");
    // The field order and these Align calls together define the layout, so reading and writing
    // must share both.
    transfer.Align();
    transfer.Transfer(vertices, "vertices");
    transfer.Align();
    transfer.Transfer(indices, "indices");
    transfer.Align();
    transfer.Transfer(material, "material");
}

BillboardAsset::BillboardAsset(MemLabelId label, ObjectCreationMode mode) : NamedObject(label, mode), m_Data(label) {}

BillboardAsset::~BillboardAsset() {}

template <class TransferFunction> void BillboardAsset::Transfer(TransferFunction& transfer)
{
    NamedObject::Transfer(transfer);
    // Called directly rather than as a named field, so the billboard's values sit at the asset's
    // own level.
    m_Data.TransferFields(transfer);
}

IMPLEMENT_OBJECT_SERIALIZE(BillboardAsset)

void BillboardAsset::SetWidth(float value)
{
    // Equal values are not stored: with 0.0 held, passing -0.0 keeps 0.0.
    if (m_Data.width != value)
        m_Data.width = value;
}

void BillboardAsset::SetHeight(float value)
{
    if (m_Data.height != value)
        m_Data.height = value;
}

void BillboardAsset::SetBottom(float value)
{
    if (m_Data.bottom != value)
        m_Data.bottom = value;
}

void BillboardAsset::SetMaterial(Material* material)
{
    m_Data.material = material;
}

Object* BillboardAsset::PRODUCE(MemLabelId label, ObjectCreationMode mode)
{
    return ORVIK_NEW(BillboardAsset, label)(label, mode);
}

void BillboardAsset::RegisterClass()
{
    // The parent must be registered before the call below names it; the check avoids registering
    // it twice.
    if (Object::ClassIDToRTTI(CLASS_NamedObject) == nullptr)
        NamedObject::RegisterClass();
    Object::RegisterClass(CLASS_BillboardAsset, CLASS_NamedObject, "BillboardAsset", sizeof(BillboardAsset), PRODUCE, false, false);
}

void RegisterClass_BillboardAsset()
{
    RegisterInitializeClassCallback(CLASS_BillboardAsset, BillboardAsset::RegisterClass, nullptr, nullptr, nullptr);
}
