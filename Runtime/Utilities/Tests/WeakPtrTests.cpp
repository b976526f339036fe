/*
 * Checks the shared block behind weak pointers: it keeps its memory label, reports the raw
 * pointer, and is destroyed when its last reference is released. A derived type counts destructor
 * calls to make that moment visible.
 */
#include <gtest/gtest.h>

#include "Runtime/Utilities/WeakPtr.h"

namespace
{
struct TypedSharedData : WeakPtrSharedData
{
    static int destroyed;
    int* object;
    TypedSharedData(MemLabelId label, int* o) : WeakPtrSharedData(label), object(o) {}
    ~TypedSharedData() override { ++destroyed; }
    void* GetRawPtr() const override { return object; }
};
int TypedSharedData::destroyed = 0;
} // namespace

TEST(WeakPtrSharedData, KeepsItsLabelAndIsFreedByTheLastRelease)
{
    int target = 5;
    TypedSharedData::destroyed = 0;
    TypedSharedData* data = ORVIK_NEW(TypedSharedData, kMemUtility)(kMemUtility, &target);
    WeakPtrSharedData* shared = data;
    EXPECT_EQ(kMemUtility, shared->GetMemLabel());
    EXPECT_EQ(&target, shared->GetRawPtr());

    shared->AddRef();
    data->object = nullptr; // the object went away
    EXPECT_EQ(nullptr, shared->GetRawPtr());
    // The block starts with one reference and AddRef made it two, so this release must not destroy
    // it and the next one must. The label is read from the block before the call, while it is
    // still alive.
    shared->Release(shared->GetMemLabel());
    EXPECT_EQ(0, TypedSharedData::destroyed);
    shared->Release(shared->GetMemLabel());
    EXPECT_EQ(1, TypedSharedData::destroyed);
}
