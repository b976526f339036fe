/*
 * Keeps a surface's friction, bounciness and combine rules as stored values and mirrors the
 * primary ones in a kit material. Loading and the setters write the stored fields, and the Kit
 * helpers turn those fields into values the kit can take just before they are handed over, so odd
 * stored data survives unchanged. AwakeFromLoad makes the kit material and pushes everything;
 * before that the setters change only the stored values. When the material is the project's
 * default, changes are also copied into the kit's first material. Per-owner copies go through a
 * plain value struct and then the same wake-up.
 */
#include "Runtime/Dynamics/Dynamics3/PhysicMaterial.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "External/PhysX/PxMaterial.h"
#include "External/PhysX/PxPhysics.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/ClassRegistrationFunctions.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/Dynamics/Dynamics3/PhysicsKitBridge.h"
#include "Runtime/Dynamics/Dynamics3/PhysicsManager.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Serialize/TransferFunctions/TransferNameConversions.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
// What reaches the kit: a friction that is negative or not finite as 0 (a
// value loaded from a file is not checked), a bounciness clamped to 0 ... 1
// and 0 when it is not finite, a stored combine code outside the kit's
// range as average. The stored values stay as they are.
float KitFriction(float value)
{
    // isfinite has to be tested as well: infinity is greater than zero and would otherwise pass.
    // So -0.5, NaN and infinity all give 0, while 0.6 stays 0.6.
    return std::isfinite(value) && value > 0.0f ? value : 0.0f;
}

// What a setter accepts as a friction: finite and not negative.
bool IsValidFriction(float value)
{
    return std::isfinite(value) && value >= 0.0f;
}

float KitRestitution(float value)
{
    // NaN and both infinities give 0 here, so a stored infinity does not become 1; 1.5 gives 1 and
    // -0.2 gives 0.
    return std::isfinite(value) ? std::min(std::max(value, 0.0f), 1.0f) : 0.0f;
}

physx::PxCombineMode::Enum KitCombine(int code)
{
    // The range is tested before the cast, so a stray number from a file, such as -1, never
    // reaches the kit as an enum value.
    return code >= 0 && code < physx::PxCombineMode::eN_VALUES ? static_cast<physx::PxCombineMode::Enum>(code)
                                                               : physx::PxCombineMode::eAVERAGE;
}

// The order of wake-up: dynamic friction, static friction, restitution, the
// two combine rules.
void WriteValues(physx::PxMaterial& kit, float dynamicFriction, float staticFriction, float bounciness, int frictionCombine,
                 int bounceCombine)
{
    kit.setDynamicFriction(KitFriction(dynamicFriction));
    kit.setStaticFriction(KitFriction(staticFriction));
    kit.setRestitution(KitRestitution(bounciness));
    kit.setFrictionCombineMode(KitCombine(frictionCombine));
    kit.setRestitutionCombineMode(KitCombine(bounceCombine));
}
} // namespace

// All values start at zero, not at the 0.6 friction that Reset gives. The kit material stays null
// until AwakeFromLoad, and an owner of 0 marks a material that was not made by
// GetInstantiatedMaterial.
PhysicMaterial::PhysicMaterial(MemLabelId label, ObjectCreationMode mode)
    : NamedObject(label, mode), m_FrictionDirection2(0.0f, 0.0f, 0.0f), m_FrictionCombine(0), m_BounceCombine(0), m_DynamicFriction(0.0f),
      m_StaticFriction(0.0f), m_Bounciness(0.0f), m_DynamicFriction2(0.0f), m_StaticFriction2(0.0f), m_PxMaterial(nullptr), m_Owner(0)
{
}

// Releases nothing: the kit material is given back in MainThreadCleanup, which has to run before
// this.
PhysicMaterial::~PhysicMaterial() {}

