// The main-thread life of a procedural material: waking a loaded one and
// resolving what it depends on, clones for renderers, rebuild requests,
// animation steps and the reload of every material when the textures' device
// side is rebuilt.
#include <algorithm>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Graphics/Substance/ProceduralMaterial.h"
#include "Runtime/Graphics/Substance/ProceduralTexture.h"
#include "Runtime/Graphics/Substance/SubstanceArchive.h"
#include "Runtime/Graphics/Substance/SubstanceSystem.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Math/Vector4.h"

// The order matters. AwakeDependencies fills m_TexturePointers, which FixAlphaSourcesUIDs walks,
// and sets the broken mark the queue looks at. Materials with a not-queued behavior are still
// announced to the system.
void ProceduralMaterial::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Material::AwakeFromLoad(mode);
    AwakeDependencies(false);
    FixAlphaSourcesUIDs();
    SubstanceSystem* system = GetSubstanceSystemPtr();
    if (system == nullptr)
        return;
    // A broken material is refused by the queue.
    if (m_LoadingBehavior != kProceduralLoadNotQueued && m_LoadingBehavior != kProceduralLoadNotQueuedCached)
        system->QueueSubstance(this);
    system->NotifySubstanceCreation(this);
}

// Turns the stored references into plain pointers and sets the broken mark at the first one the
// material can't do without, leaving the rest unresolved. Clone and RebuildClone call it again
// whenever they have replaced the references.
void ProceduralMaterial::AwakeDependencies(bool)
{
    if (m_Textures.empty())
    {
        SetFlag(kProceduralBroken);
        return;
    }
    m_SubstancePackagePtr = m_SubstancePackage;
    if (m_SubstancePackagePtr == nullptr)
    {
        m_SubstancePackage = PPtr<SubstanceArchive>();
        // A baked-only material goes on without its package, since its textures are uploaded as
        // stored rather than generated.
        if (m_LoadingBehavior != kProceduralLoadBakedOnly)
        {
            SetFlag(kProceduralBroken);
            return;
        }
    }
    // Counts image inputs only, which gives the slot order SetSubstanceTexture relies on. Missing
    // slots are added on the way, and existing ones are overwritten from the input values.
    size_t imageInput = 0;
    for (SubstanceInput& input : m_Inputs)
    {
        if (input.internalType != 5)
            continue;
        if (imageInput >= m_TextureInputs.size())
            AddTextureInputSlot(nullptr);
        Texture2D* source = input.value.texture;
        m_TextureInputs[imageInput].sourceTexture = source;
        if (source == nullptr)
            input.value.texture = PPtr<Texture2D>();
        ++imageInput;
    }
    // Kept parallel to m_Textures. New entries start as null, so those not reached before an early
    // return are skipped by FixAlphaSourcesUIDs.
    m_TexturePointers.resize(m_Textures.size(), nullptr);
    for (size_t i = 0; i < m_Textures.size(); ++i)
    {
        ProceduralTexture* texture = m_Textures[i];
        m_TexturePointers[i] = texture;
        if (texture == nullptr)
        {
            m_Textures[i] = PPtr<ProceduralTexture>();
            SetFlag(kProceduralBroken);
            return;
        }
        // A texture that already has an owner keeps it: a fresh clone lists its source's textures
        // and must not take them over.
        if (texture->GetOwner() == nullptr)
            texture->SetOwner(this);
    }
}

// The UID of an alpha source holds a package UID in its upper 32 bits. Where that half is zero, it
// is filled in from the first texture whose output type matches; the lower half is kept. Package 7
// with a low half of 0x12 gives 0x0000000700000012.
void ProceduralMaterial::FixAlphaSourcesUIDs()
{
    for (ProceduralTexture* texture : m_TexturePointers)
    {
        if (texture == nullptr || texture->GetAlphaSource() == 0 || (texture->GetAlphaSourceUID() >> 32) != 0)
            continue;
        for (ProceduralTexture* source : m_TexturePointers)
        {
            if (source == nullptr || source->GetOutputType() != texture->GetAlphaSource())
                continue;
            // Widened before the shift, because shifting a 32-bit value by 32 is undefined.
            const uint64_t packageUID = static_cast<uint64_t>(source->GetSubstancePackageUID()) << 32;
            texture->SetAlphaSourceUID(packageUID | (texture->GetAlphaSourceUID() & 0xFFFFFFFFull));
            break;
        }
    }
}

// The clone shares its source's textures at first. The pending mark makes the first
// RebuildTextures give it its own, so a clone that never changes needs no copies.
ProceduralMaterial* ProceduralMaterial::Clone()
{
    ProceduralMaterial* clone =
        static_cast<ProceduralMaterial*>(Object::Produce(CLASS_ProceduralMaterial, 0, kMemBaseObject, kCreateRegistered));
    clone->Reset();
    // Woken before the fields are copied: the clone is neither queued nor
    // registered for animation here.
    clone->AwakeFromLoad(kAwakeCreatedFromCode);
    clone->m_SubstancePackage = m_SubstancePackage;
    clone->m_PrototypeName = m_PrototypeName;
    clone->m_Width = m_Width;
    clone->m_Height = m_Height;
    clone->m_Textures = m_Textures;
    clone->m_AnimationUpdateRate = m_AnimationUpdateRate;
    {
        Mutex::AutoLock lock(m_InputMutex);
        clone->m_Inputs = m_Inputs;
    }
    clone->m_LoadingBehavior = m_LoadingBehavior;
    // Replaces the whole flag word, including whatever the early wake has set in it. It has to
    // come before AwakeDependencies, which may set the broken mark anew.
    clone->m_Flags =
        (GetFlags() & ~static_cast<uint32_t>(0xA8)) | static_cast<uint32_t>(kProceduralClonePending | kProceduralLinkedDataInPackage);
    clone->AwakeDependencies(false);
    return clone;
}

