// Marks every object alive now with hide flag 32 (never unloaded as unused),
// so that an unused-asset pass sees only what a test or benchmark makes after
// it; Release takes the flag off again where this set it.
#pragma once

#include <vector>

#include "Runtime/BaseClasses/BaseObject.h"

class KeepLoadedObjects
{
public:
    void Protect()
    {
        m_Protected.clear();
        LockObjectCreation();
        for (InstanceIdToObjectPtrHashMap::const_iterator i = Object::ms_IDToPointer->begin(); i != Object::ms_IDToPointer->end(); ++i)
        {
            Object* object = i->second;
            if (object != nullptr && (object->GetHideFlags() & kHideFlagDontUnloadUnusedAsset) == 0)
            {
                // The base setter: a game object would pass the flags on to its components.
                object->Object::SetHideFlags(object->GetHideFlags() | kHideFlagDontUnloadUnusedAsset);
                m_Protected.push_back(i->first);
            }
        }
        UnlockObjectCreation();
    }

    void Release()
    {
        for (int id : m_Protected)
        {
            if (Object* object = Object::IDToPointer(id))
                object->Object::SetHideFlags(object->GetHideFlags() & ~kHideFlagDontUnloadUnusedAsset);
        }
        m_Protected.clear();
    }

private:
    std::vector<int> m_Protected;
};
