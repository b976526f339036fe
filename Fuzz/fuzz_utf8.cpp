// Fuzzes the UTF-8 and UTF-16 converters and the UTF-8 check: the input is
// taken as UTF-8 bytes and, a second time, as UTF-16 units. Output buffers are
// exactly as large as the converters are told, so a write past the end shows
// under AddressSanitizer; round trips of well-formed text must be exact.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Runtime/Utilities/UTF8.h"
#include "Fuzz/FuzzCheck.h"

namespace
{
void FuzzUTF8(const UTF8* data, size_t size)
{
    const char* text = reinterpret_cast<const char*>(data);
    const bool valid = IsStringValidUTF8(text, static_cast<int>(size));

    // Exactly as many units as bytes: always enough for the whole input.
    UTF16* units = static_cast<UTF16*>(std::malloc((size + 1) * sizeof(UTF16)));
    const UTF8* source = data;
    UTF16* target = units;
    ConversionResult strict = ConvertUTF8toUTF16(&source, data + size, &target, units + size, strictConversion);
    FuzzCheck(source >= data && source <= data + size && target >= units && target <= units + size);
    FuzzCheck(strict != targetExhausted);
    // The converter is stricter than the check: what it accepts, the check accepts.
    if (strict == conversionOK)
        FuzzCheck(valid);

    // Back to UTF-8: what converted must come back byte for byte.
    const size_t convertedUnits = target - units;
    const size_t convertedBytes = source - data;
    UTF8* bytes = static_cast<UTF8*>(std::malloc(convertedBytes + 1));
    const UTF16* back = units;
    UTF8* out = bytes;
    FuzzCheck(ConvertUTF16toUTF8(&back, units + convertedUnits, &out, bytes + convertedBytes, strictConversion) == conversionOK);
    FuzzCheck(static_cast<size_t>(out - bytes) == convertedBytes && std::memcmp(bytes, data, convertedBytes) == 0);
    std::free(bytes);

    // A small output stops with a full buffer and never writes past it.
    const size_t room = size / 3;
    source = data;
    target = units;
    ConversionResult small = ConvertUTF8toUTF16(&source, data + size, &target, units + room, lenientConversion);
    FuzzCheck(target <= units + room);
    if (small == targetExhausted)
        FuzzCheck(static_cast<size_t>(source - data) <= convertedBytes);
    std::free(units);

    dynamic_array<UTF16> array;
    const bool converted = ConvertUTF8toUTF16(std::string(text, size), array);
    FuzzCheck(converted == (strict != sourceIllegal));
    FuzzCheck(array.size() == (converted ? convertedUnits : 0));
}

void FuzzUTF16(const uint8_t* data, size_t size)
{
    const size_t count = size / 2;
    UTF16* units = static_cast<UTF16*>(std::malloc((count + 1) * sizeof(UTF16)));
    std::memcpy(units, data, count * sizeof(UTF16));

    char* bytes = static_cast<char*>(std::malloc(count * 4 + 1));
    int written = -1;
    FuzzCheck(ConvertUTF16toUTF8(units, static_cast<int>(count), bytes, written));
    FuzzCheck(written >= 0 && static_cast<size_t>(written) <= count * 3);

    // Strict conversion of well-formed UTF-16 round-trips exactly.
    const UTF16* source = units;
    UTF8* target = reinterpret_cast<UTF8*>(bytes);
    ConversionResult strict = ConvertUTF16toUTF8(&source, units + count, &target, target + count * 4, strictConversion);
    FuzzCheck(strict == conversionOK || strict == sourceIllegal);
    const bool trailingHigh = count > 0 && units[count - 1] >= 0xD800 && units[count - 1] <= 0xDBFF;
    if (strict == conversionOK && !trailingHigh)
    {
        const size_t length = target - reinterpret_cast<UTF8*>(bytes);
        FuzzCheck(IsStringValidUTF8(bytes, static_cast<int>(length)));
        UTF16* again = static_cast<UTF16*>(std::malloc((length + 1) * sizeof(UTF16)));
        int againCount = -1;
        FuzzCheck(ConvertUTF8toUTF16(bytes, static_cast<int>(length), again, againCount));
        FuzzCheck(static_cast<size_t>(againCount) == count && std::memcmp(again, units, count * sizeof(UTF16)) == 0);
        std::free(again);
    }

    // Room for only part of the output.
    source = units;
    target = reinterpret_cast<UTF8*>(bytes);
    ConvertUTF16toUTF8(&source, units + count, &target, target + count, lenientConversion);
    FuzzCheck(target <= reinterpret_cast<UTF8*>(bytes) + count);
    std::free(bytes);
    std::free(units);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1 << 20))
        return 0;
    FuzzUTF8(data, size);
    FuzzUTF16(data, size);
    return 0;
}
