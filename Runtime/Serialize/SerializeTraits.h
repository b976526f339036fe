// How each C++ type is transferred: its type name in type trees, whether it
// is a basic value, whether a sequence of it may be copied as one block, and
// the routine that hands it to a visitor.
//
// Class types provide a member template `Transfer(TransferFunction&)` and a
// static `GetTypeString()`; they may also declare
//     static constexpr bool AllowTransferOptimization()  // plain 4-byte fields, no padding
//     static constexpr bool MightContainPPtr()
#pragma once

#include <algorithm>
#include <cstddef>
#include <map>
#include <set>
#include <string>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

#include "Runtime/Utilities/SerializationMetaFlags.h"
#include "Runtime/Utilities/dynamic_array.h"
#include "Runtime/Utilities/vector_map.h"

template <class T, class Enable = void> struct SerializeTraits
{
    typedef T value_type;
    static const char* GetTypeString(const void*) { return T::GetTypeString(); }
    static constexpr bool IsBasicType() { return false; }
    static constexpr bool AllowTransferOptimization()
    {
        if constexpr (requires { T::AllowTransferOptimization(); })
            return T::AllowTransferOptimization();
        else
            return false;
    }
    static constexpr bool MightContainPPtr()
    {
        if constexpr (requires { T::MightContainPPtr(); })
            return T::MightContainPPtr();
        else
            return true;
    }
    // A lower bound of the bytes one value takes in a stream (0: unknown); a
    // record may state its own.
    static constexpr size_t MinimumStreamedSize()
    {
        if constexpr (requires { T::MinimumStreamedSize(); })
            return T::MinimumStreamedSize();
        else
            return AllowTransferOptimization() ? sizeof(T) : 0;
    }
    template <class TransferFunction> static void Transfer(value_type& data, TransferFunction& transfer) { data.Transfer(transfer); }
};

#define ORVIK_BASIC_SERIALIZE_TRAITS(TYPE, NAME)                                                                                           \
    template <> struct SerializeTraits<TYPE>                                                                                               \
    {                                                                                                                                      \
        typedef TYPE value_type;                                                                                                           \
        static const char* GetTypeString(const void*) { return NAME; }                                                                     \
        static constexpr bool IsBasicType() { return true; }                                                                               \
        static constexpr bool AllowTransferOptimization() { return true; }                                                                 \
        static constexpr bool MightContainPPtr() { return false; }                                                                         \
        static constexpr size_t MinimumStreamedSize() { return sizeof(TYPE); }                                                             \
        template <class TransferFunction> static void Transfer(value_type& data, TransferFunction& transfer)                               \
        {                                                                                                                                  \
            transfer.TransferBasicData(data);                                                                                              \
        }                                                                                                                                  \
    };

ORVIK_BASIC_SERIALIZE_TRAITS(bool, "bool")
ORVIK_BASIC_SERIALIZE_TRAITS(char, "char")
ORVIK_BASIC_SERIALIZE_TRAITS(signed char, "SInt8")
ORVIK_BASIC_SERIALIZE_TRAITS(unsigned char, "UInt8")
ORVIK_BASIC_SERIALIZE_TRAITS(short, "SInt16")
ORVIK_BASIC_SERIALIZE_TRAITS(unsigned short, "UInt16")
ORVIK_BASIC_SERIALIZE_TRAITS(int, "int")
ORVIK_BASIC_SERIALIZE_TRAITS(unsigned int, "unsigned int")
ORVIK_BASIC_SERIALIZE_TRAITS(long, "SInt64")
ORVIK_BASIC_SERIALIZE_TRAITS(unsigned long, "UInt64")
ORVIK_BASIC_SERIALIZE_TRAITS(long long, "SInt64")
ORVIK_BASIC_SERIALIZE_TRAITS(unsigned long long, "UInt64")
ORVIK_BASIC_SERIALIZE_TRAITS(float, "float")
ORVIK_BASIC_SERIALIZE_TRAITS(double, "double")
#undef ORVIK_BASIC_SERIALIZE_TRAITS

static_assert(sizeof(long) == 8, "SInt64 is long on this platform");

// Containers. Every container type below is handled by the visitors'
// TransferSTLStyleArray / TransferSTLStyleMap through SerializeContainer.
template <class Container> struct SerializeContainerTraitsBase
{
    typedef Container value_type;
    typedef typename Container::value_type element_type;
    static constexpr bool IsBasicType() { return false; }
    static constexpr bool AllowTransferOptimization() { return false; }
    static constexpr bool MightContainPPtr() { return SerializeTraits<std::remove_const_t<element_type>>::MightContainPPtr(); }
    static constexpr size_t MinimumStreamedSize() { return 4; }
};

