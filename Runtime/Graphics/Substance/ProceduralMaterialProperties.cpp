// What scripts read and change on a procedural material: input values by
// name, the cached marks, memory budgets, processor usage and the state of
// generation. Setters hand their values to the procedural texture system,
// which applies them (clamped) when the material's generation takes them.
#include "Runtime/Graphics/Substance/ProceduralMaterial.h"
#include "Runtime/Graphics/Substance/SubstanceSystem.h"
#include "Runtime/Graphics/Texture2D.h"

namespace
{
// The caller holds the input lock and has found the input. The components
// come one by one (not as an array reread whole just after being written
// piecewise, which stalls the load).
void QueueValue(ProceduralMaterial& material, SubstanceInput& input, std::string_view name, float x, float y, float z, float w,
                Texture2D* texture)
{
    // All four scalars and the texture are filled each time. Numeric setters pass a null texture
    // and zeros for the components they don't use.
    SubstanceValue value;
    value.scalar[0] = x;
    value.scalar[1] = y;
    value.scalar[2] = z;
    value.scalar[3] = w;
    value.texture = texture;
    // Without a system the value is dropped, and the input stays as it was.
    if (SubstanceSystem* system = GetSubstanceSystemPtr())
        system->QueueFoundInput(&material, input, name, value);
}

// SetSubstanceVector with the four components.
void QueueComponents(ProceduralMaterial& material, std::string_view name, float x, float y, float z, float w)
{
    // The mutex is a static member, so one lock serves the inputs of all materials. It stays held
    // from the lookup until the value is queued, because QueueValue works on the found input
    // itself. An unknown name does nothing.
    Mutex::AutoLock lock(ProceduralMaterial::m_InputMutex);
    if (SubstanceInput* input = material.FindSubstanceInput(name))
        QueueValue(material, *input, name, x, y, z, w, nullptr);
}
} // namespace

bool ProceduralMaterial::HasSubstanceProperty(std::string_view name) const
{
    Mutex::AutoLock lock(m_InputMutex);
    return FindSubstanceInput(name) != nullptr;
}

// The names are copies in the order of m_Inputs, so the list stays usable whatever later happens
// to the inputs.
std::vector<std::string> ProceduralMaterial::GetSubstanceProperties() const
{
    std::vector<std::string> names;
    names.reserve(m_Inputs.size());
    for (const SubstanceInput& input : m_Inputs)
        names.emplace_back(input.name.c_str(), input.name.size());
    return names;
}

// The value must lie above one half: 0.5 itself reads as false. SetSubstanceBoolean stores 1 or 0,
// well to either side. An unknown name also reads as false.
bool ProceduralMaterial::GetSubstanceBoolean(std::string_view name) const
{
    Mutex::AutoLock lock(m_InputMutex);
    const SubstanceInput* input = FindSubstanceInput(name);
    return input != nullptr && input->value.scalar[0] > 0.5f;
}

void ProceduralMaterial::SetSubstanceBoolean(std::string_view name, bool value)
{
    QueueComponents(*this, name, value ? 1.0f : 0.0f, 0.0f, 0.0f, 0.0f);
}

// Gives the first component whatever the input's type. An unknown name gives 0 as well, so
// HasSubstanceProperty is needed to tell the two apart.
float ProceduralMaterial::GetSubstanceFloat(std::string_view name) const
{
    Mutex::AutoLock lock(m_InputMutex);
    const SubstanceInput* input = FindSubstanceInput(name);
    return input != nullptr ? input->value.scalar[0] : 0.0f;
}

void ProceduralMaterial::SetSubstanceFloat(std::string_view name, float value)
{
    QueueComponents(*this, name, value, 0.0f, 0.0f, 0.0f);
}

// The four components are copied under one lock, so they can't mix an old and a new value. Neither
// the type nor its component count is checked, and an unknown name gives all zeros.
Vector4f ProceduralMaterial::GetSubstanceVector(std::string_view name) const
{
    Mutex::AutoLock lock(m_InputMutex);
    const SubstanceInput* input = FindSubstanceInput(name);
    if (input == nullptr)
        return Vector4f{0.0f, 0.0f, 0.0f, 0.0f};
    return Vector4f{input->value.scalar[0], input->value.scalar[1], input->value.scalar[2], input->value.scalar[3]};
}

void ProceduralMaterial::SetSubstanceVector(std::string_view name, const Vector4f& value)
{
    QueueComponents(*this, name, value.x, value.y, value.z, value.w);
}

// Takes no lock of its own, since GetSubstanceVector holds it while copying. Red, green, blue and
// alpha are x, y, z and w unchanged.
ColorRGBAf ProceduralMaterial::GetSubstanceColor(std::string_view name) const
{
    const Vector4f v = GetSubstanceVector(name);
    return ColorRGBAf{v.x, v.y, v.z, v.w};
}

void ProceduralMaterial::SetSubstanceColor(std::string_view name, const ColorRGBAf& value)
{
    QueueComponents(*this, name, value.r, value.g, value.b, value.a);
}

