// The internal calls of downloads and the bundle cache ("OrvikEngine.WWW",
// "OrvikEngine.Caching"), content hashes as text ("OrvikEngine.Hash128"), the
// raw log writer, the global event queue and the player preferences
// ("OrvikEngine.PlayerPrefs"): installed before the managed runtime starts.
#pragma once

void InstallDownloadBindings();
