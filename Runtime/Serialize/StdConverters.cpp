/*
 * Fills SafeBinaryRead's converter table with pairs of a stored and a wanted type name, each bound
 * to the StdTemplateConversionFunction instance for that pair. Three floating-point pairs are
 * registered singly and eight integer or bool rows take nine targets each, which gives 3 + 8 * 9 =
 * 75. Cleanup goes through SafeBinaryRead's own table call, with no list kept here.
 */
#include "Runtime/Serialize/StdConverters.h"

namespace
{
// The name and Stored must agree: the name is the table key, while Stored decides how many bytes
// the converter reads. A row also holds the pair of a type with itself.
template <class Stored> void RegisterRow(const char* stored)
{
    SafeBinaryRead::RegisterConverter(stored, "UInt64", StdTemplateConversionFunction<Stored, UInt64>);
    SafeBinaryRead::RegisterConverter(stored, "SInt64", StdTemplateConversionFunction<Stored, SInt64>);
    SafeBinaryRead::RegisterConverter(stored, "int", StdTemplateConversionFunction<Stored, SInt32>);
    SafeBinaryRead::RegisterConverter(stored, "unsigned int", StdTemplateConversionFunction<Stored, UInt32>);
    SafeBinaryRead::RegisterConverter(stored, "UInt16", StdTemplateConversionFunction<Stored, UInt16>);
    SafeBinaryRead::RegisterConverter(stored, "SInt16", StdTemplateConversionFunction<Stored, SInt16>);
    SafeBinaryRead::RegisterConverter(stored, "UInt8", StdTemplateConversionFunction<Stored, UInt8>);
    SafeBinaryRead::RegisterConverter(stored, "SInt8", StdTemplateConversionFunction<Stored, SInt8>);
    SafeBinaryRead::RegisterConverter(stored, "bool", StdTemplateConversionFunction<Stored, bool>);
}
} // namespace

void InitializeStdConverters()
{
    SafeBinaryRead::RegisterConverter("float", "double", StdTemplateConversionFunction<float, double>);
    SafeBinaryRead::RegisterConverter("double", "float", StdTemplateConversionFunction<double, float>);
    SafeBinaryRead::RegisterConverter("int", "float", StdTemplateConversionFunction<SInt32, float>);
    // SInt64 is a target in each row but has no row as a stored type.
    RegisterRow<UInt64>("UInt64");
    RegisterRow<SInt32>("int");
    RegisterRow<UInt32>("unsigned int");
    RegisterRow<UInt16>("UInt16");
    RegisterRow<SInt16>("SInt16");
    RegisterRow<UInt8>("UInt8");
    RegisterRow<SInt8>("SInt8");
    RegisterRow<bool>("bool");
}

void CleanupStdConverters()
{
    SafeBinaryRead::CleanupConverterTable();
}