// Returns the position in enumValues, not the stored value: with the values 2, 4 and 8, a stored 4
// gives 1. The first of equal values wins, and -1 covers both an unknown name and a value outside
// the list.
int ProceduralMaterial::GetSubstanceEnum(std::string_view name) const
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

// The reverse of GetSubstanceEnum: with the values 2, 4 and 8, index 2 queues 8. An index outside
// the list changes nothing. QueueValue is called directly because the lock is already held and the
// input found.
void ProceduralMaterial::SetSubstanceEnum(std::string_view name, int index)
{
    Mutex::AutoLock lock(m_InputMutex);
    SubstanceInput* input = FindSubstanceInput(name);
    if (input == nullptr || index < 0 || static_cast<size_t>(index) >= input->enumValues.size())
        return;
    QueueValue(*this, *input, name, static_cast<float>(input->enumValues[index].value), 0.0f, 0.0f, 0.0f, nullptr);
}

// Null may mean an unknown name, an input of another type or an image input with no texture set.
Texture2D* ProceduralMaterial::GetSubstanceTexture(std::string_view name) const
{
    Mutex::AutoLock lock(m_InputMutex);
    const SubstanceInput* input = FindSubstanceInput(name);
    if (input == nullptr || input->internalType != 5)
        return nullptr;
    return input->value.texture;
}

// The search is written out here because the input's rank among the texture inputs is needed too.
// m_TextureInputs holds one slot per texture input, in the order of m_Inputs: for float, texture
// A, float, texture B, setting B counts one texture before it and uses slot 1.
void ProceduralMaterial::SetSubstanceTexture(std::string_view name, Texture2D* texture)
{
    Mutex::AutoLock lock(m_InputMutex);
    size_t before = 0;
    SubstanceInput* found = nullptr;
    for (SubstanceInput& input : m_Inputs)
    {
        // The sizes are compared first, since std::equal takes its length from name alone and
        // would otherwise read past a shorter input name.
        if (input.name.size() == name.size() && std::equal(name.begin(), name.end(), input.name.data()))
        {
            found = &input;
            break;
        }
        if (input.type == kSubstanceInputTypeTexture)
            ++before;
    }
    // The slots are added in AwakeDependencies; while the one for this input doesn't exist yet,
    // the call does nothing.
    if (found == nullptr || found->type != kSubstanceInputTypeTexture || before >= m_TextureInputs.size())
        return;
    // The slot changes at once, while the input's own value goes through the queue. A null texture
    // takes the same path and empties the slot.
    m_TextureInputs[before].sourceTexture = texture;
    QueueValue(*this, *found, name, 0.0f, 0.0f, 0.0f, 0.0f, texture);
}

bool ProceduralMaterial::IsSubstancePropertyCached(std::string_view name) const
{
    const SubstanceInput* input = FindSubstanceInput(name);
    return input != nullptr && (input->flags & kSubstanceInputCached) != 0;
}

// Changes the one mark bit and leaves the input's other flags alone; nothing is queued or
// regenerated. An unknown name is ignored.
void ProceduralMaterial::CacheSubstanceProperty(std::string_view name, bool cached)
{
    if (SubstanceInput* input = FindSubstanceInput(name))
    {
        if (cached)
            input->flags |= kSubstanceInputCached;
        else
            input->flags &= ~static_cast<uint32_t>(kSubstanceInputCached);
    }
}

// The marks are removed even when there is no system to pass the request on to.
void ProceduralMaterial::ClearCache()
{
    for (SubstanceInput& input : m_Inputs)
        input.flags &= ~static_cast<uint32_t>(kSubstanceInputCached);
    if (SubstanceSystem* system = GetSubstanceSystemPtr())
        system->QueryClearCache(this);
}

// The given size is kept unchanged as the sleep budget, and the work budget is derived from it,
// one step higher up to 3: size 1 gives 2, sizes 2 and 3 both give 3. Any other size gives 0.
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

// The setting belongs to the system, not to this material, so it holds for all of them. Without a
// system it is lost, and the getter then answers 0.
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

// The queue that is cleared belongs to the whole system, so waiting work of other materials goes
// too.
void ProceduralMaterial::StopProcessing(bool wait)
{
    SubstanceSystem* system = GetSubstanceSystemPtr();
    if (system == nullptr)
        return;
    system->ClearProcessingQueue();
    // The cast picks the overload: WaitFinished also takes a material, so a bare nullptr would be
    // ambiguous. Clearing the queue first keeps the wait short.
    if (wait)
        system->WaitFinished(static_cast<LoadProgress*>(nullptr));
}

// An animated material counts whatever its loading behavior; the others count unless theirs is one
// of the two that AwakeFromLoad doesn't queue.
bool ProceduralMaterial::IsLoadTimeGenerated() const
{
    return HasFlag(kProceduralAnimated) ||
           (m_LoadingBehavior != kProceduralLoadNotQueued && m_LoadingBehavior != kProceduralLoadNotQueuedCached);
}
