// Writes the seed corpus of fuzz_substance: a package, a material with its
// inputs and a texture with baked pixels, each in every reader's form; and
// packages of the fixture's UIDs for the packing case, with solid, gradient,
// checker, noise and image outputs, in each output format.
// Usage: make_seeds_substance <corpus folder>
#include <cstdio>
#include <string>
#include <vector>

#include "Fuzz/FuzzSeedWriter.h"
#include "Fuzz/FuzzSubstanceRecord.h"
#include "Fuzz/FuzzSupport.h"
#include "Runtime/Graphics/Substance/SubstanceArchive.h"
#include "Tools/ProceduralPackageWriter/ProceduralPackageWriter.h"

namespace
{
// Makes an archive, a material and a texture, and writes each as a plain or byte-swapped record
// behind two selector bytes. The package seeds instead hold one selector byte, a header and the
// package itself. Package builds two graphs, and its argument sets the format of the image output
// and also picks noise for 0 or a checker for other values. main stores Package(0) in the archive
// and later pairs each image format with four output formats. A failed write doesn't stop the
// others, but the exit code becomes 1.
std::vector<uint8_t> Package(uint32_t imageFormat)
{
    std::vector<packagewriter::Output> outputs(3);
    outputs[0].uid = 1;
    outputs[0].pattern = packagewriter::kPatternSolid;
    // Refers by UID to the "tint" input pushed below, as the image output does with 104 and
    // "picture". Change both ends together or the link is lost.
    outputs[0].sourceInput = 102;
    outputs[1].uid = 2;
    outputs[1].pattern = imageFormat == 0 ? packagewriter::kPatternNoise : packagewriter::kPatternChecker;
    outputs[1].cells = 3;
    outputs[2].uid = 3;
    outputs[2].pattern = packagewriter::kPatternImage;
    outputs[2].sourceInput = 104;
    outputs[2].imageFormat = imageFormat;
    packagewriter::Graph graph = packagewriter::MakeGraph("fuzzed", 100, 3, outputs);
    graph.inputs.push_back({102, 3, "tint", {1, 0.5f, 0, 1}});
    graph.inputs.push_back({103, 4, "scale", {2, 0, 0, 0}});
    graph.inputs.push_back({104, 5, "picture", {}});
    packagewriter::Graph gradient = packagewriter::MakeGraph("other", 300, 2, {});
    packagewriter::Output g;
    g.uid = 7;
    g.pattern = packagewriter::kPatternGradient;
    gradient.outputs.push_back(g);
    return packagewriter::WritePackage({graph, gradient});
}

// Serialises the object once per byte order, then writes four files with the suffixes _0 to _3.
// Even readers get the plain record and odd ones the swapped, so files 0 and 2 differ only in
// their reader byte.
bool SaveRecords(const std::string& folder, const char* name, uint8_t target, Object& object)
{
    bool ok = true;
    const std::vector<uint8_t> plain = WriteObjectRecord<false>(object), swapped = WriteObjectRecord<true>(object);
    for (uint8_t reader = 0; reader < 4; ++reader)
    {
        const std::vector<uint8_t>& record = reader % 2 == 0 ? plain : swapped;
        std::vector<uint8_t> seed{target, reader};
        seed.insert(seed.end(), record.begin(), record.end());
        // The write stands left of && so that it runs even after an earlier failure. The other way
        // round, the first failure would skip the rest.
        ok = WriteSeedFile(folder + "/" + name + "_" + std::to_string(reader), seed) && ok;
    }
    return ok;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: make_seeds_substance <corpus folder>\n");
        return 2;
    }
    InitializeFuzzEngine(kFuzzWithClasses);
    const std::string folder = argv[1];
    bool ok = true;

    SubstanceArchive* archive =
        static_cast<SubstanceArchive*>(Object::Produce(CLASS_SubstanceArchive, 0, kMemBaseObject, kCreateRegistered));
    const std::vector<uint8_t> package = Package(0);
    archive->SetName("package");
    archive->GetPackageData().assign(package.begin(), package.end());
    ok = SaveRecords(folder, "archive", kFuzzSubstanceArchive, *archive) && ok;

    ProceduralMaterial* material =
        static_cast<ProceduralMaterial*>(Object::Produce(CLASS_ProceduralMaterial, 0, kMemBaseObject, kCreateRegistered));
    material->SetName("material");
    // The name and the UID 102 below repeat the first graph of Package, so the material matches
    // the package in the archive.
    material->SetPrototypeName("fuzzed");
    material->SetFlag(kProceduralReadable | kProceduralAnimated);
    AddFuzzSubstanceInput(*material, "$outputsize", 8, 100, 3.0f);
    AddFuzzSubstanceInput(*material, "tint", 3, 102, 0.5f);
    // back() is whichever input stands last, here "tint". An input added before these two lines
    // would take the enum value and the label instead.
    material->GetSubstanceInputs().back().enumValues.push_back({2, "two"});
    material->GetSubstanceInputs().back().componentLabels.push_back("r");
    ok = SaveRecords(folder, "material", kFuzzSubstanceMaterial, *material) && ok;

    ProceduralTexture* texture =
        static_cast<ProceduralTexture*>(Object::Produce(CLASS_ProceduralTexture, 0, kMemBaseObject, kCreateRegistered));
    texture->SetName("texture");
    texture->SetFormat(1);
    texture->SetSubstanceTextureUID(0x0000000100000001ull);
    // Holds three RGBA32 levels: 64 bytes for 4 x 4, 16 for 2 x 2 and 4 for 1 x 1, 84 in all. The
    // size must change with the parameters on the next line.
    texture->GetBakedData().assign(4 * 4 * 4 + 2 * 2 * 4 + 4, 0x80);
    texture->GetBakedParameters() = TextureParameters(4, 4, 3, kTexFormatRGBA32);
    ok = SaveRecords(folder, "texture", kFuzzSubstanceTexture, *texture) && ok;

    const uint32_t imageFormats[] = {0, 8, 12, 16, 24, 28};
    for (int format = 0; format < 4; ++format)
        for (uint32_t imageFormat : imageFormats)
        {
            // The third field stays within 0 to 7. Image formats 12 and 28 leave a remainder of 4,
            // so format 3 gives 7 with them; the other image formats are multiples of 8 and give
            // the format itself.
            FuzzSubstanceHeader header{static_cast<uint8_t>(format), 2, static_cast<uint8_t>((format + imageFormat) % 8), 0};
            std::vector<uint8_t> bytes{kFuzzSubstancePackage};
            const uint8_t* h = reinterpret_cast<const uint8_t*>(&header);
            // The header is copied as it lies in memory, so the layout of the struct is the layout
            // in the file.
            bytes.insert(bytes.end(), h, h + sizeof(header));
            const std::vector<uint8_t> p = Package(imageFormat);
            bytes.insert(bytes.end(), p.begin(), p.end());
            ok = WriteSeedFile(folder + "/package_" + std::to_string(format) + "_" + std::to_string(imageFormat), bytes) && ok;
        }
    DestroySingleObject(texture);
    DestroySingleObject(material);
    DestroySingleObject(archive);
    if (!ok)
        std::fprintf(stderr, "make_seeds_substance: a seed could not be written\n");
    return ok ? 0 : 1;
}
