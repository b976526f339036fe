// The command line given to the player, stored once at start-up and queried by
// switch name. A switch is "-" and its name, matched without regard to ASCII
// case; its values are the arguments after it up to the next one starting with "-".
#pragma once

#include <string>
#include <vector>

void SetupArgv(int argc, const char** argv);
int GetArgc();
const char** GetArgv();

bool HasARGV(const std::string& name);
std::vector<std::string> GetValuesForARGV(const std::string& name);
std::string GetFirstValueForARGV(const std::string& name);
// Every argument but the program path.
std::vector<std::string> GetAllArguments();
void PrintARGV();

bool IsBatchmode();
void SetIsBatchmode(bool value);
bool IsHumanControllingUs();
bool IsRunningUnitTests();

void SetRelaunchApplicationArguments(const std::vector<std::string>& args);
std::vector<std::string> GetRelaunchApplicationArguments();

// Logs a start-up failure; in batch mode also ends the process with status 1.
void CheckBatchModeErrorString(const std::string& error);
