// Heap that takes every block straight from the system and remembers its
// blocks in a bitmap over the address space (one bit per 16-byte granule), so
// that Contains is exact.
//
// The bitmap is a tree per 4 GiB region: address bits 25-31 pick a root
// child, 18-24 a second-level child, 13-17 a third-level child, 9-12 one of a
// leaf's 16 words and 4-8 the bit. Regions are keyed by address bits 32-46
// and looked up directly in a table of all 2^15 of them, which covers the
// whole 47-bit user address space of Linux on x86-64: every block the system
// can hand out has a region.
#pragma once

#include <cstring>

#include "Runtime/Allocator/Internal/AllocationHeader.h"
#include "Runtime/Allocator/BaseAllocator.h"
#include "Runtime/Allocator/Internal/LowLevelDefaultAllocator.h"
#include "Runtime/Threads/Mutex.h"

void LogOrvikDefaultAllocatorAddressError();

// m_Mutex guards the bitmap and the counter updates made here. System calls for the blocks
// themselves run outside it, which works because a block's bit is cleared before its memory goes
// back and set only once the block exists.
template <class LLAllocator> class OrvikDefaultAllocator : public BaseAllocator
{
public:
    explicit OrvikDefaultAllocator(const char* name) : BaseAllocator(name), m_Regions(nullptr) {}
    ~OrvikDefaultAllocator() override;

    void* Allocate(size_t size, int align) override;
    void* Reallocate(void* p, size_t size, int align) override;
    void Deallocate(void* p) override;
    bool Contains(const void* p) override;
    size_t GetPtrSize(const void* p) override { return AllocationSizeHeader::GetRequestedSize(p); }

    // A flat accounting figure per block; the real padding varies with alignment. Allocate adds it
    // and Deallocate subtracts it, so both must use the same value for the totals to balance.
    static int GetOverheadSize() { return 23; }

    enum RequestType
    {
        kRegister = 0,
        kUnregister = 1,
        kTest = 2,
    };

    static const int kRegionBits = 15;
    static const int kRegionCount = 1 << kRegionBits;

private:
    // One leaf covers 8 KiB: 16 words of 32 bits, 16 bytes per bit. At every level count is the
    // number of set bits below that node, so a node whose count drops to 0 can be freed.
    struct Leaf
    {
        uint32_t words[16];
        uint64_t count;
    };
    struct ThirdLevel
    {
        Leaf* children[32];
        uint64_t count;
    };
    struct SecondLevel
    {
        ThirdLevel* children[128];
        uint64_t count;
    };
    struct RootNode
    {
        SecondLevel* children[128];
        uint64_t count;
    };

    // Zeroing gives null children and zero counts, the empty state AllocationPage expects. Nodes
    // come straight from LLAllocator, so taking one while m_Mutex is held never re-enters this
    // heap.
    template <class Node> Node* NewNode()
    {
        Node* node = static_cast<Node*>(LLAllocator::Malloc(sizeof(Node)));
        if (node)
        {
            std::memset(node, 0, sizeof(Node));
            Add(m_BookKeepingMemoryUsage, sizeof(Node));
        }
        return node;
    }
    template <class Node> void FreeNode(Node* node)
    {
        Sub(m_BookKeepingMemoryUsage, sizeof(Node));
        LLAllocator::Free(node, sizeof(Node));
    }

    void* AddHeaderAndFooter(void* systemBlock, size_t size, size_t align) const
    {
        return AllocationSizeHeader::Init(systemBlock, size, align);
    }
    bool RegisterAllocation(const void* p) { return AllocationPage(p, kRegister); }
    bool RegisterDeallocation(const void* p) { return AllocationPage(p, kUnregister); }
    // Register: true when the bit could be set. Unregister: true when it was
    // set. Test: the bit. Called under m_Mutex.
    bool AllocationPage(const void* p, RequestType type);
    void FreeTree(RootNode* root);

    // Created by the first registration and kept until the destructor, even when every region is
    // empty again. With 8-byte pointers it takes 256 KiB.
    RootNode** m_Regions;
    Mutex m_Mutex;
};

// Releases only the bookkeeping. Blocks still handed out are not returned to the system, and no
// lock is taken, so no other thread may be using the heap.
template <class LLAllocator> OrvikDefaultAllocator<LLAllocator>::~OrvikDefaultAllocator()
{
    if (m_Regions == nullptr)
        return;
    for (int i = 0; i < kRegionCount; ++i)
    {
        if (m_Regions[i])
            FreeTree(m_Regions[i]);
    }
    LLAllocator::Free(m_Regions, sizeof(RootNode*) * kRegionCount);
}

template <class LLAllocator> void OrvikDefaultAllocator<LLAllocator>::FreeTree(RootNode* root)
{
    for (SecondLevel* second : root->children)
    {
        if (!second)
            continue;
        for (ThirdLevel* third : second->children)
        {
            if (!third)
                continue;
            for (Leaf* leaf : third->children)
            {
                if (leaf)
                    FreeNode(leaf);
            }
            FreeNode(third);
        }
        FreeNode(second);
    }
    FreeNode(root);
}

