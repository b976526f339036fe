/*
 * Holds the procedural material's stored form, its registration and the lifetime of what it owns.
 * Transfer reads and writes the persistent fields, upgrading older layouts as it goes, and leaves
 * derived state such as the raw package pointer to be resolved later. Two kinds of resources are
 * given up separately: the kit handle record, counted among the materials packed together, through
 * Clean, and the image-input slots, owned by this material alone, through FreeTextureInputs.
 * Inputs are found by exact name, and SetSize shows the locking expected around a change to them.
 */
#include "Runtime/Graphics/Substance/ProceduralMaterial.h"

#include <cmath>
#include <cstring>
#include <limits>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/ClassRegistrationFunctions.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/Graphics/Image/Image.h"
#include "Runtime/Graphics/Substance/ProceduralTexture.h"
#include "Runtime/Graphics/Substance/SubstanceArchive.h"
#include "Runtime/Graphics/Substance/SubstanceSystem.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Serialize/TransferFunctions/TransferPPtr.h"

Mutex ProceduralMaterial::m_InputMutex;
ProceduralMaterial* ProceduralMaterial::m_PackedSubstance = nullptr;

// Casting a float outside the int32 range is undefined in C++, so the ends are caught first.
// 2147483647 has no exact float and the constant rounds to 2147483648; the largest float below
// that, 2147483520, still fits. Values in range are cut toward zero, -1.5 giving -1.
int32_t SaturateFloatToInt32(float value)
{
    if (std::isnan(value))
        return 0;
    if (value >= 2147483647.0f)
        return std::numeric_limits<int32_t>::max();
    if (value <= -2147483648.0f)
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(value);
}

// The components are stored as four separately named fields, not as an array, so the names are
// part of the data format.
template <class TransferFunction> void SubstanceValue::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(scalar[0], "scalar[0]");
    transfer.Transfer(scalar[1], "scalar[1]");
    transfer.Transfer(scalar[2], "scalar[2]");
    transfer.Transfer(scalar[3], "scalar[3]");
    transfer.Transfer(texture, "texture");
}

template <class TransferFunction> void SubstanceEnumItem::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(value, "value");
    transfer.Transfer(text, "text");
    // Text has any length, so the stream is padded before the next field.
    transfer.Align();
}

// The order of the calls is the stored layout. Each string is followed by an alignment, which has
// to stay with it for existing data to read correctly.
template <class TransferFunction> void SubstanceInput::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(name, "name");
    transfer.Align();
    transfer.Transfer(label, "label");
    transfer.Align();
    transfer.Transfer(group, "group");
    transfer.Align();
    transfer.Transfer(type, "type");
    transfer.Transfer(value, "value");
    transfer.Transfer(internalType, "internalType");
    transfer.Transfer(internalIndex, "internalIndex");
    transfer.Transfer(internalIdentifier, "internalIdentifier");
    transfer.Transfer(componentLabels, "componentLabels");
    transfer.Transfer(minimum, "minimum");
    transfer.Transfer(maximum, "maximum");
    transfer.Transfer(step, "step");
    transfer.Transfer(flags, "flags");
    transfer.Transfer(alteredTexturesUID, "alteredTexturesUID");
    transfer.Transfer(enumValues, "enumValues");
    // Neither bit may survive a load, as no kit handle knows the values yet. Stored flags of 0x16
    // lose the cached bit 0x4 and gain the push bit 0x8, giving 0x1A.
    if constexpr (TransferFunction::IsReading())
        flags = (flags & ~static_cast<uint32_t>(kSubstanceInputCached | kSubstanceInputNeedsPush)) | kSubstanceInputNeedsPush;
}

ProceduralMaterial::ProceduralMaterial(MemLabelId label, ObjectCreationMode mode) : Material(label, mode)
{
    // The stamp keeps its default of 0 when the system does not exist.
    if (SubstanceSystem* system = GetSubstanceSystemPtr())
        m_LoadOperationStamp = system->GetLoadOperationCounter();
}

ProceduralMaterial::~ProceduralMaterial()
{
    // Covers the image-input slots only; the kit handle is given up by Clean, called from
    // MainThreadCleanup.
    FreeTextureInputs(false);
}

Object* ProceduralMaterial::PRODUCE(MemLabelId label, ObjectCreationMode mode)
{
    return ORVIK_NEW(ProceduralMaterial, label)(label, mode);
}

namespace
{
// A free function, so that registration and cleanup name the same pointer when adding and removing
// the hook.
void ReloadProceduralMaterials(bool unload, bool load)
{
    ProceduralMaterial::ReloadAll(unload, load);
}

void CleanupProceduralMaterialClass()
{
    RemoveTextureReloadHook(ReloadProceduralMaterials);
}
} // namespace

