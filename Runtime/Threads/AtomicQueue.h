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
    // Pops the top and the nodes right below it whose payload word `word`
    // holds the same value as the top's, with one swap: at most
    // runLength(top) nodes in all (taken as 1 when it gives 0).
    // runLength may be handed a node another thread has just taken and is
    // writing: it must read it without synchronisation (ORVIK_BENIGN_RACE)
    // and accept whatever it finds. The run keeps its links from the top
    // down; its length goes to count (0 when the stack is empty).
    template <class RunLength> AtomicNode* PopRun(const RunLength& runLength, int word, uint32_t& count)
    {
        return PopRunEndingAt(
            [&](AtomicNode* top, uint32_t& taken)
            {
                const uint32_t most = runLength(top);
                const void* key = ReadPayloadOf(top, word);
                AtomicNode* next = ReadNextOfTop(top);
                while (taken < most && next != nullptr && ReadPayloadOf(next, word) == key)
                {
                    next = ReadNextOfTop(next);
                    ++taken;
                }
                return next;
            },
            count);
    }
    // Pops a run whose end the caller has recorded in the nodes: runEnd(top,
    // count) gives the node right below the run and sets the run's length,
    // or leaves count at 1 for the top alone. The same rule about reading a
    // node another thread may have taken holds for runEnd as for runLength
    // above. The links from the top down to the node it gives must be the
    // ones the nodes had when it was recorded.
    template <class RunEnd> AtomicNode* PopRecordedRun(const RunEnd& runEnd, uint32_t& count)
    {
        return PopRunEndingAt(
            [&](AtomicNode* top, uint32_t& taken)
            {
                AtomicNode* next = runEnd(top, taken);
                if (taken > 1)
                    return next;
                taken = 1;
                return ReadNextOfTop(top);
            },
            count);
    }
    AtomicNode* PopAll();
    bool IsEmpty() const { return LoadTop() == nullptr; }

private:
    // The top and the nodes down to (not including) the one end(top, taken)
    // gives, with one swap; end starts from taken = 1 and counts the nodes.
    template <class End> AtomicNode* PopRunEndingAt(const End& end, uint32_t& count)
    {
        for (;;)
        {
            uint64_t tag = LoadTag();
            AtomicNode* top = LoadTop();
            if (top == nullptr)
            {
                count = 0;
                return nullptr;
            }
            uint32_t taken = 1;
            AtomicNode* next = end(top, taken);
            if (AtomicCompareExchange128(&m_Word, Pack(top, tag), Pack(next, tag + 1)))
            {
                count = taken;
                return top;
            }
        }
    }
    static atomic_word2 Pack(const AtomicNode* node, uint64_t tag) { return MakeAtomicWord2(reinterpret_cast<uintptr_t>(node), tag); }
    // The node may be owned and written by another thread by now; the tag
    // check of the following swap discards whatever was read.
    ORVIK_BENIGN_RACE static AtomicNode* ReadNextOfTop(const AtomicNode* node) { return node->_next; }
    ORVIK_BENIGN_RACE static const void* ReadPayloadOf(const AtomicNode* node, int word) { return node->data[word]; }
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

// First-in-first-out queue with one dummy node. Enqueue needs no loop and any
// number of threads may enqueue and dequeue at once. Dequeue hands back a
// different node from the one that carried the payload in: the old dummy gets
// the payload words and the carrier becomes the new dummy, so nodes are
// interchangeable carriers and the caller owns the node it receives. Nodes
// must stay mapped while the queue is in use (recycle them through a pool).
class alignas(16) AtomicQueue
{
public:
    explicit AtomicQueue(AtomicNode* dummy);
    AtomicQueue(const AtomicQueue&) = delete;
    AtomicQueue& operator=(const AtomicQueue&) = delete;

