#pragma once

#include <string>

// The temporary folder the test process uses as HOME.
const std::string& GetTestHome();
