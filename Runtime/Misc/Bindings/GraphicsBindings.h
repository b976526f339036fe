// The internal calls of the immediate drawing class ("OrvikEngine.GL") that
// the player has so far: installed before the managed runtime starts.
#pragma once

void InstallGraphicsBindings();
