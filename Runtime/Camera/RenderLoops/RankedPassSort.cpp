#include "Runtime/Camera/RenderLoops/RankedPassSort.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <type_traits>

namespace
{
using namespace RenderLoopSorting;

// An object's sort keys side by side.
struct SortObject
{
    UInt32 layering;
    int queue;
    float distance;
    int priority;
    int sourceMaterialIndex;
    UInt32 lightmap;
    int staticBatchIndex;
    const Object* shader;
    const Object* material;
    int shaderID;
    int materialID;
    UInt32 index;
};

// The record's keys for an order of the vertex-lit loop (`vertexLit`) or the forward loop.
inline SortObject MakeSortObject(const RenderObjectData& o, size_t index, bool vertexLit)
{
    SortObject s;
    s.layering = o.globalLayeringData;
    s.queue = o.queueIndex;
    s.distance = o.distance;
    s.priority = o.sortPriority;
    s.sourceMaterialIndex = o.sourceMaterialIndex;
    s.lightmap = vertexLit ? o.lightmapIndices.staticIndex : LightmapKey(o);
    s.staticBatchIndex = o.staticBatchIndex;
    s.shader = o.shader;
    s.material = o.material;
    s.shaderID = InstanceIDOf(o.shader);
    s.materialID = InstanceIDOf(o.material);
    s.index = static_cast<UInt32>(index);
    return s;
}

// An object's keys as an order reads them, from its side-by-side keys or
// straight from its record (whose shader and material IDs are looked up only
// when compared).
struct Keys
{
    static UInt32 Layering(const SortObject& o) { return o.layering; }
    static int Queue(const SortObject& o) { return o.queue; }
    static float Distance(const SortObject& o) { return o.distance; }
    static int Priority(const SortObject& o) { return o.priority; }
    static int SourceMaterialIndex(const SortObject& o) { return o.sourceMaterialIndex; }
    static UInt32 Lightmap(const SortObject& o, bool) { return o.lightmap; }
    static int StaticBatchIndex(const SortObject& o) { return o.staticBatchIndex; }
    static const Object* Shader(const SortObject& o) { return o.shader; }
    static const Object* Material(const SortObject& o) { return o.material; }
    static int ShaderID(const SortObject& o) { return o.shaderID; }
    static int MaterialID(const SortObject& o) { return o.materialID; }

    static UInt32 Layering(const RenderObjectData& o) { return o.globalLayeringData; }
    static int Queue(const RenderObjectData& o) { return o.queueIndex; }
    static float Distance(const RenderObjectData& o) { return o.distance; }
    static int Priority(const RenderObjectData& o) { return o.sortPriority; }
    static int SourceMaterialIndex(const RenderObjectData& o) { return o.sourceMaterialIndex; }
    static UInt32 Lightmap(const RenderObjectData& o, bool vertexLit) { return vertexLit ? o.lightmapIndices.staticIndex : LightmapKey(o); }
    static int StaticBatchIndex(const RenderObjectData& o) { return o.staticBatchIndex; }
    static const Object* Shader(const RenderObjectData& o) { return o.shader; }
    static const Object* Material(const RenderObjectData& o) { return o.material; }
    static int ShaderID(const RenderObjectData& o) { return InstanceIDOf(o.shader); }
    static int MaterialID(const RenderObjectData& o) { return InstanceIDOf(o.material); }
};

// The keys of one order: those before the first-pass bit, those between it
// and the pass index, and those after the pass index (the object index closes).
struct OrderParts
{
    bool transparent;
    bool vertexLit;