// The strings are the keys of the stored data, so renaming one loses saved values unless a name
// conversion is registered, as InitializeClass does for bounciness. Values are read unchecked; the
// Kit helpers deal with bad ones later.
template <class TransferFunction> void PhysicMaterial::Transfer(TransferFunction& transfer)
{
    NamedObject::Transfer(transfer);
    transfer.Transfer(m_DynamicFriction, "dynamicFriction", kMetaReferenceDisplay);
    transfer.Transfer(m_StaticFriction, "staticFriction", kMetaReferenceDisplay);
    transfer.Transfer(m_Bounciness, "bounciness", kMetaReferenceDisplay);
    // Both combine rules are stored as kit codes, not in the numbering scripts use.
    transfer.Transfer(m_FrictionCombine, "frictionCombine");
    transfer.Transfer(m_BounceCombine, "bounceCombine");
    transfer.Transfer(m_FrictionDirection2, "frictionDirection2", kTransferUsingFlowMappingStyle);
    transfer.Transfer(m_DynamicFriction2, "dynamicFriction2");
    transfer.Transfer(m_StaticFriction2, "staticFriction2");
}

IMPLEMENT_OBJECT_SERIALIZE(PhysicMaterial)

void PhysicMaterial::Reset()
{
    NamedObject::Reset();
    m_FrictionDirection2 = Vector3f(0.0f, 0.0f, 0.0f);
    m_FrictionCombine = 0;
    m_BounceCombine = 0;
    m_DynamicFriction = 0.6f;
    m_StaticFriction = 0.6f;
    m_Bounciness = 0.0f;
    m_DynamicFriction2 = 0.0f;
    m_StaticFriction2 = 0.0f;
}

void PhysicMaterial::MainThreadCleanup()
{
    // Done before the base class cleans up, and harmless when no kit material was ever made.
    ReleasePxMaterial();
    NamedObject::MainThreadCleanup();
}

void PhysicMaterial::AwakeFromLoad(AwakeFromLoadMode mode)
{
    NamedObject::AwakeFromLoad(mode);
    physx::PxPhysics* physics = GetDynamicsSDK();
    // A second wake-up keeps the existing kit material, so shapes that already point to it see the
    // new values. Without a kit, the object simply carries its stored values.
    if (m_PxMaterial == nullptr && physics != nullptr)
    {
        // Static friction, dynamic friction, restitution, in the kit's order.
        m_PxMaterial = physics->createMaterial(KitFriction(m_StaticFriction), KitFriction(m_DynamicFriction), KitRestitution(m_Bounciness));
        if (m_PxMaterial == nullptr)
            PhysicsErrorString("Could not create Material. Maybe you have too many materials in your scene. Only 65535 are allowed.",
                               GetInstanceID());
    }
    // Needed even for a material made just above, because createMaterial takes no combine rules.
    // For one that existed already, this is what brings all its values up to date.
    if (m_PxMaterial != nullptr)
        InitPxMaterial(m_PxMaterial);
    CopyToDefaultIfNeeded();
}

// Scripts and the kit number the rules differently, so a script's code must pass through here
// before it is stored. An unknown code such as 7 becomes average.
int PhysicMaterial::ScriptCombineToKit(int mode)
{
    switch (mode)
    {
    case 1:
        return physx::PxCombineMode::eMULTIPLY;
    case 2:
        return physx::PxCombineMode::eMIN;
    case 3:
        return physx::PxCombineMode::eMAX;
    default:
        return physx::PxCombineMode::eAVERAGE;
    }
}

// The inverse of ScriptCombineToKit. A stored code that the kit does not know reads as 0, average,
// which matches what KitCombine sends to the kit for it.
int PhysicMaterial::KitCombineToScript(int code)
{
    switch (code)
    {
    case physx::PxCombineMode::eMULTIPLY:
        return 1;
    case physx::PxCombineMode::eMIN:
        return 2;
    case physx::PxCombineMode::eMAX:
        return 3;
    default:
        return 0;
    }
}

int PhysicMaterial::GetFrictionCombine() const
{
    return KitCombineToScript(m_FrictionCombine);
}

int PhysicMaterial::GetBounceCombine() const
{
    return KitCombineToScript(m_BounceCombine);
}

void PhysicMaterial::LogBadValue(const char* field, float value) const
{
    // The formatted string is a temporary that lives until the call returns, so its c_str() must
    // not be kept beyond it.
    PhysicsErrorString(Format("Physics material %s cannot have %s = %f", GetName(), field, value).c_str(), GetInstanceID());
}