template <class T, class Allocator>
struct SerializeTraits<std::vector<T, Allocator>, std::enable_if_t<!std::is_same_v<T, bool>>>
    : SerializeContainerTraitsBase<std::vector<T, Allocator>>
{
    static const char* GetTypeString(const void*) { return "vector"; }
    template <class TransferFunction> static void Transfer(std::vector<T, Allocator>& data, TransferFunction& transfer)
    {
        transfer.TransferSTLStyleArray(data, kNoTransferFlags);
    }
};

template <class T, size_t Align> struct SerializeTraits<dynamic_array<T, Align>> : SerializeContainerTraitsBase<dynamic_array<T, Align>>
{
    static const char* GetTypeString(const void*) { return "vector"; }
    template <class TransferFunction> static void Transfer(dynamic_array<T, Align>& data, TransferFunction& transfer)
    {
        transfer.TransferSTLStyleArray(data, kNoTransferFlags);
    }
};

// Fixed-size arrays (T field[N]): a count and the elements, under the type
// name "staticvector". Writers store all N elements; a reader accepts at most
// N (SerializeContainer::MaxSize) and leaves the elements past a shorter count
// as they were.
template <class T, size_t N> class StaticArrayView
{
public:
    typedef T value_type;
    explicit StaticArrayView(T (&data)[N]) : m_Data(data), m_Size(N) {}
    T* data() { return m_Data; }
    T* begin() { return m_Data; }
    T* end() { return m_Data + m_Size; }
    T& operator[](size_t i) { return m_Data[i]; }
    size_t size() const { return m_Size; }
    void resize(size_t size) { m_Size = size < N ? size : N; }
    static constexpr size_t max_size() { return N; }

private:
    T* m_Data;
    size_t m_Size;
};

template <class T, size_t N> struct SerializeTraits<T[N]> : SerializeContainerTraitsBase<StaticArrayView<T, N>>
{
    static const char* GetTypeString(const void*) { return "staticvector"; }
    template <class TransferFunction> static void Transfer(T (&data)[N], TransferFunction& transfer)
    {
        StaticArrayView<T, N> view(data);
        transfer.TransferSTLStyleArray(view, kNoTransferFlags);
    }
};

// Strings: an "Array" of "char" (hidden in the editor), then padding.
template <class Traits, class Allocator>
struct SerializeTraits<std::basic_string<char, Traits, Allocator>>
    : SerializeContainerTraitsBase<std::basic_string<char, Traits, Allocator>>
{
    static const char* GetTypeString(const void*) { return "string"; }
    static constexpr bool MightContainPPtr() { return false; }
    template <class TransferFunction> static void Transfer(std::basic_string<char, Traits, Allocator>& data, TransferFunction& transfer)
    {
        transfer.TransferSTLStyleArray(data, kHideInEditorMask);
        transfer.Align();
    }
};

template <class Key, class Compare, class Allocator>
struct SerializeTraits<std::set<Key, Compare, Allocator>> : SerializeContainerTraitsBase<std::set<Key, Compare, Allocator>>
{
    static const char* GetTypeString(const void*) { return "set"; }
    template <class TransferFunction> static void Transfer(std::set<Key, Compare, Allocator>& data, TransferFunction& transfer)
    {
        transfer.TransferSTLStyleMap(data, kNoTransferFlags);
    }
};

template <class Key, class T, class Compare, class Allocator>
struct SerializeTraits<std::map<Key, T, Compare, Allocator>> : SerializeContainerTraitsBase<std::map<Key, T, Compare, Allocator>>
{
    static const char* GetTypeString(const void*) { return "map"; }
    template <class TransferFunction> static void Transfer(std::map<Key, T, Compare, Allocator>& data, TransferFunction& transfer)
    {
        transfer.TransferSTLStyleMap(data, kNoTransferFlags);
    }
};

template <class Key, class T, class Compare, class Allocator>
struct SerializeTraits<std::multimap<Key, T, Compare, Allocator>> : SerializeContainerTraitsBase<std::multimap<Key, T, Compare, Allocator>>
{
    static const char* GetTypeString(const void*) { return "map"; }
    template <class TransferFunction> static void Transfer(std::multimap<Key, T, Compare, Allocator>& data, TransferFunction& transfer)
    {
        transfer.TransferSTLStyleMap(data, kNoTransferFlags);
    }
};

template <class Key, class T, class Compare, class Allocator>
struct SerializeTraits<vector_map<Key, T, Compare, Allocator>> : SerializeContainerTraitsBase<vector_map<Key, T, Compare, Allocator>>
{
    static const char* GetTypeString(const void*) { return "map"; }
    template <class TransferFunction> static void Transfer(vector_map<Key, T, Compare, Allocator>& data, TransferFunction& transfer)
    {
        transfer.TransferSTLStyleMap(data, kNoTransferFlags);
    }
};

