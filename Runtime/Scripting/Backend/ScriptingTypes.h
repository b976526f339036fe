// Opaque types of the managed runtime, which is loaded from a shared library
// at run time.
#pragma once

struct MonoObject;
struct MonoClass;
struct MonoDomain;
struct MonoThread;
