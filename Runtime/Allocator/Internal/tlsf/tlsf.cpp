// Written from the published Two-Level Segregated Fit algorithm (Masmano,
// Ripoll, Crespo, Real), with the physical block layout used by its common
// implementations: a block's previous-block pointer lives in the last word of
// the previous block and is valid only while that block is free.
#include "Runtime/Allocator/Internal/tlsf/tlsf.h"

#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace
{
const int kAlignSizeLog2 = 3;
const size_t kAlignSize = size_t(1) << kAlignSizeLog2;
const int kSlIndexCountLog2 = 5;
const int kSlIndexCount = 1 << kSlIndexCountLog2;
// Sizes below 256 share first level 0 in 32 steps of 8 bytes. Above that each power of two is a
// first level of its own, cut into 32 parts: 256 to 511 is level 1, and 2^31 up to 4 GiB is level
// 24, the last of the 25.
const int kFlIndexShift = kSlIndexCountLog2 + kAlignSizeLog2;
const int kFlIndexMax = 32;
const int kFlIndexCount = kFlIndexMax - kFlIndexShift + 1;
const size_t kSmallBlockSize = size_t(1) << kFlIndexShift;

// Neighbouring headers overlap: prevPhysBlock is the last payload word of the block before, and
// the two list links lie in this block's own payload. A used block therefore costs just its size
// word, and the other three fields hold meaningful values only while the block they depend on is
// free.
struct BlockHeader
{
    BlockHeader* prevPhysBlock;
    size_t size; // bit 0: this block is free; bit 1: the previous block is free
    BlockHeader* nextFree;
    BlockHeader* prevFree;
};

const size_t kFreeBit = 1;
const size_t kPrevFreeBit = 2;
const size_t kBlockHeaderOverhead = sizeof(size_t);
const size_t kBlockStartOffset = offsetof(BlockHeader, size) + sizeof(size_t);
// A free block needs 24 payload bytes: its two links and the last word, where the next block's
// prevPhysBlock lies.
const size_t kBlockSizeMin = sizeof(BlockHeader) - sizeof(BlockHeader*);
const size_t kBlockSizeMax = size_t(1) << kFlIndexMax;

struct Control
{
    // Ends every free list in place of a null pointer, so that links can be written without
    // testing for the end.
    BlockHeader blockNull;
    uint32_t flBitmap;
    uint32_t slBitmap[kFlIndexCount];
    BlockHeader* blocks[kFlIndexCount][kSlIndexCount];
};

const size_t kControlSize = (sizeof(Control) + kAlignSize - 1) & ~(kAlignSize - 1);
// The size words of the first block and of the sentinel that ends the pool.
const size_t kPoolOverhead = 2 * kBlockHeaderOverhead;

inline int HighestBit(size_t value)
{
    return value ? 63 - __builtin_clzll(value) : -1;
}

inline int LowestBit(uint32_t value)
{
    return value ? __builtin_ctz(value) : -1;
}

inline size_t BlockSize(const BlockHeader* block)
{
    // Sizes are multiples of 8, which leaves the low bits free for the two flags.
    return block->size & ~(kFreeBit | kPrevFreeBit);
}
inline void SetBlockSize(BlockHeader* block, size_t size)
{
    block->size = size | (block->size & (kFreeBit | kPrevFreeBit));
}
inline bool IsLast(const BlockHeader* block)
{
    return BlockSize(block) == 0;
}
inline bool IsFree(const BlockHeader* block)
{
    return (block->size & kFreeBit) != 0;
}
inline void SetFree(BlockHeader* block)
{
    block->size |= kFreeBit;
}
inline void SetUsed(BlockHeader* block)
{
    block->size &= ~kFreeBit;
}
inline bool IsPrevFree(const BlockHeader* block)
{
    return (block->size & kPrevFreeBit) != 0;
}
inline void SetPrevFree(BlockHeader* block)
{
    block->size |= kPrevFreeBit;
}
inline void SetPrevUsed(BlockHeader* block)
{
    block->size &= ~kPrevFreeBit;
}

inline BlockHeader* FromPtr(const void* ptr)
{
    return reinterpret_cast<BlockHeader*>(const_cast<char*>(static_cast<const char*>(ptr)) - kBlockStartOffset);
}
inline void* ToPtr(const BlockHeader* block)
{
    return const_cast<char*>(reinterpret_cast<const char*>(block)) + kBlockStartOffset;
}
inline BlockHeader* OffsetToBlock(const void* ptr, ptrdiff_t offset)
{
    return reinterpret_cast<BlockHeader*>(const_cast<char*>(static_cast<const char*>(ptr)) + offset);
}
// Steps back one word because the next header begins in this payload's last word. A block at
// 0x1000 of size 32 has its payload at 0x1010 and its neighbour at 0x1028. Not to be used on the
// sentinel, whose size of 0 would lead backwards.
inline BlockHeader* NextBlock(const BlockHeader* block)
{
    return OffsetToBlock(ToPtr(block), static_cast<ptrdiff_t>(BlockSize(block) - kBlockHeaderOverhead));
}
// Overwrites the last payload word of block, so that word must hold no user data.
inline BlockHeader* LinkNext(BlockHeader* block)
{
    BlockHeader* next = NextBlock(block);
    next->prevPhysBlock = block;
    return next;
}
// A block's state is stored twice, in its own free bit and in the next block's previous-free bit;
// both have to change together or merging goes wrong.
inline void MarkAsFree(BlockHeader* block)
{
    BlockHeader* next = LinkNext(block);
    SetPrevFree(next);
    SetFree(block);
}
inline void MarkAsUsed(BlockHeader* block)
{
    BlockHeader* next = NextBlock(block);
    SetPrevUsed(next);
    SetUsed(block);
}

inline size_t AlignUp(size_t value, size_t align)
{
    return (value + align - 1) & ~(align - 1);
}
inline uintptr_t AlignPtr(uintptr_t value, size_t align)
{
    return (value + align - 1) & ~(uintptr_t(align) - 1);
}

// The request as a block payload size: aligned, at least the minimum block,
// 0 when it cannot be served at all.
inline size_t AdjustRequestSize(size_t size, size_t align)
{
    if (size == 0 || size >= kBlockSizeMax)
        return 0;
    // Size 1 becomes 24 and size 25 becomes 32. Rounding can itself reach the limit, hence the
    // second test.
    size_t aligned = AlignUp(size, align);
    if (aligned >= kBlockSizeMax)
        return 0;
    return aligned < kBlockSizeMin ? kBlockSizeMin : aligned;
}

inline void MappingInsert(size_t size, int& fl, int& sl)
{
    if (size < kSmallBlockSize)
    {
        fl = 0;
        sl = static_cast<int>(size / (kSmallBlockSize / kSlIndexCount));
    }
    else
    {
        int bit = HighestBit(size);
        // The shift keeps the top bit and the five below it, and the xor removes the top one. Size
        // 1000 has highest bit 9: 1000 >> 4 is 62, so sl is 30 and fl is 2, the class of sizes 992
        // to 1007.
        sl = static_cast<int>(size >> (bit - kSlIndexCountLog2)) ^ (1 << kSlIndexCountLog2);
        fl = bit - (kFlIndexShift - 1);
    }
}

// Rounds the size up to the next class boundary so that any block of the
// class found is large enough.
inline void MappingSearch(size_t size, int& fl, int& sl)
{
    // Size 1000 becomes 1015 and maps to sl 31, which starts at 1008. A free block of exactly 1000
    // bytes is passed over, the price of never searching within a list. Just below 4 GiB the
    // result can be level 25, which callers must reject.
    if (size >= kSmallBlockSize)
        size += (size_t(1) << (HighestBit(size) - kSlIndexCountLog2)) - 1;
    MappingInsert(size, fl, sl);
}

// Looks for a list in the same first level at sl or above, then takes the lowest list of the next
// first level that has one. fl and sl are changed to the class found, which LocateFree needs to
// unlink the block.
BlockHeader* SearchSuitableBlock(Control* control, int& fl, int& sl)
{
    uint32_t slMap = control->slBitmap[fl] & (~0u << sl);
    if (!slMap)
    {
        uint32_t flMap = fl + 1 < 32 ? control->flBitmap & (~0u << (fl + 1)) : 0;
        if (!flMap)
            return nullptr;
        fl = LowestBit(flMap);
        slMap = control->slBitmap[fl];
    }
    sl = LowestBit(slMap);
    return control->blocks[fl][sl];
}

void RemoveFreeBlock(Control* control, BlockHeader* block, int fl, int sl)
{
    BlockHeader* prev = block->prevFree;
    BlockHeader* next = block->nextFree;
    next->prevFree = prev;
    prev->nextFree = next;
    if (control->blocks[fl][sl] == block)
    {
        // A head block's prevFree is blockNull, so the links written above do no harm at either
        // end. The bits must be cleared with the last block, because the search trusts them
        // without looking at the list.
        control->blocks[fl][sl] = next;
        if (next == &control->blockNull)
        {
            control->slBitmap[fl] &= ~(1u << sl);
            if (!control->slBitmap[fl])
                control->flBitmap &= ~(1u << fl);
        }
    }
}

void InsertFreeBlock(Control* control, BlockHeader* block, int fl, int sl)
{
    BlockHeader* current = control->blocks[fl][sl];
    block->nextFree = current;
    block->prevFree = &control->blockNull;
    current->prevFree = block;
    control->blocks[fl][sl] = block;
    control->flBitmap |= 1u << fl;
    control->slBitmap[fl] |= 1u << sl;
}

// The list is found from the current size, so this has to run before the size changes; the merges
// below keep to that order.
void BlockRemove(Control* control, BlockHeader* block)
{
    int fl, sl;
    MappingInsert(BlockSize(block), fl, sl);
    RemoveFreeBlock(control, block, fl, sl);
}

void BlockInsert(Control* control, BlockHeader* block)
{
    int fl, sl;
    MappingInsert(BlockSize(block), fl, sl);
    InsertFreeBlock(control, block, fl, sl);
}

inline bool CanSplit(const BlockHeader* block, size_t size)
{
    // The remainder takes a size word and the 24-byte minimum, 32 bytes in all. A block of 64 cut
    // to 32 just passes and leaves 24.
    return BlockSize(block) >= sizeof(BlockHeader) + size;
}

// Cuts block to size and returns the remainder as a new free block.
BlockHeader* SplitBlock(BlockHeader* block, size_t size)
{
    // Leaves the remainder's previous-free bit clear and its prevPhysBlock unset; the caller fills
    // them in according to the state of the front part. The remainder is on no free list yet.
    BlockHeader* remaining = OffsetToBlock(ToPtr(block), static_cast<ptrdiff_t>(size - kBlockHeaderOverhead));
    size_t remainSize = BlockSize(block) - (size + kBlockHeaderOverhead);
    remaining->size = remainSize;
    SetBlockSize(block, size);
    MarkAsFree(remaining);
    return remaining;
}

BlockHeader* Absorb(BlockHeader* prev, BlockHeader* block)
{
    // The absorbed block's size word becomes payload, hence the added overhead. Adding a multiple
    // of 8 leaves the flags of prev intact.
    prev->size += BlockSize(block) + kBlockHeaderOverhead;
    LinkNext(prev);
    return prev;
}

BlockHeader* MergePrev(Control* control, BlockHeader* block)
{
    if (IsPrevFree(block))
    {
        // Valid to read because the previous-free bit is set; otherwise this word is the
        // neighbour's user data.
        BlockHeader* prev = block->prevPhysBlock;
        BlockRemove(control, prev);
        block = Absorb(prev, block);
    }
    return block;
}

BlockHeader* MergeNext(Control* control, BlockHeader* block)
{
    BlockHeader* next = NextBlock(block);
    // The sentinel is marked used, so merging stops at the pool's end.
    if (IsFree(next))
    {
        BlockRemove(control, next);
        block = Absorb(block, next);
    }
    return block;
}

// Runs while block is still marked free, so the remainder is told its predecessor is free;
// MarkAsUsed in PrepareUsed corrects that afterwards. No merge is needed, as a free block never
// has a free neighbour.
void TrimFree(Control* control, BlockHeader* block, size_t size)
{
    if (CanSplit(block, size))
    {
        BlockHeader* remaining = SplitBlock(block, size);
        LinkNext(block);
        SetPrevFree(remaining);
        BlockInsert(control, remaining);
    }
}

void TrimUsed(Control* control, BlockHeader* block, size_t size)
{
    if (CanSplit(block, size))
    {
        BlockHeader* remaining = SplitBlock(block, size);
        SetPrevUsed(remaining);
        // A block shrunk in place may be followed by a free one, which would otherwise leave two
        // free neighbours side by side.
        remaining = MergeNext(control, remaining);
        BlockInsert(control, remaining);
    }
}

// Cuts a free block of size - 8 off the front and returns the rest, whose payload starts exactly
// size bytes further on. A gap of at least 32 thus leaves the front block its 24-byte minimum.
BlockHeader* TrimFreeLeading(Control* control, BlockHeader* block, size_t size)
{
    BlockHeader* remaining = block;
    if (CanSplit(block, size))
    {
        remaining = SplitBlock(block, size - kBlockHeaderOverhead);
        SetPrevFree(remaining);
        LinkNext(block);
        BlockInsert(control, block);
    }
    return remaining;
}

BlockHeader* LocateFree(Control* control, size_t size)
{
    if (size == 0)
        return nullptr;
    int fl = 0, sl = 0;
    MappingSearch(size, fl, sl);
    if (fl >= kFlIndexCount)
        return nullptr;
    BlockHeader* block = SearchSuitableBlock(control, fl, sl);
    if (block)
        RemoveFreeBlock(control, block, fl, sl);
    return block;
}

void* PrepareUsed(Control* control, BlockHeader* block, size_t size)
{
    if (!block)
        return nullptr;
    TrimFree(control, block, size);
    MarkAsUsed(block);
    return ToPtr(block);
}

inline Control* ToControl(tlsf_t tlsf)
{
    return static_cast<Control*>(tlsf);
}

// The header starts one word before the control structure ends, so the first payload lies 8 bytes
// after it.
inline BlockHeader* FirstBlock(tlsf_t tlsf)
{
    return OffsetToBlock(static_cast<char*>(tlsf) + kControlSize, -static_cast<ptrdiff_t>(kBlockHeaderOverhead));
}
} // namespace