    void Enqueue(AtomicNode* node) { EnqueueAll(node, node); }
    void EnqueueAll(AtomicNode* first, AtomicNode* last)
    {
        __atomic_store_n(&last->_next, nullptr, __ATOMIC_RELAXED);
        AtomicNode* previous = __atomic_exchange_n(&m_Tail, last, __ATOMIC_ACQ_REL);
        __atomic_store_n(&previous->_next, first, __ATOMIC_RELEASE);
    }
    AtomicNode* Dequeue();
    bool IsEmpty() const { return ReadNext(__atomic_load_n(&m_Parts.head, __ATOMIC_ACQUIRE)) == nullptr; }
    // The current dummy; freed by DestroyAtomicQueue.
    AtomicNode* Dummy() const { return __atomic_load_n(&m_Parts.head, __ATOMIC_ACQUIRE); }

private:
    static atomic_word2 Pack(const AtomicNode* node, uint64_t tag) { return MakeAtomicWord2(reinterpret_cast<uintptr_t>(node), tag); }
    // The head may have been taken and reused by another thread since it was
    // loaded; the tag check of the following swap discards what was read.
    ORVIK_BENIGN_RACE static AtomicNode* ReadNext(const AtomicNode* node)
    {
        return *static_cast<AtomicNode* const volatile*>(&node->_next);
    }
    ORVIK_BENIGN_RACE static void ReadPayload(const AtomicNode* node, void* out[3])
    {
        out[0] = node->data[0];
        out[1] = node->data[1];
        out[2] = node->data[2];
    }

    union
    {
        volatile atomic_word2 m_Head;
        struct
        {
            AtomicNode* head;
            uint64_t tag;
        } m_Parts;
    };
    AtomicNode* m_Tail;
};

// A queue and its dummy made under kMemThread (alignment 16); destroying frees
// the current dummy, then the queue.
AtomicQueue* CreateAtomicQueue();
void DestroyAtomicQueue(AtomicQueue* queue);

// A {node, tag} pair changed as one word: the job groups' list of jobs not
// yet taken, whose tag records the group's state.
class alignas(16) AtomicList
{
public:
    AtomicList() { m_Word = 0; }
    AtomicList(const AtomicList&) = delete;
    AtomicList& operator=(const AtomicList&) = delete;

    void Init() { Store(nullptr, 0); }
    AtomicNode* Peek() const { return __atomic_load_n(&m_Parts.node, __ATOMIC_ACQUIRE); }
    uint64_t Tag() const { return __atomic_load_n(&m_Parts.tag, __ATOMIC_ACQUIRE); }
    // Both words from one atomic read.
    AtomicNode* Load(uint64_t& tag) const
    {
        atomic_word2 word = __sync_val_compare_and_swap(const_cast<volatile atomic_word2*>(&m_Word), 0, 0);
        tag = static_cast<uint64_t>(word >> 64);
        return reinterpret_cast<AtomicNode*>(static_cast<uintptr_t>(word));
    }
    void Touch(uint64_t tag) { Store(nullptr, tag); }
    void Reset(AtomicNode* node, uint64_t tag) { Store(node, tag); }
    // Stores node and leaves the tag as it is, with one plain word store (no
    // locked instruction). Only for a list that no other thread changes
    // meanwhile; other threads may read it.
    void SetNode(AtomicNode* node) { __atomic_store_n(&m_Parts.node, node, __ATOMIC_RELEASE); }
    // {node, tag} becomes {null, tag + 1}; node on success, null otherwise.
    AtomicNode* Clear(AtomicNode* node, uint64_t tag)
    {
        return AtomicCompareExchange128(&m_Word, Pack(node, tag), Pack(nullptr, tag + 1)) ? node : nullptr;
    }
    static void Relax()
    {
#if defined(__x86_64__) || defined(__i386__)
        __builtin_ia32_pause();
#endif
    }

private:
    static atomic_word2 Pack(const AtomicNode* node, uint64_t tag)
    {
        return MakeAtomicWord2(reinterpret_cast<uintptr_t>(node), tag);
    }
    void Store(AtomicNode* node, uint64_t tag)
    {
        atomic_word2 desired = Pack(node, tag);
        atomic_word2 current = Pack(Peek(), Tag());
        for (;;)
        {
            atomic_word2 seen = __sync_val_compare_and_swap(&m_Word, current, desired);
            if (seen == current)
                return;
            current = seen;
        }
    }

    union
    {
        volatile atomic_word2 m_Word;
        struct
        {
            AtomicNode* node;
            uint64_t tag;
        } m_Parts;
    };
};