    template <class T> __attribute__((always_inline)) int Before(const T& a, const T& b) const
    {
        int c;
        if ((c = Ascending(Keys::Layering(a), Keys::Layering(b))) != 0 || (c = Ascending(Keys::Queue(a), Keys::Queue(b))) != 0)
            return c;
        if (transparent)
        {
            if ((c = CompareSortDistance(Keys::Distance(a), Keys::Distance(b))) != 0 ||
                (c = Ascending(Keys::Priority(a), Keys::Priority(b))) != 0)
                return c;
            return Ascending(Keys::SourceMaterialIndex(a), Keys::SourceMaterialIndex(b));
        }
        return 0;
    }
    template <class T> __attribute__((always_inline)) int Between(const T& a, const T& b) const
    {
        int c;
        if ((c = Ascending(Keys::Lightmap(a, vertexLit), Keys::Lightmap(b, vertexLit))) != 0)
            return c;
        const int batchOrder = Ascending(Keys::StaticBatchIndex(a), Keys::StaticBatchIndex(b));
        if ((c = vertexLit ? batchOrder : -batchOrder) != 0)
            return c;
        // As the sorters: differing shaders decide by their IDs alone.
        if (!vertexLit && Keys::Shader(a) != Keys::Shader(b))
            return Ascending(Keys::ShaderID(a), Keys::ShaderID(b));
        return Keys::Material(a) != Keys::Material(b) ? Ascending(Keys::MaterialID(a), Keys::MaterialID(b)) : 0;
    }
    template <class T> __attribute__((always_inline)) int After(const T& a, const T& b) const
    {
        if (transparent)
            return 0;
        int c;
        if ((c = -CompareSortDistance(Keys::Distance(a), Keys::Distance(b))) != 0)
            return c;
        return -Ascending(Keys::Priority(a), Keys::Priority(b));
    }
};

template <class Sorter> void SortWithSorter(dynamic_array<RenderPassData>& passes, const RenderObjectData* objects)
{
    std::sort(passes.begin(), passes.end(), Sorter{objects});
}

struct KeyedPass
{
    UInt64 key;
    RenderPassData pass;
};

// A sort distance as an unsigned key in CompareSortDistance's order: NaN
// lowest, both zeros equal.
UInt64 DistanceKey(float distance)
{
    if (std::isnan(distance))
        return 0;
    if (distance == 0.0f)
        distance = 0.0f;
    UInt32 bits;
    std::memcpy(&bits, &distance, sizeof(bits));
    return (bits & 0x80000000u) != 0 ? static_cast<UInt32>(~bits) : (bits | 0x80000000u);
}

UInt64 SignedKey(int value)
{
    return static_cast<UInt32>(value) ^ 0x80000000u;
}

// The object keys of one order as unsigned fields, most significant first;
// a descending key is stored complemented.
enum
{
    kMaxSortFields = 11
};
struct SortField
{
    int group; // 0 before the first-pass bit, 1 up to the pass index, 2 after it
};

int OrderFields(const OrderParts& parts, SortField* fields)
{
    int n = 0;
    fields[n++] = {0};
    fields[n++] = {0};
    if (parts.transparent)
    {
        fields[n++] = {0};
        fields[n++] = {0};
        fields[n++] = {0};
    }
    fields[n++] = {1};
    fields[n++] = {1};
    if (!parts.vertexLit)
        fields[n++] = {1};
    fields[n++] = {1};
    if (!parts.transparent)
    {
        fields[n++] = {2};
        fields[n++] = {2};
    }
    return n;
}

// The order's fields of the object (the order's flags as template arguments,
// so that the per-object loops know the fields).
template <bool transparent, bool vertexLit> inline void FieldValues(const SortObject& o, UInt64* values)
{
    int n = 0;
    values[n++] = o.layering;
    values[n++] = static_cast<UInt32>(o.queue + 32768) & 0xFFFF;
    if (transparent)
    {
        values[n++] = DistanceKey(o.distance);
        values[n++] = static_cast<UInt32>(o.priority) & 0xFFFF;
        values[n++] = static_cast<UInt32>(o.sourceMaterialIndex) & 0xFFFF;
    }
    values[n++] = o.lightmap;
    values[n++] = vertexLit ? SignedKey(o.staticBatchIndex) : (~SignedKey(o.staticBatchIndex) & 0xFFFFFFFFu);
    if (!vertexLit)
        values[n++] = SignedKey(o.shaderID);
    values[n++] = SignedKey(o.materialID);
    if (!transparent)
    {
        values[n++] = ~DistanceKey(o.distance) & 0xFFFFFFFFu;
        values[n++] = ~static_cast<UInt32>(o.priority) & 0xFFFF;
    }
}

template <bool transparent, bool vertexLit> constexpr int FieldCount()
{
    return 2 + (transparent ? 3 : 0) + 2 + (vertexLit ? 0 : 1) + 1 + (transparent ? 0 : 2);
}

// Trivial, so that arrays of keys are made without being filled: `Key k{}` is zero.
struct Key128
{
    UInt64 hi, lo;
    void Put(UInt64 value, int width)
    {
        hi = (hi << width) | (lo >> (64 - width));
        lo = (lo << width) | value;
    }
    Key128 ShiftedRight(int bits) const
    {
        Key128 k{};
        if (bits >= 128)
            return k;
        if (bits >= 64)
        {
            k.lo = bits == 64 ? hi : hi >> (bits - 64);
            return k;
        }
        k.hi = bits == 0 ? hi : hi >> bits;
        k.lo = bits == 0 ? lo : (lo >> bits) | (hi << (64 - bits));
        return k;
    }
    bool operator<(const Key128& o) const { return hi != o.hi ? hi < o.hi : lo < o.lo; }
    bool operator!=(const Key128& o) const { return hi != o.hi || lo != o.lo; }
};

// A key of up to 64 bits with Key128's interface.
struct Key64
{
    UInt64 lo;
    void Put(UInt64 value, int width) { lo = width == 64 ? value : (lo << width) | value; }
    Key64 ShiftedRight(int bits) const
    {
        Key64 k{};
        k.lo = bits >= 64 ? 0 : lo >> bits;
        return k;
    }
    bool operator<(const Key64& o) const { return lo < o.lo; }
    bool operator!=(const Key64& o) const { return lo != o.lo; }
};

// An object's key: it ends with the object's index (16 bits), so the key is the whole entry.
template <class Key> struct KeyedObject
{
    Key key;
    UInt32 Index() const { return static_cast<UInt32>(key.lo & 0xFFFF); }
};

// The objects' keys: each field that differs among them as its offset from
// its lowest value in as few bits as hold the highest, then the object index.
struct PackedFields
{
    int fieldCount = 0;
    SortField fields[kMaxSortFields];
    UInt64 lowest[kMaxSortFields];
    int bits[kMaxSortFields];
    int groupBits[3] = {};
    int total = 0;
};

int BitWidth(UInt64 value)
{
    int width = 0;
    while (value != 0)
        ++width, value >>= 1;
    return width;
}

// Each object's packed key in the layout. (A field of no width adds
// nothing: every object has its lowest value.)
template <class Key, bool transparent, bool vertexLit>
void PackKeys(const PackedFields& packed, const dynamic_array<RenderObjectData>& objects, KeyedObject<Key>* keyed)
{
    constexpr int kFields = FieldCount<transparent, vertexLit>();
    const size_t count = objects.size();
    // Keys of 64 bits: each field's place above the index; wider keys: the
    // fields that differ among the objects, in order.
    int shift[kMaxSortFields] = {};
    int used[kMaxSortFields];
    int usedCount = 0;
    if constexpr (std::is_same_v<Key, Key64>)
    {
        for (int f = kFields - 1, at = 16; f >= 0; --f)
        {
            shift[f] = packed.bits[f] != 0 ? at : 0;
            at += packed.bits[f];
        }
    }
    else
    {
        for (int f = 0; f < kFields; ++f)
            if (packed.bits[f] != 0)
                used[usedCount++] = f;
    }
    for (size_t i = 0; i < count; ++i)
    {
        UInt64 offsets[kMaxSortFields];
        FieldValues<transparent, vertexLit>(MakeSortObject(objects[i], i, vertexLit), offsets);
        Key key{};
        if constexpr (std::is_same_v<Key, Key64>)
        {
            UInt64 lo = i;
            for (int f = 0; f < kFields; ++f)
                lo |= (offsets[f] - packed.lowest[f]) << shift[f];
            key.lo = lo;
        }
        else
        {
            for (int u = 0; u < usedCount; ++u)
                key.Put(offsets[used[u]] - packed.lowest[used[u]], packed.bits[used[u]]);
            key.Put(i, 16);
        }
        keyed[i].key = key;
    }
}

// Sorts the objects by their packed keys and writes each object's ranks and place.
template <class Key, bool transparent, bool vertexLit>
void SortPackedKeys(const PackedFields& packed, const dynamic_array<RenderObjectData>& objects, dynamic_array<UInt64>& objectKeys)
{
    const size_t count = objects.size();
    dynamic_array<KeyedObject<Key>> keyed(kMemTempAlloc);
    keyed.resize_uninitialized(count);
    PackKeys<Key, transparent, vertexLit>(packed, objects, keyed.data());
    std::sort(keyed.begin(), keyed.end(), [](const KeyedObject<Key>& a, const KeyedObject<Key>& b) { return a.key < b.key; });

    UInt64 beforeRank = 0, betweenRank = 0;
    const int beforeShift = packed.total - packed.groupBits[0], betweenShift = beforeShift - packed.groupBits[1];
    for (size_t r = 0; r < count; ++r)
    {
        if (r > 0)
        {
            if (keyed[r - 1].key.ShiftedRight(beforeShift) != keyed[r].key.ShiftedRight(beforeShift))
                ++beforeRank, ++betweenRank;
            else if (keyed[r - 1].key.ShiftedRight(betweenShift) != keyed[r].key.ShiftedRight(betweenShift))
                ++betweenRank;
        }
        objectKeys[keyed[r].Index()] = (beforeRank << 41) | (betweenRank << 24) | static_cast<UInt64>(r);
    }
}

// Sorts the objects by one key of the fields that differ among them (then
// the object index), 64 bits wide when they fit, else 128, and writes each
// object's ranks and place; false, with nothing written, when those fields
// need more than 128 bits or an object ID could stand for two objects.
template <bool transparent, bool vertexLit>
bool SortObjectsByKey(const OrderParts& parts, const dynamic_array<RenderObjectData>& objects, dynamic_array<UInt64>& objectKeys)
{
    const size_t count = objects.size();
    if (count == 0)
        return true;
    constexpr int kFields = FieldCount<transparent, vertexLit>();
    PackedFields packed;
    packed.fieldCount = OrderFields(parts, packed.fields);
    UInt64 highest[kMaxSortFields];
    FieldValues<transparent, vertexLit>(MakeSortObject(objects[0], 0, vertexLit), packed.lowest);
    std::memcpy(highest, packed.lowest, sizeof(highest));
    for (size_t i = 0; i < count; ++i)
    {
        const SortObject o = MakeSortObject(objects[i], i, vertexLit);
        // Shaders and materials are ordered by their IDs: each ID must name one object.
        if ((o.shader != nullptr && o.shaderID == 0) || (o.material != nullptr && o.materialID == 0))
            return false;
        UInt64 mine[kMaxSortFields];
        FieldValues<transparent, vertexLit>(o, mine);
        for (int f = 0; f < kFields; ++f)
        {
            packed.lowest[f] = std::min(packed.lowest[f], mine[f]);
            highest[f] = std::max(highest[f], mine[f]);
        }
    }
    for (int f = 0; f < packed.fieldCount; ++f)
    {
        packed.bits[f] = BitWidth(highest[f] - packed.lowest[f]);
        packed.groupBits[packed.fields[f].group] += packed.bits[f];
    }
    packed.total = packed.groupBits[0] + packed.groupBits[1] + packed.groupBits[2] + 16;
    if (packed.total > 128)
        return false;
    if (packed.total <= 64)
        SortPackedKeys<Key64, transparent, vertexLit>(packed, objects, objectKeys);
    else
        SortPackedKeys<Key128, transparent, vertexLit>(packed, objects, objectKeys);
    return true;
}

bool SortObjectsByKey(const OrderParts& parts, const dynamic_array<RenderObjectData>& objects, dynamic_array<UInt64>& objectKeys)
{
    if (parts.transparent)
        return parts.vertexLit ? SortObjectsByKey<true, true>(parts, objects, objectKeys)
                               : SortObjectsByKey<true, false>(parts, objects, objectKeys);
    return parts.vertexLit ? SortObjectsByKey<false, true>(parts, objects, objectKeys)
                           : SortObjectsByKey<false, false>(parts, objects, objectKeys);
}

// Whether the objects, taken in the kept order, are in the order's order
// (each before the next by its keys, or by its index when they tie): the
// order of a sort, then, which writes each object's ranks and place as the
// sorts do. False, with the keys partly written, at the first that is not.
template <bool transparent, bool vertexLit>
bool RankInKeptOrder(const dynamic_array<RenderObjectData>& objects, const UInt16* order, dynamic_array<UInt64>& objectKeys)
{
    const OrderParts parts = {transparent, vertexLit};
    const size_t count = objects.size();
    objectKeys[order[0]] = 0;
    UInt64 beforeRank = 0, betweenRank = 0;
    for (size_t r = 1; r < count; ++r)
    {
        const RenderObjectData& previous = objects[order[r - 1]];
        const RenderObjectData& o = objects[order[r]];
        int c;
        if ((c = parts.Before(previous, o)) != 0)
            ++beforeRank, ++betweenRank;
        else if ((c = parts.Between(previous, o)) != 0)
            ++betweenRank;
        else if ((c = parts.After(previous, o)) == 0)
            c = order[r - 1] < order[r] ? -1 : 1;
        if (c > 0)
            return false;
        objectKeys[order[r]] = (beforeRank << 41) | (betweenRank << 24) | static_cast<UInt64>(r);
    }
    return true;
}

bool RankInKeptOrder(const OrderParts& parts, const dynamic_array<RenderObjectData>& objects, const UInt16* order,
                     dynamic_array<UInt64>& objectKeys)
{
    if (parts.transparent)
        return parts.vertexLit ? RankInKeptOrder<true, true>(objects, order, objectKeys)
                               : RankInKeptOrder<true, false>(objects, order, objectKeys);
    return parts.vertexLit ? RankInKeptOrder<false, true>(objects, order, objectKeys)
                           : RankInKeptOrder<false, false>(objects, order, objectKeys);
}
} // namespace

