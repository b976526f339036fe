// Terrain prototypes as scripts exchange them: the managed DetailPrototype,
// TreePrototype and SplatPrototype classes as the runtime lays them out
// (sequentially, after the object header; object references first), and
// their conversions. Towards the engine a reference becomes the instance ID
// of its native object (0 for null or a destroyed object); towards the
// script a resolved object becomes its wrapper (null when it does not
// resolve).
#pragma once

#include "Runtime/Math/Color.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Scripting/Backend/ScriptingTypes.h"
#include "Runtime/Utilities/SerializationMetaFlags.h"

struct DetailPrototype;
struct SplatPrototype;
struct TreePrototype;

struct MonoDetailPrototype
{
    MonoObject* prototype;
    MonoObject* prototypeTexture;
    ColorRGBAf healthyColor;
    ColorRGBAf dryColor;
    float minWidth;
    float maxWidth;
    float minHeight;
    float maxHeight;
    float noiseSpread;
    float bendFactor;
    SInt32 renderMode;
    SInt32 usePrototypeMesh;
};

struct MonoTreePrototype
{
    MonoObject* prefab;
    float bendFactor;
};

struct MonoSplatPrototype
{
    MonoObject* texture;
    MonoObject* normalMap;
    Vector2f tileSize;
    Vector2f tileOffset;
    Vector4f specularMetallic;
};

static_assert(sizeof(MonoDetailPrototype) == 80, "the managed DetailPrototype holds 80 bytes");
static_assert(sizeof(MonoTreePrototype) == 16, "the managed TreePrototype holds 16 bytes");
static_assert(sizeof(MonoSplatPrototype) == 48, "the managed SplatPrototype holds 48 bytes");

// The references of a record are stored through the collector's write
// barrier of `owner`, the managed object that holds the record.
void DetailPrototypeToMono(const DetailPrototype& native, MonoDetailPrototype& mono, MonoObject* owner);
// The light-map factor and the derived arrays are left as they are.
void DetailPrototypeToCpp(const MonoDetailPrototype& mono, DetailPrototype& native);
void TreePrototypeToMono(const TreePrototype& native, MonoTreePrototype& mono, MonoObject* owner);
void TreePrototypeToCpp(const MonoTreePrototype& mono, TreePrototype& native);
void SplatPrototypeToMono(const SplatPrototype& native, MonoSplatPrototype& mono, MonoObject* owner);
void SplatPrototypeToCpp(const MonoSplatPrototype& mono, SplatPrototype& native);
