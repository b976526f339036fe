// The shader name registry (class 94, manager-context slot 4): names declared
// in shader sources ("Legacy Shaders/Diffuse") to shader assets, with a fixed
// table of old names and their current ones. FindKromelShader resolves the
// names a shader source uses (fallback, used passes, dependencies): among a
// baked shader's own dependencies, or through the registry.
#pragma once

#include <map>
#include <string>

#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Shaders/ShaderImpl/IntShader.h"
#include "Runtime/Shaders/ShaderImpl/ShaderBuilder.h"

class Shader;

// Names to shaders: the stored map (one name per shader) and an index by name
// rebuilt from it.
class NameToObjectMap
{
public:
    typedef std::map<PPtr<Shader>, std::string, std::less<PPtr<Shader>>,
                     stl_allocator<std::pair<const PPtr<Shader>, std::string>, kMemShaderId>>
        ObjectToName;
    typedef std::multimap<std::string, PPtr<Shader>, std::less<std::string>,
                          stl_allocator<std::pair<const std::string, PPtr<Shader>>, kMemShaderId>>
        NameToObject;

    void Add(const std::string& name, PPtr<Shader> shader);
    bool Remove(PPtr<Shader> shader);
    Shader* Find(const std::string& name) const;
    void Rebuild();

    const ObjectToName& GetObjectToName() const { return m_ObjectToName; }
    const NameToObject& GetNameToObject() const { return m_NameToObject; }

    template <class TransferFunction> void Transfer(TransferFunction& transfer);
    static const char* GetTypeString() { return "NameToObjectMap"; }
    static constexpr bool MightContainPPtr() { return true; }

private:
    ObjectToName m_ObjectToName;
    NameToObject m_NameToObject;
};

class ScriptMapper : public GlobalGameManager
{
public:
    ScriptMapper(MemLabelId label = kMemBaseObject, ObjectCreationMode mode = kCreateRegistered);
    ~ScriptMapper() override;

    int GetClassIDVirtualInternal() const override { return CLASS_ScriptMapper; }
    static int GetClassIDStatic() { return CLASS_ScriptMapper; }
    static void RegisterClass();
    static Object* PRODUCE(MemLabelId label, ObjectCreationMode mode);

    Shader* FindShader(const std::string& name) const;
    void AddShader(Shader& shader);
    void AddBuiltinShader(const std::string& name, PPtr<Shader> shader);
    bool GetPreloadShaders() const { return m_PreloadShaders; }
    void SetPreloadShaders(bool preload) { m_PreloadShaders = preload; }
    const NameToObjectMap& GetShaders() const { return m_Shaders; }

    DECLARE_OBJECT_SERIALIZE()

private:
    bool m_PreloadShaders = false;
    NameToObjectMap m_Shaders;
};

ScriptMapper& GetScriptMapper();
ScriptMapper* GetScriptMapperPtr();

// The current name of an old shader name, or null.
const char* FindBackwardsCompatShaderName(const std::string& oldName);
// The number of rows of the old-name table.
int GetBackwardsCompatShaderNameCount();

// The shader of a name used inside a shader source: among the dependency
// list when baked, else through the registry (and then added to the list).
// A shader waiting to be parsed is parsed first; lookups that would nest
// deeper than 64 parses answer null with one error naming the shader.
Shader* FindKromelShader(const std::string& name, Kromel::ShaderDependencyList& dependencies, bool baked);
