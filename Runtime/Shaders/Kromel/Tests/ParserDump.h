// A text image of a parse tree for the golden files: one line per item,
// block states as the fields that differ from the default state, tag and
// keyword names in lower case and sorted (their registries are process-wide).
#pragma once

#include <string>

#include "Runtime/Shaders/Kromel/ParserShader.h"

std::string DumpParserShader(const Kromel::ParserShader& shader);
std::string DumpParserSubProgram(const Kromel::ParserSubProgram& subProgram, const std::string& indent);
std::string DumpParserFloat(const Kromel::ParserFloatValue& value);
std::string DumpParserVector(const Kromel::ParserVectorValue& value);
