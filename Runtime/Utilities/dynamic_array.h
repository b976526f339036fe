// Growable array that carries its memory label and alignment.
//
// The top bit of the capacity marks storage the array does not own (a view
// into memory supplied from outside, see assign_external): such storage is
// never freed or resized by the array; growing copies the elements into a new
// owned block and leaves the outside memory as it was.
//
// Trivially copyable elements grow with realloc_internal; other element types
// are moved into a new block and destroyed in the old one. Sizes are checked
// before every allocation: a count whose byte size cannot be represented (a
// corrupt count read from a file, say) is refused with a logged error and the
// array is left unchanged.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>

#include "Runtime/Allocator/MemoryManager.h"

// Out of line so that the inlined fast paths stay small.
void DynamicArrayReportSizeOverflow(size_t count, size_t elementSize);
void DynamicArrayReportAllocationFailure(size_t count, size_t elementSize);

template <class T, size_t Align = alignof(T)> class dynamic_array
{
public:
    typedef T value_type;
    typedef T* pointer;
    typedef const T* const_pointer;
    typedef T& reference;
    typedef const T& const_reference;
    typedef T* iterator;
    typedef const T* const_iterator;
    typedef std::reverse_iterator<iterator> reverse_iterator;
    typedef std::reverse_iterator<const_iterator> const_reverse_iterator;
    typedef size_t size_type;
    typedef ptrdiff_t difference_type;

    static constexpr size_t kAlignment = Align > alignof(T) ? Align : alignof(T);
    static constexpr size_t kNotOwnedBit = size_t(1) << 63;
    // Largest element count whose byte size and capacity both fit.
    static constexpr size_t kMaxCount = (SIZE_MAX / sizeof(T)) < (kNotOwnedBit - 1) ? (SIZE_MAX / sizeof(T)) : (kNotOwnedBit - 1);

    // Constant-initialised when global, so static initialisers of other files
    // may use one before its own initialiser would have run.
    constexpr dynamic_array() noexcept : m_data(nullptr), m_label(kMemDynamicArrayId), m_size(0), m_capacity(0) {}
    constexpr explicit dynamic_array(MemLabelId label) noexcept : m_data(nullptr), m_label(label), m_size(0), m_capacity(0) {}
    explicit dynamic_array(size_t count, MemLabelId label = MemLabelId(kMemDynamicArrayId))
        : m_data(nullptr), m_label(label), m_size(0), m_capacity(0)
    {
        resize_initialized(count);
    }
    dynamic_array(size_t count, const T& value, MemLabelId label = MemLabelId(kMemDynamicArrayId))
        : m_data(nullptr), m_label(label), m_size(0), m_capacity(0)
    {
        resize_initialized(count, value);
    }
    dynamic_array(std::initializer_list<T> values, MemLabelId label = MemLabelId(kMemDynamicArrayId))
        : m_data(nullptr), m_label(label), m_size(0), m_capacity(0)
    {
        insert(end(), values.begin(), values.end());
    }
    template <std::forward_iterator It>
    dynamic_array(It first, It last, MemLabelId label = MemLabelId(kMemDynamicArrayId))
        : m_data(nullptr), m_label(label), m_size(0), m_capacity(0)
    {
        insert(end(), first, last);
    }

    dynamic_array(const dynamic_array& other) : m_data(nullptr), m_label(other.m_label), m_size(0), m_capacity(0)
    {
        insert(end(), other.begin(), other.end());
    }
    dynamic_array(dynamic_array&& other) noexcept
        : m_data(other.m_data), m_label(other.m_label), m_size(other.m_size), m_capacity(other.m_capacity)
    {
        other.m_data = nullptr;
        other.m_size = 0;
        other.m_capacity = 0;
    }

    ~dynamic_array() { clear_dealloc(); }

    // Copies the elements; the array keeps its own label.
    dynamic_array& operator=(const dynamic_array& other)
    {
        if (this != &other)
            assign(other.begin(), other.end());
        return *this;
    }
    // Takes the other array's storage together with the label it was allocated under.
    dynamic_array& operator=(dynamic_array&& other) noexcept
    {
        if (this != &other)
        {
            clear_dealloc();
            m_data = other.m_data;
            m_label = other.m_label;
            m_size = other.m_size;
            m_capacity = other.m_capacity;
            other.m_data = nullptr;
            other.m_size = 0;
            other.m_capacity = 0;
        }
        return *this;
    }
    dynamic_array& operator=(std::initializer_list<T> values)
    {
        assign(values.begin(), values.end());
        return *this;
    }

    // Element access.
    T& operator[](size_t index) { return m_data[index]; }
    const T& operator[](size_t index) const { return m_data[index]; }
    T& front() { return m_data[0]; }
    const T& front() const { return m_data[0]; }
    T& back() { return m_data[m_size - 1]; }
    const T& back() const { return m_data[m_size - 1]; }
    T* data() { return m_data; }
    const T* data() const { return m_data; }

    iterator begin() { return m_data; }
    iterator end() { return m_data + m_size; }
    const_iterator begin() const { return m_data; }
    const_iterator end() const { return m_data + m_size; }
    const_iterator cbegin() const { return m_data; }
    const_iterator cend() const { return m_data + m_size; }
    reverse_iterator rbegin() { return reverse_iterator(end()); }
    reverse_iterator rend() { return reverse_iterator(begin()); }
    const_reverse_iterator rbegin() const { return const_reverse_iterator(end()); }
    const_reverse_iterator rend() const { return const_reverse_iterator(begin()); }

    size_t size() const { return m_size; }
    size_t capacity() const { return m_capacity & ~kNotOwnedBit; }
    bool empty() const { return m_size == 0; }
    bool owns_data() const { return (m_capacity & kNotOwnedBit) == 0; }

    MemLabelId get_memory_label() const { return m_label; }
    // Owned storage moves to a block under the new label, so that it is always
    // freed under the label it was allocated with.
    void set_memory_label(MemLabelId label)
    {
        if (label == m_label)
            return;
        if (m_data != nullptr && owns_data())
            relocate(capacity(), label);
        else
            m_label = label;
    }

    void push_back(const T& value)
    {
        if (has_owned_room())
        {
            ::new (static_cast<void*>(m_data + m_size)) T(value);
            ++m_size;
            return;
        }
        grow_and_append(T(value)); // the value may live in the storage that moves
    }
    void push_back(T&& value)
    {
        if (has_owned_room())
        {
            ::new (static_cast<void*>(m_data + m_size)) T(std::move(value));
            ++m_size;
            return;
        }
        grow_and_append(T(std::move(value)));
    }
    template <class... Args> T& emplace_back(Args&&... args)
    {
        if (has_owned_room())
        {
            ::new (static_cast<void*>(m_data + m_size)) T(std::forward<Args>(args)...);
            return m_data[m_size++];
        }
        grow_and_append(T(std::forward<Args>(args)...));
        return m_data[m_size - 1];
    }
    void pop_back()
    {
        --m_size;
        m_data[m_size].~T();
    }

    // New elements of trivial types keep whatever the memory held; other types
    // are default-constructed so that they can be destroyed later.
    void resize_uninitialized(size_t newSize, bool doubleOnResize = false)
    {
        if (newSize > capacity() && !reserve_for_resize(newSize, doubleOnResize))
            return;
        if (newSize > m_size)
        {
            if constexpr (!(std::is_trivially_default_constructible_v<T> && std::is_trivially_destructible_v<T>))
            {
                std::uninitialized_default_construct(m_data + m_size, m_data + newSize);
            }
        }
        else
            destroy_range(newSize, m_size);
        m_size = newSize;
    }

    // For a caller that writes every new element at once (a block read): new
    // elements of trivially copyable types are left unconstructed, whatever
    // their default constructor does; other types as resize_uninitialized.
    void resize_for_overwrite(size_t newSize, bool doubleOnResize = false)
    {
        if constexpr (std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>)
        {
            if (newSize > capacity() && !reserve_for_resize(newSize, doubleOnResize))
                return;
            m_size = newSize;
        }
        else
            resize_uninitialized(newSize, doubleOnResize);
    }

    void resize_initialized(size_t newSize, const T& value = T(), bool doubleOnResize = false)
    {
        if (newSize > capacity())
        {
            T copy(value); // the value may live in the storage that moves
            if (!reserve_for_resize(newSize, doubleOnResize))
                return;
            construct_fill(m_size, newSize, copy);
        }
        else if (newSize > m_size)
            construct_fill(m_size, newSize, value);
        else
            destroy_range(newSize, m_size);
        m_size = newSize;
    }

    void reserve(size_t newCapacity)
    {
        if (newCapacity > capacity())
            relocate(newCapacity, m_label);
    }

    // Destroys the elements and keeps the storage.
    void clear()
    {
        destroy_range(0, m_size);
        m_size = 0;
    }
    // Destroys the elements and releases owned storage.
    void clear_dealloc()
    {
        destroy_range(0, m_size);
        if (m_data != nullptr && owns_data())
            free_alloc_internal(m_data, m_label);
        m_data = nullptr;
        m_size = 0;
        m_capacity = 0;
    }

    iterator insert(const_iterator position, const T& value)
    {
        size_t index = position - m_data;
        T copy(value);
        if (!open_gap(index, 1))
            return m_data + index;
        ::new (static_cast<void*>(m_data + index)) T(std::move(copy));
        return m_data + index;
    }
    iterator insert(const_iterator position, T&& value)
    {
        size_t index = position - m_data;
        T moved(std::move(value));
        if (!open_gap(index, 1))
            return m_data + index;
        ::new (static_cast<void*>(m_data + index)) T(std::move(moved));
        return m_data + index;
    }
    iterator insert(const_iterator position, size_t count, const T& value)
    {
        size_t index = position - m_data;
        if (count == 0)
            return m_data + index;
        T copy(value);
        if (!open_gap(index, count))
            return m_data + index;
        construct_fill(index, index + count, copy);
        return m_data + index;
    }
    template <std::forward_iterator It> iterator insert(const_iterator position, It first, It last)
    {
        size_t index = position - m_data;
        if constexpr (std::is_pointer_v<It>)
        {
            // A range taken from this array would move or shift under us.
            if (m_data != nullptr && first != last && overlaps(&*first))
            {
                dynamic_array copy(first, last, m_label);
                return insert(position, copy.cbegin(), copy.cend());
            }
        }
        size_t count = static_cast<size_t>(std::distance(first, last));
        if (count == 0 || !open_gap(index, count))
            return m_data + index;
        T* out = m_data + index;
        for (; first != last; ++first, ++out)
            ::new (static_cast<void*>(out)) T(*first);
        return m_data + index;
    }
    iterator insert(const_iterator position, std::initializer_list<T> values) { return insert(position, values.begin(), values.end()); }

    iterator erase(const_iterator position) { return erase(position, position + 1); }
    iterator erase(const_iterator first, const_iterator last)
    {
        size_t index = first - m_data;
        size_t count = last - first;
        if (count == 0)
            return m_data + index;
        if constexpr (std::is_trivially_copyable_v<T>)
            std::memmove(static_cast<void*>(m_data + index), m_data + index + count, (m_size - index - count) * sizeof(T));
        else
            std::move(m_data + index + count, m_data + m_size, m_data + index);
        destroy_range(m_size - count, m_size);
        m_size -= count;
        return m_data + index;
    }

    template <std::forward_iterator It> void assign(It first, It last)
    {
        if constexpr (std::is_pointer_v<It>)
        {
            if (m_data != nullptr && first != last && overlaps(&*first))
            {
                dynamic_array copy(first, last, m_label);
                swap_contents(copy);
                return;
            }
        }
        release_view();
        clear();
        insert(end(), first, last);
    }
    void assign(size_t count, const T& value)
    {
        T copy(value);
        release_view();
        clear();
        resize_initialized(count, copy);
    }
    void assign(std::initializer_list<T> values) { assign(values.begin(), values.end()); }

    // Makes the array a view of [begin, end) without taking ownership: the
    // memory is never freed by the array, and growing copies out of it.
    void assign_external(T* begin, T* end)
    {
        static_assert(std::is_trivially_destructible_v<T>, "external storage holds elements the array does not destroy");
        clear_dealloc();
        size_t count = static_cast<size_t>(end - begin);
        m_data = begin;
        m_size = count;
        m_capacity = count | kNotOwnedBit;
    }

    void swap(dynamic_array& other) noexcept
    {
        std::swap(m_data, other.m_data);
        std::swap(m_label, other.m_label);
        std::swap(m_size, other.m_size);
        std::swap(m_capacity, other.m_capacity);
    }

    friend bool operator==(const dynamic_array& a, const dynamic_array& b)
    {
        return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin());
    }

