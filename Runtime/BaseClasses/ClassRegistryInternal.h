// Creation and release of the class registry's containers; called by
// BaseObjectManager together with the instance-ID map.
#pragma once

void InitializeClassRegistryContainers();
void DestroyClassRegistryContainers();
