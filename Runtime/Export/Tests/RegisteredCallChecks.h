// The registered internal calls checked against the engine assembly's
// declarations (Managed/OrvikEngine) instead of against copies of the
// bindings files' tables: what a group of classes registers is what the
// assembly declares for them, in both directions, and where it runs in the
// registration list.
#pragma once

#include <cstddef>
#include <set>
#include <string>
#include <vector>

// Every method and constructor the engine assembly implements as an internal
// call, by the name it is registered under ("<namespace>.<class>::<member>").
const std::set<std::string>& DeclaredInternalCalls();

// Fails for each name of `registered` that `declared` lacks ("registered with
// no managed declaration") and each of `declared` that `registered` lacks.
void ExpectSameCalls(const std::set<std::string>& registered, const std::set<std::string>& declared);

// The class part of a registered name.
std::string ClassOfCall(const std::string& name);

// A stretch of the registration list, [first, end).
struct RegisteredRun
{
    std::ptrdiff_t first;
    std::ptrdiff_t end;
};

// The calls of `classes` against the assembly: a registered name it does not
// declare fails, and so does a declared internal call of theirs with no
// registered function; each name is registered once, all of them one after
// the other, class by class in the order given. Returns where they run in the
// registration list.
RegisteredRun ExpectRegisteredAsDeclared(const std::vector<std::string>& classes);

// The registered name at `index` of the registration list ("" outside it).
std::string RegisteredAt(std::ptrdiff_t index);

// Where a name is in the registration list (its size when it is not there).
std::ptrdiff_t RegisteredIndexOf(const std::string& name);