template <class LLAllocator> bool OrvikDefaultAllocator<LLAllocator>::AllocationPage(const void* p, RequestType type)
{
    uintptr_t address = reinterpret_cast<uintptr_t>(p);
    // Bits 47 and up must be clear, or the region index below would run past the table.
    if ((address >> (32 + kRegionBits)) != 0)
        return false;
    if (m_Regions == nullptr)
    {
        if (type != kRegister)
            return false;
        m_Regions = static_cast<RootNode**>(LLAllocator::Malloc(sizeof(RootNode*) * kRegionCount));
        if (m_Regions == nullptr)
            return false;
        std::memset(m_Regions, 0, sizeof(RootNode*) * kRegionCount);
        Add(m_BookKeepingMemoryUsage, sizeof(RootNode*) * kRegionCount);
    }

    // For example, 0x7F0012345670 gives region 0x7F00, root child 9, second-level child 13,
    // third-level child 2, word 11 and bit 7. Address bits 0-3 are dropped, so 0x7F0012345678 maps
    // to the same bit. root is a reference, so assigning it updates the table slot.
    RootNode*& root = m_Regions[address >> 32];
    size_t rootIndex = (address >> 25) & 0x7F;
    size_t secondIndex = (address >> 18) & 0x7F;
    size_t thirdIndex = (address >> 13) & 0x1F;
    size_t wordIndex = (address >> 9) & 0xF;
    uint32_t bit = 1u << ((address >> 4) & 0x1F);

    if (type == kRegister)
    {
        // Missing nodes are created on the way down. If one cannot be had, those already linked
        // stay with their counts unchanged, for a later registration to reuse or the destructor to
        // free.
        if (!root && !(root = NewNode<RootNode>()))
            return false;
        SecondLevel*& second = root->children[rootIndex];
        if (!second && !(second = NewNode<SecondLevel>()))
            return false;
        ThirdLevel*& third = second->children[secondIndex];
        if (!third && !(third = NewNode<ThirdLevel>()))
            return false;
        Leaf*& leaf = third->children[thirdIndex];
        if (!leaf && !(leaf = NewNode<Leaf>()))
            return false;
        // Counts move only when the bit really changes; counting a repeated registration twice
        // would keep the nodes from ever reaching 0.
        if ((leaf->words[wordIndex] & bit) == 0)
        {
            leaf->words[wordIndex] |= bit;
            ++leaf->count;
            ++third->count;
            ++second->count;
            ++root->count;
        }
        return true;
    }

    SecondLevel* second = root ? root->children[rootIndex] : nullptr;
    ThirdLevel* third = second ? second->children[secondIndex] : nullptr;
    Leaf* leaf = third ? third->children[thirdIndex] : nullptr;
    if (!leaf || (leaf->words[wordIndex] & bit) == 0)
        return false;
    if (type == kTest)
        return true;

    // Works from the leaf upwards, because clearing a freed node's slot needs its parent alive. A
    // parent's count is never below its child's, so a parent is freed only after the child on this
    // path has gone.
    leaf->words[wordIndex] &= ~bit;
    if (--leaf->count == 0)
    {
        FreeNode(leaf);
        third->children[thirdIndex] = nullptr;
    }
    if (--third->count == 0)
    {
        FreeNode(third);
        second->children[secondIndex] = nullptr;
    }
    if (--second->count == 0)
    {
        FreeNode(second);
        root->children[rootIndex] = nullptr;
    }
    if (--root->count == 0)
    {
        FreeNode(root);
        root = nullptr;
    }
    return true;
}

template <class LLAllocator> void* OrvikDefaultAllocator<LLAllocator>::Allocate(size_t size, int align)
{
    if (size >= kMaxAllocationSize)
        return nullptr;
    size_t alignment = align < 1 ? 1 : static_cast<size_t>(align);
    size_t systemSize = AllocationSizeHeader::CalculateNeededAllocationSize(size, alignment);
    void* systemBlock = LLAllocator::Malloc(systemSize);
    if (systemBlock == nullptr)
        return nullptr;
    void* p = AddHeaderAndFooter(systemBlock, size, alignment);
    bool registered;
    {
        // The bit and the totals change under one lock, so another thread holding it never sees a
        // registered block that is not yet counted.
        Mutex::AutoLock lock(m_Mutex);
        registered = RegisterAllocation(p);
        if (registered)
        {
            Add(m_TotalReservedBytes, size + GetOverheadSize());
            RegisterAllocationData(size, GetOverheadSize());
        }
    }
    if (!registered)
    {
        // A block that cannot be found again is not handed out.
        LLAllocator::Free(systemBlock, systemSize);
        LogOrvikDefaultAllocatorAddressError();
        return nullptr;
    }
    return p;
}

