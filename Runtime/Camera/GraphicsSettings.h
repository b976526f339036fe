// The graphics settings (class 30, manager-context slot 6): the built-in
// shaders of the two screen-space lighting paths and the shaders and shader
// variant collections every build keeps. Read from the project's data.
#pragma once

#include <vector>

#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Serialize/TransferFunctions/TransferPPtr.h"

class Material;

// One built-in shader slot: the references are held untyped and stored under
// their typed names.
struct BuiltinShaderSettings
{
    // A "PPtr<Shader>"; 0 for none.
    PPtr<Object> m_Shader;
    // Stored and written; nothing reads it.
    SInt32 m_Mode = 1;

    // Makes *material (hide flags 61) on the slot's shader, or gives it that
    // shader, when the shader's active sub-shader has at least minPasses
    // passes; otherwise logs and leaves *material as it was. An empty or
    // unresolvable reference does nothing.
    void CreateMaterialIfNeeded(Material** material, int minPasses) const;

    static const char* GetTypeString() { return "BuiltinShaderSettings"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

// A list entry referring to an object of another class, held untyped and
// stored exactly as a PPtr of that class; the tag gives its type name.
template <class Tag> struct TypedReference
{
    PPtr<Object> reference;

    static const char* GetTypeString() { return Tag::GetTypeString(); }
    static constexpr bool MightContainPPtr() { return true; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        int instanceID = reference.GetInstanceID();
        TransferPPtrInstanceID(instanceID, transfer);
        if constexpr (TransferFunction::IsReading() || TransferFunction::IsRemapPPtrTransfer())
            reference.SetInstanceID(instanceID);
    }
};

struct ShaderReferenceTag
{
    static const char* GetTypeString() { return "PPtr<Shader>"; }
};
struct ShaderVariantCollectionReferenceTag
{
    static const char* GetTypeString() { return "PPtr<ShaderVariantCollection>"; }
};

class GraphicsSettings : public GlobalGameManager
{
public:
    typedef TypedReference<ShaderReferenceTag> ShaderReference;
    typedef TypedReference<ShaderVariantCollectionReferenceTag> ShaderVariantCollectionReference;
    typedef std::vector<ShaderReference, stl_allocator<ShaderReference, kMemRendererId, 16>> ShaderList;
    typedef std::vector<ShaderVariantCollectionReference, stl_allocator<ShaderVariantCollectionReference, kMemRendererId, 16>>
        ShaderVariantCollectionList;

    GraphicsSettings(MemLabelId label = kMemBaseObject, ObjectCreationMode mode = kCreateRegistered);
    ~GraphicsSettings() override;

    // Both modes 1, no shaders, both lists empty.
    void SmartReset() override;
    // Called once by graphics start-up when the manager exists: every
    // preloaded entry that resolves to a shader variant collection is warmed
    // up (entries of 0, unresolvable ones and other classes are skipped).
    void WarmupPreloadedShaders();
    // An entry of m_AlwaysIncludedShaders has the shader's instance ID.
    bool IsAlwaysIncludedShader(PPtr<Object> shader) const;

    int GetClassIDVirtualInternal() const override { return CLASS_GraphicsSettings; }
    static int GetClassIDStatic() { return CLASS_GraphicsSettings; }
    static void RegisterClass();
    static Object* PRODUCE(MemLabelId label, ObjectCreationMode mode);

    DECLARE_OBJECT_SERIALIZE()

    BuiltinShaderSettings m_Deferred;
    BuiltinShaderSettings m_LegacyDeferred;
    ShaderList m_AlwaysIncludedShaders;
    ShaderVariantCollectionList m_PreloadedShaders;
};

// The settings in context slot 6; they must exist.
GraphicsSettings& GetGraphicsSettings();
// The settings in context slot 6, or null while none are loaded.
GraphicsSettings* GetGraphicsSettingsPtr();
