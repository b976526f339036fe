// The asset that gives colliders their surface (class 134): dynamic and
// static friction, bounciness and the rules that combine the values of two
// touching surfaces, mirrored in one kit material it owns, so a change
// reaches every shape that uses it at once. A second, anisotropic set of
// values (a second friction direction) is kept, checked and stored but never
// reaches the kit. Main thread only.
#pragma once

#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/Math/Vector3.h"

namespace physx
{
class PxMaterial;
}

class PhysicMaterial : public NamedObject
{
public:
    // The ten values, in the order of the stored fields' declaration.
    struct PhysicMaterialDesc
    {
        Vector3f frictionDirection2 = Vector3f(0.0f, 0.0f, 0.0f);
        int frictionCombine = 0;
        int bounceCombine = 0;
        float dynamicFriction = 0.0f;
        float staticFriction = 0.0f;
        float bounciness = 0.0f;
        float dynamicFriction2 = 0.0f;
        float staticFriction2 = 0.0f;
    };

    PhysicMaterial(MemLabelId label, ObjectCreationMode mode);
    ~PhysicMaterial() override;

    // Releases the kit material.
    void MainThreadCleanup() override;
    // Makes the kit material when there is none (or logs that the kit made
    // none) and pushes every value to it; copies to the kit's first material
    // when this is the default material.
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void Reset() override;
    int GetClassIDVirtualInternal() const override { return CLASS_PhysicMaterial; }
    static int GetClassIDStatic() { return CLASS_PhysicMaterial; }
    static void RegisterClass();
    // The old field name "bouncyness" is read as "bounciness".
    static void InitializeClass();
    static Object* PRODUCE(MemLabelId label, ObjectCreationMode mode);

    // "dynamicFriction", "staticFriction", "bounciness", "frictionCombine",
    // "bounceCombine", "frictionDirection2", "dynamicFriction2", "staticFriction2".
    DECLARE_OBJECT_SERIALIZE()

    float GetDynamicFriction() const { return m_DynamicFriction; }
    float GetStaticFriction() const { return m_StaticFriction; }
    float GetBounciness() const { return m_Bounciness; }
    float GetDynamicFriction2() const { return m_DynamicFriction2; }
    float GetStaticFriction2() const { return m_StaticFriction2; }
    const Vector3f& GetFrictionDirection2() const { return m_FrictionDirection2; }
    // The combine rules as scripts number them: average 0, multiply 1,
    // minimum 2, maximum 3.
    int GetFrictionCombine() const;
    int GetBounceCombine() const;

    // Each setter logs a value out of range and uses the nearest allowed one,
    // updates the kit material (the second-direction values excepted), then
    // copies to the kit's first material when this is the default material.
    void SetDynamicFriction(float value);
    void SetStaticFriction(float value);
    void SetBounciness(float value);
    void SetDynamicFriction2(float value);
    void SetStaticFriction2(float value);
    void SetFrictionDirection2(const Vector3f& direction);
    void SetFrictionCombine(int mode);
    void SetBounceCombine(int mode);

    // Writes the primary values and the combine rules into the given kit
    // material, or into this one's own when given null.
    void InitPxMaterial(physx::PxMaterial* material) const;
    // The second-direction values never reach the kit.
    void UpdateFrictionDirection2(physx::PxMaterial*) const {}
    // The primary values into the kit's first material (this one's own when
    // the kit holds none).
    void CopyMaterialToDefault() const;
    // Whether the physics settings name this material as the default.
    bool IsDefaultMaterial() const;
    void ChangedMaterial();
    void ReleasePxMaterial();
    physx::PxMaterial* GetPxMaterial() const { return m_PxMaterial; }

    void DumpDesc(PhysicMaterialDesc& desc) const;
    // The values only; the kit material is left as it is.
    void LoadDesc(const PhysicMaterialDesc& desc);

    // The owner's private copy of a material (of the built-in defaults when
    // there is none), made on first request.
    static PhysicMaterial* GetInstantiatedMaterial(PhysicMaterial* material, Object& owner);
    int GetOwner() const { return m_Owner; }

    // The combine rule's stored (kit) code for a script's code, and back.
    static int ScriptCombineToKit(int mode);
    static int KitCombineToScript(int code);

private:
    // Copies to the kit's first material when this is the default one.
    void CopyToDefaultIfNeeded() const;
    // The error "Physics material %s cannot have <field> = %f".
    void LogBadValue(const char* field, float value) const;

    Vector3f m_FrictionDirection2;
    int m_FrictionCombine;
    int m_BounceCombine;
    float m_DynamicFriction;
    float m_StaticFriction;
    float m_Bounciness;
    float m_DynamicFriction2;
    float m_StaticFriction2;
    physx::PxMaterial* m_PxMaterial;
    int m_Owner;
};

void RegisterClass_PhysicMaterial();
