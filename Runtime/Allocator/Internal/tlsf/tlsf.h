// Two-Level Segregated Fit allocator: constant-time good-fit allocation inside
// one memory pool. The control structure sits at the start of the pool's
// memory; the rest is the pool. 25 first-level size classes (powers of two),
// 32 second-level subdivisions each, 8-byte allocation unit, 8 bytes of
// header per block, immediate coalescing of free physical neighbours.
#pragma once

#include <cstddef>

typedef void* tlsf_t;
// Called for each block of a pool in address order; used is 0 for free blocks.
typedef void (*tlsf_walker)(void* ptr, size_t size, int used, void* user);

// Builds a control structure and one pool in [mem, mem + bytes). mem must be
// 8-byte aligned. Returns null (with a printed message) when bytes is below
// tlsf_min_pool_bytes() or the pool would reach 4 GiB.
tlsf_t tlsf_create(void* mem, size_t bytes);
void tlsf_destroy(tlsf_t tlsf);

void* tlsf_malloc(tlsf_t tlsf, size_t size);
void* tlsf_memalign(tlsf_t tlsf, size_t align, size_t size);
void* tlsf_realloc(tlsf_t tlsf, void* ptr, size_t size);
// Grows or shrinks in place when the block meets the alignment and its own
// size, or its size with a free next block, covers the request; otherwise
// moves. A failed move leaves the old block as it was and returns null.
void* tlsf_realloc_align(tlsf_t tlsf, void* ptr, size_t align, size_t size);
void tlsf_free(tlsf_t tlsf, void* ptr);

size_t tlsf_block_size(const void* ptr);

// Size classes as one number (first level * 32 + second level). A pool can
// serve a request exactly when its largest free class is at least the
// request's search class, so callers may skip pools without touching them.
int tlsf_max_free_class(tlsf_t tlsf);             // -1 when nothing is free
int tlsf_search_class(size_t align, size_t size); // INT_MAX when nothing can serve it
size_t tlsf_overhead();
size_t tlsf_size();
size_t tlsf_min_pool_bytes();

// Returns the number of inconsistencies found (0 for a sound heap).
int tlsf_check_heap(tlsf_t tlsf);
// A null walker prints one line per block.
void tlsf_walk_heap(tlsf_t tlsf, tlsf_walker walker, void* user);

// Walkers that count blocks into a histogram indexed by the highest set bit
// of the block size (capped at the last entry). user is a TlsfBlockHistogram.
struct TlsfBlockHistogram
{
    int* counts;
    int length;
};
void tlsf_count_free_blocks(void* ptr, size_t size, int used, void* user);
void tlsf_count_used_blocks(void* ptr, size_t size, int used, void* user);
// Visits every block and checks nothing.
void tlsf_null_walker(void* ptr, size_t size, int used, void* user);