template <class LLAllocator> void OrvikDefaultAllocator<LLAllocator>::Deallocate(void* p)
{
    if (p == nullptr)
        return;
    {
        Mutex::AutoLock lock(m_Mutex);
        // Clearing the bit also claims the block: of two threads freeing the same p, only one gets
        // past this test.
        if (!RegisterDeallocation(p))
            return; // not one of ours (or released already): its header may not be readable
        size_t size = AllocationSizeHeader::GetRequestedSize(p);
        Sub(m_TotalReservedBytes, size + GetOverheadSize());
        RegisterDeallocationData(size, GetOverheadSize());
    }
    // By now the bit is clear, so the system may hand the address out again at once and its new
    // registration will stand. The size is passed as 0, so LLAllocator must not depend on it here.
    LLAllocator::Free(AllocationSizeHeader::GetSystemBlock(p), 0);
}

template <class LLAllocator> void* OrvikDefaultAllocator<LLAllocator>::Reallocate(void* p, size_t size, int align)
{
    if (p == nullptr)
        return Allocate(size, align);
    if (size == 0)
    {
        Deallocate(p);
        return nullptr;
    }
    // Refused before anything is touched: p stays registered and valid.
    if (size >= kMaxAllocationSize)
        return nullptr;
    size_t alignment = align < 1 ? 1 : static_cast<size_t>(align);
    {
        // Unregister before resizing: Realloc may release the old address, and another thread
        // could receive and register it before this one got round to clearing the bit. Until the
        // new address is registered, Contains answers false for this block.
        Mutex::AutoLock lock(m_Mutex);
        if (!RegisterDeallocation(p))
            return nullptr;
    }
    // Read these before Realloc, which may move or release the block holding the header.
    size_t oldSize = AllocationSizeHeader::GetRequestedSize(p);
    size_t oldPadding = AllocationSizeHeader::GetPaddingLength(p);
    void* oldSystem = AllocationSizeHeader::GetSystemBlock(p);

    size_t kept = oldSize < size ? oldSize : size;
    size_t systemSize = AllocationSizeHeader::CalculateNeededAllocationSize(size, alignment);
    // The contents sit behind the old padding until they are moved: keep
    // them inside the resized block.
    size_t needed = AllocationSizeHeader::kHeaderSize + oldPadding + kept;
    // For example, shrinking to 100 bytes a block that has 48 bytes of padding needs the header
    // plus 148 bytes, even if the new alignment calls for less padding.
    if (systemSize < needed)
        systemSize = needed;
    char* systemBlock = static_cast<char*>(LLAllocator::Realloc(oldSystem, systemSize, 0));
    // The totals have not been changed yet, so putting the bit back is all that is needed to
    // restore the old block.
    if (systemBlock == nullptr)
    {
        Mutex::AutoLock lock(m_Mutex);
        RegisterAllocation(p);
        return nullptr;
    }
    uintptr_t start = reinterpret_cast<uintptr_t>(systemBlock);
    // Rounds up to the alignment, which must be a power of two for the mask to work. If start plus
    // the header is 0x1010 and alignment is 64, user is 0x1040 and the padding 48. This must match
    // the address Init returns, since the contents move to user while q is handed out.
    uintptr_t user = (start + AllocationSizeHeader::kHeaderSize + alignment - 1) & ~(uintptr_t(alignment) - 1);
    size_t newPadding = user - AllocationSizeHeader::kHeaderSize - start;
    // The two ranges can overlap, hence memmove. It must come before the new header is written:
    // with larger padding that header would land on contents still at their old place.
    if (newPadding != oldPadding)
        std::memmove(reinterpret_cast<void*>(user), systemBlock + AllocationSizeHeader::kHeaderSize + oldPadding, kept);
    void* q = AddHeaderAndFooter(systemBlock, size, alignment);

    bool registered;
    {
        Mutex::AutoLock lock(m_Mutex);
        registered = RegisterAllocation(q);
        // The flat overhead was counted at Allocate and carries over, so only the sizes are
        // exchanged: going from 100 to 300 bytes raises both totals by 200.
        Sub(m_TotalReservedBytes, oldSize);
        Sub(m_TotalAllocatedBytes, oldSize);
        if (registered)
        {
            Add(m_TotalReservedBytes, size);
            Add(m_TotalAllocatedBytes, size);
            UpdatePeak();
        }
        else
        {
            // The block is about to be freed, so its overhead goes too. The size passed is 0
            // because oldSize has already been subtracted above.
            Sub(m_TotalReservedBytes, GetOverheadSize());
            RegisterDeallocationData(0, GetOverheadSize());
        }
    }
    if (!registered)
    {
        LLAllocator::Free(systemBlock, systemSize);
        LogOrvikDefaultAllocatorAddressError();
        return nullptr;
    }
    return q;
}

// Never reads through p, so any address may be asked about. Only the granule where a block starts
// is marked; a pointer further inside the block gives false.
template <class LLAllocator> bool OrvikDefaultAllocator<LLAllocator>::Contains(const void* p)
{
    Mutex::AutoLock lock(m_Mutex);
    return AllocationPage(p, kTest);
}

// Stops each includer from instantiating this version implicitly; the definition is in the .cpp.
// Other LLAllocator types are still instantiated from this header.
extern template class OrvikDefaultAllocator<LowLevelAllocator>;