void ProceduralMaterial::RegisterClass()
{
    // The base class has to be known before a class can be registered under it.
    if (Object::ClassIDToRTTI(CLASS_Material) == nullptr)
        Material::RegisterClass();
    Object::RegisterClass(CLASS_ProceduralMaterial, CLASS_Material, "ProceduralMaterial", sizeof(ProceduralMaterial), PRODUCE, false,
                          false);
    // The textures' reload reaches the procedural materials through this.
    AddTextureReloadHook(ReloadProceduralMaterials);
}

void RegisterClass_ProceduralMaterial()
{
    RegisterInitializeClassCallback(CLASS_ProceduralMaterial, ProceduralMaterial::RegisterClass, nullptr, nullptr,
                                    CleanupProceduralMaterialClass);
}

void ProceduralMaterial::SetSubstancePackage(SubstanceArchive* package)
{
    // The two forms are set together: the PPtr is what Transfer stores, the raw pointer is what
    // GetSubstancePackage returns.
    m_SubstancePackage = package;
    m_SubstancePackagePtr = package;
}

void ProceduralMaterial::AddTextureInputSlot(Texture2D* source)
{
    TextureInput slot;
    slot.sourceTexture = source;
    slot.inputDesc = static_cast<SubstanceTextureInput_*>(ORVIK_MALLOC(kMemSubstance, sizeof(SubstanceTextureInput_)));
    std::memset(slot.inputDesc, 0, sizeof(SubstanceTextureInput_));
    m_TextureInputs.push_back(slot);
}

// Every pointer is nulled once freed, so this can run again on the same slots, as when
// ThreadedCleanup comes before the destructor. The source texture is not owned and is left alone.
// With `keepSlots` the emptied entries remain and slot indices stay valid.
void ProceduralMaterial::FreeTextureInputs(bool keepSlots)
{
    for (TextureInput& slot : m_TextureInputs)
    {
        if (slot.image != nullptr)
            ORVIK_DELETE(slot.image, kMemNewDelete);
        slot.image = nullptr;
        if (slot.inputDesc != nullptr)
            ORVIK_FREE(kMemSubstance, slot.inputDesc);
        slot.inputDesc = nullptr;
        if (slot.wideBuffer != nullptr)
            ORVIK_FREE(kMemSubstance, slot.wideBuffer);
        slot.wideBuffer = nullptr;
    }
    if (!keepSlots)
        m_TextureInputs.clear();
}

void ProceduralMaterial::ThreadedCleanup()
{
    FreeTextureInputs(true);
}

// Drops just the images; the description blocks and wide buffers stay with their slots.
void ProceduralMaterial::ReleaseTextureInputs()
{
    for (TextureInput& slot : m_TextureInputs)
    {
        if (slot.image != nullptr)
            ORVIK_DELETE(slot.image, kMemNewDelete);
        slot.image = nullptr;
    }
}

void ProceduralMaterial::Clean()
{
    // The exchange takes the pointer out in one step, so a second Clean finds null and does not
    // give the same reference back twice.
    if (SubstanceData* data = m_SubstanceData.exchange(nullptr))
    {
        // Of three materials sharing a record, the first two to get here lower the count to 2 and
        // then 1, and the third frees everything. The handle goes before the linked bytes it was
        // opened on.
        if (data->refCount <= 1)
        {
            if (data->handle != nullptr)
                substanceHandleRelease(data->handle);
            // Linked data of the package stays with it; a record's own copy
            // is freed even when the material asked for the package's.
            if (!data->packageOwnsLinkedData && data->linkedData != nullptr)
                ORVIK_FREE(kMemSubstance, data->linkedData);
            ORVIK_FREE(kMemSubstance, data);
        }
        else
            --data->refCount;
    }
    // A later handle starts without the values pushed to this one, so each input has to be sent
    // again.
    for (SubstanceInput& input : m_Inputs)
        input.flags |= kSubstanceInputNeedsPush;
}

void ProceduralMaterial::MainThreadCleanup()
{
    // The object model calls this without the object-creation lock, so the
    // notification may wait for the worker, which takes that lock while it
    // releases image inputs.
    if (SubstanceSystem* system = GetSubstanceSystemPtr())
        system->NotifySubstanceDestruction(this);
    Clean();
    Material::MainThreadCleanup();
}