tlsf_t tlsf_create(void* mem, size_t bytes)
{
    if (mem == nullptr || (reinterpret_cast<uintptr_t>(mem) & (kAlignSize - 1)) != 0)
        return nullptr;
    if (bytes < tlsf_min_pool_bytes())
    {
        std::printf("tlsf_create: Pool size must be at least %d bytes.\n", static_cast<int>(tlsf_min_pool_bytes()));
        return nullptr;
    }
    // Takes off the control structure and both size words, then rounds down, so up to 7 bytes at
    // the end may go unused.
    size_t poolBytes = (bytes - kControlSize - kPoolOverhead) & ~(kAlignSize - 1);
    if (poolBytes >= kBlockSizeMax)
    {
        std::printf("tlsf_create: Pool size must be below %llu bytes.\n", static_cast<unsigned long long>(kBlockSizeMax + kControlSize));
        return nullptr;
    }

    Control* control = static_cast<Control*>(mem);
    control->blockNull.nextFree = &control->blockNull;
    control->blockNull.prevFree = &control->blockNull;
    control->flBitmap = 0;
    for (int fl = 0; fl < kFlIndexCount; ++fl)
    {
        control->slBitmap[fl] = 0;
        for (int sl = 0; sl < kSlIndexCount; ++sl)
            control->blocks[fl][sl] = &control->blockNull;
    }

    // The first block's previous-block word overlaps the end of the control
    // structure; it is never read because nothing precedes the block.
    BlockHeader* block = FirstBlock(mem);
    block->size = poolBytes;
    SetFree(block);
    SetPrevUsed(block);
    BlockInsert(control, block);

    // A zero-sized used block ends the pool and stops coalescing.
    BlockHeader* sentinel = LinkNext(block);
    sentinel->size = 0;
    SetUsed(sentinel);
    SetPrevFree(sentinel);
    return mem;
}

