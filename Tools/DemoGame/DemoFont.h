// The built-in default font of the built-in resources file: "Arial.ttf" is
// Liberation Sans Regular (Debian's fonts-liberation2, SIL Open Font License
// 1.1; metric-compatible with the face the name stands for, its own family
// name kept), read from the installed package found through fontconfig. Its
// rows: the dynamic font (10102, names ["Arial"], the face's bytes, size 16),
// its Alpha 8 texture (10103) and its material (10100) over "Font.shader"
// (10101). The licence text goes beside the file.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "Runtime/Utilities/SerializationMetaFlags.h"

class Object;
class Shader;
class SerializedFileWriter;

enum
{
    kBuiltinFontMaterialLocalID = 10100,
    kBuiltinFontShaderLocalID = 10101,
    kBuiltinFontLocalID = 10102,
    kBuiltinFontTextureLocalID = 10103,
};

// The installed Liberation Sans Regular file; empty when fontconfig has none.
std::string FindBuiltinFontFile();
// Adds the font, texture and material to the writer; the caller destroys
// `made` after writing. False (with the reason) without the font file.
bool AddBuiltinFont(SerializedFileWriter& writer, const std::map<SInt64, Shader*>& shaders, std::vector<Object*>& made, std::string* error);
// The font's licence text, written into the folder of the built-in file.
extern const char* const kBuiltinFontLicenseFileName;
bool WriteBuiltinFontLicense(const std::string& folder, std::string* error);
