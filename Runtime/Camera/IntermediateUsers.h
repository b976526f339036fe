// The intermediate (one-frame) renderers that draw an asset: a mesh or a
// sprite tells them through this list that it was deleted or that its bounds
// changed.
#pragma once

#include "Runtime/Utilities/LinkedList.h"

enum IntermediateNotify
{
    kIntermediateAssetDeleted = 0,
    kIntermediateBoundsChanged = 1
};

// What an intermediate renderer answers: a deleted asset leaves it drawing
// nothing; its bounds were fixed when it was made.
class IntermediateUser
{
public:
    virtual void OnAssetDeleted() = 0;
    virtual void OnAssetBoundsChanged() {}

protected:
    ~IntermediateUser() = default;
};

class IntermediateUsers
{
public:
    typedef ListNode<IntermediateUser> Node;

    // Renderers are visited in the order they registered.
    void AddUser(Node& node) { m_List.push_back(node); }
    // Every registered renderer's handler, in registration order; other
    // notices do nothing.
    void Notify(IntermediateNotify kind)
    {
        if (kind != kIntermediateAssetDeleted && kind != kIntermediateBoundsChanged)
            return;
        for (List<IntermediateUser>::iterator it = m_List.begin(); it != m_List.end();)
        {
            // The next node is read first: a handler may unlink its own.
            IntermediateUser* user = it->GetData();
            ++it;
            if (user == nullptr)
                continue;
            if (kind == kIntermediateAssetDeleted)
                user->OnAssetDeleted();
            else
                user->OnAssetBoundsChanged();
        }
    }
    void UnlinkAll() { m_List.clear(); }
    bool IsEmpty() const { return m_List.empty(); }

private:
    List<IntermediateUser> m_List;
};
