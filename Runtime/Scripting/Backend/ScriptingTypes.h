// Opaque types of the managed runtime, which is loaded from a shared library
// at run time. The names are the runtime's own, so its headers (included by
// MonoFunctions.h only) agree with them.
#pragma once

#include <mono/metadata/object-forward.h>
#include <mono/utils/mono-forward.h>

typedef struct _MonoThread MonoThread;
typedef struct _MonoString MonoString;
typedef struct _MonoArray MonoArray;
typedef struct _MonoAssembly MonoAssembly;
typedef struct _MonoClassField MonoClassField;
typedef struct _MonoType MonoType;
typedef struct MonoVTable MonoVTable;
