// Where the game's data lives, where it may keep files between runs and where
// it may cache temporary files. Nothing is cached: every call recomputes.
#pragma once

#include <string>

// The application path joined with "Contents".
std::string GetAppDataPath();
// The data folder joined with "StreamingAssets" (whether or not it exists).
std::string GetStreamingAssetsPath();
// A per-game folder below the user's persistent data folder, created on first
// use; older locations are preferred when they exist. Empty when there is no
// base folder or the folder cannot be created.
std::string GetPersistentDataPathApplicationSpecific();
// A per-game folder below TMPDIR, created on first use; empty likewise.
std::string GetTemporaryCachePathApplicationSpecific();
// Legacy naming: "<company>/<product>" from the player settings, each made
// legal with ConvertToLegalPathNameBroken. Otherwise the bundle identifier.
std::string GetApplicationSpecificDataPathAppendix(bool legacyNaming);

// The name conversion older players used, kept because existing folders were
// named by it: an illegal character turns the character after it into '_'
// and stays itself unless it follows another illegal character. Legal are
// ASCII letters, digits and the six ASCII white-space characters.
void ConvertToLegalPathNameBroken(std::string& name);
// Every illegal character becomes '_'.
void ConvertToLegalPathNameCorrectly(std::string& name);
