// Writes the seed corpus of fuzz_navigation: the project's areas (the
// defaults, and named areas of other costs), a scene's settings, and agents
// (the defaults, and a small fast one of another avoidance), each in every
// reader's form after the byte that picks the object and the reader; the
// agents end with the seven values their setters take.
//   make_seeds_navigation <folder>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "Fuzz/FuzzRecordRead.h"
#include "Fuzz/FuzzSeedWriter.h"
#include "Fuzz/FuzzSupport.h"
#include "Runtime/AI/Internal/Components/NavMeshAgent.h"
#include "Runtime/AI/Internal/NavMeshAreas.h"
#include "Runtime/AI/Internal/NavMeshSettings.h"

namespace
{
const char* const kReaders[4] = {"native", "swapped", "tree", "tree_swapped"};

bool WriteEveryForm(const std::string& folder, const std::string& name, Object& object, uint8_t kind, const std::vector<uint8_t>& tail = {})
{
    bool ok = true;
    for (uint8_t reader = 0; reader < 4; ++reader)
    {
        const bool swap = reader == kFuzzReadStreamedSwapped || reader == kFuzzReadByNameSwapped;
        std::vector<uint8_t> record = swap ? WriteObjectRecord<true>(object) : WriteObjectRecord<false>(object);
        record.insert(record.end(), tail.begin(), tail.end());
        ok &= WriteSeedFileWithReader(folder + "/" + name + "_" + kReaders[reader], uint8_t(kind + 3 * reader), record);
    }
    return ok;
}

template <class T> T* Make()
{
    T* object = static_cast<T*>(Object::Produce(T::GetClassIDStatic(), 0, kMemBaseObject, kCreateRegistered));
    object->Reset();
    return object;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: make_seeds_navigation <corpus folder>\n");
        return 2;
    }
    InitializeFuzzEngine(kFuzzWithClasses);
    const std::string folder = argv[1];
    bool ok = true;

    NavMeshAreas* areas = Make<NavMeshAreas>();
    ok &= WriteEveryForm(folder, "areas_default", *areas, 0);
    areas->SetAreaCost(0, 2.5f);
    areas->SetAreaCost(2, 0.5f);
    ok &= WriteEveryForm(folder, "areas_costs", *areas, 0);
    DestroySingleObject(areas);

    NavMeshSettings* settings = Make<NavMeshSettings>();
    ok &= WriteEveryForm(folder, "settings", *settings, 1);
    DestroySingleObject(settings);

    // The setters' values: radius, height, speed, angular speed, acceleration,
    // stopping distance, base offset.
    const float values[7] = {0.3f, 1.2f, 6.0f, 240.0f, 20.0f, 0.5f, 0.1f};
    std::vector<uint8_t> tail(sizeof(values));
    std::memcpy(tail.data(), values, sizeof(values));
    NavMeshAgent* agent = Make<NavMeshAgent>();
    ok &= WriteEveryForm(folder, "agent_default", *agent, 2, tail);
    agent->SetRadius(0.2f);
    agent->SetSpeed(9.0f);
    agent->SetAcceleration(30.0f);
    agent->SetStoppingDistance(1.0f);
    agent->SetObstacleAvoidanceType(1);
    agent->SetAvoidancePriority(10);
    agent->SetAreaMask(5u);
    ok &= WriteEveryForm(folder, "agent_fast", *agent, 2, tail);
    DestroySingleObject(agent);
    return ok ? 0 : 1;
}