// Nothing to undo: all state lives in the memory given to tlsf_create, which stays the caller's.
void tlsf_destroy(tlsf_t) {}

void* tlsf_malloc(tlsf_t tlsf, size_t size)
{
    Control* control = ToControl(tlsf);
    size_t adjust = AdjustRequestSize(size, kAlignSize);
    // A request of 0 or one too large adjusts to 0, which LocateFree answers with null.
    return PrepareUsed(control, LocateFree(control, adjust), adjust);
}

void* tlsf_memalign(tlsf_t tlsf, size_t align, size_t size)
{
    Control* control = ToControl(tlsf);
    if (align <= kAlignSize)
        return tlsf_malloc(tlsf, size);
    size_t adjust = AdjustRequestSize(size, kAlignSize);
    if (adjust == 0)
        return nullptr;

    // Room for the block, the worst-case alignment shift and a leading free
    // block carved off in front (a gap must hold a whole block header).
    const size_t gapMinimum = sizeof(BlockHeader);
    // Size 100 aligned to 64: 104 + 64 + 32 = 200, rounded up to 256. PrepareUsed gives the unused
    // tail back.
    size_t sizeWithGap = AdjustRequestSize(adjust + align + gapMinimum, align);
    if (sizeWithGap == 0)
        return nullptr;

    BlockHeader* block = LocateFree(control, sizeWithGap);
    if (!block)
        return nullptr;

    uintptr_t ptr = reinterpret_cast<uintptr_t>(ToPtr(block));
    uintptr_t aligned = AlignPtr(ptr, align);
    size_t gap = aligned - ptr;
    // A gap too small for a block moves on to a later boundary. With ptr 0x1030 and align 64 the
    // first boundary leaves 16 bytes, so the block goes to 0x1080 with a gap of 80.
    if (gap && gap < gapMinimum)
    {
        size_t gapRemain = gapMinimum - gap;
        size_t offset = gapRemain > align ? gapRemain : align;
        aligned = AlignPtr(aligned + offset, align);
        gap = aligned - ptr;
    }
    if (gap)
        block = TrimFreeLeading(control, block, gap);
    return PrepareUsed(control, block, adjust);
}

