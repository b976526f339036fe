// Repair of loaded game objects (duplicate, missing, foreign and misfiled
// components; a single transform, first in the list) and the serialized
// layout of game objects and components.
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/LogAssert.h"

namespace Orvik
{
namespace
{
bool IsTransformClass(int classID)
{
    // Compares exact class IDs, so the callers depend on the stored ID being the component's own.
    return classID == CLASS_Transform || classID == CLASS_RectTransform;
}

const TransferMetaFlags kComponentReferenceFlags = kHideInEditorMask | kMetaStrongReference | kMetaReferenceAsset;
} // namespace

void GameObject::RemoveEntriesThatAreNotComponents()
{
    for (size_t i = 0; i < m_Component.size();)
    {
        // Through Object: the entry may hold any class until this check.
        const Object* object = reinterpret_cast<const Object*>(m_Component[i].second.GetPtr());
        // Null entries pass here, since they have no class to test; CheckComponentEntries deals
        // with them in its later steps.
        if (object != nullptr && !object->IsDerivedFrom(CLASS_Component))
        {
            ErrorStringObjectRef(
                Format("Component list of game object '%s' holds an object of class %s, which is not a Component. Removing it!", GetName(),
                       object->GetClassName()),
                *this);
            RemoveEntryAtIndex(static_cast<int>(i));
            // The index stays, because the next entry has moved into this place.
            continue;
        }
        ++i;
    }
}

void GameObject::CheckConsistency()
{
    CheckComponentEntries();
    CheckUniqueTransform();
}

// The order of the steps matters. Foreign classes go first because the later steps use the entries
// as components, and the stored IDs are corrected before CheckUniqueTransform, which tells
// transforms by them.
void GameObject::CheckComponentEntries()
{
    RemoveEntriesThatAreNotComponents();

    // 1. Duplicate entries.
    for (size_t i = 0; i < m_Component.size(); ++i)
    {
        const int id = m_Component[i].second.GetInstanceID();
        for (size_t j = i + 1; j < m_Component.size();)
        {
            // Compared by instance ID, with the first entry winning: IDs 5, 7, 5 become 5, 7.
            if (m_Component[j].second.GetInstanceID() == id)
            {
                ErrorStringObjectRef(Format("Object %s (named '%s') has multiple entries of the same %s component. Removing it!",
                                            GetClassName(), GetName(), Object::ClassIDToString(m_Component[i].first)),
                                     *this);
                RemoveEntryAtIndex(static_cast<int>(j));
                continue;
            }
            ++j;
        }
    }

    // 2. Components that cannot be loaded.
    for (size_t i = 0; i < m_Component.size();)
    {
        const int id = m_Component[i].second.GetInstanceID();
        if (IsObjectAvailable(id))
        {
            ++i;
            continue;
        }
        const int classID = m_Component[i].first;
        // This class ID is dropped without an error line; the entry goes in both cases.
        if (classID == 17)
            DestroyWithoutLoadingButDontDestroyFromFile(id);
        else
            ErrorStringObjectRef(
                Format("Component %s could not be loaded when loading game object. Cleaning up!", Object::ClassIDToString(classID)), *this);
        RemoveEntryAtIndex(static_cast<int>(i));
    }

    // 3. Stored class IDs follow the components.
    for (ComponentPair& entry : m_Component)
    {
        // A wrong stored ID would hide a transform from EnsureUniqueTransform, or make it cast
        // another component to Transform.
        if (entry.second != nullptr && entry.first != entry.second->GetClassID())
            entry.first = entry.second->GetClassID();
    }

    // 4. Back links.
    for (size_t i = 0; i < m_Component.size();)
    {
        Component* c = m_Component[i].second;
        const char* className = Object::ClassIDToString(m_Component[i].first);
        // An ID that passed step 2 can still give no object, and step 3 skipped it, so the class
        // name comes from the stored ID.
        if (c == nullptr)
        {
            ErrorStringObjectRef(std::string("Failed to load component (") + className + ")! Removing it!", *this);
            RemoveEntryAtIndex(static_cast<int>(i));
            continue;
        }
        if (c->m_GameObject == nullptr)
        {
            // A component without an owner is adopted, since this list names it. One that names
            // another owner is dropped below, as keeping it would leave it listed by a game object
            // it does not point to.
            c->m_GameObject = this;
            ErrorStringObjectRef(std::string("Component (") + className + ") has a broken GameObject reference. Fixing!", *this);
        }
        else if (c->m_GameObject.GetPtr() != this)
        {
            ErrorStringObjectRef(std::string("Failed to load component (") + className + ")! Removing it!", *this);
            c->SetHideFlags(kHideAndDontSaveEngineFlags);
            RemoveEntryAtIndex(static_cast<int>(i));
            continue;
        }
        ++i;
    }
}

void GameObject::CheckUniqueTransform()
{
    // 5. Exactly one transform.
    if (!EnsureUniqueTransform(false, false))
    {
        if (IsPersistent())
            ErrorStringObjectRef("Prefab has multiple Transform components! Removing them automatically would not be safe.", *this);
        else
            ErrorStringObjectRef("GameObject has multiple Transform components! Merged into single one.", *this);
    }
}

// Walks the list once, merging each further transform into the kept one. Of two with the same
// class the earlier stays. Of two different classes the later stays with preferLater, otherwise
// the RectTransform. The survivor is then moved to index 0. Returns false when more than one was
// found, even if they are now merged.
bool GameObject::EnsureUniqueTransform(bool preferLater, bool force)
{
    Transform* kept = nullptr;
    int keptIndex = -1;
    int count = 0;
    bool replaced = false;

    for (int i = 0; i < GetComponentCount();)
    {
        Component* component = m_Component[i].second;
        if (component == nullptr || !IsTransformClass(m_Component[i].first))
        {
            ++i;
            continue;
        }
        Transform* c = static_cast<Transform*>(component);
        ++count;
        if (kept == nullptr)
        {
            kept = c;
            keptIndex = i;
            ++i;
            continue;
        }
        // Reached at the second transform, before any merge, so a persistent object is left as it
        // was unless force is set.
        if (!force && IsPersistent())
            return false;

        // Once two classes have been settled, the choice stands: for Transform, RectTransform,
        // Transform the third is merged into the RectTransform whatever its class.
        if (replaced || c->GetClassID() == kept->GetClassID())
        {
            // The merge runs while both transforms are still attached and alive; removal and
            // destruction come after it.
            MergeTransformComponents(*c, *kept, false);
            RemoveComponentAtIndex(i);
            DestroySingleObject(c);
            continue;
        }

        if (!preferLater && kept->GetClassID() == CLASS_RectTransform)
        {
            MergeTransformComponents(*c, *kept, true);
            RemoveComponentAtIndex(i);
            DestroySingleObject(c);
            replaced = true;
            continue;
        }

        // Here the later one wins. For Transform, X, RectTransform the first is removed, leaving
        // X, RectTransform with keptIndex 1, and the final swap gives RectTransform, X.
        MergeTransformComponents(*kept, *c, true);
        RemoveComponentAtIndex(keptIndex);
        DestroySingleObject(kept);
        // The entry of c moved up one place.
        kept = c;
        keptIndex = i - 1;
        // Continues behind the kept transform; otherwise it would be met again and merged with
        // itself.
        i = keptIndex + 1;
        replaced = true;
    }

    if (kept == nullptr)
    {
        ErrorStringObjectRef("Transform component could not be found on game object. Adding one!", *this);
        // Adding a transform already moves it first; find where it is.
        Component* added = ProduceAndAddComponent(*this, CLASS_Transform, nullptr);
        keptIndex = GetComponentIndex(added);
    }

    // A swap, not a shift: the former first entry takes the transform's old place and the others
    // keep theirs.
    if (keptIndex > 0)
        std::swap(m_Component[keptIndex], m_Component[0]);

    // A count of 0 also gives true, so an added transform is not reported as a multiple one.
    return count <= 1;
}

template <class TransferFunction> void GameObject::Transfer(TransferFunction& transfer)
{
    EditorExtension::Transfer(transfer);
    transfer.SetVersion(4);

    // In this mode the component list is left out, so the target keeps its own components while
    // the properties below are still transferred.
    if ((transfer.GetFlags() & kCopySerializedMode) == 0)
    {
        transfer.Transfer(m_Component, "m_Component", kComponentReferenceFlags);
        // Loading: a list entry must be a component (data from files can name
        // any object) and its stored class ID is the component's own, so that
        // the transform query can trust it.
        if constexpr (TransferFunction::IsReading())
        {
            RemoveEntriesThatAreNotComponents();
            for (ComponentPair& entry : m_Component)
            {
                if (entry.second != nullptr)
                    entry.first = entry.second->GetClassID();
            }
        }
    }

    // The fields below hold no object references, so a transfer that remaps references is done
    // after the list.
    if constexpr (TransferFunction::IsRemapPPtrTransfer())
        return;

    transfer.Transfer(m_Layer, "m_Layer");
    // Culling takes the layer as a bit of 32-bit masks and an index into 32
    // cull distances: a stored layer outside them is refused as SetLayer does.
    if constexpr (TransferFunction::IsReading())
    {
        // 31 is kept and 32 becomes 0. The field is unsigned, so a stored -1 reads as 4294967295
        // and is caught by the same test.
        if (m_Layer >= 32u)
        {
            ErrorString(kLayerRangeError);
            m_Layer = 0;
        }
    }
    TempString name(m_Name.c_str());
    transfer.Transfer(name, "m_Name");
    if constexpr (TransferFunction::IsReading())
        m_Name.assign(name.c_str(), GetMemoryLabel());
    transfer.Transfer(m_Tag, "m_Tag");
    // Loads the own flag alone; the cached state is not touched and no activation pass runs here.
    transfer.Transfer(m_IsActive, "m_IsActive");

    if constexpr (TransferFunction::IsSafeBinaryRead())
    {
        // For data of version 3 or lower the stored flag of a persistent object is overruled, so
        // it loads as self-active.
        if (transfer.IsVersionSmallerOrEqual(3) && IsPersistent())
            m_IsActive = true;
    }
}

IMPLEMENT_OBJECT_SERIALIZE(GameObject)

template <class TransferFunction> void Component::Transfer(TransferFunction& transfer)
{
    EditorExtension::Transfer(transfer);
    // The target of such a copy keeps its link to its own game object.
    if ((transfer.GetFlags() & kCopySerializedMode) != 0)
        return;
    transfer.Transfer(m_GameObject, "m_GameObject", kComponentReferenceFlags);
    if constexpr (TransferFunction::IsReading())
    {
        // A reference read from data names any class; only a game object is kept.
        const Object* object = reinterpret_cast<const Object*>(m_GameObject.GetPtr());
        if (object != nullptr && !object->IsDerivedFrom(CLASS_GameObject))
        {
            ErrorStringObjectRef(Format("Component %s references an object of class %s as its GameObject. Removing the reference!",
                                        GetClassName(), object->GetClassName()),
                                 *this);
            // A null link is one that CheckComponentEntries can repair, if a game object lists
            // this component.
            m_GameObject = nullptr;
        }
    }
}

IMPLEMENT_OBJECT_SERIALIZE(Component)
} // namespace Orvik