namespace
{
void RankObjectsWithComparator(const OrderParts& parts, dynamic_array<SortObject>& sorted, dynamic_array<UInt64>& objectKeys);
bool PlaceGroupedPasses(dynamic_array<RenderPassData>& passes, const dynamic_array<UInt64>& objectKeys);
void SortPassesByObjectKeys(dynamic_array<RenderPassData>& passes, const dynamic_array<UInt64>& objectKeys);

// Whether two arrays of plain records hold the same bytes.
template <class T> bool SameElements(const dynamic_array<T>& a, const dynamic_array<T>& b)
{
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(T)) == 0;
}
} // namespace

void SortRenderPasses(dynamic_array<RenderPassData>& passes, const dynamic_array<RenderObjectData>& objects, RenderPassOrder order,
                      RenderPassSortMemo* memo)
{
    if (memo != nullptr && memo->passOrder != order)
    {
        memo->passOrder = order;
        memo->objectOrder.clear();
        memo->passesGiven.clear();
    }
    const size_t count = objects.size();
    if (passes.size() < 2)
        return;
    if (count >= 0x10000)
    {
        switch (order)
        {
        case kForwardOpaquePassOrder:
            return SortWithSorter<ForwardShaderRenderObjectSorter<true>>(passes, objects.data());
        case kForwardTransparentPassOrder:
            return SortWithSorter<ForwardShaderRenderObjectSorter<false>>(passes, objects.data());
        case kVertexLitOpaquePassOrder:
            return SortWithSorter<ForwardVertexRenderLoop::RenderObjectSorter<true>>(passes, objects.data());
        default:
            return SortWithSorter<ForwardVertexRenderLoop::RenderObjectSorter<false>>(passes, objects.data());
        }
    }
    const OrderParts parts = {order == kForwardTransparentPassOrder || order == kVertexLitTransparentPassOrder,
                              order == kVertexLitOpaquePassOrder || order == kVertexLitTransparentPassOrder};

    dynamic_array<UInt64> objectKeys(kMemTempAlloc);
    objectKeys.resize_uninitialized(count);
    // The objects of a scene that has not moved keep the order of the last frame.
    const bool keptOrder = memo != nullptr && memo->objectOrder.size() == count && count > 0 &&
                           RankInKeptOrder(parts, objects, memo->objectOrder.data(), objectKeys);
    if (!keptOrder)
    {
        if (!SortObjectsByKey(parts, objects, objectKeys))
        {
            // Keys too wide for one sort key: the objects' keys side by side, sorted by comparison.
            dynamic_array<SortObject> sorted(kMemTempAlloc);
            sorted.resize_uninitialized(count);
            for (size_t i = 0; i < count; ++i)
                sorted[i] = MakeSortObject(objects[i], i, parts.vertexLit);
            RankObjectsWithComparator(parts, sorted, objectKeys);
        }
        if (memo != nullptr)
        {
            memo->objectOrder.resize_uninitialized(count);
            for (size_t o = 0; o < count; ++o)
                memo->objectOrder[objectKeys[o] & 0xFFFFu] = static_cast<UInt16>(o);
        }
    }
    if (memo != nullptr)
    {
        // The places depend on the passes given and the objects' ranks alone.
        if (keptOrder && SameElements(memo->passesGiven, passes) && SameElements(memo->objectKeys, objectKeys))
        {
            std::memcpy(passes.data(), memo->passesSorted.data(), passes.size() * sizeof(RenderPassData));
            return;
        }
        memo->passesGiven.assign(passes.begin(), passes.end());
        memo->objectKeys.assign(objectKeys.begin(), objectKeys.end());
    }
    if (!PlaceGroupedPasses(passes, objectKeys))
        SortPassesByObjectKeys(passes, objectKeys);
    if (memo != nullptr)
        memo->passesSorted.assign(passes.begin(), passes.end());
}

