// The change-detection machinery of GI: a set of records keyed by the
// Hash128 that leads each record, sorted lazily with equal hashes collapsed,
// with a cached combined hash; the additions and removals between two sets
// (JobArray), found by CompareHashes and applied by ApplyJobArray.
#pragma once

#include <algorithm>
#include <type_traits>

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/GI/GIHashes.h"
#include "Runtime/Utilities/Hash128.h"
#include "Runtime/Utilities/dynamic_array.h"

// The hash that leads the record.
template <class T> struct DefaultHashFunctor
{
    static_assert(std::is_standard_layout_v<T>, "a hashed record leads with its Hash128");
    const Hash128& operator()(const T& record) const { return *reinterpret_cast<const Hash128*>(&record); }
};

template <class T, class HashFunctor = DefaultHashFunctor<T>> class SortedHashArray
{
public:
    explicit SortedHashArray(MemLabelId label = kMemDefault) : m_Data(label) {}

    size_t size() const { return m_Data.size(); }
    bool empty() const { return m_Data.empty(); }
    const T* begin() const { return m_Data.begin(); }
    const T* end() const { return m_Data.end(); }
    const T& operator[](size_t i) const { return m_Data[i]; }
    const dynamic_array<T>& GetData() const { return m_Data; }
    void reserve(size_t count) { m_Data.reserve(count); }

    void push_back(const T& record)
    {
        m_Data.push_back(record);
        MarkChanged();
    }

    // Sorted by hash, equal hashes collapsed to the first of each run; the
    // capacity is kept.
    void sort() const
    {
        if (!m_NeedsSort)
            return;
        if (m_Data.size() >= 2)
        {
            HashFunctor hash;
            std::sort(m_Data.begin(), m_Data.end(), [&hash](const T& a, const T& b) { return SortByHash(hash(a), hash(b)); });
            T* kept = std::unique(m_Data.begin(), m_Data.end(), [&hash](const T& a, const T& b) { return hash(a) == hash(b); });
            m_Data.resize_uninitialized(static_cast<size_t>(kept - m_Data.begin()));
        }
        m_NeedsSort = false;
    }

    // Overwrites the record of the hash with the last one; nothing when absent.
    void remove(const Hash128& value)
    {
        sort();
        HashFunctor hash;
        T* found = std::lower_bound(m_Data.begin(), m_Data.end(), value,
                                    [&hash](const T& record, const Hash128& key) { return SortByHash(hash(record), key); });
        if (found == m_Data.end() || !(hash(*found) == value))
            return;
        *found = m_Data.back();
        m_Data.resize_uninitialized(m_Data.size() - 1);
        MarkChanged();
    }

    // Every record's hash folded in sorted order from (0, 0); cached until
    // the set changes.
    const Hash128& GetCombinedHash() const
    {
        if (!m_CombinedHashDirty)
            return m_CombinedHash;
        sort();
        HashFunctor hash;
        Hash128 state;
        for (const T& record : m_Data)
            FoldHashBytes(state, hash(record).hashData.bytes, sizeof(Hash128));
        m_CombinedHash = state;
        m_CombinedHashDirty = false;
        return m_CombinedHash;
    }

    // Frees the storage: size and capacity 0, both marks set.
    void clear_dealloc()
    {
        m_Data.clear_dealloc();
        MarkChanged();
    }

    void MarkChanged()
    {
        m_NeedsSort = true;
        m_CombinedHashDirty = true;
    }

    mutable dynamic_array<T> m_Data;
    mutable bool m_NeedsSort = false;
    mutable Hash128 m_CombinedHash;
    mutable bool m_CombinedHashDirty = false;
};

// What changed between two hash sets: records of the new set the old lacked,
// and records of the old set the new lacks.
template <class T, class U> struct JobArray
{
    explicit JobArray(MemLabelId label = kMemTempAlloc) : m_Add(label), m_Remove(label) {}
    dynamic_array<T> m_Add;
    dynamic_array<U> m_Remove;
};

// 0 without touching `out` when both sets hash alike; otherwise the
// differences appended to `out`, and their number. The two sets may hold
// records of different types, matched by hash.
template <class A, class HA, class B, class HB>
int CompareHashes(const SortedHashArray<A, HA>& old, const SortedHashArray<B, HB>& now, JobArray<B, A>& out)
{
    if (old.GetCombinedHash() == now.GetCombinedHash())
        return 0;
    old.sort();
    now.sort();
    HA oldHash;
    HB nowHash;
    size_t i = 0, j = 0;
    const size_t oldCount = old.size(), nowCount = now.size();
    while (i < oldCount || j < nowCount)
    {
        if (i == oldCount)
            out.m_Add.push_back(now[j++]);
        else if (j == nowCount)
            out.m_Remove.push_back(old[i++]);
        else if (oldHash(old[i]) == nowHash(now[j]))
            ++i, ++j;
        else if (SortByHash(nowHash(now[j]), oldHash(old[i])))
            out.m_Add.push_back(now[j++]);
        else
            out.m_Remove.push_back(old[i++]);
    }
    return static_cast<int>(out.m_Add.size() + out.m_Remove.size());
}

// Removes the hashes of m_Remove from the target, then appends m_Add.
template <class T, class U, class H> void ApplyJobArray(const JobArray<T, U>& changes, SortedHashArray<T, H>& target)
{
    DefaultHashFunctor<U> hash;
    for (const U& record : changes.m_Remove)
        target.remove(hash(record));
    for (const T& record : changes.m_Add)
        target.push_back(record);
}
