// The classes the animation tests run with.
#pragma once

// The object model's classes, the time manager and the renderers whose
// curve bindings the tests reach (registered, not yet initialised).
void RegisterAnimationTestClasses();