namespace
{
void RankObjectsWithComparator(const OrderParts& parts, dynamic_array<SortObject>& sorted, dynamic_array<UInt64>& objectKeys)
{
    const size_t count = sorted.size();
    std::sort(sorted.begin(), sorted.end(),
              [&parts](const SortObject& a, const SortObject& b)
              {
                  int c;
                  if ((c = parts.Before(a, b)) != 0 || (c = parts.Between(a, b)) != 0 || (c = parts.After(a, b)) != 0)
                      return c < 0;
                  return a.index < b.index;
              });

    // Per object: the rank of its keys before the first-pass bit (bits 41-56),
    // of those up to the pass index (bits 24-39) and its place (bits 0-15).
    UInt64 beforeRank = 0, betweenRank = 0;
    for (size_t r = 0; r < count; ++r)
    {
        if (r > 0)
        {
            if (parts.Before(sorted[r - 1], sorted[r]) != 0)
                ++beforeRank, ++betweenRank;
            else if (parts.Between(sorted[r - 1], sorted[r]) != 0)
                ++betweenRank;
        }
        objectKeys[sorted[r].index] = (beforeRank << 41) | (betweenRank << 24) | static_cast<UInt64>(r);
    }
}

// A pass's keys below its object's first rank: the object's second rank,
// then the pass index.
UInt32 BetweenAndPassKey(UInt64 objectKey, const RenderPassData& pass)
{
    return (static_cast<UInt32>(objectKey >> 24) & 0xFFFFu) << 8 | static_cast<UInt32>(pass.GetPassIndex());
}

// Passes listed object by object (each object's passes together, objects by
// rising index, as the loops append them) put in key order without a sort of
// all of them: objects are visited by their places; within each run of equal
// first ranks the first passes go before the others, and each of those two
// lists, already in place order, needs a sort only where an object's second
// rank and pass index do not rise with the place. False, with the passes left
// as they are, when the list is not so grouped.
bool PlaceGroupedPasses(dynamic_array<RenderPassData>& passes, const dynamic_array<UInt64>& objectKeys)
{
    const size_t count = objectKeys.size(), passCount = passes.size();
    dynamic_array<UInt32> passBegin(kMemTempAlloc);
    passBegin.resize_uninitialized(count + 1);
    size_t next = 0;
    for (size_t i = 0; i < passCount; ++i)
    {
        const UInt32 object = passes[i].roIndex;
        if (object >= count || object + 1 < next)
            return false;
        while (next <= object)
            passBegin[next++] = static_cast<UInt32>(i);
    }
    while (next <= count)
        passBegin[next++] = static_cast<UInt32>(passCount);

    dynamic_array<UInt32> objectAtPlace(kMemTempAlloc);
    objectAtPlace.resize_uninitialized(count);
    for (size_t o = 0; o < count; ++o)
        objectAtPlace[objectKeys[o] & 0xFFFFu] = static_cast<UInt32>(o);

    // The first passes of a run of equal first ranks go straight to their
    // place; the others wait in `later` until the run ends.
    dynamic_array<RenderPassData> placed(kMemTempAlloc), later(kMemTempAlloc);
    placed.resize_uninitialized(passCount);
    size_t out = 0, runOut = 0;
    bool firstRising = true, laterRising = true;
    UInt32 lastFirstKey = 0, lastLaterKey = 0;
    const auto byBetweenAndPass = [&objectKeys](const RenderPassData& a, const RenderPassData& b)
    { return BetweenAndPassKey(objectKeys[a.roIndex], a) < BetweenAndPassKey(objectKeys[b.roIndex], b); };
    const auto endRun = [&]()
    {
        if (!firstRising)
            std::stable_sort(placed.begin() + runOut, placed.begin() + out, byBetweenAndPass);
        if (!later.empty())
        {
            std::memcpy(placed.data() + out, later.data(), later.size() * sizeof(RenderPassData));
            if (!laterRising)
                std::stable_sort(placed.begin() + out, placed.begin() + out + later.size(), byBetweenAndPass);
            out += later.size();
            later.resize_uninitialized(0);
        }
        runOut = out;
        firstRising = laterRising = true;
        lastFirstKey = lastLaterKey = 0;
    };
    UInt64 runRank = count > 0 ? objectKeys[objectAtPlace[0]] >> 41 : 0;
    for (size_t place = 0; place < count; ++place)
    {
        const UInt32 object = objectAtPlace[place];
        const UInt64 objectKey = objectKeys[object];
        if (objectKey >> 41 != runRank)
        {
            endRun();
            runRank = objectKey >> 41;
        }
        for (UInt32 i = passBegin[object], end = passBegin[object + 1]; i < end; ++i)
        {
            const RenderPassData pass = passes[i];
            const UInt32 key = BetweenAndPassKey(objectKey, pass);
            if (pass.IsFirstPass())
            {
                firstRising = firstRising && key >= lastFirstKey;
                lastFirstKey = key;
                placed[out++] = pass;
            }
            else
            {
                laterRising = laterRising && key >= lastLaterKey;
                lastLaterKey = key;
                later.push_back(pass);
            }
        }
    }
    endRun();
    std::memcpy(passes.data(), placed.data(), passCount * sizeof(RenderPassData));
    return true;
}

void SortPassesByObjectKeys(dynamic_array<RenderPassData>& passes, const dynamic_array<UInt64>& objectKeys)
{
    dynamic_array<KeyedPass> keyed(kMemTempAlloc);
    keyed.resize_uninitialized(passes.size());
    for (size_t i = 0; i < passes.size(); ++i)
    {
        const RenderPassData& pass = passes[i];
        const UInt64 notFirst = pass.IsFirstPass() ? 0 : 1;
        keyed[i].key = objectKeys[pass.roIndex] | (notFirst << 40) | (static_cast<UInt64>(pass.GetPassIndex()) << 16);
        keyed[i].pass = pass;
    }
    std::sort(keyed.begin(), keyed.end(), [](const KeyedPass& a, const KeyedPass& b) { return a.key < b.key; });
    for (size_t i = 0; i < passes.size(); ++i)
        passes[i] = keyed[i].pass;
}
} // namespace
