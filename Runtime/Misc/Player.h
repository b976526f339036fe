// The player core's start-up services.
#pragma once

#include <string>

// The game's data folder: the first of "<app>/Contents/Resources/Data" and
// "<app>/Contents/Data" and "Data" beside the application folder that holds a
// file "mainData"; empty when none does. Computed once and kept.
std::string SelectDataFolder();

// The search behind SelectDataFolder for a given application folder (the
// executable's folder) and the folder that holds it.
std::string FindDataFolder(const std::string& applicationPath, const std::string& applicationFolder);