void PhysicMaterial::SetDynamicFriction(float value)
{
    // A rejected value is logged first and then replaced, so the message shows what the caller
    // passed: -2 is reported as -2 and stored as 0.
    if (!IsValidFriction(value))
    {
        LogBadValue("dynamicFriction", value);
        value = 0.0f;
    }
    m_DynamicFriction = value;
    if (m_PxMaterial != nullptr)
        m_PxMaterial->setDynamicFriction(KitFriction(value));
    CopyToDefaultIfNeeded();
}

void PhysicMaterial::SetStaticFriction(float value)
{
    if (!IsValidFriction(value))
    {
        LogBadValue("staticFriction", value);
        value = 0.0f;
    }
    m_StaticFriction = value;
    if (m_PxMaterial != nullptr)
        m_PxMaterial->setStaticFriction(KitFriction(value));
    CopyToDefaultIfNeeded();
}

void PhysicMaterial::SetBounciness(float value)
{
    // Written as a negated range test so that NaN, which fails every comparison, lands in the
    // branch too.
    if (!(value >= 0.0f && value <= 1.0f))
    {
        LogBadValue("bounciness", value);
        // NaN is singled out because min and max give no dependable result for it. The rest is
        // clamped: 1.5 becomes 1, infinity 1 and -0.2 becomes 0.
        value = std::isnan(value) ? 0.0f : std::min(std::max(value, 0.0f), 1.0f);
    }
    m_Bounciness = value;
    if (m_PxMaterial != nullptr)
        m_PxMaterial->setRestitution(KitRestitution(value));
    CopyToDefaultIfNeeded();
}

void PhysicMaterial::SetDynamicFriction2(float value)
{
    if (!IsValidFriction(value))
    {
        LogBadValue("dynamicFriction2", value);
        value = 0.0f;
    }
    // Stored only; there is no kit value to update for the second direction.
    m_DynamicFriction2 = value;
    CopyToDefaultIfNeeded();
}

void PhysicMaterial::SetStaticFriction2(float value)
{
    if (!IsValidFriction(value))
    {
        LogBadValue("staticFriction2", value);
        value = 0.0f;
    }
    m_StaticFriction2 = value;
    CopyToDefaultIfNeeded();
}

void PhysicMaterial::SetFrictionDirection2(const Vector3f& direction)
{
    m_FrictionDirection2 = direction;
    CopyToDefaultIfNeeded();
}

void PhysicMaterial::SetFrictionCombine(int mode)
{
    // The field gets the kit's code, so the getter has to translate back: a script that sets 3
    // stores eMAX and reads 3 again.
    m_FrictionCombine = ScriptCombineToKit(mode);
    if (m_PxMaterial != nullptr)
        m_PxMaterial->setFrictionCombineMode(KitCombine(m_FrictionCombine));
    CopyToDefaultIfNeeded();
}

void PhysicMaterial::SetBounceCombine(int mode)
{
    m_BounceCombine = ScriptCombineToKit(mode);
    if (m_PxMaterial != nullptr)
        m_PxMaterial->setRestitutionCombineMode(KitCombine(m_BounceCombine));
    CopyToDefaultIfNeeded();
}

void PhysicMaterial::InitPxMaterial(physx::PxMaterial* material) const
{
    physx::PxMaterial* target = material != nullptr ? material : m_PxMaterial;
    if (target != nullptr)
        WriteValues(*target, m_DynamicFriction, m_StaticFriction, m_Bounciness, m_FrictionCombine, m_BounceCombine);
}

void PhysicMaterial::CopyMaterialToDefault() const
{
    // Asks for one material from index 0. Any answer other than 1 means the kit gave none, and the
    // values then go to this object's own kit material, if it has one.
    physx::PxMaterial* first = nullptr;
    if (gPhysicsSDK == nullptr || gPhysicsSDK->getMaterials(&first, 1, 0) != 1)
        first = m_PxMaterial;
    if (first != nullptr)
        WriteValues(*first, m_DynamicFriction, m_StaticFriction, m_Bounciness, m_FrictionCombine, m_BounceCombine);
}

bool PhysicMaterial::IsDefaultMaterial() const
{
    // The reference is compared by instance ID, which a destroyed material
    // cannot be mistaken for.
    const PhysicsManager* manager = GetPhysicsManagerPtr();
    // Without the test for zero, a material that has no ID yet would match a default reference
    // whose ID is also 0.
    return manager != nullptr && GetInstanceID() != 0 && manager->GetDefaultMaterial().GetInstanceID() == GetInstanceID();
}