namespace
{
// Copies the bytes because a name may start at any address, where a direct 64-bit read would not
// be allowed.
uint64_t LoadNameWord(const char* bytes)
{
    uint64_t word = 0;
    std::memcpy(&word, bytes, sizeof(word));
    return word;
}

// Names are short: compared eight bytes at a time in place (the last word
// overlapping the one before it) rather than through a call.
bool SameInputNameBytes(const char* a, const char* b, size_t size)
{
    // Both names must hold at least `size` bytes. For the 11 bytes of "$outputsize" the loop
    // covers bytes 0 to 7 and the last word covers 3 to 10. Shorter names go byte by byte below,
    // and a size of 0 counts as equal.
    if (size >= 8)
    {
        uint64_t differ = LoadNameWord(a + size - 8) ^ LoadNameWord(b + size - 8);
        for (size_t i = 0; i + 8 <= size; i += 8)
            differ |= LoadNameWord(a + i) ^ LoadNameWord(b + i);
        return differ == 0;
    }
    unsigned differ = 0;
    for (size_t i = 0; i < size; ++i)
        differ |= static_cast<unsigned char>(a[i]) ^ static_cast<unsigned char>(b[i]);
    return differ == 0;
}
} // namespace

// Returns the first match or null. The pointer leads into m_Inputs, so it holds only until that
// vector changes. No lock is taken here; a caller that shares the inputs with the worker holds
// m_InputMutex, as SetSize does.
SubstanceInput* ProceduralMaterial::FindSubstanceInput(std::string_view name)
{
    const size_t size = name.size();
    for (SubstanceInput& input : m_Inputs)
        if (input.name.size() == size && SameInputNameBytes(input.name.data(), name.data(), size))
            return &input;
    return nullptr;
}

const SubstanceInput* ProceduralMaterial::FindSubstanceInput(std::string_view name) const
{
    return const_cast<ProceduralMaterial*>(this)->FindSubstanceInput(name);
}

void ProceduralMaterial::SetSize(int width, int height)
{
    m_Width = width;
    m_Height = height;
    Mutex::AutoLock lock(m_InputMutex);
    // A graph without this input just keeps the new size in the two fields.
    if (SubstanceInput* size = FindSubstanceInput("$outputsize"))
    {
        size->value.scalar[0] = static_cast<float>(width);
        size->value.scalar[1] = static_cast<float>(height);
    }
}

template <class TransferFunction> void ProceduralMaterial::Transfer(TransferFunction& transfer)
{
    Material::Transfer(transfer);
    bool sizeRead = false;
    if constexpr (TransferFunction::IsSafeBinaryRead())
    {
        // Data up to version 2 stored a single size, used for both edges: a stored 9 gives a width
        // and height of 9. The separate fields are then not read.
        if (transfer.IsVersionSmallerOrEqual(2))
        {
            int maximumSize = m_Width;
            transfer.Transfer(maximumSize, "m_MaximumSize");
            m_Width = m_Height = maximumSize;
            sizeRead = true;
        }
    }
    if (!sizeRead)
    {
        transfer.Transfer(m_Width, "m_Width");
        transfer.Transfer(m_Height, "m_Height");
    }
    transfer.Transfer(m_GenerateMipmaps, "m_GenerateMipmaps");
    if constexpr (TransferFunction::IsSafeBinaryRead())
    {
        // Data without this field gets mipmaps, whatever value the object held before.
        if (!transfer.DidReadLastProperty())
            m_GenerateMipmaps = true;
    }
    transfer.Align();
    transfer.Transfer(m_Textures, "m_Textures");
    // The flags are atomic, so they pass through a plain local copy.
    uint32_t flags = m_Flags.load();
    transfer.Transfer(flags, "m_Flags");
    if constexpr (TransferFunction::IsReading())
    {
        // Derived from the legacy bit before m_LoadingBehavior is read below. Data that has the
        // field overrides this guess, and data without it keeps the meaning of the old bit, which
        // is then dropped.
        m_LoadingBehavior = (flags & kProceduralLegacyLoadTimeGenerated) ? kProceduralLoadQueued : kProceduralLoadNotQueued;
        flags &= ~static_cast<uint32_t>(kProceduralLegacyLoadTimeGenerated | kProceduralCacheOutdated);
        m_Flags = flags;
    }
    else
        ClearFlag(kProceduralCacheOutdated);
    transfer.Transfer(m_LoadingBehavior, "m_LoadingBehavior");
    transfer.Transfer(m_SubstancePackage, "m_SubstancePackage");
    transfer.Transfer(m_Inputs, "m_Inputs");
    transfer.Transfer(m_PrototypeName, "m_PrototypeName");
    transfer.Align();
    // The name stands in for an empty prototype name, so PackSubstances and the package's linked
    // data have a key to work with.
    if (m_PrototypeName.empty())
        m_PrototypeName = GetName();
    transfer.Transfer(m_AnimationUpdateRate, "m_AnimationUpdateRate");
    transfer.Transfer(m_Hash, "m_Hash");
}

IMPLEMENT_OBJECT_SERIALIZE(ProceduralMaterial)
