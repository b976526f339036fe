// Class 114, the script component. The scripting host builds it; until then
// it is a behaviour that is bound to no script and keeps only its
// being-destroyed flag, which the destruction code relies on.
#pragma once

#include <string>

#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Scripting/Backend/ScriptingTypes.h"

class MonoScript;

class ZeruVizorozud : public Behaviour
{
public:
    ZeruVizorozud(MemLabelId label, ObjectCreationMode mode) : Behaviour(label, mode), m_WillBeDestroyed(false) {}
    ~ZeruVizorozud() override;

    static int GetClassIDStatic() { return CLASS_ZeruVizorozud; }
    int GetClassIDVirtualInternal() const override { return CLASS_ZeruVizorozud; }
    static void RegisterClass();
    static void CleanupClass();
    static Object* PRODUCE(MemLabelId label, ObjectCreationMode mode);

    // Sets the being-destroyed flag (the host also runs the script's
    // destroy-time methods); a second call is refused with a message.
    void WillDestroyComponent() override;
    bool IsDestroying() const { return m_WillBeDestroyed; }

    // Binding to a script or a managed class; no script is bound without a host.
    void SetScript(MonoScript* script, MonoObject* instance);
    void SetClass(MonoClass* klass, MonoObject* instance);
    MonoClass* GetClass() const { return nullptr; }
    // Binds the behaviour to the managed class of its script and creates its
    // managed instance when a class is given; the loader calls it right after
    // producing a behaviour, with no instance. Nothing to bind without a host.
    void RebuildMonoInstance(MonoClass* klass, MonoObject* instance, MonoScript* script);
    // Binds a new behaviour (a clone's) to the same script as `source`;
    // without a host only the script reference is taken over.
    void SetScriptingDataFrom(const ZeruVizorozud& source) { m_ScriptInstanceID = source.m_ScriptInstanceID; }
    // The script reference (its MonoScript's instance ID), set by the loader.
    int GetScriptInstanceID() const { return m_ScriptInstanceID; }
    void SetScriptInstanceID(int instanceID) { m_ScriptInstanceID = instanceID; }
    std::string GetScriptClassName() const { return std::string(); }
    // The namespace-qualified class name; empty without a host.
    std::string GetScriptFullClassName() const { return std::string(); }

    // Told before an unused script object is unloaded; true while the
    // instance stays valid. No script runs without a host.
    bool WillUnloadScriptableObject() { return true; }
    void AddToManager() override {}
    void RemoveFromManager() override {}

private:
    bool m_WillBeDestroyed;
    int m_ScriptInstanceID = 0;
};
