// What scripts read and change on a procedural material: input values by
// name, the cached marks, memory budgets, processor usage and the state of
// generation. Setters hand their values to the procedural texture system,
// which applies them (clamped) when the material's generation takes them.
#include "Runtime/Graphics/Substance/ProceduralMaterial.h"
#include "Runtime/Graphics/Substance/SubstanceSystem.h"
#include "Runtime/Graphics/Texture2D.h"

namespace
{
// The caller holds the input lock and has found the input.
void QueueValue(ProceduralMaterial& material, SubstanceInput& input, const std::string& name, const float components[4], Texture2D* texture)
{
    SubstanceValue value;
    for (int i = 0; i < 4; ++i)
        value.scalar[i] = components[i];
    value.texture = texture;
    if (SubstanceSystem* system = GetSubstanceSystemPtr())
        system->QueueFoundInput(&material, input, name, value);
}
} // namespace

bool ProceduralMaterial::HasSubstanceProperty(const std::string& name) const
{
    Mutex::AutoLock lock(m_InputMutex);
    return FindSubstanceInput(name) != nullptr;
}

std::vector<std::string> ProceduralMaterial::GetSubstanceProperties() const
{
    std::vector<std::string> names;
    names.reserve(m_Inputs.size());
    for (const SubstanceInput& input : m_Inputs)
        names.emplace_back(input.name.c_str(), input.name.size());
    return names;
}

bool ProceduralMaterial::GetSubstanceBoolean(const std::string& name) const
{
    Mutex::AutoLock lock(m_InputMutex);
    const SubstanceInput* input = FindSubstanceInput(name);
    return input != nullptr && input->value.scalar[0] > 0.5f;
}

void ProceduralMaterial::SetSubstanceBoolean(const std::string& name, bool value)
{
    SetSubstanceVector(name, Vector4f{value ? 1.0f : 0.0f, 0.0f, 0.0f, 0.0f});
}

float ProceduralMaterial::GetSubstanceFloat(const std::string& name) const
{
    Mutex::AutoLock lock(m_InputMutex);
    const SubstanceInput* input = FindSubstanceInput(name);
    return input != nullptr ? input->value.scalar[0] : 0.0f;
}

void ProceduralMaterial::SetSubstanceFloat(const std::string& name, float value)
{
    SetSubstanceVector(name, Vector4f{value, 0.0f, 0.0f, 0.0f});
}

Vector4f ProceduralMaterial::GetSubstanceVector(const std::string& name) const
{
    Mutex::AutoLock lock(m_InputMutex);
    const SubstanceInput* input = FindSubstanceInput(name);
    if (input == nullptr)
        return Vector4f{0.0f, 0.0f, 0.0f, 0.0f};
    return Vector4f{input->value.scalar[0], input->value.scalar[1], input->value.scalar[2], input->value.scalar[3]};
}

void ProceduralMaterial::SetSubstanceVector(const std::string& name, const Vector4f& value)
{
    Mutex::AutoLock lock(m_InputMutex);
    SubstanceInput* input = FindSubstanceInput(name);
    if (input == nullptr)
        return;
    const float components[4] = {value.x, value.y, value.z, value.w};
    QueueValue(*this, *input, name, components, nullptr);
}

ColorRGBAf ProceduralMaterial::GetSubstanceColor(const std::string& name) const
{
    const Vector4f v = GetSubstanceVector(name);
    return ColorRGBAf{v.x, v.y, v.z, v.w};
}

void ProceduralMaterial::SetSubstanceColor(const std::string& name, const ColorRGBAf& value)
{
    SetSubstanceVector(name, Vector4f{value.r, value.g, value.b, value.a});
}

int ProceduralMaterial::GetSubstanceEnum(const std::string& name) const
{
    Mutex::AutoLock lock(m_InputMutex);
    const SubstanceInput* input = FindSubstanceInput(name);
    if (input == nullptr)
        return -1;
    // Values from data or scripts: NaN and huge values saturate.
    const int value = SaturateFloatToInt32(input->value.scalar[0]);
    for (size_t i = 0; i < input->enumValues.size(); ++i)
        if (input->enumValues[i].value == value)
            return static_cast<int>(i);
    return -1;
}