private:
    static constexpr int kAllocAlign = static_cast<int>(kAlignment);

    bool overlaps(const T* p) const { return std::less_equal<const T*>()(m_data, p) && std::less<const T*>()(p, m_data + capacity()); }

    void destroy_range(size_t from, size_t to)
    {
        if constexpr (!std::is_trivially_destructible_v<T>)
        {
            std::destroy(m_data + from, m_data + to);
        }
    }

    void construct_fill(size_t from, size_t to, const T& value) { std::uninitialized_fill(m_data + from, m_data + to, value); }

    // Drops a view of outside memory (its elements are trivially destructible).
    void release_view()
    {
        if (!owns_data())
        {
            m_data = nullptr;
            m_size = 0;
            m_capacity = 0;
        }
    }

    void swap_contents(dynamic_array& other)
    {
        // Keep this array's label: the copy was made under it.
        swap(other);
    }

    bool reserve_for_resize(size_t newSize, bool doubleOnResize)
    {
        size_t newCapacity = newSize;
        size_t doubled = capacity() * 2;
        if (doubleOnResize && doubled > newSize && doubled <= kMaxCount)
            newCapacity = doubled;
        return relocate(newCapacity, m_label);
    }

    // Room for one more element in owned storage. The not-owned flag is the
    // capacity's sign bit, so one signed comparison tests both and the appends'
    // fast path costs a single compare; outside storage always takes the slow
    // path (grow_and_append), which still appends in place while it has room.
    bool has_owned_room() const { return (int64_t)m_size < (int64_t)m_capacity; }

    // Growth by one element: 0 -> 1 -> 2 -> 4 ... The array's fields go to the
    // out-of-line part by value and come back in its result, so that an array
    // living in a caller's registers stays there: only growth leaves the loop.
    void grow_and_append(T&& value)
    {
        if (m_size >= capacity())
        {
            const GrownStorage grown = grow_storage(m_data, m_size, m_capacity, m_label);
            if (grown.data == nullptr)
                return;
            m_data = grown.data;
            m_capacity = grown.capacity;
        }
        ::new (static_cast<void*>(m_data + m_size)) T(std::move(value));
        ++m_size;
    }

    struct GrownStorage
    {
        T* data; // null when the storage could not grow (reported)
        size_t capacity;
    };

    __attribute__((noinline)) static GrownStorage grow_storage(T* data, size_t size, size_t capacityField, MemLabelId label)
    {
        const size_t current = capacityField & ~kNotOwnedBit;
        size_t newCapacity = current == 0 ? 1 : current * 2;
        if (newCapacity > kMaxCount || newCapacity <= current)
            newCapacity = size + 1;
        return {relocate_storage(data, size, (capacityField & kNotOwnedBit) == 0, label, newCapacity, label), newCapacity};
    }

    // Makes room for count elements at index, growing as push_back does.
    bool open_gap(size_t index, size_t count)
    {
        if (count > kMaxCount - m_size)
        {
            DynamicArrayReportSizeOverflow(m_size + count < m_size ? SIZE_MAX : m_size + count, sizeof(T));
            return false;
        }
        size_t required = m_size + count;
        if (required > capacity())
        {
            size_t doubled = capacity() * 2;
            size_t newCapacity = (doubled > required && doubled <= kMaxCount) ? doubled : required;
            if (!relocate(newCapacity, m_label))
                return false;
        }
        if constexpr (std::is_trivially_copyable_v<T>)
            std::memmove(static_cast<void*>(m_data + index + count), m_data + index, (m_size - index) * sizeof(T));
        else
        {
            for (size_t i = m_size; i-- > index;)
            {
                ::new (static_cast<void*>(m_data + i + count)) T(std::move(m_data[i]));
                m_data[i].~T();
            }
        }
        m_size = required;
        return true;
    }

    // Moves the storage to a block of newCapacity elements (>= size) under label.
    bool relocate(size_t newCapacity, MemLabelId label)
    {
        T* newData = relocate_storage(m_data, m_size, owns_data(), m_label, newCapacity, label);
        if (newData == nullptr)
            return false;
        m_data = newData;
        m_label = label;
        m_capacity = newCapacity;
        return true;
    }

    // The block of newCapacity elements (>= size) under newLabel that now holds
    // the size elements of data (allocated under label when owned; outside
    // memory is copied and left as it was); null, reported, when it cannot be had.
    static T* relocate_storage(T* data, size_t size, bool owned, MemLabelId label, size_t newCapacity, MemLabelId newLabel)
    {
        if (newCapacity > kMaxCount)
        {
            DynamicArrayReportSizeOverflow(newCapacity, sizeof(T));
            return nullptr;
        }
        size_t bytes = newCapacity * sizeof(T);
        T* newData;
        if constexpr (std::is_trivially_copyable_v<T>)
        {
            if (owned && data != nullptr && newLabel == label)
            {
                newData = static_cast<T*>(realloc_internal(data, bytes, kAllocAlign, label, kAllocateOptionNone, __FILE__, __LINE__));
                if (newData == nullptr)
                    DynamicArrayReportAllocationFailure(newCapacity, sizeof(T));
                return newData;
            }
        }
        newData = static_cast<T*>(malloc_internal(bytes, kAllocAlign, newLabel, kAllocateOptionNone, __FILE__, __LINE__));
        if (newData == nullptr)
        {
            DynamicArrayReportAllocationFailure(newCapacity, sizeof(T));
            return nullptr;
        }
        if constexpr (std::is_trivially_copyable_v<T>)
        {
            if (size != 0)
                std::memcpy(static_cast<void*>(newData), data, size * sizeof(T));
        }
        else
        {
            for (size_t i = 0; i < size; ++i)
            {
                if (owned)
                {
                    ::new (static_cast<void*>(newData + i)) T(std::move(data[i]));
                    data[i].~T();
                }
                else
                    ::new (static_cast<void*>(newData + i)) T(data[i]); // outside memory stays as it was
            }
        }
        if (owned && data != nullptr)
            free_alloc_internal(data, label);
        return newData;
    }

    T* m_data;
    MemLabelId m_label;
    size_t m_size;
    size_t m_capacity;
};

template <class T, size_t Align> inline void swap(dynamic_array<T, Align>& a, dynamic_array<T, Align>& b) noexcept
{
    a.swap(b);
}
