/*
 * Starts a MinMaxGradient as plain white and precomputes its gradients for bulk loops, leaving
 * out.min untouched unless both gradients are in use.
 */
#include "Runtime/ParticleSystem/ParticleSystemGradients.h"

MinMaxGradient::MinMaxGradient() : minColor(255, 255, 255, 255), maxColor(255, 255, 255, 255), minMaxState(kGradientColor) {}

void MinMaxGradient::InitializeOptimized(OptimizedMinMaxGradient& out) const
{
    maxGradient.InitializeOptimized(out.max);
    if (minMaxState == kGradientRandomGradients)
        minGradient.InitializeOptimized(out.min);
}