// Pairs, including the entries of maps whose key is const.
template <class First, class Second> struct SerializeTraits<std::pair<First, Second>>
{
    typedef std::pair<First, Second> value_type;
    static const char* GetTypeString(const void*) { return "pair"; }
    static constexpr bool IsBasicType() { return false; }
    static constexpr bool AllowTransferOptimization() { return false; }
    static constexpr bool MightContainPPtr()
    {
        return SerializeTraits<std::remove_const_t<First>>::MightContainPPtr() ||
               SerializeTraits<std::remove_const_t<Second>>::MightContainPPtr();
    }
    static constexpr size_t MinimumStreamedSize()
    {
        return SerializeTraits<std::remove_const_t<First>>::MinimumStreamedSize() +
               SerializeTraits<std::remove_const_t<Second>>::MinimumStreamedSize();
    }
    template <class TransferFunction> static void Transfer(value_type& data, TransferFunction& transfer)
    {
        transfer.Transfer(const_cast<std::remove_const_t<First>&>(data.first), "first");
        transfer.Transfer(data.second, "second");
    }
};

// Container helpers the visitors share.
// Resizes a vector read from data to exactly `size` elements of capacity:
// the kept elements move over, new ones are default-constructed.
template <class Vector> void resize_trimmed(Vector& v, size_t size)
{
    if (v.size() == size && v.capacity() == size)
        return;
    Vector trimmed(v.get_allocator());
    trimmed.reserve(size);
    const size_t kept = std::min(size, v.size());
    for (size_t i = 0; i < kept; ++i)
        trimmed.push_back(std::move(v[i]));
    trimmed.resize(size);
    v.swap(trimmed);
}

namespace SerializeContainer
{
template <class C> struct IsStdVector : std::false_type
{
};
template <class T, class A> struct IsStdVector<std::vector<T, A>> : std::true_type
{
};

template <class C> struct IsDynamicArray : std::false_type
{
};
template <class T, size_t A> struct IsDynamicArray<dynamic_array<T, A>> : std::true_type
{
};

// Element storage is one block that can be read or written at once.
template <class C> constexpr bool IsContiguous()
{
    typedef typename C::value_type E;
    if constexpr (IsDynamicArray<C>::value)
        return true;
    else if constexpr (requires(C & c) {
                           c.data();
                           c.resize(size_t(0));
                       })
        return !std::is_same_v<E, bool> &&
               std::is_same_v<std::remove_const_t<std::remove_pointer_t<decltype(std::declval<C&>().data())>>, E>;
    else
        return false;
}

// Sequences whose elements can be copied as raw bytes (not bools: a stored
// byte other than 0 or 1 is no bool).
template <class C> constexpr bool IsBlockCopyable()
{
    typedef typename C::value_type E;
    return IsContiguous<C>() && SerializeTraits<E>::AllowTransferOptimization() && std::is_trivially_copyable_v<E> &&
           !std::is_same_v<E, bool>;
}

// The entry type a map or set is filled from.
template <class C, class = void> struct NonConstValue
{
    typedef std::remove_const_t<typename C::value_type> type;
};
template <class C> struct NonConstValue<C, std::void_t<typename C::mapped_type>>
{
    typedef std::pair<std::remove_const_t<typename C::key_type>, typename C::mapped_type> type;
};

// The most elements a sequence can hold: N for a fixed-size array.
template <class C> constexpr size_t MaxSize()
{
    if constexpr (requires { C::max_size(); })
        return C::max_size();
    else
        return SIZE_MAX;
}

// Resizes a sequence; a dynamic_array without storage takes `label` first.
// New trivially copyable elements are left for the caller to fill.
template <class C> void Resize(C& c, size_t size, MemLabelId label, bool willOverwrite)
{
    if constexpr (IsDynamicArray<C>::value)
    {
        if (c.data() == nullptr && c.capacity() == 0)
            c.set_memory_label(label);
        if (willOverwrite)
        {
            c.resize_for_overwrite(size, true);
        }
        else
        {
            // Each new element default-constructed in place (a copy of one
            // would copy the undefined members some element types leave).
            const size_t previous = c.size();
            c.resize_uninitialized(size, true);
            for (size_t i = previous; i < size; ++i)
                new (&c[i]) typename C::value_type();
        }
    }
    else
    {
        (void)label;
        (void)willOverwrite;
        if constexpr (IsStdVector<C>::value)
            resize_trimmed(c, size);
        else
            c.resize(size);
    }
}
} // namespace SerializeContainer