void tlsf_free(tlsf_t tlsf, void* ptr)
{
    if (!ptr)
        return;
    Control* control = ToControl(tlsf);
    BlockHeader* block = FromPtr(ptr);
    // Marking comes first since it links the neighbours; inserting comes last since the merged
    // size decides the list. The link overwrites the end of the payload.
    MarkAsFree(block);
    block = MergePrev(control, block);
    block = MergeNext(control, block);
    BlockInsert(control, block);
}

void* tlsf_realloc(tlsf_t tlsf, void* ptr, size_t size)
{
    return tlsf_realloc_align(tlsf, ptr, kAlignSize, size);
}

void* tlsf_realloc_align(tlsf_t tlsf, void* ptr, size_t align, size_t size)
{
    if (ptr && size == 0)
    {
        tlsf_free(tlsf, ptr);
        return nullptr;
    }
    if (!ptr)
        return tlsf_memalign(tlsf, align, size);

    Control* control = ToControl(tlsf);
    BlockHeader* block = FromPtr(ptr);
    BlockHeader* next = NextBlock(block);
    size_t currentSize = BlockSize(block);
    size_t combined = currentSize + BlockSize(next) + kBlockHeaderOverhead;
    size_t adjust = AdjustRequestSize(size, kAlignSize);
    bool aligned = (reinterpret_cast<uintptr_t>(ptr) & (align - 1)) == 0;

    // Growing in place needs a free next block, whose size word counts as room too: 64 bytes
    // followed by a free 104 combine to 176. The sentinel is never free, so it is not absorbed.
    if (adjust != 0 && aligned && (adjust <= currentSize || (IsFree(next) && adjust <= combined)))
    {
        if (adjust > currentSize)
        {
            // Merging forward leaves the block's address and old contents alone, so the result can
            // be ignored. MarkAsUsed then clears the previous-free bit of the block that now
            // follows.
            MergeNext(control, block);
            MarkAsUsed(block);
        }
        TrimUsed(control, block, adjust);
        return ptr;
    }

    void* moved = tlsf_memalign(tlsf, align, size);
    if (moved)
    {
        // currentSize is the rounded payload size, so slightly more than was asked for may be
        // copied. When no new block was found, the old one stays valid.
        std::memcpy(moved, ptr, currentSize < size ? currentSize : size);
        tlsf_free(tlsf, ptr);
    }
    return moved;
}

