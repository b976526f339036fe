// Writes the seed corpus of fuzz_physics2d: the default 2D settings and a
// body of each interpolation mode at a place of the demo's 2D scene, in each
// reader's form.
// Usage: make_seeds_physics2d <corpus folder>
#include <cstdio>
#include <string>
#include <vector>

#include "Fuzz/FuzzPhysics2DRecord.h"
#include "Fuzz/FuzzSeedWriter.h"
#include "Fuzz/FuzzSupport.h"
#include "Runtime/Physics2D/Physics2DSettings.h"
#include "Runtime/Physics2D/Rigidbody2D.h"

namespace
{
void Append(std::vector<uint8_t>& out, const void* data, size_t size)
{
    const uint8_t* p = static_cast<const uint8_t*>(data);
    out.insert(out.end(), p, p + size);
}

bool Save(const std::string& path, uint8_t reader, float x, float y, const std::vector<uint8_t>& settings, const std::vector<uint8_t>& body)
{
    std::vector<uint8_t> bytes{reader};
    const uint32_t settingsSize = static_cast<uint32_t>(settings.size());
    Append(bytes, &settingsSize, 4);
    const float pose[7] = {x, y, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f};
    Append(bytes, pose, sizeof(pose));
    Append(bytes, settings.data(), settings.size());
    Append(bytes, body.data(), body.size());
    return WriteSeedFile(path, bytes);
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: make_seeds_physics2d <corpus folder>\n");
        return 2;
    }
    InitializeFuzzEngine(kFuzzWithClasses);
    const std::string folder = argv[1];
    Physics2DSettings* settings = static_cast<Physics2DSettings*>(Object::Produce(19, 0, kMemBaseObject, kCreateRegistered));
    const std::vector<uint8_t> nativeSettings = WriteObjectRecord<false>(*settings), swappedSettings = WriteObjectRecord<true>(*settings);
    bool ok = true;
    const char* names[3] = {"none", "interpolate", "extrapolate"};
    for (int mode = 0; mode < 3; ++mode)
    {
        Rigidbody2D* body = static_cast<Rigidbody2D*>(Object::Produce(50, 0, kMemBaseObject, kCreateRegistered));
        body->Reset();
        body->SetInterpolation(mode);
        const std::vector<uint8_t> nativeBody = WriteObjectRecord<false>(*body), swappedBody = WriteObjectRecord<true>(*body);
        const std::string base = folder + "/" + names[mode];
        const float x = -3.0f + 2.0f * static_cast<float>(mode);
        ok = Save(base + "_native", 0, x, 4.0f, nativeSettings, nativeBody) && ok;
        ok = Save(base + "_swapped", 1, x, 4.0f, swappedSettings, swappedBody) && ok;
        ok = Save(base + "_tree", 2, x, 4.0f, nativeSettings, nativeBody) && ok;
        ok = Save(base + "_tree_swapped", 3, x, 4.0f, swappedSettings, swappedBody) && ok;
        DestroySingleObject(body);
    }
    DestroySingleObject(settings);
    return ok ? 0 : 1;
}
