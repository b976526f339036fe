// What the test-game builders (Tools/*Game) share: the engine started for
// writing objects, objects produced as the writers need them, the global
// managers of a game, an empty shared-assets file and the Managed/ folder
// copied from beside the builder.
#pragma once

#include <functional>
#include <string>
#include <vector>

class Object;

// Starts the engine far enough to produce and write objects (not to play).
void StartGameBuilderEngine();

// A registered object of the class with an instance ID, reset.
Object* ProduceBuilderObject(int classID);

// Every global manager the manager context lists, the script manager naming
// the engine's, the editor's and `scriptAssembly`, the build settings naming
// `levels`. The caller writes them and destroys them (DestroyBuilderObjects).
std::vector<Object*> ProduceGameManagers(const std::vector<std::string>& levels, const char* scriptAssembly = "Assembly-CSharp.dll");
void DestroyBuilderObjects(const std::vector<Object*>& objects);

// A shared-assets file holding only the preload table.
bool WriteEmptySharedAssets(const std::string& path, bool typeTrees, std::string* error);

// Copies the Managed/ folder beside this program into `folder`.
bool CopyBuilderManagedFolder(const std::string& folder, std::string* error);

// Writes a game of one scene into the data folder `folder`: "mainData" by
// `writeMainData`, an empty "sharedassets0.assets" and the Managed/ folder.
// Prints what failed; answers the builder's exit code (0 or 1).
int WriteOneSceneGame(const std::string& folder,
                      const std::function<bool(const std::string& mainDataPath, std::string* error)>& writeMainData);