void ProceduralMaterial::SetSubstanceEnum(const std::string& name, int index)
{
    Mutex::AutoLock lock(m_InputMutex);
    SubstanceInput* input = FindSubstanceInput(name);
    if (input == nullptr || index < 0 || static_cast<size_t>(index) >= input->enumValues.size())
        return;
    const float components[4] = {static_cast<float>(input->enumValues[index].value), 0.0f, 0.0f, 0.0f};
    QueueValue(*this, *input, name, components, nullptr);
}

Texture2D* ProceduralMaterial::GetSubstanceTexture(const std::string& name) const
{
    Mutex::AutoLock lock(m_InputMutex);
    const SubstanceInput* input = FindSubstanceInput(name);
    if (input == nullptr || input->internalType != 5)
        return nullptr;
    return input->value.texture;
}

void ProceduralMaterial::SetSubstanceTexture(const std::string& name, Texture2D* texture)
{
    Mutex::AutoLock lock(m_InputMutex);
    size_t before = 0;
    SubstanceInput* found = nullptr;
    for (SubstanceInput& input : m_Inputs)
    {
        if (input.name.size() == name.size() && std::equal(name.begin(), name.end(), input.name.data()))
        {
            found = &input;
            break;
        }
        if (input.type == kSubstanceInputTypeTexture)
            ++before;
    }
    if (found == nullptr || found->type != kSubstanceInputTypeTexture || before >= m_TextureInputs.size())
        return;
    m_TextureInputs[before].sourceTexture = texture;
    const float zero[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    QueueValue(*this, *found, name, zero, texture);
}

bool ProceduralMaterial::IsSubstancePropertyCached(const std::string& name) const
{
    const SubstanceInput* input = FindSubstanceInput(name);
    return input != nullptr && (input->flags & kSubstanceInputCached) != 0;
}

void ProceduralMaterial::CacheSubstanceProperty(const std::string& name, bool cached)
{
    if (SubstanceInput* input = FindSubstanceInput(name))
    {
        if (cached)
            input->flags |= kSubstanceInputCached;
        else
            input->flags &= ~static_cast<uint32_t>(kSubstanceInputCached);
    }
}

void ProceduralMaterial::ClearCache()
{
    for (SubstanceInput& input : m_Inputs)
        input.flags &= ~static_cast<uint32_t>(kSubstanceInputCached);
    if (SubstanceSystem* system = GetSubstanceSystemPtr())
        system->QueryClearCache(this);
}

void ProceduralMaterial::SetProceduralMemoryBudget(ProceduralCacheSize size)
{
    m_ProceduralMemorySleepBudget = size;
    switch (size)
    {
    case 0:
        m_ProceduralMemoryWorkBudget = 1;
        break;
    case 1:
        m_ProceduralMemoryWorkBudget = 2;
        break;
    case 2:
    case 3:
        m_ProceduralMemoryWorkBudget = 3;
        break;
    default:
        m_ProceduralMemoryWorkBudget = 0;
        break;
    }
}

void ProceduralMaterial::SetProceduralProcessorUsage(ProceduralProcessorUsage usage)
{
    if (SubstanceSystem* system = GetSubstanceSystemPtr())
        system->SetProcessorUsage(usage);
}

ProceduralProcessorUsage ProceduralMaterial::GetProceduralProcessorUsage()
{
    SubstanceSystem* system = GetSubstanceSystemPtr();
    return system != nullptr ? system->GetProcessorUsage() : 0;
}

bool ProceduralMaterial::IsProcessing() const
{
    SubstanceSystem* system = GetSubstanceSystemPtr();
    return system != nullptr && system->IsSubstanceProcessing(this);
}

void ProceduralMaterial::StopProcessing(bool wait)
{
    SubstanceSystem* system = GetSubstanceSystemPtr();
    if (system == nullptr)
        return;
    system->ClearProcessingQueue();
    if (wait)
        system->WaitFinished(static_cast<LoadProgress*>(nullptr));
}

bool ProceduralMaterial::IsLoadTimeGenerated() const
{
    return HasFlag(kProceduralAnimated) ||
           (m_LoadingBehavior != kProceduralLoadNotQueued && m_LoadingBehavior != kProceduralLoadNotQueuedCached);
}
