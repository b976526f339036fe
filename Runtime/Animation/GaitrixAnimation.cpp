#include "Runtime/Animation/GaitrixAnimation.h"
