// Which components need which others on the same game object, which cannot
// share one, and which may appear several times. Filled on first use from
// the class registry; main thread only.
#pragma once

#include "Runtime/Utilities/vector_set.h"

struct ComponentRequirements
{
    typedef vector_set<int> ClassIDSet;

    static void StaticInitialize();
    static void StaticDestroy();
};

// Ascending sets; an empty set for a class without entries.
const ComponentRequirements::ClassIDSet& FindRequiredComponentsForComponent(int classID);
const ComponentRequirements::ClassIDSet& FindConflictingComponents(int classID);
// The exact class ID, without inheritance.
bool DoesComponentAllowMultipleInclusion(int classID);
// Inserts classID and, when it was new, everything it requires, transitively.
void FindAllRequiredComponentsRecursive(int classID, ComponentRequirements::ClassIDSet& out);
// The first class of the super-class chain (itself first) that may be replaced, else -1.
int GetAllowComponentReplacementClass(int classID);

// Entry operations that build the table; a requirement or conflict is also
// entered for every class the registry knows to derive from `klass`.
void AddRequiredClassIMPL(int klass, int required);
void AddConflictingClassIMPL(int klass, int conflicting);
void AddAllowsMultipleInclusionIMPL(int klass);
void AddAllowComponentReplacementIMPL(int klass);
