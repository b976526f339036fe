// Applying input values, one generation of a material's textures on the
// procedural worker, and the pixels of image inputs in the layout the kit
// asks for.
#include <algorithm>
#include <cstring>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Graphics/Image/Image.h"
#include "Runtime/Graphics/Substance/ProceduralMaterial.h"
#include "Runtime/Graphics/Substance/ProceduralTexture.h"
#include "Runtime/Graphics/Substance/SubstanceSystem.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
void LogMaterialError(const char* message, const ProceduralMaterial& material)
{
    DebugStringToFile(message, 0, __FILE__, __LINE__, kError, material.GetInstanceID());
}

// Bit for bit (a NaN equals itself, 0 and -0 differ), without a call for
// the one to four components of a value.
bool SameFloatBits(const float* a, const float* b, size_t count)
{
    unsigned differ = 0;
    for (size_t i = 0; i < count; ++i)
    {
        uint32_t x = 0;
        uint32_t y = 0;
        std::memcpy(&x, &a[i], sizeof(x));
        std::memcpy(&y, &b[i], sizeof(y));
        differ |= x ^ y;
    }
    return differ == 0;
}

bool IsSizeOrSeedName(std::string_view name)
{
    return name == "$outputsize" || name == "$randomseed";
}

// An image-input request's layout: the slot's image format, the channels the
// kit gets and whether they are 16 bits wide.
struct ImageLayout
{
    TextureFormat format;
    int channels;
    bool wide;
};

bool GetImageLayout(int code, ImageLayout& layout)
{
    switch (code)
    {
    case 0:
        layout = {kTexFormatRGBA32, 4, false};
        return true;
    case 16:
        layout = {kTexFormatRGBA32, 4, true};
        return true;
    case 8:
        layout = {kTexFormatRGB24, 3, false};
        return true;
    case 24:
        layout = {kTexFormatRGB24, 3, true};
        return true;
    case 12:
        layout = {kTexFormatRGB24, 1, false};
        return true;
    case 28:
        layout = {kTexFormatRGB24, 1, true};
        return true;
    default:
        return false;
    }
}
} // namespace

TextureFormat GetSubstanceTextureFormat(SubstanceOutputFormat format, bool)
{
    if (format == 0)
        return kTexFormatDXT5;
    if (format == 2)
        return kTexFormatDXT1;
    return kTexFormatRGBA32;
}

void ClampSubstanceInputValues(const SubstanceInput& input, SubstanceValue& value)
{
    if (!CanClampSubstanceInputValues(input))
        return;
    const int n = GetSubstanceInputComponentCount(input.internalType);
    if (input.type == kSubstanceInputTypeEnumeration && !input.enumValues.empty())
    {
        const int32_t chosen = SaturateFloatToInt32(value.scalar[0]);
        for (const SubstanceEnumItem& item : input.enumValues)
            if (item.value == chosen)
                return;
        value.scalar[0] = static_cast<float>(input.enumValues.front().value);
        return;
    }
    const bool integer = IsSubstanceIntegerType(input.internalType);
    if (input.flags & kSubstanceInputClamped)
    {
        if (integer)
        {
            const int32_t lo = SaturateFloatToInt32(input.minimum), hi = SaturateFloatToInt32(input.maximum);
            for (int i = 0; i < n; ++i)
            {
                const int32_t r = SaturateFloatToInt32(value.scalar[i] + 0.5f);
                value.scalar[i] = static_cast<float>(r < lo ? lo : std::min(r, hi));
            }
        }
        else
        {
            for (int i = 0; i < n; ++i)
                value.scalar[i] = input.minimum > value.scalar[i] ? input.minimum : std::min(input.maximum, value.scalar[i]);
        }
        return;
    }
    if (integer)
        for (int i = 0; i < n; ++i)
            value.scalar[i] = static_cast<float>(SaturateFloatToInt32(value.scalar[i] + 0.5f));
}

void ProceduralMaterial::Callback_SetSubstanceInput(const std::string& name, SubstanceValue& value)
{
    Mutex::AutoLock lock(m_InputMutex);
    if (SubstanceInput* input = FindSubstanceInput(name))
        ApplySubstanceInputLocked(*input, name, value);
}

