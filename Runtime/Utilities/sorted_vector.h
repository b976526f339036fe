// A vector kept in ascending order under a comparison, without duplicates:
// the storage of vector_set and vector_map. Lookups are binary searches.
#pragma once

#include <algorithm>
#include <cstddef>
#include <utility>
#include <vector>

#include "Runtime/Allocator/STLAllocator.h"

template <class T, class Compare, class Allocator = stl_allocator<T>> class sorted_vector
{
public:
    typedef std::vector<T, Allocator> container;
    typedef T value_type;
    typedef Compare value_compare;
    typedef Allocator allocator_type;
    typedef typename container::iterator iterator;
    typedef typename container::const_iterator const_iterator;
    typedef typename container::reverse_iterator reverse_iterator;
    typedef typename container::const_reverse_iterator const_reverse_iterator;
    typedef size_t size_type;

    sorted_vector() = default;
    explicit sorted_vector(const Compare& compare, const Allocator& allocator = Allocator()) : c(allocator), m_Compare(compare) {}

    iterator begin() { return c.begin(); }
    iterator end() { return c.end(); }
    const_iterator begin() const { return c.begin(); }
    const_iterator end() const { return c.end(); }
    reverse_iterator rbegin() { return c.rbegin(); }
    reverse_iterator rend() { return c.rend(); }
    const_reverse_iterator rbegin() const { return c.rbegin(); }
    const_reverse_iterator rend() const { return c.rend(); }

    size_t size() const { return c.size(); }
    bool empty() const { return c.empty(); }
    size_t capacity() const { return c.capacity(); }
    void reserve(size_t n) { c.reserve(n); }
    void clear() { c.clear(); }
    void swap(sorted_vector& other)
    {
        c.swap(other.c);
        std::swap(m_Compare, other.m_Compare);
    }
    const value_compare& value_comp() const { return m_Compare; }

    // Inserts value unless an equal one is present; returns its position and
    // whether it was inserted.
    std::pair<iterator, bool> insert_one(const T& value)
    {
        iterator i = lower_bound(value);
        if (i != c.end() && !m_Compare(value, *i))
            return std::make_pair(i, false);
        return std::make_pair(c.insert(i, value), true);
    }
    std::pair<iterator, bool> insert_one(T&& value)
    {
        iterator i = lower_bound(value);
        if (i != c.end() && !m_Compare(value, *i))
            return std::make_pair(i, false);
        return std::make_pair(c.insert(i, std::move(value)), true);
    }

    // The key may be of another type, as long as the comparison accepts it on
    // either side (vector_map compares pairs with keys).
    template <class K> iterator lower_bound(const K& key) { return std::lower_bound(c.begin(), c.end(), key, m_Compare); }
    template <class K> const_iterator lower_bound(const K& key) const { return std::lower_bound(c.begin(), c.end(), key, m_Compare); }
    template <class K> iterator upper_bound(const K& key) { return std::upper_bound(c.begin(), c.end(), key, m_Compare); }
    template <class K> const_iterator upper_bound(const K& key) const { return std::upper_bound(c.begin(), c.end(), key, m_Compare); }
    template <class K> iterator find(const K& key)
    {
        iterator i = lower_bound(key);
        return (i != c.end() && !m_Compare(key, *i)) ? i : c.end();
    }
    template <class K> const_iterator find(const K& key) const
    {
        const_iterator i = lower_bound(key);
        return (i != c.end() && !m_Compare(key, *i)) ? i : c.end();
    }
    template <class K> size_t count(const K& key) const { return find(key) != c.end() ? 1 : 0; }

    template <class K> size_t erase_one(const K& key)
    {
        iterator i = find(key);
        if (i == c.end())
            return 0;
        c.erase(i);
        return 1;
    }
    iterator erase(const_iterator position) { return c.erase(position); }
    iterator erase(const_iterator first, const_iterator last) { return c.erase(first, last); }

    // The underlying vector, for readers that fill it in stored (already
    // sorted) order; whoever writes through it keeps the order.
    container& get_vector() { return c; }
    const container& get_vector() const { return c; }

private:
    container c;
    Compare m_Compare;
};
