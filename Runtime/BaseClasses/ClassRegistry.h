// Registration of the engine's classes: every class records its callbacks at
// its class ID; InitializeAllClasses then builds the records, the name maps and
// the derived-from matrix.
#pragma once

typedef void ClassCallback();

// Records the four optional callbacks of one class ID.
void RegisterInitializeClassCallback(int classID, ClassCallback* registerClass, ClassCallback* initializeClass,
                                     ClassCallback* postInitializeClass, ClassCallback* cleanupClass);

// Records the callbacks of the core classes and of every statically linked
// module's classes.
void RegisterAllClasses();
