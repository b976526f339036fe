/*
 * Links batches of procedural materials into shared kit handles. PackSubstances gives each
 * package's graph to one linker, turns each texture into a new linker output, links the result and
 * points every material that fits at one counted SubstanceData record. Three sets of identifiers
 * are kept in step on the way: those stored with the package, those the linker hands out on a
 * collision, and those of the outputs created here. Collisions reach the right material through
 * the static m_PackedSubstance, so it has to be set before a graph is pushed. A material that
 * fails is marked broken and the rest of the batch goes on, while a failure of the linker itself
 * breaks all materials still in the run.
 */
#include "Runtime/Graphics/Substance/ProceduralLinker.h"

#include <cstring>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Graphics/Substance/ProceduralMaterial.h"
#include "Runtime/Graphics/Substance/ProceduralTexture.h"
#include "Runtime/Graphics/Substance/SubstanceArchive.h"
#include "Runtime/Graphics/Substance/SubstanceSystem.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
// The message is tied to the material's instance ID, or to 0 when the failure belongs to the whole
// batch.
void LogError(const std::string& message, const ProceduralMaterial* material)
{
    DebugStringToFile(message.c_str(), 0, __FILE__, __LINE__, kError, material != nullptr ? material->GetInstanceID() : 0);
}

// The mark lasts beyond this batch: PackSubstances skips a material that carries it.
void MarkBroken(const std::vector<ProceduralMaterial*>& materials)
{
    for (ProceduralMaterial* material : materials)
        material->SetFlag(kProceduralBroken);
}

// These two inputs can be turned into constants while packing and may then be absent from the
// linked handle. PackSubstances asks here both when it makes them constant and when it forgives
// their absence, so the two places agree on the names.
bool IsSizeOrSeed(const OrvikStr& name)
{
    return name == "$outputsize" || name == "$randomseed";
}

// A linker with a context: both released together.
struct Linker
{
    SubstanceLinkerContext_* context = nullptr;
    SubstanceLinkerHandle_* handle = nullptr;
    // May stop halfway, with a context but no handle. The caller calls Release after a failure
    // too, which copes with either pointer being null.
    bool Init(bool withCallback)
    {
        if (substanceLinkerContextInit(&context, 65537, 19) != 0)
            return false;
        if (withCallback && substanceLinkerContextSetCallback(context, kSubstanceCallbackLinkerUIDCollision,
                                                              reinterpret_cast<void*>(&ProceduralHandleUIDConflict)) != 0)
            return false;
        return substanceLinkerHandleInit(&handle, context) == 0;
    }
    void Release()
    {
        // The handle was made from the context, so it goes first. Both pointers are nulled at the
        // end, which makes a second Release do nothing.
        if (handle != nullptr)
            substanceLinkerHandleRelease(handle);
        if (context != nullptr)
            substanceLinkerContextRelease(context);
        handle = nullptr;
        context = nullptr;
    }
};

// Reads the identifiers of inputs stored without them from a handle linked
// from the package alone. False when the linker cannot be made or link.
bool RecoverInputIdentifiers(ProceduralMaterial& material, const uint8_t* data, int size)
{
    Linker linker;
    const bool linked = linker.Init(false) && substanceLinkerHandlePushAssemblyMemory(linker.handle, data, static_cast<size_t>(size)) == 0;
    const uint8_t* linkedData = nullptr;
    size_t linkedSize = 0;
    bool ok = linked;
    if (ok)
    {
        ok = substanceLinkerHandleLink(linker.handle, &linkedData, &linkedSize) == 0;
    }
    if (ok)
    {
        SubstanceHandle_* handle = nullptr;
        SubstanceSystem* system = GetSubstanceSystemPtr();
        if (system != nullptr && substanceHandleInit(&handle, system->GetContext(), linkedData, linkedSize, nullptr) == 0)
        {
            // Each input is looked up by its stored internalIndex, which still refers to the
            // package's own graph here. PackSubstances later overwrites that index with the
            // position in the shared handle, so this has to run before it.
            for (SubstanceInput& input : material.GetSubstanceInputs())
            {
                SubstanceInputDesc_ desc;
                if (substanceHandleGetInputDesc(handle, input.internalIndex, &desc) == 0)
                    input.internalIdentifier = desc.inputId;
            }
            substanceHandleRelease(handle);
        }
    }
    // The linked bytes were handed out by the linker, so it is released only after the kit handle
    // reading them is gone.
    linker.Release();
    return ok;
}
} // namespace