void ProceduralMaterial::ApplySubstanceInputLocked(SubstanceInput& found, std::string_view name, SubstanceValue& value)
{
    SubstanceInput* input = &found;
    if (CanClampSubstanceInputValues(*input))
        ClampSubstanceInputValues(*input, value);
    const bool cached = m_LoadingBehavior == kProceduralLoadQueuedCached || m_LoadingBehavior == kProceduralLoadNotQueuedCached;
    if (input->type == kSubstanceInputTypeTexture)
    {
        if (input->value.texture != value.texture)
            input->value.texture = value.texture;
        input->flags |= kSubstanceInputModified;
        if (cached)
            SetFlag(kProceduralCacheOutdated);
    }
    else
    {
        const size_t count = static_cast<size_t>(GetSubstanceInputComponentCount(input->internalType));
        if (count != 0 && !SameFloatBits(input->value.scalar, value.scalar, count))
        {
            // One to four components, copied without a call.
            float* stored = input->value.scalar;
            stored[0] = value.scalar[0];
            if (count > 1)
                stored[1] = value.scalar[1];
            if (count > 2)
                stored[2] = value.scalar[2];
            if (count > 3)
                stored[3] = value.scalar[3];
            input->flags |= kSubstanceInputModified;
            if (cached)
                SetFlag(kProceduralCacheOutdated);
        }
    }
    if (HasFlag(kProceduralConstSizeAndSeed) && IsSizeOrSeedName(name))
    {
        ClearFlag(kProceduralConstSizeAndSeed);
        const bool linked = GetSubstanceHandle() != nullptr;
        // Clean marks every input for a new push. A material still waiting to
        // be packed is linked with both inputs free by that packing; only a
        // linked material (on the worker) is packed again here.
        Clean();
        if (linked)
        {
            std::vector<ProceduralMaterial*> alone(1, this);
            PackSubstances(alone);
        }
    }
}

bool ProceduralMaterial::ProcessTexturesThreaded(const std::map<ProceduralTexture*, SubstanceTexture_>& results)
{
    if (HasFlag(kProceduralBroken))
        return true;
    std::set<uint32_t> cached;
    if (PreProcess(cached))
        return true;
    if (SubstanceSystem* system = GetSubstanceSystemPtr())
        system->UpdateMemoryBudget();
    bool changed = false;
    std::set<uint32_t> outputs;
    ApplyInputs(changed, false, outputs);
    if (HasFlag(kProceduralReadable))
        for (ProceduralTexture* texture : m_TexturePointers)
            if (texture != nullptr)
                outputs.insert(texture->GetSubstancePackageUID());
    ApplyOutputs(changed, false, outputs, cached);
    ApplyInputs(changed, true, outputs);
    ApplyOutputs(changed, true, outputs, cached);
    SubstanceHandle_* handle = GetSubstanceHandle();
    if (handle == nullptr)
        return false;
    if (HasFlag(kProceduralReadable) || changed)
    {
        if (substanceHandleStart(handle, 0) != 0)
            LogMaterialError("Failed to start substance computation", *this);
        substanceHandleFlush(handle);
        PostProcess(results, cached);
        return true;
    }
    substanceHandleFlush(handle);
    return false;
}

void ProceduralMaterial::ApplyInputs(bool& changed, bool hint, std::set<uint32_t>& outputs)
{
    SubstanceHandle_* handle = GetSubstanceHandle();
    size_t k = 0;
    for (SubstanceInput& input : m_Inputs)
    {
        const bool image = input.internalType == kSubstanceInputImage;
        if (HasFlag(kProceduralConstSizeAndSeed) && (input.name == "$outputsize" || input.name == "$randomseed"))
        {
            k += image ? 1 : 0;
            continue;
        }
        if (hint)
        {
            if (input.flags & (kSubstanceInputModified | kSubstanceInputCached))
            {
                if (!(input.flags & kSubstanceInputNoHint) &&
                    substanceHandlePushSetInput(handle, kSubstancePushHint, input.internalIndex, input.internalType, nullptr, 0) != 0)
                    LogMaterialError("Failed to apply substance input as hint", *this);
                changed = true;
                input.flags &= ~static_cast<uint32_t>(kSubstanceInputModified);
            }
            if (input.flags & kSubstanceInputNeedsPush)
            {
                changed = true;
                input.flags &= ~static_cast<uint32_t>(kSubstanceInputNeedsPush);
            }
        }
        else if (input.flags & (kSubstanceInputModified | kSubstanceInputNeedsPush))
        {
            int result = 0;
            bool pushed = true;
            if (input.internalType >= 0 && input.internalType <= 3)
                result = substanceHandlePushSetInput(handle, 0, input.internalIndex, input.internalType, input.value.scalar, 0);
            else if (IsSubstanceIntegerType(input.internalType))
            {
                int32_t ints[4];
                for (int i = 0; i < 4; ++i)
                    ints[i] = SaturateFloatToInt32(input.value.scalar[i]);
                result = substanceHandlePushSetInput(handle, 0, input.internalIndex, input.internalType, ints, 0);
            }
            else if (image)
            {
                if (k < m_TextureInputs.size())
                    result =
                        substanceHandlePushSetInput(handle, 0, input.internalIndex, input.internalType, m_TextureInputs[k].inputDesc, 0);
                else
                {
                    LogMaterialError("failed to apply substance input image", *this);
                    pushed = false;
                }
            }
            else
            {
                LogMaterialError("unsupported substance input type", *this);
                pushed = false;
            }
            if (pushed && result != 0)
                LogMaterialError("Failed to apply substance input", *this);
            outputs.insert(input.alteredTexturesUID.begin(), input.alteredTexturesUID.end());
        }
        k += image ? 1 : 0;
    }
}

