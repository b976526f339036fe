// Sorted-vector map: (key, value) pairs with unique keys in ascending order in
// one contiguous vector. Pairs move on insertion and erasure, so iterators and
// references do not survive them.
#pragma once

#include <functional>
#include <utility>

#include "Runtime/Utilities/sorted_vector.h"

// Gives a sorted_vector of pairs the interface of a map. The storage searches and keeps keys
// unique, and value_compare makes it look at the key alone, so pairs with equal keys count as
// duplicates whatever their values. Calls pass through to m_Storage, except operator[], which
// places a missing pair itself. The key in a stored pair is not const, so code writing through an
// iterator or get_vector() must leave the keys strictly ascending, or the binary searches miss
// them.
template <class Key, class T, class Compare = std::less<Key>, class Allocator = stl_allocator<std::pair<Key, T>>> class vector_map
{
public:
    typedef Key key_type;
    typedef T mapped_type;
    typedef std::pair<Key, T> value_type;
    typedef Compare key_compare;

    // Orders pairs by key, and compares pairs with bare keys on either side.
    class value_compare
    {
    public:
        value_compare() = default;
        explicit value_compare(const Compare& compare) : m_Compare(compare) {}
        // The searches need all three forms: insert_one compares pair with pair, std::lower_bound
        // asks pair against key, and std::upper_bound and the equality test in find ask key
        // against pair.
        bool operator()(const value_type& a, const value_type& b) const { return m_Compare(a.first, b.first); }
        bool operator()(const value_type& a, const Key& b) const { return m_Compare(a.first, b); }
        bool operator()(const Key& a, const value_type& b) const { return m_Compare(a, b.first); }

    private:
        Compare m_Compare;
    };

    typedef sorted_vector<value_type, value_compare, Allocator> storage;
    typedef typename storage::container container;
    typedef typename storage::iterator iterator;
    typedef typename storage::const_iterator const_iterator;
    typedef typename storage::reverse_iterator reverse_iterator;
    typedef typename storage::const_reverse_iterator const_reverse_iterator;
    typedef size_t size_type;

    vector_map() = default;
    explicit vector_map(const Compare& compare, const Allocator& allocator = Allocator()) : m_Storage(value_compare(compare), allocator) {}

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
    void swap(vector_map& other) { m_Storage.swap(other.m_Storage); }

    // Inserts the pair unless its key is present (the present value is kept).
    std::pair<iterator, bool> insert(const value_type& value) { return m_Storage.insert_one(value); }
    // The pair is moved from only when it goes in; if its key is present, the caller's object
    // keeps its contents.
    std::pair<iterator, bool> insert(value_type&& value) { return m_Storage.insert_one(std::move(value)); }

    T& operator[](const Key& key)
    {
        iterator i = m_Storage.lower_bound(key);
        // lower_bound gives the first pair whose key is not less than the one asked for. With keys
        // 2 and 5, asking for 4 stops at 5, and 4 < 5 means absent, so the new pair goes in before
        // it; asking for 5 finds 5 < 5 false and reuses the pair.
        if (i == m_Storage.end() || m_Storage.value_comp()(key, *i))
            i = m_Storage.get_vector().insert(i, value_type(key, T()));
        // After an insertion i is the iterator insert returned, because the old one is invalid
        // once the vector has shifted or reallocated.
        return i->second;
    }

    iterator find(const Key& key) { return m_Storage.find(key); }
    const_iterator find(const Key& key) const { return m_Storage.find(key); }
    size_t count(const Key& key) const { return m_Storage.count(key); }
    iterator lower_bound(const Key& key) { return m_Storage.lower_bound(key); }
    const_iterator lower_bound(const Key& key) const { return m_Storage.lower_bound(key); }
    iterator upper_bound(const Key& key) { return m_Storage.upper_bound(key); }
    const_iterator upper_bound(const Key& key) const { return m_Storage.upper_bound(key); }

    size_t erase(const Key& key) { return m_Storage.erase_one(key); }
    iterator erase(const_iterator position) { return m_Storage.erase(position); }
    iterator erase(const_iterator first, const_iterator last) { return m_Storage.erase(first, last); }

    // For readers that fill the map in stored (ascending) order.
    container& get_vector() { return m_Storage.get_vector(); }
    const container& get_vector() const { return m_Storage.get_vector(); }

    // Uses == of Key and T, not Compare. With both sides sorted alike, the order of insertion
    // plays no part.
    friend bool operator==(const vector_map& a, const vector_map& b) { return a.get_vector() == b.get_vector(); }

private:
    storage m_Storage;
};
