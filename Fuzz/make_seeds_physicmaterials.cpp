// Writes the seed corpus of fuzz_physicmaterials: 3D physic materials (the
// defaults, a bouncy one combining by the largest value, an icy one by the
// smallest, one with a second friction direction) and 2D physics materials
// (the defaults, a bouncy one, one without friction), each in every
// reader's form after the byte that picks the class and the reader.
//   make_seeds_physicmaterials <folder>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "Fuzz/FuzzRecordRead.h"
#include "Fuzz/FuzzSeedWriter.h"
#include "Fuzz/FuzzSupport.h"
#include "Runtime/Dynamics/Dynamics3/PhysicMaterial.h"
#include "Runtime/Physics2D/Physics2DMaterial.h"

namespace
{
const char* const kReaders[4] = {"native", "swapped", "tree", "tree_swapped"};

bool WriteEveryForm(const std::string& folder, const std::string& name, Object& object, uint8_t kind)
{
    bool ok = true;
    for (uint8_t reader = 0; reader < 4; ++reader)
    {
        const bool swap = reader == kFuzzReadStreamedSwapped || reader == kFuzzReadByNameSwapped;
        ok &= WriteSeedFileWithReader(folder + "/" + name + "_" + kReaders[reader], uint8_t(kind | (reader << 1)),
                                      swap ? WriteObjectRecord<true>(object) : WriteObjectRecord<false>(object));
    }
    return ok;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: make_seeds_physicmaterials <corpus folder>\n");
        return 2;
    }
    InitializeFuzzEngine(kFuzzWithClasses);
    const std::string folder = argv[1];
    bool ok = true;
    const std::pair<const char*, std::function<void(PhysicMaterial&)>> materials[] = {
        {"default", [](PhysicMaterial&) {}},
        {"bouncy",
         [](PhysicMaterial& m)
         {
             m.SetBounciness(1.0f);
             m.SetBounceCombine(3);
         }},
        {"ice",
         [](PhysicMaterial& m)
         {
             m.SetDynamicFriction(0.0f);
             m.SetStaticFriction(0.02f);
             m.SetFrictionCombine(2);
         }},
        {"anisotropic",
         [](PhysicMaterial& m)
         {
             m.SetFrictionDirection2(Vector3f(1.0f, 0.0f, 0.0f));
             m.SetDynamicFriction2(0.2f);
             m.SetStaticFriction2(0.3f);
         }},
    };
    for (const auto& [name, prepare] : materials)
    {
        PhysicMaterial* material =
            static_cast<PhysicMaterial*>(Object::Produce(CLASS_PhysicMaterial, 0, kMemBaseObject, kCreateRegistered));
        material->Reset();
        material->SetName(name);
        prepare(*material);
        ok &= WriteEveryForm(folder, std::string("material_") + name, *material, 0);
        DestroySingleObject(material);
    }
    const std::pair<const char*, std::pair<float, float>> materials2D[] = {
        {"default", {0.4f, 0.0f}}, {"bouncy", {0.4f, 1.0f}}, {"frictionless", {0.0f, 0.2f}}};
    for (const auto& [name, values] : materials2D)
    {
        PhysicsMaterial2D* material =
            static_cast<PhysicsMaterial2D*>(Object::Produce(PhysicsMaterial2D::GetClassIDStatic(), 0, kMemBaseObject, kCreateRegistered));
        material->Reset();
        material->SetName(name);
        material->SetFriction(values.first);
        material->SetBounciness(values.second);
        ok &= WriteEveryForm(folder, std::string("material2d_") + name, *material, 1);
        DestroySingleObject(material);
    }
    return ok ? 0 : 1;
}