void ProceduralMaterial::ApplyOutputs(bool& changed, bool hint, std::set<uint32_t>& outputs, const std::set<uint32_t>& cached)
{
    if (!hint)
        for (ProceduralTexture* texture : m_TexturePointers)
            if (texture != nullptr && texture->GetDataWidth() == 0)
            {
                outputs.insert(texture->GetSubstancePackageUID());
                changed = true;
            }
    SubstanceSystem* system = GetSubstanceSystemPtr();
    if (system == nullptr)
        return;
    std::map<uint32_t, ProceduralTexture*>& expected = system->GetOutputTextures();
    expected.clear();
    std::vector<uint32_t> list;
    for (ProceduralTexture* texture : m_TexturePointers)
    {
        if (texture == nullptr)
            continue;
        const uint32_t packageUID = texture->GetSubstancePackageUID();
        if (outputs.count(packageUID) && !cached.count(packageUID))
        {
            expected[texture->GetSubstanceShuffledUID()] = texture;
            list.push_back(texture->GetSubstanceShuffledUID());
        }
    }
    if (list.empty())
    {
        outputs.clear();
        changed = false;
        return;
    }
    if (substanceHandlePushOutputs(GetSubstanceHandle(),
                                   hint ? kSubstancePushHint | kSubstancePushOutputsValue : kSubstancePushOutputsValue, list.data(),
                                   static_cast<uint32_t>(list.size()), 0) != 0)
        LogMaterialError("Failed to apply substance texture outputs", *this);
}

