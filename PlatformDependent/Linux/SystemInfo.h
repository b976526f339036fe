// Facts about the machine the player runs on.
#pragma once

namespace systeminfo
{
// Processors the process may run on (its affinity mask), or 1 when unknown.
int GetNumberOfCores();
}