// Not reversible: formats 32 and 33 both give 7, and every format without a case gives 0.
int GetSubstanceOutputFormatCode(TextureFormat format)
{
    switch (static_cast<int>(format))
    {
    case 10:
        return 1;
    case 12:
        return 17;
    case 32:
    case 33:
        return 7;
    case 34:
        return 11;
    default:
        return 0;
    }
}

// Each of the four entries names a source output, one of its channels and a value range. A range
// from 1 to 0 turns the channel upside down, and applyRanges is set whenever such a range is used.
// The texture's shuffled UID must still name the graph's output at this point, since
// ProceduralShuffleOutputs replaces it afterwards.
SubstanceLinkerOutputCreate BuildOutputCreate(const ProceduralTexture& texture)
{
    SubstanceLinkerOutputCreate create;
    std::memset(&create, 0, sizeof(create));
    const uint32_t u = texture.GetSubstanceShuffledUID();
    SubstanceLinkerChannel rgba[4];
    const int usage = texture.GetUsageMode();
    if (usage == 3)
    {
        // The first three channels all take source channel 1 inverted, and alpha takes source
        // channel 0 unchanged.
        rgba[0] = {u, 1, 1.0f, 0.0f};
        rgba[1] = {u, 1, 1.0f, 0.0f};
        rgba[2] = {u, 1, 1.0f, 0.0f};
        rgba[3] = {u, 0, 0.0f, 1.0f};
        create.applyRanges = 1;
    }
    else if (usage == 4)
    {
        // Here channel 1 alone is inverted; the others pass straight through.
        rgba[0] = {u, 0, 0.0f, 1.0f};
        rgba[1] = {u, 1, 1.0f, 0.0f};
        rgba[2] = {u, 2, 0.0f, 1.0f};
        rgba[3] = {u, 3, 0.0f, 1.0f};
        create.applyRanges = 1;
    }
    else
    {
        // The cast keeps the lower 32 bits, the UID inside the linker; the upper half is the
        // package UID. For 0x0000000500000007 the source is output 7 here and package output 5. A
        // lower half of 0 means there is no usable other source, and the texture's own alpha is
        // taken.
        const uint32_t alphaShuffled = static_cast<uint32_t>(texture.GetAlphaSourceUID());
        const bool otherAlpha = texture.GetAlphaSource() != 0 && alphaShuffled != 0;
        rgba[0] = {u, 0, 0.0f, 1.0f};
        rgba[1] = {u, 1, 0.0f, 1.0f};
        rgba[2] = {u, 2, 0.0f, 1.0f};
        // A grayscale alpha source gives its first channel; the texture's own
        // alpha stays its alpha channel.
        rgba[3] = {otherAlpha ? alphaShuffled : u, otherAlpha && texture.GetAlphaSourceIsGrayscale() ? 0u : 3u, 0.0f, 1.0f};
        create.applyRanges = 0;
        if (texture.GetAlphaSourceIsInverted())
        {
            // The ranges of the first three channels are already 0 to 1, so turning ranges on for
            // the inverted alpha leaves them as they were.
            create.applyRanges = 1;
            rgba[3].rangeMin = 1.0f;
            rgba[3].rangeMax = 0.0f;
        }
    }
    // This format stores alpha first, so the order red, green, blue, alpha becomes alpha, red,
    // green, blue. Other formats keep the order built above.
    if (texture.GetRuntimeFormat() == kTexFormatARGB32)
    {
        create.channels[0] = rgba[3];
        create.channels[1] = rgba[0];
        create.channels[2] = rgba[1];
        create.channels[3] = rgba[2];
    }
    else
        std::memcpy(create.channels, rgba, sizeof(rgba));
    return create;
}

