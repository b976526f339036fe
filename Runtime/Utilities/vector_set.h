// Sorted-vector set: unique keys in ascending order in one contiguous vector.
#pragma once

#include <functional>

#include "Runtime/Utilities/sorted_vector.h"

// Puts the interface of a set on a sorted_vector whose elements are the keys themselves, so
// Compare serves the storage without an adapter. Single insertions, lookups and erasures are
// passed on to m_Storage, and ranges go in one key at a time. Iterators give write access to the
// keys; changing one so that it no longer sorts in its place breaks later searches.
template <class Key, class Compare = std::less<Key>, class Allocator = stl_allocator<Key>> class vector_set
{
public:
    typedef sorted_vector<Key, Compare, Allocator> storage;
    typedef Key key_type;
    typedef Key value_type;
    typedef Compare key_compare;
    typedef typename storage::container container;
    typedef typename storage::iterator iterator;
    typedef typename storage::const_iterator const_iterator;
    typedef typename storage::reverse_iterator reverse_iterator;
    typedef typename storage::const_reverse_iterator const_reverse_iterator;
    typedef size_t size_type;

    vector_set() = default;
    explicit vector_set(const Compare& compare, const Allocator& allocator = Allocator()) : m_Storage(compare, allocator) {}
    // Takes a range in any order and with duplicates: 3, 1, 3 becomes 1, 3. Compare is
    // default-constructed here.
    template <class It> vector_set(It first, It last) { insert(first, last); }

    iterator begin() { return m_Storage.begin(); }
    iterator end() { return m_Storage.end(); }
    const_iterator begin() const { return m_Storage.begin(); }
    const_iterator end() const { return m_Storage.end(); }
    reverse_iterator rbegin() { return m_Storage.rbegin(); }
    reverse_iterator rend() { return m_Storage.rend(); }
    const_reverse_iterator rbegin() const { return m_Storage.rbegin(); }
    const_reverse_iterator rend() const { return m_Storage.rend(); }

    size_t size() const { return m_Storage.size(); }
    bool empty() const { return m_Storage.empty(); }
    void reserve(size_t n) { m_Storage.reserve(n); }
    void clear() { m_Storage.clear(); }
    // The comparison objects change places with the keys, so each vector stays with the order it
    // was sorted by.
    void swap(vector_set& other) { m_Storage.swap(other.m_Storage); }

    std::pair<iterator, bool> insert(const Key& key) { return m_Storage.insert_one(key); }
    std::pair<iterator, bool> insert(Key&& key) { return m_Storage.insert_one(std::move(key)); }
    template <class It> void insert(It first, It last)
    {
        // Each key is searched for and inserted on its own, shifting the larger keys up. The range
        // must not come from this set, since an insertion can invalidate first and last.
        for (; first != last; ++first)
            m_Storage.insert_one(*first);
    }

    iterator find(const Key& key) { return m_Storage.find(key); }
    const_iterator find(const Key& key) const { return m_Storage.find(key); }
    size_t count(const Key& key) const { return m_Storage.count(key); }
    iterator lower_bound(const Key& key) { return m_Storage.lower_bound(key); }
    const_iterator lower_bound(const Key& key) const { return m_Storage.lower_bound(key); }
    // With 2, 5, 9 stored, lower_bound(5) stops at 5 and upper_bound(5) at 9; for the absent 6
    // both stop at 9.
    iterator upper_bound(const Key& key) { return m_Storage.upper_bound(key); }
    const_iterator upper_bound(const Key& key) const { return m_Storage.upper_bound(key); }

    // Returns 1 if the key was there and 0 if not, as keys are unique.
    size_t erase(const Key& key) { return m_Storage.erase_one(key); }
    iterator erase(const_iterator position) { return m_Storage.erase(position); }
    iterator erase(const_iterator first, const_iterator last) { return m_Storage.erase(first, last); }

    // For readers that fill the set in stored (ascending) order.
    container& get_vector() { return m_Storage.get_vector(); }
    const container& get_vector() const { return m_Storage.get_vector(); }

    friend bool operator==(const vector_set& a, const vector_set& b) { return a.get_vector() == b.get_vector(); }

private:
    storage m_Storage;
};