void PhysicMaterial::CopyToDefaultIfNeeded() const
{
    if (IsDefaultMaterial())
        CopyMaterialToDefault();
}

// Refreshes only the default copy; this object's own kit material is not written here.
void PhysicMaterial::ChangedMaterial()
{
    CopyToDefaultIfNeeded();
}

void PhysicMaterial::ReleasePxMaterial()
{
    if (m_PxMaterial == nullptr)
        return;
    m_PxMaterial->release();
    // Cleared so that a second release does nothing and a later AwakeFromLoad makes a new kit
    // material.
    m_PxMaterial = nullptr;
}

// Copies the raw stored values, with kit combine codes and nothing clamped, so that LoadDesc
// restores them exactly.
void PhysicMaterial::DumpDesc(PhysicMaterialDesc& desc) const
{
    desc.frictionDirection2 = m_FrictionDirection2;
    desc.frictionCombine = m_FrictionCombine;
    desc.bounceCombine = m_BounceCombine;
    desc.dynamicFriction = m_DynamicFriction;
    desc.staticFriction = m_StaticFriction;
    desc.bounciness = m_Bounciness;
    desc.dynamicFriction2 = m_DynamicFriction2;
    desc.staticFriction2 = m_StaticFriction2;
}

void PhysicMaterial::LoadDesc(const PhysicMaterialDesc& desc)
{
    m_FrictionDirection2 = desc.frictionDirection2;
    m_FrictionCombine = desc.frictionCombine;
    m_BounceCombine = desc.bounceCombine;
    m_DynamicFriction = desc.dynamicFriction;
    m_StaticFriction = desc.staticFriction;
    m_Bounciness = desc.bounciness;
    m_DynamicFriction2 = desc.dynamicFriction2;
    m_StaticFriction2 = desc.staticFriction2;
}

PhysicMaterial* PhysicMaterial::GetInstantiatedMaterial(PhysicMaterial* material, Object& owner)
{
    // Only a copy already made for this owner is returned as it is. Callers must keep the result:
    // passing the original again makes another copy, and passing a copy that belongs to someone
    // else copies that copy.
    if (material != nullptr && material->m_Owner == owner.GetInstanceID())
        return material;
    PhysicMaterial* instance = ORVIK_NEW(PhysicMaterial, kMemBaseObject)(kMemBaseObject, kCreateRegistered);
    // The ID comes before the wake-up, which uses it to recognise the default material and to name
    // the object in errors.
    Object::AllocateAndAssignInstanceID(instance);
    // The built-in defaults, not the project's default material.
    instance->Reset();
    if (material == nullptr)
        instance->SetName("Default (Instance)");
    else
    {
        // A material named Ice gives a copy named Ice (Instance).
        instance->SetName((std::string(material->GetName()) + " (Instance)").c_str());
        PhysicMaterialDesc desc;
        material->DumpDesc(desc);
        instance->LoadDesc(desc);
    }
    instance->m_Owner = owner.GetInstanceID();
    // Has to follow LoadDesc, which changes fields only; this call makes the copy's own kit
    // material from them.
    instance->AwakeFromLoad(kDefaultAwakeFromLoad);
    return instance;
}

Object* PhysicMaterial::PRODUCE(MemLabelId label, ObjectCreationMode mode)
{
    return ORVIK_NEW(PhysicMaterial, label)(label, mode);
}

void PhysicMaterial::RegisterClass()
{
    // The base class must be known before a class that names it as its parent, and the test keeps
    // it from being registered twice.
    if (Object::ClassIDToRTTI(CLASS_NamedObject) == nullptr)
        NamedObject::RegisterClass();
    Object::RegisterClass(CLASS_PhysicMaterial, CLASS_NamedObject, "PhysicMaterial", sizeof(PhysicMaterial), PRODUCE, false, false);
}

void PhysicMaterial::InitializeClass()
{
    RegisterAllowNameConversion("PhysicMaterial", "bouncyness", "bounciness");
}

void RegisterClass_PhysicMaterial()
{
    RegisterInitializeClassCallback(CLASS_PhysicMaterial, PhysicMaterial::RegisterClass, PhysicMaterial::InitializeClass, nullptr, nullptr);
}