// Stops at the first output the linker refuses and returns its code; textures before it already
// carry their new UIDs. Returns 0 when all are created, null entries being skipped.
int ProceduralShuffleOutputs(SubstanceLinkerHandle_* linker, std::vector<ProceduralTexture*>& textures, std::vector<SubstanceInput>& inputs)
{
    for (ProceduralTexture* texture : textures)
    {
        if (texture == nullptr)
            continue;
        texture->SetLinkerOutputUID(texture->GetSubstanceShuffledUID());
        // Built before the new UID is stored, because the record has to point at the graph's
        // output and not at the one being created.
        const SubstanceLinkerOutputCreate create = BuildOutputCreate(*texture);
        uint32_t newUID = 0;
        const int result = substanceLinkerHandleCreateOutput(linker, &newUID, GetSubstanceOutputFormatCode(texture->GetRuntimeFormat()),
                                                             texture->GetMipmaps(), 2, &create);
        if (result != 0)
            return result;
        texture->SetSubstanceShuffledUID(newUID);
        texture->SetLinkerOutputUID(newUID);
        if (texture->GetAlphaSource() != 0)
        {
            // A texture that borrows alpha from another output changes whenever that output does.
            // If an input alters package output 5 and this texture takes its alpha from 5, the
            // input is recorded as altering this texture too. The set ignores a repeated insert,
            // so packing again adds nothing.
            const uint32_t alphaPackageUID = static_cast<uint32_t>(texture->GetAlphaSourceUID() >> 32);
            for (SubstanceInput& input : inputs)
                if (input.alteredTexturesUID.count(alphaPackageUID))
                    input.alteredTexturesUID.insert(texture->GetSubstancePackageUID());
        }
    }
    return 0;
}

// The arguments carry no material, so the one being packed is taken from m_PackedSubstance;
// without one the call does nothing. Matching goes by the package's identifiers, which stay fixed,
// and only the linker-side copies are changed. Type 0 concerns outputs, type 1 inputs; other types
// are ignored.
void ProceduralHandleUIDConflict(SubstanceLinkerHandle_*, uint32_t type, uint32_t previous, uint32_t fresh)
{
    ProceduralMaterial* material = ProceduralMaterial::m_PackedSubstance;
    if (material == nullptr)
        return;
    if (type == 0)
    {
        for (ProceduralTexture* texture : material->GetTexturePointers())
        {
            if (texture == nullptr)
                continue;
            if (texture->GetSubstancePackageUID() == previous)
                texture->SetSubstanceShuffledUID(fresh);
            // Tested apart from the texture's own UID, as several textures may borrow alpha from
            // the renamed output.
            if (static_cast<uint32_t>(texture->GetAlphaSourceUID() >> 32) == previous)
                texture->SetAlphaSourceShuffledUID(fresh);
        }
    }
    else if (type == 1)
    {
        for (SubstanceInput& input : material->GetSubstanceInputs())
            if (input.internalIdentifier == previous)
            {
                input.linkedIdentifier = fresh;
                break;
            }
    }
}

