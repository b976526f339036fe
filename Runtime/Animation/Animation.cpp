#include "Runtime/Animation/Animation.h"

// The component has no clips to advance or make states of yet.
void Animation::UpdateAnimation(double) {}

void Animation::BuildAnimationStates() {}