size_t tlsf_block_size(const void* ptr)
{
    return ptr ? BlockSize(FromPtr(ptr)) : 0;
}

// On the same scale as tlsf_search_class, so a pool can serve a request whose search class is not
// above this value. An empty pool gives -1, below every class.
int tlsf_max_free_class(tlsf_t tlsf)
{
    const Control* control = ToControl(tlsf);
    if (!control->flBitmap)
        return -1;
    int fl = 31 - __builtin_clz(control->flBitmap);
    int sl = 31 - __builtin_clz(control->slBitmap[fl]);
    return fl * kSlIndexCount + sl;
}

int tlsf_search_class(size_t align, size_t size)
{
    size_t adjust = AdjustRequestSize(size, kAlignSize);
    // Must match the padding in tlsf_memalign, or the answer would not predict what it finds. Size
    // 1000 with alignment 8 gives level 2, part 31: 2 * 32 + 31 = 95.
    if (adjust != 0 && align > kAlignSize)
        adjust = AdjustRequestSize(adjust + align + sizeof(BlockHeader), align);
    if (adjust == 0)
        return INT_MAX;
    int fl = 0, sl = 0;
    MappingSearch(adjust, fl, sl);
    return fl < kFlIndexCount ? fl * kSlIndexCount + sl : INT_MAX;
}