void ProceduralMaterial::ApplyTextureInput(int inputIndex, const SubstanceTextureInput_& request)
{
    size_t k = 0;
    const SubstanceInput* input = nullptr;
    for (const SubstanceInput& candidate : m_Inputs)
    {
        if (candidate.internalIndex == static_cast<uint32_t>(inputIndex))
        {
            input = &candidate;
            break;
        }
        k += candidate.internalType == kSubstanceInputImage ? 1 : 0;
    }
    const uint32_t width = request.level0Width, height = request.level0Height;
    if (input == nullptr || k >= m_TextureInputs.size() || width == 0 || height == 0 || width > kSubstanceMaxImageEdge ||
        height > kSubstanceMaxImageEdge)
    {
        LogMaterialError("Failed to push Substance texture input", *this);
        return;
    }
    const int code = request.pixelFormat;
    ImageLayout layout;
    if (!GetImageLayout(code, layout))
    {
        ErrorString(Format("Failed to push Substance texture input : unsupported format %d for input %s of material %s", code,
                           input->name.c_str(), GetName()));
        return;
    }
    TextureInput& slot = m_TextureInputs[k];
    const uint64_t bytesPerPixel = static_cast<uint64_t>(layout.channels) * (layout.wide ? 2u : 1u);
    const uint64_t wideBytes = bytesPerPixel * width * height;
    const bool reuse = slot.inputDesc->level0Width == width && slot.inputDesc->level0Height == height &&
                       slot.inputDesc->pixelFormat == code && slot.image != nullptr && slot.image->GetFormat() == layout.format &&
                       (!layout.wide || slot.wideBuffer != nullptr);
    if (!reuse)
    {
        *slot.inputDesc = request;
        slot.inputDesc->mTexture.level0Width = static_cast<uint16_t>(width);
        slot.inputDesc->mTexture.level0Height = static_cast<uint16_t>(height);
        slot.inputDesc->mTexture.pixelFormat = static_cast<uint8_t>(code);
        slot.inputDesc->mTexture.mipmapCount = request.mipmapCount;
        slot.inputDesc->mTexture.channelsOrder = 0;
        if (slot.image == nullptr)
            slot.image = ORVIK_NEW(Image, kMemNewDelete)();
        slot.image->SetImage(static_cast<int>(width), static_cast<int>(height), layout.format, true);
        if (slot.wideBuffer != nullptr)
            ORVIK_FREE(kMemSubstance, slot.wideBuffer);
        slot.wideBuffer = nullptr;
        if (layout.wide)
        {
            slot.wideBuffer = static_cast<uint8_t*>(malloc_internal(static_cast<size_t>(wideBytes), 16, kMemSubstance,
                                                                    kAllocateOptionReturnNullIfOutOfMemory, __FILE__, __LINE__));
            if (slot.wideBuffer == nullptr)
            {
                ErrorString("Could not allocate memory for textureInput.buffer (ApplyTextureInput)");
                return;
            }
            slot.inputDesc->mTexture.buffer = slot.wideBuffer;
        }
        else
            slot.inputDesc->mTexture.buffer = slot.image->GetImageData();
    }
    if (slot.image->IsEmpty())
    {
        LogMaterialError("Failed to push Substance texture input", *this);
        return;
    }

    if (slot.sourceTexture != nullptr)
    {
        if (slot.sourceTexture->ExtractImage(slot.image, 0))
            slot.image->FlipImageY();
        else
        {
            LogMaterialError("Incorrect ProceduralMaterial input", *this);
            if (slot.sourceTexture->HasTextureData())
                TextureErrorRef(
                    "ProceduralMaterial: Texture input is compressed in undecompressable format, you should switch it to RAW, then "
                    "reimport the material",
                    *slot.sourceTexture);
            else
                TextureErrorRef("ProceduralMaterial: Unexpected error (Texture input is not in RAM), try a reimport", *slot.sourceTexture);
            slot.image->ClearImage(ColorRGBA32(255, 0, 0, 255), ImageReference::CLEAR_COLOR_ALPHA);
        }
    }
    else
        slot.image->ClearImage(ColorRGBA32(0, 0, 0, 0), ImageReference::CLEAR_COLOR_ALPHA);

    // The kit reads the converted pixels, whatever filled the image.
    const int sourceChannels = layout.format == kTexFormatRGBA32 ? 4 : 3;
    if (code == 12)
    {
        Image* grey = ORVIK_NEW(Image, kMemNewDelete)(static_cast<int>(width), static_cast<int>(height), kTexFormatAlpha8);
        if (!grey->IsEmpty())
        {
            for (size_t y = 0; y < height; ++y)
            {
                const uint8_t* row = slot.image->GetRowPtr(static_cast<int>(y));
                uint8_t* out = grey->GetRowPtr(static_cast<int>(y));
                for (size_t x = 0; x < width; ++x)
                    out[x] = static_cast<uint8_t>((row[x * 3] + row[x * 3 + 1] + row[x * 3 + 2]) / 3);
            }
        }
        ORVIK_DELETE(slot.image, kMemNewDelete);
        slot.image = grey;
        slot.inputDesc->mTexture.buffer = grey->GetImageData();
    }
    else if (code == 28 && slot.wideBuffer != nullptr)
    {
        uint16_t* out = reinterpret_cast<uint16_t*>(slot.wideBuffer);
        for (size_t y = 0; y < height; ++y)
        {
            const uint8_t* row = slot.image->GetRowPtr(static_cast<int>(y));
            for (size_t x = 0; x < width; ++x)
                out[y * width + x] = static_cast<uint16_t>(((row[x * 3] + row[x * 3 + 1] + row[x * 3 + 2]) * 256) / 3);
        }
    }
    else if ((code == 16 || code == 24) && slot.wideBuffer != nullptr)
    {
        uint16_t* out = reinterpret_cast<uint16_t*>(slot.wideBuffer);
        for (size_t y = 0; y < height; ++y)
        {
            const uint8_t* row = slot.image->GetRowPtr(static_cast<int>(y));
            for (size_t x = 0; x < width * static_cast<size_t>(sourceChannels); ++x)
                out[y * width * static_cast<size_t>(sourceChannels) + x] = static_cast<uint16_t>(row[x] * 257);
        }
    }
    if (SubstanceSystem* system = GetSubstanceSystemPtr())
        system->AddMaterialWithImageInput(GetSubstanceHandle(), this);
}