// Runs in stages: push and shuffle each material, select the outputs wanted, link or fetch the
// linked bytes, open a kit handle on them, then match every input to its index there. Materials
// drop out along the way, and `packed` holds those still in the run. Each exit after the linker is
// set up releases it, either directly or through `finish`.
void ProceduralMaterial::PackSubstances(std::vector<ProceduralMaterial*>& batch)
{
    if (batch.empty())
        return;
    SubstanceSystem* system = GetSubstanceSystemPtr();
    Linker linker;
    if (system == nullptr || !linker.Init(true))
    {
        linker.Release();
        LogError("Failed to initialize substance linker", nullptr);
        MarkBroken(batch);
        return;
    }

    std::vector<ProceduralMaterial*> packed;
    for (ProceduralMaterial* material : batch)
    {
        // Neither kind needs a kit handle, so they stay out of the linker and keep their state.
        if (material->HasFlag(kProceduralBroken) || material->GetLoadingBehavior() == kProceduralLoadBakedOnly)
            continue;
        SubstanceArchive* package = material->GetSubstancePackage();
        if (package == nullptr)
        {
            material->SetFlag(kProceduralBroken);
            continue;
        }
        const uint8_t* data = package->GetBufferData();
        const int size = package->GetBufferSize();
        // Set before the push, since the collision callback edits the material named here.
        m_PackedSubstance = material;
        // Textures may still hold output UIDs from an earlier packing. They start again from the
        // package's UIDs, and a collision during the push then replaces just those that clash. The
        // input and alpha identifiers are reset below for the same reason, so all three resets
        // must come before the push.
        for (ProceduralTexture* texture : material->m_TexturePointers)
            if (texture != nullptr)
                texture->SetSubstanceShuffledUID(texture->GetSubstancePackageUID());
        // The first input stands for them all: an identifier of 0 there means the material was
        // stored without identifiers.
        if (!material->m_Inputs.empty() && material->m_Inputs[0].internalIdentifier == 0 && !RecoverInputIdentifiers(*material, data, size))
        {
            LogError("Failed to initialize substance linker", material);
            material->SetFlag(kProceduralBroken);
            continue;
        }
        for (SubstanceInput& input : material->m_Inputs)
            input.linkedIdentifier = input.internalIdentifier;
        for (ProceduralTexture* texture : material->m_TexturePointers)
            if (texture != nullptr)
                texture->SetAlphaSourceShuffledUID(static_cast<uint32_t>(texture->GetAlphaSourceUID() >> 32));
        // A pushed graph serves one material per prototype name. Take materials A, B and C of one
        // package with prototypes X, Y and X: A pushes the package, B finds it pushed with Y
        // unused and shares it, while C finds X taken and pushes the package again to get inputs
        // and outputs of its own.
        const bool usePushedGraph = package->m_LinkerPushed && package->m_PushedPrototypes.count(material->m_PrototypeName) == 0;
        if (!usePushedGraph)
        {
            if (substanceLinkerHandlePushAssemblyMemory(linker.handle, data, static_cast<size_t>(size)) != 0)
            {
                LogError("Failed to pack substance (substanceLinkerHandlePushAssemblyMemory)", material);
                material->SetFlag(kProceduralBroken);
                continue;
            }
            package->m_LinkerPushed = true;
        }
        package->m_PushedPrototypes.insert(material->m_PrototypeName);
        if (const int result = ProceduralShuffleOutputs(linker.handle, material->m_TexturePointers, material->m_Inputs); result != 0)
        {
            LogError(Format("Failed to pack substance (ShuffleOutputs, %d)", result), material);
            material->SetFlag(kProceduralBroken);
            continue;
        }
        if (material->HasFlag(kProceduralConstSizeAndSeed))
        {
            // Fixes size and seed in the linked graph with their present values, so later changes
            // to these inputs cannot reach the handle. The linker knows an input by its linked
            // identifier, which a collision may have changed.
            for (SubstanceInput& input : material->m_Inputs)
            {
                if (!IsSizeOrSeed(input.name))
                    continue;
                SubstanceLinkerInputValue value;
                // The linker takes integers, so fractions are cut off: 9.7 becomes 9.
                for (int i = 0; i < 4; ++i)
                    value.values[i] = SaturateFloatToInt32(input.value.scalar[i]);
                if (substanceLinkerConstifyInput(linker.handle, input.linkedIdentifier, &value) != 0)
                    break;
            }
        }
        packed.push_back(material);
    }

    // Every path from here ends the run the same way.
    auto finish = [&]()
    {
        // Walks the whole batch, not just `packed`, since a material can push its package and fail
        // afterwards. The push marks describe this linker alone; left set, the next batch would
        // count on a graph that its new linker never received.
        for (ProceduralMaterial* material : batch)
            if (SubstanceArchive* package = material->GetSubstancePackage())
            {
                package->m_LinkerPushed = false;
                package->m_PushedPrototypes.clear();
            }
        linker.Release();
    };
    if (packed.empty())
    {
        finish();
        return;
    }
    // Starts from an empty selection, so the outputs wanted are just those selected one by one
    // below.
    if (substanceLinkerHandleSelectOutputs(linker.handle, kSubstanceSelectClear, 0) != 0)
    {
        LogError("Failed to pack substances (substanceLinkerHandleSelectOutputs)", nullptr);
        MarkBroken(packed);
        finish();
        return;
    }
    // Goes from last to first so that erasing does not upset the walk. With three materials and a
    // failure at index 1, the entry at 2 moves down to 1, but it has been handled already and
    // index 0 comes next.
    for (size_t i = packed.size(); i-- > 0;)
    {
        ProceduralMaterial* material = packed[i];
        for (ProceduralTexture* texture : material->m_TexturePointers)
        {
            if (texture == nullptr)
                continue;
            if (const int result = substanceLinkerHandleSelectOutputs(linker.handle, kSubstanceSelectOne, texture->GetLinkerOutputUID());
                result != 0)
            {
                LogError(Format("Failed to pack substance (Substance_Linker_Select_Select, %d)", result), material);
                material->SetFlag(kProceduralBroken);
                packed.erase(packed.begin() + static_cast<std::ptrdiff_t>(i));
                break;
            }
        }
    }
    if (packed.empty())
    {
        finish();
        return;
    }
    SubstanceData* record = static_cast<SubstanceData*>(
        malloc_internal(sizeof(SubstanceData), 32, kMemSubstance, kAllocateOptionReturnNullIfOutOfMemory, __FILE__, __LINE__));
    if (record == nullptr)
    {
        LogError("Could not allocate memory for Substance data (PackSubstances)", nullptr);
        MarkBroken(packed);
        finish();
        return;
    }
    // The allocation is raw memory, so the record is constructed in place to start with null
    // pointers and a count of 0.
    new (record) SubstanceData();
    ProceduralMaterial* first = packed.front();
    SubstanceArchive* firstPackage = first->GetSubstancePackage();
    // Linked bytes can be kept in the package only when they hold one material's graph; the result
    // of a larger batch mixes several.
    const bool single = packed.size() == 1 && first->HasFlag(kProceduralLinkedDataInPackage);
    bool ownCopy = false;
    size_t size = 0;
    // The package already holds linked bytes for this prototype, so the link step is skipped
    // altogether.
    if (single && firstPackage->IsCloneDataAvailable(first->m_PrototypeName))
    {
        record->linkedData = firstPackage->GetLinkedBinaryData(first->m_PrototypeName);
        record->packageOwnsLinkedData = true;
    }
    else
    {
        const uint8_t* data = nullptr;
        if (substanceLinkerHandleLink(linker.handle, &data, &size) != 0)
        {
            LogError("Failed to pack substances (substanceLinkerHandleLink)", first);
            MarkBroken(packed);
            ORVIK_FREE(kMemSubstance, record);
            finish();
            return;
        }
        bool stored = false;
        if (single)
        {
            // A failed save is not fatal: `stored` stays false and the record gets its own copy
            // below, after a warning.
            stored = firstPackage->SaveLinkedBinaryData(first->m_PrototypeName, data, static_cast<int>(size));
            if (stored)
            {
                record->linkedData = firstPackage->GetLinkedBinaryData(first->m_PrototypeName);
                record->packageOwnsLinkedData = true;
            }
            else
                WarningString(Format("Failed to save SBSBIN data for material %s", first->GetName()));
        }
        if (!stored)
        {
            record->linkedData =
                static_cast<uint8_t*>(malloc_internal(size, 32, kMemSubstance, kAllocateOptionReturnNullIfOutOfMemory, __FILE__, __LINE__));
            if (record->linkedData == nullptr)
            {
                LogError("Could not allocate memory for Substance linked data", nullptr);
                MarkBroken(packed);
                ORVIK_FREE(kMemSubstance, record);
                finish();
                return;
            }
            // The linked bytes come from the linker, which `finish` releases, so they are copied
            // out first.
            std::memcpy(record->linkedData, data, size);
            ownCopy = true;
        }
        else
            size = 0;
    }
    // The record's bytes now belong to it or to the package, so the linker can go before the
    // handle is opened.
    finish();
    if (substanceHandleInit(&record->handle, system->GetContext(), record->linkedData, size, nullptr) != 0)
    {
        LogError("Failed to pack substances (substanceHandleInit)", first);
        MarkBroken(packed);
        // Bytes held by the package are left alone; only a copy made here is freed.
        if (ownCopy)
            ORVIK_FREE(kMemSubstance, record->linkedData);
        ORVIK_FREE(kMemSubstance, record);
        return;
    }
    for (ProceduralMaterial* material : packed)
    {
        bool matched = true;
        for (SubstanceInput& input : material->m_Inputs)
        {
            // This value marks an input as not found. The search compares linked identifiers and
            // ends when the kit has no description for the next index.
            input.internalIndex = 0xFFFFFFFFu;
            SubstanceInputDesc_ desc;
            for (uint32_t index = 0; substanceHandleGetInputDesc(record->handle, index, &desc) == 0; ++index)
                if (desc.inputId == input.linkedIdentifier)
                {
                    input.internalIndex = index;
                    break;
                }
            // Size and seed may be missing when they were made constant, and their index then
            // keeps the not-found mark. Any other missing input rules the material out.
            if (input.internalIndex == 0xFFFFFFFFu && !(material->HasFlag(kProceduralConstSizeAndSeed) && IsSizeOrSeed(input.name)))
                matched = false;
        }
        if (!matched)
        {
            LogError("Failed to pack substances (SubstanceInputDesc)", material);
            material->SetFlag(kProceduralBroken);
            continue;
        }
        // One count for each material that takes the record, given back by Clean. If one of three
        // packed materials does not match, the count ends at 2.
        ++record->refCount;
        material->m_SubstanceData = record;
    }
    // No material took the record, so no Clean will ever free it and that has to happen here,
    // handle first and then the bytes it was opened on.
    if (record->refCount == 0)
    {
        substanceHandleRelease(record->handle);
        if (ownCopy)
            ORVIK_FREE(kMemSubstance, record->linkedData);
        ORVIK_FREE(kMemSubstance, record);
    }
}