size_t tlsf_overhead()
{
    return kBlockHeaderOverhead;
}

size_t tlsf_size()
{
    return kControlSize;
}

size_t tlsf_min_pool_bytes()
{
    return kControlSize + kPoolOverhead + kBlockSizeMin;
}

// Makes two passes and returns the number of violations, 0 for a consistent heap: first the free
// lists against the bitmaps and classes, then the blocks in address order against their
// neighbours' flags.
int tlsf_check_heap(tlsf_t tlsf)
{
    Control* control = ToControl(tlsf);
    int errors = 0;
    for (int fl = 0; fl < kFlIndexCount; ++fl)
    {
        for (int sl = 0; sl < kSlIndexCount; ++sl)
        {
            bool flBit = (control->flBitmap & (1u << fl)) != 0;
            bool slBit = (control->slBitmap[fl] & (1u << sl)) != 0;
            BlockHeader* block = control->blocks[fl][sl];
            if (!flBit && slBit)
                ++errors;
            if (slBit != (block != &control->blockNull))
                ++errors;
            for (; block != &control->blockNull; block = block->nextFree)
            {
                int blockFl, blockSl;
                MappingInsert(BlockSize(block), blockFl, blockSl);
                if (!IsFree(block) || IsPrevFree(block) || IsFree(NextBlock(block)) || !IsPrevFree(NextBlock(block)) ||
                    BlockSize(block) < kBlockSizeMin || blockFl != fl || blockSl != sl)
                {
                    ++errors;
                    // The links of a block that fails can't be relied on, so the rest of its list
                    // is left out.
                    break;
                }
            }
        }
    }

    bool prevFree = false;
    for (BlockHeader* block = FirstBlock(tlsf);; block = NextBlock(block))
    {
        // Tested before the end check, so the sentinel's flag is compared as well.
        if (IsPrevFree(block) != prevFree)
            ++errors;
        if (IsLast(block))
            break;
        if (IsFree(block) && prevFree)
            ++errors; // two free neighbours should have been merged
        prevFree = IsFree(block);
    }
    return errors;
}

namespace
{
void DefaultWalker(void* ptr, size_t size, int used, void*)
{
    std::printf("\t%p %s size: %x (%p)\n", ptr, used ? "used" : "free", static_cast<unsigned int>(size), static_cast<void*>(FromPtr(ptr)));
}

void CountInto(const TlsfBlockHistogram* histogram, size_t size)
{
    if (!histogram || !histogram->counts || histogram->length <= 0)
        return;
    // Buckets by power of two: a size of 100 counts in bucket 6. Sizes beyond the table go into
    // its last bucket.
    int index = HighestBit(size);
    if (index < 0)
        index = 0;
    if (index >= histogram->length)
        index = histogram->length - 1;
    ++histogram->counts[index];
}
} // namespace

void tlsf_walk_heap(tlsf_t tlsf, tlsf_walker walker, void* user)
{
    if (!walker)
        walker = DefaultWalker;
    // The next block is worked out from this header after the walker returns, so a walker must not
    // free or resize blocks. The sentinel is not reported.
    for (BlockHeader* block = FirstBlock(tlsf); !IsLast(block); block = NextBlock(block))
        walker(ToPtr(block), BlockSize(block), !IsFree(block), user);
}

void tlsf_count_free_blocks(void*, size_t size, int used, void* user)
{
    if (!used)
        CountInto(static_cast<const TlsfBlockHistogram*>(user), size);
}

void tlsf_count_used_blocks(void*, size_t size, int used, void* user)
{
    if (used)
        CountInto(static_cast<const TlsfBlockHistogram*>(user), size);
}

// For walking without output; passing null to tlsf_walk_heap selects the printing walker instead.
void tlsf_null_walker(void*, size_t, int, void*) {}
