#include "Runtime/Misc/UserList.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"

void UserListNode::Clear()
{
    if (m_List == nullptr)
        return;
    m_List->RemoveIndex(m_Index);
    m_List = nullptr;
    m_Index = -1;
}

void UserList::AddUser(UserListNode& node)
{
    node.Clear();
    node.m_List = this;
    node.m_Index = static_cast<int>(m_Users.size());
    m_Users.push_back(Entry{&node, -1});
}

void UserList::AddUser(UserList& other)
{
    const int mine = static_cast<int>(m_Users.size());
    const int theirs = static_cast<int>(other.m_Users.size());
    m_Users.push_back(Entry{&other, theirs});
    other.m_Users.push_back(Entry{this, mine});
}

UserListBase::Entry UserList::GetEntryInOther(int index) const
{
    const Entry& entry = m_Users[index];
    if (IsNodeEntry(entry))
    {
        const UserListNode* node = static_cast<const UserListNode*>(entry.other);
        return Entry{node->m_List, node->m_Index};
    }
    return static_cast<const UserList*>(entry.other)->m_Users[entry.indexInOther];
}

void UserList::SetBackIndex(int index)
{
    const Entry& entry = m_Users[index];
    if (IsNodeEntry(entry))
        static_cast<UserListNode*>(entry.other)->m_Index = index;
    else
        static_cast<UserList*>(entry.other)->m_Users[entry.indexInOther].indexInOther = index;
}

void UserList::RemoveIndex(int index)
{
    if (index < 0 || static_cast<size_t>(index) >= m_Users.size())
        return;
    const int last = static_cast<int>(m_Users.size()) - 1;
    if (index != last)
    {
        m_Users[index] = m_Users[last];
        SetBackIndex(index);
    }
    m_Users.resize_uninitialized(static_cast<size_t>(last));
}

void UserList::Clear()
{
    for (size_t i = 0; i < m_Users.size(); ++i)
    {
        const Entry& entry = m_Users[i];
        if (IsNodeEntry(entry))
        {
            UserListNode* node = static_cast<UserListNode*>(entry.other);
            node->m_List = nullptr;
            node->m_Index = -1;
        }
        else
        {
            static_cast<UserList*>(entry.other)->RemoveIndex(entry.indexInOther);
        }
    }
    m_Users.clear_dealloc();
}

void UserList::SendMessage(const MessageIdentifier& message)
{
    MessageData data;
    SendMessage(message, data);
}

void UserList::SendMessage(const MessageIdentifier& message, MessageData& data)
{
    for (int i = static_cast<int>(m_Users.size()) - 1; i >= 0;)
    {
        if (Object* target = m_Users[i].other->GetTarget())
            Orvik::SendMessageDirect(*target, message, data);
        // A receiver may unlink entries: never repeat, never skip.
        const int last = static_cast<int>(m_Users.size()) - 1;
        i = (i - 1) < last ? (i - 1) : last;
    }
}
