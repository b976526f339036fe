// Lock-free building blocks: the intrusive node and the tagged stack.
#pragma once

#include <cstdint>

#include "Runtime/Threads/ExtendedAtomicOps.h"

struct AtomicNode
{
    AtomicNode* _next;
    void* data[3];

    // Sets the next pointer and returns the old one.
    AtomicNode* Link(AtomicNode* next)
    {
        AtomicNode* old = _next;
        _next = next;
        return old;
    }
    AtomicNode* Next() const { return _next; }
};

// Last-in-first-out list. {top, tag} is one 128-bit word; every change adds 1
// to the tag, so a node popped and pushed again between a reader's load and
// its swap is not mistaken for the old top. Only the nodes' first word is
// used, so any block of at least 8 bytes can be a node. Nodes must stay
// mapped while the stack is in use: a pop may read a node another thread has
// just taken.
class alignas(16) AtomicStack
{
public:
    AtomicStack();
    AtomicStack(const AtomicStack&) = delete;
    AtomicStack& operator=(const AtomicStack&) = delete;

    void Push(AtomicNode* node) { PushAll(node, node); }
    void PushAll(AtomicNode* first, AtomicNode* last)
    {
        for (;;)
        {
            uint64_t tag = LoadTag();
            AtomicNode* top = LoadTop();
            last->_next = top;
            if (AtomicCompareExchange128(&m_Word, Pack(top, tag), Pack(first, tag + 1)))
                return;
        }
    }
    AtomicNode* Pop()
    {
        for (;;)
        {
            uint64_t tag = LoadTag();
            AtomicNode* top = LoadTop();
            if (top == nullptr)
                return nullptr;
            AtomicNode* next = ReadNextOfTop(top);
            if (AtomicCompareExchange128(&m_Word, Pack(top, tag), Pack(next, tag + 1)))
                return top;
        }
    }
    AtomicNode* PopAll();
    bool IsEmpty() const { return LoadTop() == nullptr; }

private:
    static atomic_word2 Pack(const AtomicNode* node, uint64_t tag) { return MakeAtomicWord2(reinterpret_cast<uintptr_t>(node), tag); }
    // The node may be owned and written by another thread by now; the tag
    // check of the following swap discards whatever was read.
    ORVIK_BENIGN_RACE static AtomicNode* ReadNextOfTop(const AtomicNode* node) { return node->_next; }
    AtomicNode* LoadTop() const { return __atomic_load_n(&m_Parts.top, __ATOMIC_ACQUIRE); }
    uint64_t LoadTag() const { return __atomic_load_n(&m_Parts.tag, __ATOMIC_ACQUIRE); }

    union
    {
        volatile atomic_word2 m_Word;
        struct
        {
            AtomicNode* top;
            uint64_t tag;
        } m_Parts;
    };
};

// A stack made and freed under kMemThread (alignment 16).
AtomicStack* CreateAtomicStack();
void DestroyAtomicStack(AtomicStack* stack);
