// The engine's CPU system of the GI kit: instead of owning output textures it
// writes each output straight into its rectangle of the runtime manager's
// atlas textures, and turns the outputs the kit marked written into upload
// requests on the manager.
#pragma once

#include "External/Enlighten/EnlightenSystems.h"

class AtlasedSystem : public Enlighten::CpuSystem
{
public:
    AtlasedSystem();
    ~AtlasedSystem() override;
    // The pitch and the rectangle's address from the runtime manager; the
    // allocator and the format are not used.
    void AllocateSolutionSpace(Enlighten::IGpuTextureAllocator* allocator, Enlighten::OutputTextureType type,
                               Enlighten::TextureFormat format) override;
    uint8_t* GetOutputPointer(Enlighten::OutputTextureType type) const override;
    int32_t GetOutputPitchInBytes(Enlighten::OutputTextureType type) const override;
    void MarkUpdate(int type, bool pending) override;
    // Every pending output, type 0 to 4, is cleared and reported to the manager.
    void UpdateGpuTexture() override;
    // True without an input lighting buffer.
    bool IsLightingBufferStatic() const;

    uint8_t* m_OutputPointers[Enlighten::kOutputTextureTypeCount];
    int32_t m_OutputPitches[Enlighten::kOutputTextureTypeCount];
};
