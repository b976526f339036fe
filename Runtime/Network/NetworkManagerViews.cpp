// The network manager's lists of network views and the lookups over them.
#include "Runtime/Network/NetworkManager.h"
#include "Runtime/Network/NetworkView.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
// Puts the type's low bit at bit 0, m_ID from bit 1 and the level prefix from bit 33, so prefix 0,
// ID 5 and type 1 give 11. Types that differ only above bit 0 share a key, so a hit must be
// checked against the full ID.
uint64_t LookupKey(const NetworkViewID& id)
{
    return (uint64_t(id.m_LevelPrefix) << 33) ^ (uint64_t(id.m_ID) << 1) ^ uint64_t(id.m_Type & 1);
}
} // namespace

void NetworkManager::RebuildViewLookup()
{
    m_ViewLookup.clear();
    // emplace keeps the first entry for a key, so m_Sources wins over m_NonSyncSources, as it does
    // in the scan in ViewIDToNetworkView.
    for (NetworkViewList* list : {&m_Sources, &m_NonSyncSources})
        for (ListNode<NetworkView>& node : *list)
            m_ViewLookup.emplace(LookupKey(node.GetData()->GetViewID()), node.GetData()->GetInstanceID());
    m_ViewLookupValid = true;
}

NetworkView* NetworkManager::ViewIDToNetworkView(const NetworkViewID& id)
{
    if (!m_ViewLookupValid)
        RebuildViewLookup();
    std::unordered_map<uint64_t, int>::const_iterator hint = m_ViewLookup.find(LookupKey(id));
    if (hint != m_ViewLookup.end())
    {
        // The map holds instance IDs and not pointers, so a stale entry fails one of these checks
        // and the scan below decides.
        Object* object = Object::IDToPointer(hint->second);
        if (object != nullptr && object->IsDerivedFrom(CLASS_NetworkView))
        {
            NetworkView* view = static_cast<NetworkView*>(object);
            if (view->GetNode().IsInList() && view->GetViewID() == id)
                return view;
        }
    }
    for (NetworkViewList* list : {&m_Sources, &m_NonSyncSources})
    {
        for (ListNode<NetworkView>& node : *list)
        {
            if (node.GetData()->GetViewID() == id)
            {
                // An ID changed without notice, or two IDs share a key.
                m_ViewLookupValid = false;
                return node.GetData();
            }
        }
    }
    NetworkError(nullptr, "View ID %s not found during lookup. Strange behaviour may occur", id.ToString().c_str());
    return nullptr;
}

// With scene IDs 3 and 7 in use this gives 8; with none in use it gives 1.
NetworkViewID NetworkManager::AllocateSceneViewID()
{
    uint32_t highest = 0;
    for (ListNode<NetworkView>& node : m_AllSources)
    {
        const NetworkViewID& id = node.GetData()->GetViewID();
        if (id.IsSceneID() && id.m_ID > highest)
            highest = id.m_ID;
    }
    NetworkViewID next;
    next.SetSceneID(highest + 1);
    return next;
}

// An ID is replaced if it is not a scene ID, is 0 or is held by another view. `view` itself is
// skipped, so it may keep its own.
NetworkViewID NetworkManager::ValidateSceneViewID(NetworkView* view, NetworkViewID id)
{
    bool valid = id.IsSceneID() && id.m_ID != 0;
    for (NetworkViewList* list : {&m_Sources, &m_NonSyncSources})
    {
        for (ListNode<NetworkView>& node : *list)
        {
            if (valid && node.GetData() != view && node.GetData()->GetViewID() == id)
                valid = false;
        }
    }
    if (valid)
        return id;
    LogString(Format("Fixing invalid scene view ID %s", id.ToString().c_str()));
    return AllocateSceneViewID();
}