void ProceduralMaterial::RebuildClone()
{
    // Cleared first, so the copying happens once. A baked-only material in a playing world leaves
    // here and keeps the shared textures.
    ClearFlag(kProceduralClonePending);
    if (IsWorldPlaying() && m_LoadingBehavior == kProceduralLoadBakedOnly)
        return;
    for (PPtr<ProceduralTexture>& reference : m_Textures)
    {
        ProceduralTexture* texture = reference;
        ProceduralTexture* own = texture != nullptr ? texture->Clone(this) : nullptr;
        reference = own;
    }
    {
        Mutex::AutoLock lock(m_InputMutex);
        // Marks every input, not just the changed ones, because the new textures have to be
        // generated from the full set of values.
        for (SubstanceInput& input : m_Inputs)
            input.flags |= kSubstanceInputNeedsPush;
    }
    // m_TexturePointers still points at the shared textures until this call.
    AwakeDependencies(false);
    if (m_LoadingBehavior == kProceduralLoadNotQueued || m_LoadingBehavior == kProceduralLoadNotQueuedCached)
        SetFlag(kProceduralGenerationRequested);
}

// A pending clone gets its own textures before it is queued; otherwise generation would write into
// those of its source.
void ProceduralMaterial::RebuildTextures()
{
    if (HasFlag(kProceduralClonePending))
        RebuildClone();
    // Tested again here, since the same check in RebuildClone leaves only that method.
    if (IsWorldPlaying() && m_LoadingBehavior == kProceduralLoadBakedOnly)
        return;
    if (SubstanceSystem* system = GetSubstanceSystemPtr())
        system->QueueSubstance(this);
}

void ProceduralMaterial::RebuildTexturesImmediately()
{
    RebuildTextures();
    if (SubstanceSystem* system = GetSubstanceSystemPtr())
        system->WaitFinished(this);
}

// The rate is in milliseconds and the time in seconds: with a rate of 40 and a last step at 2.0,
// the next comes once time passes 2.04. Time running backwards steps at once, and a rate of zero
// or less turns animation off.
void ProceduralMaterial::UpdateAnimation(float time)
{
    if (m_AnimationUpdateRate <= 0)
        return;
    // Written with negated comparisons so that a NaN time returns here and is never stored.
    if (!(time < m_LastAnimationTime) && !(time > m_LastAnimationTime + static_cast<float>(m_AnimationUpdateRate) / 1000.0f))
        return;
    // Takes the actual time, not the time the step was due, so a long frame causes one step and no
    // series to catch up.
    m_LastAnimationTime = time;
    SetSubstanceVector("$time", Vector4f{time, 0.0f, 0.0f, 0.0f});
    RebuildTextures();
}

// Collects ids instead of pointers, because a material may be gone by the time its turn comes;
// each id is looked up again in the loop. Sorting makes the order independent of how the objects
// were found.
void ProceduralMaterial::ReloadAll(bool unload, bool load)
{
    std::vector<int> ids;
    {
        dynamic_array<Object*> objects(kMemDynamicArray);
        Object::FindObjectsOfType(CLASS_ProceduralMaterial, &objects, false);
        for (Object* object : objects)
            ids.push_back(object->GetInstanceID());
    }
    if (ids.empty())
        return;
    std::sort(ids.begin(), ids.end());
    SubstanceSystem* system = GetSubstanceSystemPtr();
    // Running generation must end before the textures are invalidated below.
    if (system != nullptr)
        system->WaitFinished(static_cast<LoadProgress*>(nullptr));
    for (int id : ids)
    {
        ProceduralMaterial* material = dynamic_cast<ProceduralMaterial*>(Object::IDToPointer(id));
        if (material == nullptr)
            continue;
        // With unload set, a single texture that is neither baked nor generated stops the rebuild
        // of its material, though the other textures are still unloaded.
        bool rebuild = load;
        if (unload)
        {
            for (const PPtr<ProceduralTexture>& reference : material->m_Textures)
            {
                ProceduralTexture* texture = reference;
                if (texture == nullptr)
                    continue;
                const int state = texture->GetUploadState();
                if (state == kProceduralTextureBaked || state == kProceduralTextureGenerated)
                {
                    texture->Invalidate();
                    texture->UnloadFromGfxDevice(false);
                }
                else
                    rebuild = false;
            }
        }
        if (!load || !rebuild)
            continue;
        // Baked pixels are only uploaded again. RebuildTextures would return without queueing such
        // a material while the world is playing.
        if (material->m_LoadingBehavior == kProceduralLoadBakedOnly)
        {
            for (const PPtr<ProceduralTexture>& reference : material->m_Textures)
                if (ProceduralTexture* texture = reference)
                    texture->UploadToGfxDevice();
        }
        else
            material->RebuildTextures();
    }
    // Waits for the rebuilds queued in the loop, so they are finished when the caller goes on.
    if (system != nullptr)
        system->WaitFinished(static_cast<LoadProgress*>(nullptr));
}
