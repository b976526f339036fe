# The LZMA SDK as Debian's lzma-dev installs it (sources only, under
# /usr/include/lzma): the decoder is built into the engine from there, the
# encoder only into test tooling. Nothing of it is copied into the tree.
find_path(ORVIK_LZMA_SDK_DIR LzmaDec.c PATHS /usr/include/lzma NO_DEFAULT_PATH REQUIRED)

add_library(OrvikLzmaDecoder STATIC ${ORVIK_LZMA_SDK_DIR}/LzmaDec.c)
target_include_directories(OrvikLzmaDecoder SYSTEM PUBLIC ${ORVIK_LZMA_SDK_DIR})
target_compile_options(OrvikLzmaDecoder PRIVATE -w)

add_library(OrvikLzmaEncoder STATIC ${ORVIK_LZMA_SDK_DIR}/LzmaEnc.c ${ORVIK_LZMA_SDK_DIR}/LzFind.c)
target_include_directories(OrvikLzmaEncoder SYSTEM PUBLIC ${ORVIK_LZMA_SDK_DIR})
target_compile_definitions(OrvikLzmaEncoder PUBLIC _7ZIP_ST)
# The encoder only writes the tests' fixtures: it is compiled optimised and
# without the sanitizers in every build (its output is the same bytes), since
# at the sanitizer build's -O0 encoding the fixtures took most of the
# download tests' time. The decoder, which the engine runs on loaded data, is
# compiled as the engine is.
target_compile_options(OrvikLzmaEncoder PRIVATE -w -O2 -fno-sanitize=all)
