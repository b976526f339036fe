// Packing: the procedural worker links a whole batch of materials into one
// kit handle (ProceduralMaterial::PackSubstances). These are the steps it
// hands to the kit's linker: the output-creation record of a texture, the
// shuffle of every texture into a new linker output, and the linker's
// UID-collision callback.
#pragma once

#include <cstdint>
#include <vector>

#include "External/Substance/SubstanceKit.h"
#include "Runtime/Graphics/Image/TextureFormat.h"

class ProceduralTexture;
struct SubstanceInput;

// The kit's output format code of a run-time texture format: DXT1 1, DXT5 17,
// PVRTC 4 bits 7, ETC 11, anything else 0.
int GetSubstanceOutputFormatCode(TextureFormat format);
// The channels of a texture's new linker output, by its usage mode and alpha source.
SubstanceLinkerOutputCreate BuildOutputCreate(const ProceduralTexture& texture);

int ProceduralShuffleOutputs(SubstanceLinkerHandle_* linker, std::vector<ProceduralTexture*>& textures,
                             std::vector<SubstanceInput>& inputs);
void ProceduralHandleUIDConflict(SubstanceLinkerHandle_* linker, uint32_t collisionType, uint32_t previousId, uint32_t newId);
