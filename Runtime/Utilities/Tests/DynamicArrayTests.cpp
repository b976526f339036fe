/*
 * Exercises dynamic_array through growth, resizing, views of outside storage, insertion, erasure,
 * memory labels and impossible sizes. Arrays of int show contents and capacity, while Tracked
 * elements show whether constructors and destructors balance. Tracked::live is shared by the
 * tests, so each one that uses it must bring it back to 0 by its end. Refused sizes are recognised
 * by an unchanged array together with one captured error.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/dynamic_array.h"
#include "Testing/LogCapture.h"

namespace
{
// Element that owns heap memory and counts its live instances, so that a
// missed destructor shows as a count (and a leak under AddressSanitizer) and a
// double destruction or a use of a moved-from slot shows as a sanitizer error.
struct Tracked
{
    // Raised by the constructors and lowered by the destructor. Assignment leaves it alone, since
    // no object appears or goes away.
    static int live;
    std::string text;

    explicit Tracked(int v = 0) : text("value number " + std::to_string(v) + " kept long enough to live on the heap") { ++live; }
    Tracked(const Tracked& o) : text(o.text) { ++live; }
    // The moved-from object still counts as live until its own destructor runs.
    Tracked(Tracked&& o) noexcept : text(std::move(o.text)) { ++live; }
    Tracked& operator=(const Tracked&) = default;
    Tracked& operator=(Tracked&&) noexcept = default;
    ~Tracked() { --live; }

    // "value number " is 13 characters long, so the rest starts with the digits, and stoi stops at
    // the space after them. A shorter text, such as an emptied one, makes substr throw.
    int Value() const { return std::stoi(text.substr(13)); }
};
int Tracked::live = 0;

template <class Array> std::vector<int> Values(const Array& a)
{
    std::vector<int> out;
    for (const auto& e : a)
        out.push_back(e.Value());
    return out;
}

// Its 24 bytes are not a power of two, which gives the size checks a different way to wrap.
struct Pod24
{
    uint64_t a, b, c;
};
} // namespace

TEST(DynamicArray, PushBackGrowsCapacityByDoublingFromOne)
{
    dynamic_array<int> a;
    EXPECT_EQ(a.capacity(), 0u);
    std::vector<size_t> capacities;
    for (int i = 0; i < 9; ++i)
    {
        a.push_back(i * 10);
        capacities.push_back(a.capacity());
    }
    // A push doubles the capacity when the array is full: the fifth finds 4 slots taken and makes
    // 8, the ninth finds 8 and makes 16.
    EXPECT_EQ(capacities, (std::vector<size_t>{1, 2, 4, 4, 8, 8, 8, 8, 16}));
    ASSERT_EQ(a.size(), 9u);
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(a[i], i * 10);
}

TEST(DynamicArray, GrowingOutOfExternalStorageCopiesAndLeavesItUntouched)
{
    int outside[4] = {1, 2, 3, 4};
    dynamic_array<int> a;
    // The view starts full, with size and capacity both 4, so the next append has to grow.
    a.assign_external(outside, outside + 4);
    EXPECT_FALSE(a.owns_data());
    EXPECT_EQ(a.data(), outside);
    EXPECT_EQ(a.capacity(), 4u);

    a.push_back(5);
    EXPECT_TRUE(a.owns_data());
    EXPECT_NE(a.data(), outside);
    EXPECT_EQ(a.capacity(), 8u);
    EXPECT_EQ(std::vector<int>(a.begin(), a.end()), (std::vector<int>{1, 2, 3, 4, 5}));
    // Writing to the array's new storage must not show in the outside array.
    a[0] = 100;
    EXPECT_EQ(std::vector<int>(outside, outside + 4), (std::vector<int>{1, 2, 3, 4}));

    // The same for the other ways of growing; a view is never freed (the
    // sanitizer build would report freeing the stack array).
    dynamic_array<int> b;
    b.assign_external(outside, outside + 4);
    b.resize_initialized(6, 7);
    EXPECT_TRUE(b.owns_data());
    EXPECT_EQ(std::vector<int>(b.begin(), b.end()), (std::vector<int>{1, 2, 3, 4, 7, 7}));

    dynamic_array<int> c;
    c.assign_external(outside, outside + 4);
    c.insert(c.begin(), 0);
    EXPECT_EQ(std::vector<int>(c.begin(), c.end()), (std::vector<int>{0, 1, 2, 3, 4}));

    dynamic_array<int> d;
    d.assign_external(outside, outside + 4);
    int other[2] = {8, 9};
    // Move assignment has to let go of the view without freeing it or writing to it; the assign
    // after it then works on the array's new contents.
    d = dynamic_array<int>(other, other + 2);
    d.assign(other, other + 2);
    EXPECT_EQ(std::vector<int>(d.begin(), d.end()), (std::vector<int>{8, 9}));
    EXPECT_EQ(std::vector<int>(outside, outside + 4), (std::vector<int>{1, 2, 3, 4}));

    // While the outside storage has room, appends go into it; growth only when full.
    dynamic_array<int> e;
    e.assign_external(outside, outside + 4);
    // Shrinking to 2 keeps the capacity of 4, which leaves outside[2] and outside[3] free for the
    // two appends.
    e.resize_uninitialized(2);
    e.push_back(30);
    e.emplace_back(40);
    EXPECT_FALSE(e.owns_data());
    EXPECT_EQ(e.data(), outside);
    EXPECT_EQ(std::vector<int>(outside, outside + 4), (std::vector<int>{1, 2, 30, 40}));
    e.push_back(50);
    EXPECT_TRUE(e.owns_data());
    EXPECT_EQ(e.capacity(), 8u);
    EXPECT_EQ(std::vector<int>(e.begin(), e.end()), (std::vector<int>{1, 2, 30, 40, 50}));
}

TEST(DynamicArray, ResizeInitializedDoublesOnlyWhenAsked)
{
    struct Case
    {
        bool doubleOnResize;
        size_t expectedCapacity;
    };
    // Going from a capacity of 8 to 10 elements gives 16 with doubling and exactly 10 without.
    for (Case c : {Case{true, 16}, Case{false, 10}})
    {
        SCOPED_TRACE(c.doubleOnResize);
        dynamic_array<float, 4> a;
        a.reserve(8);
        for (int i = 0; i < 8; ++i)
            a.push_back(float(i));
        ASSERT_EQ(a.capacity(), 8u);

        a.resize_initialized(10, 1.0f, c.doubleOnResize);
        EXPECT_EQ(a.capacity(), c.expectedCapacity);
        ASSERT_EQ(a.size(), 10u);
        for (int i = 0; i < 8; ++i)
            EXPECT_EQ(a[i], float(i));
        EXPECT_EQ(a[8], 1.0f);
        EXPECT_EQ(a[9], 1.0f);

        // Doubling that would not reach the request gives exactly the request.
        a.resize_initialized(100, 2.0f, c.doubleOnResize);
        // Twice 16 is 32 and twice 10 is 20, both short of 100.
        EXPECT_EQ(a.capacity(), 100u);

        a.resize_initialized(3, 5.0f);
        EXPECT_EQ(a.size(), 3u);
        EXPECT_EQ(a.capacity(), 100u);
        // This is still float(2) from the first loop; the 5.0f passed to a shrinking call is not
        // used.
        EXPECT_EQ(a[2], 2.0f);
    }
}

// A trivially copyable element whose default constructor leaves a mark.
struct MarkedKey
{
    // Counts default constructions and nothing else; copies made while the storage grows do not
    // show here.
    static int made;
    MarkedKey() : value(7.0f) { ++made; }
    float value;
};
int MarkedKey::made = 0;

TEST(DynamicArray, ResizeForOverwriteConstructsOnlyWhatIsNotTriviallyCopyable)
{
    MarkedKey::made = 0;
    dynamic_array<MarkedKey> keys;
    keys.resize_uninitialized(2);
    // Despite its name, resize_uninitialized runs a default constructor that does something.
    EXPECT_EQ(MarkedKey::made, 2);
    keys.resize_for_overwrite(60);
    // The 58 added elements were not constructed, so they must be written before they are read.
    EXPECT_EQ(MarkedKey::made, 2);
    EXPECT_EQ(keys.size(), 60u);
    EXPECT_EQ(keys.capacity(), 60u);
    EXPECT_EQ(keys[1].value, 7.0f);
    keys.resize_for_overwrite(3);
    EXPECT_EQ(keys.size(), 3u);

    Tracked::live = 0;
    {
        dynamic_array<Tracked> tracked;
        tracked.resize_for_overwrite(5);
        // Tracked owns a string and is not trivially copyable, so even this resize has to
        // construct the elements.
        EXPECT_EQ(Tracked::live, 5);
        tracked.resize_for_overwrite(1);
        EXPECT_EQ(Tracked::live, 1);
    }
    EXPECT_EQ(Tracked::live, 0);
}

TEST(DynamicArray, ValuesFromTheArrayItselfSurviveGrowth)
{
    dynamic_array<int> a;
    a.push_back(42);
    for (int i = 0; i < 6; ++i)
        a.push_back(a[0]); // grows at 1, 2 and 4 elements: the reference moves
    EXPECT_EQ(std::vector<int>(a.begin(), a.end()), std::vector<int>(7, 42));

    dynamic_array<Tracked> t;
    t.emplace_back(1);
    // The argument refers to a slot of the old block, so its value must be secured before that
    // block is released.
    t.push_back(t.back());
    t.insert(t.begin(), t.back());
    t.resize_initialized(5, t[0]);
    // The source range is the whole array, so 5 elements become 10 although the insertion shifts
    // or moves the source.
    t.insert(t.begin() + 1, t.begin(), t.end());
    EXPECT_EQ(Values(t), (std::vector<int>{1, 1, 1, 1, 1, 1, 1, 1, 1, 1}));
    t.clear_dealloc();
    EXPECT_EQ(Tracked::live, 0);
}

TEST(DynamicArray, NonTrivialElementsAreConstructedAndDestroyedExactlyOnce)
{
    Tracked::live = 0;
    {
        dynamic_array<Tracked> a;
        for (int i = 0; i < 10; ++i)
            a.emplace_back(i); // several growths: elements are moved, old slots destroyed
        EXPECT_EQ(Tracked::live, 10);
        EXPECT_EQ(Values(a), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));

        // Removes 2, 3 and 4. Then 50 goes in at index 1, two 60s are added at the end and one is
        // popped, which leaves 9 elements.
        a.erase(a.begin() + 2, a.begin() + 5);
        a.insert(a.begin() + 1, Tracked(50));
        a.insert(a.end(), 2, Tracked(60));
        a.pop_back();
        EXPECT_EQ(Values(a), (std::vector<int>{0, 50, 1, 5, 6, 7, 8, 9, 60}));
        EXPECT_EQ(Tracked::live, 9);

        a.resize_initialized(12, Tracked(70));
        a.resize_uninitialized(13); // default-constructed for such types
        EXPECT_EQ(Tracked::live, 13);
        EXPECT_EQ(a[12].Value(), 0);
        // Shrinking destroys 9 of the 13 elements and keeps {0, 50, 1, 5}.
        a.resize_uninitialized(4);
        EXPECT_EQ(Tracked::live, 4);

        dynamic_array<Tracked> copy(a);
        // Four elements in each of the two arrays.
        EXPECT_EQ(Tracked::live, 8);
        dynamic_array<Tracked> moved(std::move(copy));
        // Moving an array hands over its storage, so the count stays at 8.
        EXPECT_EQ(Tracked::live, 8);
        EXPECT_TRUE(copy.empty());
        moved = a;
        moved.assign(a.begin() + 1, a.end());
        EXPECT_EQ(Values(moved), (std::vector<int>{50, 1, 5}));
        // Four in a and three in moved; the elements that assign replaced have been destroyed.
        EXPECT_EQ(Tracked::live, 7);
        a.swap(moved);
        EXPECT_EQ(Values(a), (std::vector<int>{50, 1, 5}));
        // Changing the label must keep the elements and their values.
        a.set_memory_label(kMemTempOverflow);
        EXPECT_EQ(a.get_memory_label(), kMemTempOverflow);
        EXPECT_EQ(Values(a), (std::vector<int>{50, 1, 5}));
        a.clear();
        // After the swap, a held three elements and moved holds four, so clearing a leaves 4.
        EXPECT_EQ(Tracked::live, 4);
    }
    EXPECT_EQ(Tracked::live, 0);
}

TEST(DynamicArray, CopyAndMoveFollowTheirLabels)
{
    dynamic_array<int> a(kMemTexture);
    a.push_back(1);
    // A copy-constructed array takes the label of its source, unlike the copy assignment below.
    dynamic_array<int> copy(a);
    EXPECT_EQ(copy.get_memory_label(), kMemTexture);
    dynamic_array<int> assigned(kMemFile);
    assigned = a;
    EXPECT_EQ(assigned.get_memory_label(), kMemFile); // storage was allocated under its own label
    dynamic_array<int> moved(kMemFile);
    moved = std::move(a);
    EXPECT_EQ(moved.get_memory_label(), kMemTexture); // the storage came with its label
    EXPECT_EQ(moved.size(), 1u);
}

TEST(DynamicArray, SizesThatDoNotFitAreRefusedAndLeaveTheArrayAsItWas)
{
    struct Case
    {
        const char* name;
        bool (*run)();
    };
    // Each case starts from {1, 2, 3} and tries a size whose byte count wraps
    // (or collides with the ownership bit for bytes).
    static const Case cases[] = {
        {"resize_uninitialized int",
         []
         {
             dynamic_array<int> a{1, 2, 3};
             // With a 64-bit size_t this is 2^62 + 1 elements, whose byte count wraps to 4;
             // unchecked, a tiny block would pass for a huge one.
             a.resize_uninitialized(SIZE_MAX / sizeof(int) + 2);
             return a.size() == 3 && a.capacity() == 3 && a[2] == 3;
         }},
        {"resize_initialized struct",
         []
         {
             dynamic_array<Pod24> a{{1, 1, 1}, {2, 2, 2}, {3, 3, 3}};
             // One element more than fits: the byte count wraps to 8, less than a single Pod24.
             a.resize_initialized(SIZE_MAX / 24 + 1, Pod24{});
             return a.size() == 3 && a.capacity() == 3 && a[2].c == 3;
         }},
        {"reserve int",
         []
         {
             dynamic_array<int> a{1, 2, 3};
             a.reserve(SIZE_MAX);
             return a.size() == 3 && a.capacity() == 3;
         }},
        {"insert count",
         []
         {
             dynamic_array<int> a{1, 2, 3};
             // Here the element count itself wraps: 3 + (2^64 - 2) comes out as 1.
             a.insert(a.begin(), SIZE_MAX - 1, 9);
             return a.size() == 3 && a[0] == 1;
         }},
        {"resize bytes to top bit",
         []
         {
             dynamic_array<char> a{1, 2, 3};
             // For one-byte elements nothing wraps, so the top bit needs a check of its own.
             a.resize_uninitialized(size_t(1) << 63);
             return a.size() == 3 && a.capacity() == 3 && a.owns_data();
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A new capture for each case keeps the error counts apart.
        LogCapture capture;
        EXPECT_TRUE(c.run());
        ASSERT_EQ(capture.Errors().size(), 1u);
        EXPECT_NE(capture.Errors()[0].find("dynamic_array"), std::string::npos);
    }
}

TEST(DynamicArray, EraseAndInsertKeepOrder)
{
    dynamic_array<int> a{0, 1, 2, 3, 4, 5};
    // erase returns the position of the element that followed the removed one.
    EXPECT_EQ(*a.erase(a.begin() + 1), 2);
    int* afterErase = a.erase(a.begin() + 3, a.end());
    EXPECT_EQ(afterErase, a.end());
    int more[] = {7, 8};
    a.insert(a.begin() + 1, more, more + 2);
    // The array is {0, 7, 8, 2, 3} here, so {8, 2, 3} is copied to the front while the insertion
    // shifts those very elements.
    a.insert(a.begin(), a.begin() + 2, a.end()); // a range of itself
    EXPECT_EQ(std::vector<int>(a.begin(), a.end()), (std::vector<int>{8, 2, 3, 0, 7, 8, 2, 3}));
    size_t capacity = a.capacity();
    a.clear();
    EXPECT_TRUE(a.empty());
    // clear keeps the storage for reuse, while clear_dealloc below gives it up and leaves a null
    // data pointer.
    EXPECT_EQ(a.capacity(), capacity);
    a.clear_dealloc();
    EXPECT_EQ(a.capacity(), 0u);
    EXPECT_EQ(a.data(), nullptr);
}
