// The forward and vertex-lit loops' pass sort, done through ranks: every
// key of those orders but the first-pass bit and the pass index belongs to
// the object, so the objects are sorted once (fewer than the passes: by one
// packed key read from the records, or by comparison on a dense copy of their
// keys when those are too wide) and each pass then sorts by one 64-bit key made of
// its object's ranks, its first-pass bit and its pass index (passes listed
// object by object, as the loops append them, are instead placed by walking
// the objects in their sorted order). The result is exactly the order of the
// matching sorter (RenderLoopSorters.h).
#pragma once

#include "Runtime/Camera/RenderLoops/RenderLoopSorters.h"

enum RenderPassOrder
{
    kForwardOpaquePassOrder,
    kForwardTransparentPassOrder,
    kVertexLitOpaquePassOrder,
    kVertexLitTransparentPassOrder,
};

// Sorts the pass records of `objects` in the order; lists of 65,536 objects
// or more sort with the sorter itself. With a memo, the objects' order of
// the list's last sort is tried first, and this sort's kept.
void SortRenderPasses(dynamic_array<RenderPassData>& passes, const dynamic_array<RenderObjectData>& objects, RenderPassOrder order,
                      RenderPassSortMemo* memo = nullptr);
