/* A narrow C interface over the LZMA SDK's decoder (LzmaDec.c), so that the
   SDK's own integer typedefs never meet the engine's in one translation unit. */
#pragma once

#include <stddef.h>

#ifdef __cplusplus
extern "C"
{
#endif

    typedef struct LzmaStreamDecoder LzmaStreamDecoder;
    typedef void* (*LzmaStreamAllocFunction)(size_t size);
    typedef void (*LzmaStreamFreeFunction)(void* address);

    enum
    {
        kLzmaStreamPropertiesSize = 5,
        kLzmaStreamOK = 0,
        kLzmaStreamErrorUnsupported = 4
    };

    /* Allocates the decoder for the 5 property bytes and initialises it; null
       with the SDK's result in *result on failure. */
    LzmaStreamDecoder* LzmaStreamDecoder_Create(const unsigned char* properties, LzmaStreamAllocFunction allocate,
                                                LzmaStreamFreeFunction release, int* result);
    /* LzmaDec_DecodeToBuf: finishAtEnd asks for the stream to end exactly at *destLength. */
    int LzmaStreamDecoder_Decode(LzmaStreamDecoder* decoder, unsigned char* dest, size_t* destLength, const unsigned char* source,
                                 size_t* sourceLength, int finishAtEnd);
    void LzmaStreamDecoder_Destroy(LzmaStreamDecoder* decoder);

#ifdef __cplusplus
}
#endif
