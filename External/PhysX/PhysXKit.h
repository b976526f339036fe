// The whole kit.
#pragma once

#include "External/PhysX/PxActor.h"
#include "External/PhysX/PxBatchQuery.h"
#include "External/PhysX/PxCooking.h"
#include "External/PhysX/PxFiltering.h"
#include "External/PhysX/PxFoundation.h"
#include "External/PhysX/PxMaterial.h"
#include "External/PhysX/PxMathTypes.h"
#include "External/PhysX/PxPhysics.h"
#include "External/PhysX/PxQueryHits.h"
#include "External/PhysX/PxScene.h"
#include "External/PhysX/PxSimulationEventCallback.h"
#include "External/PhysX/PxTask.h"
#include "External/PhysX/PxTolerancesScale.h"
#include "External/PhysX/PxVehicle.h"
