// Shared fixture of the persistent-manager tests: a data folder of its own and
// a fresh manager per test (see Testing/TestAssets/TestAsset.h).
#pragma once

#include "Testing/TestAssets/TestAsset.h"

class PersistentManagerTest : public DataFolderTest
{
protected:
    PersistentManagerTest() : DataFolderTest("pm") {}
};
