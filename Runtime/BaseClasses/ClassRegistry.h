// Registration of the engine's classes: every class records its callbacks at
// its class ID; InitializeAllClasses then builds the records, the name maps and
// the derived-from matrix.
#pragma once

typedef void ClassCallback();

// Records the four optional callbacks of one class ID.
void RegisterInitializeClassCallback(int classID, ClassCallback* registerClass, ClassCallback* initializeClass,
                                     ClassCallback* postInitializeClass, ClassCallback* cleanupClass);
// A stand-in's registration: recorded only when the class ID has none, and
// replaced without complaint by the class's own.
void RegisterStandInClassCallback(int classID, ClassCallback* registerClass);
// True once callbacks are recorded for the class ID.
bool HasInitializeClassCallback(int classID);
// Runs the class ID's own registration now when one is recorded (not a
// stand-in's); false otherwise. A placeholder deriving from a built class
// registers its base this way.
bool RegisterBuiltClassNow(int classID);

// Records the callbacks of the object model's classes and of every
// placeholder of a class not built yet. Start-up's RegisterAllClasses
// (Runtime/Misc/RegisterAllClasses.h) adds those of the libraries above and
// of the statically linked modules.
void RegisterObjectModelClasses();
