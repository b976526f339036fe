// The module interface registry: one pointer per interface, null until the
// module's initialiser publishes its object. The registry owns nothing.
// Modules publish on the main thread; any thread may ask.
#include <atomic>

#include "Runtime/Interfaces/IAudio.h"
#include "Runtime/Interfaces/IPhysics.h"
#include "Runtime/Interfaces/IPhysics2D.h"
#include "Runtime/Interfaces/IAnimation.h"
#include "Runtime/Interfaces/IAnimationStateNetworkProvider.h"
#include "Runtime/Interfaces/ITerrainManager.h"
#include "Runtime/Interfaces/ITerrainPhysics.h"
#include "Runtime/Interfaces/IUmbra.h"
#include "Runtime/Interfaces/IParticleSystem.h"
#include "Runtime/Interfaces/IEnlighten.h"
#include "Runtime/Interfaces/IClusterRenderer.h"
#include "Runtime/Interfaces/ICachingManager.h"
#include "Runtime/Interfaces/IRaycast.h"
#include "Runtime/Interfaces/ITextRendering.h"
#include "Runtime/Interfaces/IGUI.h"
#include "Runtime/Interfaces/IRenderManager.h"

// Each use expands to a file-local pointer, its getter and its setter. The constant nullptr
// initialiser is applied before any dynamic initialisation, so a getter called from another file's
// static constructor reads null, not garbage. The release store pairs with the acquire load: a
// thread that gets the pointer also sees everything the publisher wrote to the object before
// calling the setter. The setter overwrites what is there and waits for nobody, so a thread that
// fetched the pointer earlier may still hold it after a clear; the module must keep its object
// alive until such callers are done.
#define ORVIK_MODULE_INTERFACE(Type, global, getter, setter)                                                                               \
    static std::atomic<Type*> global{nullptr};                                                                                             \
    Type* getter()                                                                                                                         \
    {                                                                                                                                      \
        return global.load(std::memory_order_acquire);                                                                                     \
    }                                                                                                                                      \
    void setter(Type* value)                                                                                                               \
    {                                                                                                                                      \
        global.store(value, std::memory_order_release);                                                                                    \
    }

// Getter and setter names are spelled out because they don't always follow the type: IRaycast goes
// with GetRaycastInterface. They must match the declarations in the interface's header, or callers
// of the declared name fail to link. The pointers share this file's scope, so their names must
// differ.
ORVIK_MODULE_INTERFACE(IAudio, gAudio, GetIAudio, SetIAudio)
ORVIK_MODULE_INTERFACE(IPhysics, gIPhysics, GetIPhysics, SetIPhysics)
ORVIK_MODULE_INTERFACE(IPhysics2D, gIPhysics2D, GetIPhysics2D, SetIPhysics2D)
ORVIK_MODULE_INTERFACE(IRaycast, gRaycaster, GetRaycastInterface, SetRaycastInterface)
ORVIK_MODULE_INTERFACE(IAnimation, gAnimation, GetIAnimation, SetIAnimation)
ORVIK_MODULE_INTERFACE(IAnimationStateNetworkProvider, gAnimationProvider, GetIAnimationStateNetworkProvider,
                       SetIAnimationStateNetworkProvider)
ORVIK_MODULE_INTERFACE(ITerrainManager, gTerrainManager, GetITerrainManager, SetITerrainManager)
ORVIK_MODULE_INTERFACE(ITerrainPhysics, gITerrainPhysics, GetITerrainPhysics, SetITerrainPhysics)
ORVIK_MODULE_INTERFACE(IUmbra, gIUmbra, GetIUmbra, SetIUmbra)
ORVIK_MODULE_INTERFACE(IParticleSystem, gParticleSystem, GetIParticleSystem, SetIParticleSystem)
ORVIK_MODULE_INTERFACE(IEnlighten, gEnlighten, GetIEnlighten, SetIEnlighten)
ORVIK_MODULE_INTERFACE(IClusterRenderer, gIClusterRenderer, GetIClusterRenderer, SetIClusterRenderer)
ORVIK_MODULE_INTERFACE(ICachingManager, gCachingManager, GetICachingManager, SetICachingManager)
ORVIK_MODULE_INTERFACE(IGUI, gGUI, GetIGUI, SetIGUI)
ORVIK_MODULE_INTERFACE(IRenderManager, gRenderManager, GetIRenderManager, SetIRenderManager)

namespace TextRendering
{
// Expanded inside the namespace, so the functions become TextRendering::GetITextRendering and
// TextRendering::SetITextRendering. The preprocessor ignores namespaces: the #undef ends the macro
// for the rest of the file, so further interfaces go above it.
ORVIK_MODULE_INTERFACE(ITextRendering, gTextRendering, GetITextRendering, SetITextRendering)
#undef ORVIK_MODULE_INTERFACE
} // namespace TextRendering
