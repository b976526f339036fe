// Intrusive doubly linked lists: the nodes live inside their owners, a list
// is a circular ring around a sentinel. Linking and unlinking allocate
// nothing and take constant time; an unlinked node has null links.
#pragma once

#include <cstddef>

class ListElement
{
public:
    ListElement() : m_Prev(nullptr), m_Next(nullptr) {}
    // A node must not be copied while linked; a copy starts unlinked.
    ListElement(const ListElement&) : m_Prev(nullptr), m_Next(nullptr) {}
    ListElement& operator=(const ListElement&) { return *this; }
    ~ListElement() { RemoveFromList(); }

    bool IsInList() const { return m_Prev != nullptr; }
    ListElement* GetPrev() const { return m_Prev; }
    ListElement* GetNext() const { return m_Next; }

    void RemoveFromList()
    {
        if (m_Prev == nullptr)
            return;
        m_Prev->m_Next = m_Next;
        m_Next->m_Prev = m_Prev;
        m_Prev = nullptr;
        m_Next = nullptr;
    }

    // Links this (unlinked) node right before `pos`.
    void InsertBefore(ListElement& pos)
    {
        m_Prev = pos.m_Prev;
        m_Next = &pos;
        pos.m_Prev->m_Next = this;
        pos.m_Prev = this;
    }

private:
    friend class ListBase;
    ListElement* m_Prev;
    ListElement* m_Next;
};

template <class T> class ListNode : public ListElement
{
public:
    explicit ListNode(T* data = nullptr) : m_Data(data) {}
    T* GetData() const { return m_Data; }
    void SetData(T* data) { m_Data = data; }
    ListNode* GetNextNode() const { return static_cast<ListNode*>(GetNext()); }

private:
    T* m_Data;
};

class ListBase
{
public:
    ListBase()
    {
        m_Root.m_Prev = &m_Root;
        m_Root.m_Next = &m_Root;
    }
    ListBase(const ListBase&) = delete;
    ListBase& operator=(const ListBase&) = delete;
    ~ListBase() { clear(); }

    bool empty() const { return m_Root.m_Next == &m_Root; }
    size_t size_slow() const
    {
        size_t n = 0;
        for (const ListElement* e = m_Root.m_Next; e != &m_Root; e = e->m_Next)
            ++n;
        return n;
    }

    // Unlinks every node (their links become null).
    void clear()
    {
        ListElement* e = m_Root.m_Next;
        while (e != &m_Root)
        {
            ListElement* next = e->m_Next;
            e->m_Prev = nullptr;
            e->m_Next = nullptr;
            e = next;
        }
        m_Root.m_Prev = &m_Root;
        m_Root.m_Next = &m_Root;
    }

    // Moves every node of `other`, in order, to the end of this list.
    void append(ListBase& other)
    {
        if (other.empty())
            return;
        ListElement* first = other.m_Root.m_Next;
        ListElement* last = other.m_Root.m_Prev;
        first->m_Prev = m_Root.m_Prev;
        m_Root.m_Prev->m_Next = first;
        last->m_Next = &m_Root;
        m_Root.m_Prev = last;
        other.m_Root.m_Prev = &other.m_Root;
        other.m_Root.m_Next = &other.m_Root;
    }

    // Moves every node of this list into the empty list `other`.
    void swap_into_empty(ListBase& other) { other.append(*this); }

protected:
    // Takes the head of this list, moves it to the end of `other` and calls
    // `visit` on it, until this list is empty. `visit` may unlink, move or
    // destroy any node, and add nodes to either list: the next node is
    // always whatever heads this list after the call.
    template <class Visit> void move_each_to_back_of(ListBase& other, Visit& visit)
    {
        ListElement* node = m_Root.m_Next;
        while (node != &m_Root)
        {
            ListElement* next = node->m_Next;
            m_Root.m_Next = next;
            next->m_Prev = &m_Root;
            ListElement* last = other.m_Root.m_Prev;
            node->m_Prev = last;
            node->m_Next = &other.m_Root;
            last->m_Next = node;
            other.m_Root.m_Prev = node;
            visit(node);
            // The head is compared with the node that followed before the
            // call instead of being taken as it is: the walk then goes on
            // with a value it already holds (the comparison almost always
            // holds) and does not wait for the head to be read back.
            ListElement* head = m_Root.m_Next;
            if (__builtin_expect(head != next, 0))
            {
                // Opaque to the compiler, so the two paths are not merged into one read.
                __asm__("" : "+r"(head));
                next = head;
            }
            node = next;
        }
    }

    ListElement m_Root;
};

template <class T> class List : public ListBase
{
public:
    typedef ListNode<T> Node;

    // Unlinks the node from wherever it is and links it at the end.
    void push_back(Node& node)
    {
        node.RemoveFromList();
        node.InsertBefore(m_Root);
    }
    // Unlinks the node from wherever it is and links it at the front.
    void push_front(Node& node)
    {
        node.RemoveFromList();
        node.InsertBefore(*m_Root.GetNext());
    }
    Node* front() const { return empty() ? nullptr : static_cast<Node*>(m_Root.GetNext()); }
    // Until this list is empty: moves its first node to the end of `other`,
    // then calls `visit(node)`. The call may change both lists freely.
    template <class Visit> void move_each_to_back_of(List& other, Visit visit)
    {
        auto call = [&visit](ListElement* element) { visit(*static_cast<Node*>(element)); };
        ListBase::move_each_to_back_of(other, call);
    }
    Node* back() const { return empty() ? nullptr : static_cast<Node*>(m_Root.GetPrev()); }

    class iterator
    {
    public:
        explicit iterator(ListElement* e) : m_E(e) {}
        Node& operator*() const { return *static_cast<Node*>(m_E); }
        Node* operator->() const { return static_cast<Node*>(m_E); }
        iterator& operator++()
        {
            m_E = m_E->GetNext();
            return *this;
        }
        bool operator==(const iterator& o) const { return m_E == o.m_E; }
        bool operator!=(const iterator& o) const { return m_E != o.m_E; }

    private:
        ListElement* m_E;
    };
    iterator begin() { return iterator(m_Root.GetNext()); }
    iterator end() { return iterator(&m_Root); }
};
