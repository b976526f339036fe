// The registry of loaded asset bundles. No bundle can be loaded yet, so the
// registry is always empty and a dependency walk adds nothing.
#pragma once

#include <vector>

#include "Runtime/Containers/ConstantString.h"
#include "Runtime/Utilities/dynamic_array.h"

class AssetBundleManager
{
public:
    // Created and destroyed with the runtime.
    static void StaticInitialize();
    static void StaticDestroy();

    // Extends a list of objects to load with what the named bundles need for
    // them. No bundle is ever registered yet, so nothing is added and the list
    // keeps its order; the scene load, the only caller so far, asks neither
    // for the scripts-only filter nor for sorting.
    void CollectPreloadData(const std::vector<ConstantString>& dependencies, dynamic_array<int>& instanceIDs, bool onlyScripts, bool sort);
};

// Null outside the runtime's life.
AssetBundleManager* GetAssetBundleManagerPtr();
