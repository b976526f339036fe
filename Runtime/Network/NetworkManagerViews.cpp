// The network manager's lists of network views and the lookups over them.
#include "Runtime/Network/NetworkManager.h"
#include "Runtime/Network/NetworkView.h"
#include "Runtime/Utilities/LogAssert.h"

NetworkView* NetworkManager::ViewIDToNetworkView(const NetworkViewID& id)
{
    for (NetworkViewList* list : {&m_Sources, &m_NonSyncSources})
    {
        for (ListNode<NetworkView>& node : *list)
        {
            if (node.GetData()->GetViewID() == id)
                return node.GetData();
        }
    }
    NetworkError(nullptr, "View ID %s not found during lookup. Strange behaviour may occur", id.ToString().c_str());
    return nullptr;
}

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
