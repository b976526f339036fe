/*
 * Resolves animation curve ids, each a path, class, attribute and script, to places in live
 * objects and writes sampled floats there. A lookup numbers the ids; BindCurves turns each entry
 * into the bound curve at that number, and SetFloatValue later writes through it without searching
 * again. Binding also flags the transforms it touches to collect the topmost animated ones. The
 * shared binder caches class type trees, so it must be created by StaticInitialize before
 * GetAnimationBinder is called.
 */
#include "Runtime/Animation/AnimationBinder.h"

#include <cmath>
#include <cstring>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Filters/Mesh/SkinnedMeshRenderer.h"
#include "Runtime/Graphics/Mesh/BlendShapeData.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Renderer.h"
#include "Runtime/Misc/GameObjectSearches.h"
#include "Runtime/Mono/ZeruVizorozud.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Shaders/ShaderState/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"
#include "Runtime/Utilities/Word.h"

namespace
{
AnimationBinder* gAnimationBinder = nullptr;

// Set in a type tree byte offset when the field lies in the managed instance instead of the native
// object; the other 31 bits are the offset itself.
const uint32_t kScriptFieldOffsetBit = 0x80000000u;
const uint32_t kBooleanMetaFlag = 0x100u;
// Values within this distance of zero count as false: 0.001 is off, 0.002 and -0.5 are on.
const float kBoolThreshold = 0.001f;

RegisterRuntimeInitializeAndCleanup s_AnimationBinderRegistration(AnimationBinder::StaticInitialize, AnimationBinder::StaticDestroy);

// Only the prefix's length is compared, so "m_LocalRotation.x" matches "m_LocalRotation"; a text
// shorter than the prefix fails at its terminator.
bool StartsWith(const char* text, const char* prefix)
{
    return std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

// The material rule: "[n]." picks material n, the property is the text
// before the first ".", and the letter after it picks the component.
bool CalculateMaterialBinding(const char* attribute, void** targetPtr, int* bindType)
{
    int materialIndex = 0;
    const char* rest = attribute;
    if (rest[0] == '[')
    {
        const char* dot = std::strchr(rest, '.');
        if (dot == nullptr)
            return false;
        // For "[2]._Color.g" the slice parsed here is "2]", and the rest becomes "_Color.g".
        // Without a bracket the index stays 0.
        materialIndex = StringToInt(std::string(rest + 1, dot));
        rest = dot + 1;
    }
    // With no dot left, the whole rest is the property name and the binding stays a plain float.
    const char* dot = std::strchr(rest, '.');
    const std::string property = dot != nullptr ? std::string(rest, dot) : std::string(rest);
    Kromel::FastPropertyName name;
    name.Init(property.c_str());
    int type = kBindMaterialFloat;
    int component = 0;
    if (dot != nullptr)
    {
        const char* suffix = dot + 1;
        const size_t length = std::strlen(attribute);
        const char last = length > 0 ? attribute[length - 1] : '\0';
        type = kBindMaterialColor;
        switch (suffix[0])
        {
        // A suffix starting with r is accepted only as the single letter; the other colour and
        // axis letters are judged by their first character alone.
        case 'r':
            if (suffix[1] != '\0')
                return false;
            component = 0;
            break;
        case 'x':
            component = 0;
            break;
        case 'g':
        case 'y':
            component = 1;
            break;
        case 'b':
        case 'z':
            component = 2;
            break;
        case 'a':
        case 'w':
            component = 3;
            break;
        // Scale and offset share one four-part value: scale x and y are 0 and 1, offset x and y
        // are 2 and 3. The last letter picks the axis, so "_MainTex.offset.y" gives 3.
        case 's':
            type = kBindMaterialScaleOffset;
            component = last == 'x' ? 0 : 1;
            break;
        case 'o':
            type = kBindMaterialScaleOffset;
            component = last == 'x' ? 2 : 3;
            break;
        default:
            return false;
        }
    }
    *targetPtr = reinterpret_cast<void*>(static_cast<intptr_t>(materialIndex));
    *bindType = type | ((name.index & 0xFFFFFF) << 4) | (component << 28);
    // The target pointer now carries a material index, not an address, and must not be
    // dereferenced. The bind type packs the kind below bit 4, 24 bits of name index from bit 4 and
    // the component from bit 28: index 5 with component 2 adds 0x20000050.
    return true;
}

Transform* FindBoundTransform(const CurveID& id, Transform& root)
{
    if (id.path == nullptr || id.path[0] == '\0')
        return &root;
    return FindRelativeTransformWithPath(root, id.path, false);
}

// A material is not a component, so its curves target the renderer on the object, and the material
// itself is picked by index at write time.
Object* FindBoundTarget(const CurveID& id, Transform& transform)
{
    Orvik::GameObject& go = transform.GetGameObject();
    if (id.classID == CLASS_Material)
        return go.QueryComponentImplementation(CLASS_Renderer);
    if (id.classID == CLASS_GameObject)
        return &go;
    return GetComponentWithScript(go, id.classID, id.script);
}

// Descent stops at the first flagged transform on a branch. If A and its child B are both flagged,
// only A is listed, since B lies below it.
void CalculateTransformRootsRecurse(Transform& transform, std::vector<Transform*>& roots)
{
    if (transform.GetTemporaryFlags() != 0)
    {
        roots.push_back(&transform);
        return;
    }
    for (int i = 0; i < transform.GetChildrenCount(); ++i)
        CalculateTransformRootsRecurse(transform.GetChild(i), roots);
}
} // namespace

uint32_t CurveIDElfHash(const char* text)
{
    uint32_t x = 0;
    for (const signed char* c = reinterpret_cast<const signed char*>(text); *c != 0; ++c)
    {
        // The signed cast makes bytes from 0x80 up count as negative whether or not plain char is
        // signed, so hashes agree across platforms. "ab" gives 97, then 97 * 16 + 98 = 1650.
        x = (x << 4) + static_cast<uint32_t>(static_cast<int32_t>(*c));
        const uint32_t g = x & 0xF0000000u;
        // Folds the top four bits into bits 4 to 7 and clears them, which keeps the result below
        // 0x10000000.
        x = x ^ (g >> 24) ^ g;
    }
    return x;
}

// Class and script do not enter the hash, so ids differing only in those collide and are told
// apart by operator==. Must be run again whenever the path or attribute changes.
void CurveID::CalculateHash()
{
    hash = CurveIDElfHash(path != nullptr ? path : "") ^ 4u ^ CurveIDElfHash(attribute != nullptr ? attribute : "");
    // 0 and 1 are kept for the lookup's empty and deleted marker keys; a real id that lands on
    // either moves to 2.
    if (hash < 2)
        hash = 2;
}

// The cheap fields go first, so the strings are compared only for likely matches. Both hashes must
// already be computed, and path and attribute must not be null here, though CalculateHash accepts
// null.
bool CurveID::operator==(const CurveID& other) const
{
    return hash == other.hash && classID == other.classID && script == other.script && std::strcmp(path, other.path) == 0 &&
           std::strcmp(attribute, other.attribute) == 0;
}

void* BoundCurveDeprecated::GetFieldAddress() const
{
    // A negative offset marks a native field, whose address was fixed at bind time. Otherwise the
    // address is worked out anew on each call, and is null when the target or its instance is
    // missing.
    if (scriptFieldOffset < 0)
        return targetPtr;
    MonoObject* instance = targetObject != nullptr ? static_cast<ZeruVizorozud*>(targetObject)->GetInstance() : nullptr;
    return instance != nullptr ? reinterpret_cast<uint8_t*>(instance) + scriptFieldOffset : nullptr;
}

// The binder owns the cached trees; they are freed under the label they were allocated with.
AnimationBinder::~AnimationBinder()
{
    for (auto& entry : m_TypeTrees)
        ORVIK_DELETE(entry.second, kMemTypeTree);
}

void AnimationBinder::StaticInitialize()
{
    if (gAnimationBinder == nullptr)
        gAnimationBinder = ORVIK_NEW(AnimationBinder, kMemAnimation)();
}

void AnimationBinder::StaticDestroy()
{
    ORVIK_DELETE(gAnimationBinder, kMemAnimation);
}

AnimationBinder& GetAnimationBinder()
{
    return *gAnimationBinder;
}

void AnimationBinder::InitCurveIDLookup(CurveIDLookup& lookup)
{
    // Both marker keys have to be set before ids go in, and must stay unequal to every real id,
    // which CalculateHash ensures by never giving a hash below 2.
    lookup.set_empty_key(CurveID("", -1, "", nullptr, 0));
    lookup.set_deleted_key(CurveID("", -1, "", nullptr, 1));
    lookup.resize(1024);
}

void AnimationBinder::InsertCurveIDIntoLookup(CurveIDLookup& lookup, const CurveID& id)
{
    // The size before insertion becomes the id's slot, so slots run without gaps, as BindCurves
    // needs to index its output. A duplicate keeps its first slot: A, B, A, C get 0, 1, 0, 2.
    // Erasing an entry would let a later id reuse a slot number still held.
    lookup.insert(std::make_pair(id, static_cast<unsigned>(lookup.size())));
}

int GetAnimatableBindType(const TypeTreeIterator& node)
{
    const char* type = node.Type();
    if (std::strcmp(type, "float") == 0)
        return kBindFloat;
    if (std::strcmp(type, "bool") == 0)
        return kBindBool;
    // A UInt8 is bound as a bool only when its meta flag says so; other bytes stay unbound.
    if (std::strcmp(type, "UInt8") == 0 && (node.GetNode()->m_MetaFlag & kBooleanMetaFlag) != 0)
        return kBindBool;
    if (std::strcmp(type, "PPtr<Material>") == 0)
        return kBindMaterialPPtr;
    if (std::strcmp(type, "PPtr<Sprite>") == 0)
        return kBindSpritePPtr;
    return kUnbound;
}

// The first object seen of a class supplies the tree for all later ones, so this suits only
// classes whose layout is the same in every object. The binder keeps ownership of the result.
const TypeTree* AnimationBinder::GetClassTypeTree(int classID, Object& target)
{
    auto found = m_TypeTrees.find(classID);
    if (found != m_TypeTrees.end())
        return found->second;
    TypeTree* tree = ORVIK_NEW(TypeTree, kMemTypeTree)(kMemTypeTree);
    GenerateTypeTree(target, tree, kSerializeGameRelease);
    m_TypeTrees.insert(std::make_pair(classID, tree));
    return tree;
}

// Special cases are tried before the generic type tree rule. A false return leaves a null target,
// kUnbound and, when the caller asked for it, a script offset of -1.
bool AnimationBinder::CalculateTargetPtr(int classID, Object* target, const char* attribute, void** targetPtr, int* bindType,
                                         int32_t* scriptFieldOffset)
{
    *targetPtr = nullptr;
    *bindType = kUnbound;
    if (scriptFieldOffset != nullptr)
        *scriptFieldOffset = -1;
    if (target == nullptr || attribute == nullptr)
        return false;

    if (classID == CLASS_GameObject && std::strcmp(attribute, "m_IsActive") == 0)
    {
        *targetPtr = target;
        *bindType = kBindGameObjectActive;
        return true;
    }
    // Only the whole vector or quaternion matches here; a name such as "m_LocalPosition.x" falls
    // through to the type tree.
    if (classID == CLASS_Transform)
    {
        Transform& transform = *static_cast<Transform*>(target);
        if (std::strcmp(attribute, "m_LocalPosition") == 0)
            *targetPtr = const_cast<Vector3f*>(&transform.GetLocalPosition()), *bindType = kBindTransformPosition;
        else if (std::strcmp(attribute, "m_LocalRotation") == 0)
            *targetPtr = const_cast<Quaternionf*>(&transform.GetLocalRotation()), *bindType = kBindTransformRotation;
        else if (std::strcmp(attribute, "m_LocalScale") == 0)
            *targetPtr = const_cast<Vector3f*>(&transform.GetLocalScale()), *bindType = kBindTransformScale;
        if (*bindType != kUnbound)
            return true;
    }
    // A failed material binding must stop here: the target is a renderer, so going on would cache
    // a renderer's type tree under the material class.
    if (classID == CLASS_Material)
    {
        if (CalculateMaterialBinding(attribute, targetPtr, bindType))
            return true;
        *targetPtr = nullptr;
        *bindType = kUnbound;
        return false;
    }
    if (classID == CLASS_SkinnedMeshRenderer && StartsWith(attribute, "blendShape."))
    {
        SkinnedMeshRenderer& renderer = *static_cast<SkinnedMeshRenderer*>(target);
        Mesh* mesh = renderer.GetMesh();
        // The channel is looked up by name in the mesh assigned now and stored as a number, so it
        // holds for that mesh's channel order. Channel 7 adds 0x70 to the kind. No mesh or an
        // unknown name falls through to the generic rule.
        const int channel = mesh != nullptr ? GetChannelIndex(mesh->GetBlendShapeData(), attribute + std::strlen("blendShape.")) : -1;
        if (channel >= 0)
        {
            *targetPtr = target;
            *bindType = kBindBlendShape | ((channel & 0xFFFFFF) << 4);
            return true;
        }
    }

    // The generic rule: a field the object's type tree gives an offset.
    TypeTree scriptTree(kMemTypeTree);
    const TypeTree* tree = nullptr;
    // Scripts share one class id but differ in fields, so their tree is built for this call alone
    // and never cached by class.
    if (classID == CLASS_ZeruVizorozud)
    {
        GenerateTypeTree(*target, &scriptTree, kSerializeGameRelease);
        tree = &scriptTree;
    }
    else
        tree = GetClassTypeTree(classID, *target);
    if (tree->GetNodeCount() == 0)
        return false;
    const TypeTreeIterator node = FindAttributeInTypeTreeNoArrays(tree->Root(), attribute);
    if (node.IsNull())
        return false;
    const uint32_t offset = node.ByteOffset();
    // Tested before the script bit, so the no-offset marker is never read as a real position.
    if (offset == kTypeTreeNoByteOffset)
        return false;
    const int type = GetAnimatableBindType(node);
    if (type == kUnbound)
        return false;
    if ((offset & kScriptFieldOffsetBit) != 0)
    {
        // A field of the managed instance, which the collector may move:
        // the caller keeps the offset and finds the instance at each write.
        if (!target->IsDerivedFrom(CLASS_ZeruVizorozud))
            return false;
        MonoObject* instance = static_cast<ZeruVizorozud*>(target)->GetInstance();
        if (instance == nullptr)
            return false;
        // 0x80000018 becomes 24. With the top bit cleared the offset cannot be negative, which
        // keeps it distinct from the -1 of native fields.
        const int32_t fieldOffset = static_cast<int32_t>(offset & ~kScriptFieldOffsetBit);
        if (scriptFieldOffset != nullptr)
            *scriptFieldOffset = fieldOffset;
        *targetPtr = reinterpret_cast<uint8_t*>(instance) + fieldOffset;
    }
    else
        *targetPtr = reinterpret_cast<uint8_t*>(target) + offset;
    *bindType = type;
    return true;
}

// Goes from path to transform to target to address. The result is reset first and filled only once
// every step has succeeded, so a failure leaves it unbound.
bool AnimationBinder::BindCurve(const CurveID& id, BoundCurveDeprecated& bound, Transform& root)
{
    bound = BoundCurveDeprecated();
    Transform* transform = FindBoundTransform(id, root);
    if (transform == nullptr)
        return false;
    Object* target = FindBoundTarget(id, *transform);
    if (target == nullptr)
        return false;
    void* targetPtr = nullptr;
    int bindType = kUnbound;
    int32_t fieldOffset = -1;
    if (!CalculateTargetPtr(id.classID, target, id.attribute, &targetPtr, &bindType, &fieldOffset))
        return false;
    bound.targetPtr = targetPtr;
    bound.bindType = static_cast<uint32_t>(bindType);
    bound.targetObject = target;
    bound.targetInstanceID = target->GetInstanceID();
    bound.scriptFieldOffset = fieldOffset;
    return true;
}

void ClearTransformTemporaryFlag(Transform& transform)
{
    transform.SetTemporaryFlags(0);
    for (int i = 0; i < transform.GetChildrenCount(); ++i)
        ClearTransformTemporaryFlag(transform.GetChild(i));
}

// Expects the flags to be set already and leaves them as they are; clearing them is up to the
// caller.
void CalculateTransformRoots(Transform& root, std::vector<Transform*>& roots)
{
    roots.clear();
    CalculateTransformRootsRecurse(root, roots);
}

void AnimationBinder::BindCurves(const CurveIDLookup& lookup, Transform& root, BoundCurves& out, std::vector<Transform*>& roots,
                                 int& transformChangedMask)
{
    out.resize_initialized(lookup.size(), BoundCurveDeprecated());
    roots.clear();
    transformChangedMask = 0;
    // Flags left over from earlier use would otherwise be reported as animated roots.
    ClearTransformTemporaryFlag(root);
    for (const auto& entry : lookup)
    {
        const CurveID& id = entry.first;
        BoundCurveDeprecated& bound = out[entry.second];
        // A failed curve keeps its slot as an unbound entry, so the slot numbers in the lookup
        // stay valid, and it adds neither a flag nor a mask bit.
        if (!BindCurve(id, bound, root) || id.classID != CLASS_Transform)
            continue;
        static_cast<Transform*>(bound.targetObject)->SetTemporaryFlags(1);
        // Position sets 1, rotation 2 and scale 8, so curves on position and scale give 9. Prefix
        // matching lets single-component curves count too.
        if (StartsWith(id.attribute, "m_LocalRotation"))
            transformChangedMask |= 2;
        else if (StartsWith(id.attribute, "m_LocalPosition"))
            transformChangedMask |= 1;
        else if (StartsWith(id.attribute, "m_LocalScale"))
            transformChangedMask |= 8;
    }
    // The roots must be gathered while the flags stand; the clearing after it leaves the hierarchy
    // unmarked for the next bind.
    CalculateTransformRoots(root, roots);
    ClearTransformTemporaryFlag(root);
}

void AnimationBinder::BindCurves(const CurveIDLookup& lookup, Orvik::GameObject& root, BoundCurves& out)
{
    std::vector<Transform*> roots;
    int mask = 0;
    BindCurves(lookup, root.GetComponent<Transform>(), out, roots, mask);
}

void AnimationBinder::RemoveUnboundCurves(CurveIDLookup& lookup, BoundCurves& curves)
{
    if (curves.size() == lookup.size())
        return;
    curves.resize_initialized(lookup.size(), BoundCurveDeprecated());
}

// Returns false when nothing was written, so a binding whose target cannot be reached now is
// skipped without touching memory.
bool AnimationBinder::SetFloatValue(const BoundCurveDeprecated& bound, float value)
{
    switch (bound.GetType())
    {
    case kBindFloat:
    case kBindBool:
    {
        void* address = bound.GetFieldAddress();
        if (address == nullptr)
            return false;
        if (bound.GetType() == kBindFloat)
            *static_cast<float*>(address) = value;
        else
            *static_cast<bool*>(address) = value > kBoolThreshold || value < -kBoolThreshold;
        return true;
    }
    case kBindBlendShape:
        static_cast<SkinnedMeshRenderer*>(bound.targetObject)
            ->SetBlendShapeWeight(static_cast<uint32_t>(bound.GetPropertyOrChannel()), value);
        return true;
    case kBindGameObjectActive:
        static_cast<Orvik::GameObject*>(bound.targetObject)->SetSelfActive(std::fabs(value) > kBoolThreshold);
        return true;
    case kBindMaterialFloat:
    case kBindMaterialColor:
    case kBindMaterialScaleOffset:
    {
        Renderer& renderer = *static_cast<Renderer*>(bound.targetObject);
        const int index = static_cast<int>(reinterpret_cast<intptr_t>(bound.targetPtr));
        // The renderer may have fewer materials now than the index asks for, since binding did not
        // check it against the count.
        if (index < 0 || index >= renderer.GetMaterialCount())
            return false;
        Material* material = renderer.GetAndAssignInstantiatedMaterial(index, true);
        if (material == nullptr)
            return false;
        const Kromel::FastPropertyName name = Kromel::FastPropertyName::FromIndex(bound.GetPropertyOrChannel());
        // Colour and scale-offset curves each write a single component, so animating a full colour
        // takes four of them.
        if (bound.GetType() == kBindMaterialFloat)
            material->SetFloat(name, value);
        else if (bound.GetType() == kBindMaterialColor)
            material->SetColorIndexed(name, bound.GetComponent(), value);
        else
            material->SetTextureScaleAndOffsetIndexed(name, bound.GetComponent(), value);
        return true;
    }
    // Transform and object reference kinds end up here, as does kUnbound; a single float cannot
    // fill them.
    default:
        return false;
    }
}

void AnimationBinder::SetValueAwakeGeneric(const BoundCurveDeprecated& bound)
{
    // Float and bool curves are stored straight into memory, so the object has to be told
    // afterwards. The other kinds written by SetFloatValue go through setters and need no such
    // call here.
    if ((bound.GetType() == kBindFloat || bound.GetType() == kBindBool) && bound.targetObject != nullptr)
        bound.targetObject->AwakeFromLoad(kAwakeAnimated);
}
