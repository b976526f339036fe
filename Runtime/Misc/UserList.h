// Links between objects that use each other, so that either side can message
// the other and unlink itself in constant time. A UserList (active side) holds
// entries; a UserListNode (passive side) sits in at most one list. Every link
// has a back entry of the same form on the other side. Main thread only.
#pragma once

#include "Runtime/Utilities/dynamic_array.h"

class Object;
class MessageIdentifier;
struct MessageData;
class UserList;

class UserListBase
{
public:
    struct Entry
    {
        // A UserList or a UserListNode.
        UserListBase* other;
        // The matching entry's position in the other list, -1 for a node.
        int indexInOther;
    };

    explicit UserListBase(Object* target) : m_Target(target) {}
    Object* GetTarget() const { return m_Target; }

protected:
    Object* m_Target;
};

class UserListNode : public UserListBase
{
public:
    explicit UserListNode(Object* target) : UserListBase(target), m_List(nullptr), m_Index(-1) {}
    UserListNode(const UserListNode&) = delete;
    UserListNode& operator=(const UserListNode&) = delete;
    ~UserListNode() { Clear(); }

    bool IsConnected() const { return m_List != nullptr; }
    UserList* GetList() const { return m_List; }
    int GetIndex() const { return m_Index; }
    void Clear();

private:
    friend class UserList;
    UserList* m_List;
    int m_Index;
};

class UserList : public UserListBase
{
public:
    UserList(Object* target, MemLabelId label) : UserListBase(target), m_Users(label) {}
    UserList(const UserList&) = delete;
    UserList& operator=(const UserList&) = delete;
    ~UserList() { Clear(); }

    void AddUser(UserListNode& node);
    void AddUser(UserList& other);
    void RemoveIndex(int index);
    void Clear();
    void Reserve(size_t count) { m_Users.reserve(count); }
    size_t GetSize() const { return m_Users.size(); }
    const Entry& GetEntry(int index) const { return m_Users[index]; }
    // The back entry of entry `index` on the other side.
    Entry GetEntryInOther(int index) const;

    void SendMessage(const MessageIdentifier& message);
    void SendMessage(const MessageIdentifier& message, MessageData& data);

private:
    friend class UserListNode;
    // Points the back entry of entry `index` at position `index`.
    void SetBackIndex(int index);
    bool IsNodeEntry(const Entry& entry) const { return entry.indexInOther == -1; }

    dynamic_array<Entry> m_Users;
};
