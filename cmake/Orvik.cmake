# orvik_library(<Name> [GROUP group] [SOURCES file...] [HEADERS file...]
#               [DEPS lib...] [LINK extra...] [TEST_LINK lib...] [EXCLUDE regex...] [LABEL label])
#
# Builds the static library Orvik<Name> (or Orvik<group> when GROUP is given)
# from every .cpp/.c file of the calling folder (recursively, Tests/ excluded),
# minus the EXCLUDE patterns, plus SOURCES (files of other folders that belong
# to this library's layer). Folders that share a GROUP build one library
# together: their code calls each other both ways, so it is one layer. A
# folder whose GROUP is another folder's library (GfxDevice) joins it.
# HEADERS names header-only files of other folders that belong to this layer.
#
# When a Tests/ folder exists, the GoogleTest executable <label>_tests (from
# its files, minus the TEST_EXCLUDE patterns) is
# registered with CTest under the label <label> (the folder name in lower case
# unless given); it links only this library (and, through it, the ones below)
# plus the test tools of TEST_LINK.
#
# Every library, its sources, dependencies and test programs are written to
# <build>/orvik_layers.txt, which scripts/check_layers.py checks against the
# layer order of ARCHITECTURE.md.
set(ORVIK_LAYERS_MANIFEST ${CMAKE_BINARY_DIR}/orvik_layers.txt)
file(WRITE ${ORVIK_LAYERS_MANIFEST} "")

function(_orvik_manifest)
  string(JOIN " " _line ${ARGN})
  file(APPEND ${ORVIK_LAYERS_MANIFEST} "${_line}\n")
endfunction()

function(_orvik_relative OUT)
  set(_rel)
  foreach(_f ${ARGN})
    get_filename_component(_abs ${_f} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    file(RELATIVE_PATH _r ${CMAKE_SOURCE_DIR} ${_abs})
    list(APPEND _rel ${_r})
  endforeach()
  set(${OUT} ${_rel} PARENT_SCOPE)
endfunction()

function(orvik_library NAME)
  cmake_parse_arguments(ARG "" "LABEL;GROUP" "DEPS;LINK;TEST_LINK;EXCLUDE;TEST_EXCLUDE;SOURCES;HEADERS" ${ARGN})
  file(GLOB_RECURSE _srcs CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c)
  list(FILTER _srcs EXCLUDE REGEX "/Tests/")
  # A folder belongs wholly to one library: a subfolder with a CMakeLists.txt
  # of its own is its own folder, with its own sources and tests.
  file(GLOB_RECURSE _nested CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*/CMakeLists.txt)
  foreach(_n ${_nested})
    get_filename_component(_ndir ${_n} DIRECTORY)
    string(LENGTH "${_ndir}/" _nlen)
    set(_keep)
    foreach(_s ${_srcs})
      string(SUBSTRING "${_s}" 0 ${_nlen} _head)
      if(NOT _head STREQUAL "${_ndir}/")
        list(APPEND _keep ${_s})
      endif()
    endforeach()
    set(_srcs ${_keep})
  endforeach()
  foreach(_ex ${ARG_EXCLUDE})
    list(FILTER _srcs EXCLUDE REGEX "${_ex}")
  endforeach()
  foreach(_extra ${ARG_SOURCES})
    get_filename_component(_abs ${_extra} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    list(APPEND _srcs ${_abs})
  endforeach()
  if(NOT ARG_LABEL)
    get_filename_component(_dir ${CMAKE_CURRENT_SOURCE_DIR} NAME)
    string(TOLOWER ${_dir} ARG_LABEL)
  endif()
  if(ARG_GROUP)
    set(_lib Orvik${ARG_GROUP})
  else()
    set(_lib Orvik${NAME})
  endif()

  if(NOT TARGET ${_lib})
    # A group's library is made by its first folder; every folder adds its
    # sources. A folder without sources gives an interface library.
    if(_srcs OR ARG_GROUP)
      add_library(${_lib} STATIC)
      target_link_libraries(${_lib} PUBLIC Threads::Threads)
    else()
      add_library(${_lib} INTERFACE)
      target_link_libraries(${_lib} INTERFACE Threads::Threads)
    endif()
    set_property(GLOBAL APPEND PROPERTY ORVIK_LIBRARIES ${_lib})
  endif()
  get_target_property(_type ${_lib} TYPE)
  if(_type STREQUAL "INTERFACE_LIBRARY")
    target_link_libraries(${_lib} INTERFACE ${ARG_DEPS} ${ARG_LINK})
  else()
    target_sources(${_lib} PRIVATE ${_srcs})
    target_link_libraries(${_lib} PUBLIC ${ARG_DEPS} ${ARG_LINK})
  endif()

  file(RELATIVE_PATH _folder ${CMAKE_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  _orvik_relative(_rel_srcs ${_srcs})
  _orvik_relative(_rel_headers ${ARG_HEADERS})
  _orvik_manifest(folder ${_lib} ${_folder})
  foreach(_f ${_rel_srcs} ${_rel_headers})
    _orvik_manifest(file ${_lib} ${_f})
  endforeach()
  foreach(_d ${ARG_DEPS})
    _orvik_manifest(dep ${_lib} ${_d})
  endforeach()

  file(GLOB_RECURSE _tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/Tests/*.cpp)
  foreach(_ex ${ARG_TEST_EXCLUDE})
    list(FILTER _tests EXCLUDE REGEX "${_ex}")
  endforeach()
  if(_tests AND BUILD_TESTING)
    set(_exe ${ARG_LABEL}_tests)
    add_executable(${_exe} ${_tests})
    set_property(GLOBAL APPEND PROPERTY ORVIK_JUMBO_EXTRA_TARGETS ${_exe})
    target_link_libraries(${_exe} PRIVATE ${_lib} OrvikTestSupport ${ARG_TEST_LINK} GTest::gtest GTest::gmock)
    add_test(NAME ${ARG_LABEL} COMMAND ${_exe})
    set_tests_properties(${ARG_LABEL} PROPERTIES LABELS ${ARG_LABEL} TIMEOUT 600)
    _orvik_manifest(test ${_exe} ${_lib} ${_folder}/Tests ${ARG_TEST_LINK})
  endif()
endfunction()

# orvik_tool(<target>): marks a library as test tooling (fixture writers, the
# demo game's builder, test support). Tests of a lower library may link a tool
# whose own engine dependencies are no higher than that library.
function(orvik_tool TARGET)
  _orvik_manifest(tool ${TARGET})
  get_property(_libs GLOBAL PROPERTY ORVIK_LIBRARIES)
  if(NOT "${TARGET}" IN_LIST _libs)
    set_property(GLOBAL APPEND PROPERTY ORVIK_JUMBO_EXTRA_TARGETS ${TARGET})
  endif()
endfunction()

# orvik_test_sources(<label> file...): compiles shared test helpers of
# Testing/ that need engine libraries above the foundation into a test program.
function(orvik_test_sources LABEL)
  if(TARGET ${LABEL}_tests)
    foreach(_f ${ARGN})
      target_sources(${LABEL}_tests PRIVATE ${CMAKE_SOURCE_DIR}/${_f})
      _orvik_manifest(testfile ${_f})
    endforeach()
  endif()
endfunction()

# orvik_jumbo_targets(): compiles the C++ sources of every engine library,
# test tool and test program in batches of ORVIK_JUMBO_BATCH files. Each batch
# is a generated file under <build>/jumbo/<target>/ that includes its sources
# by paths relative to itself: the same batch is the same text in every clone,
# so the compiler cache serves a clone in another folder (the batch files
# CMake itself writes name absolute paths). Called once all targets have their sources.
function(orvik_jumbo_targets)
  get_property(_libs GLOBAL PROPERTY ORVIK_LIBRARIES)
  get_property(_extra GLOBAL PROPERTY ORVIK_JUMBO_EXTRA_TARGETS)
  foreach(_target ${_libs} ${_extra})
    if(NOT TARGET ${_target})
      continue()
    endif()
    get_target_property(_type ${_target} TYPE)
    if(_type STREQUAL "INTERFACE_LIBRARY")
      continue()
    endif()
    get_target_property(_sources ${_target} SOURCES)
    get_target_property(_dir ${_target} SOURCE_DIR)
    set(_cxx)
    set(_kept)
    foreach(_src ${_sources})
      get_filename_component(_abs ${_src} ABSOLUTE BASE_DIR ${_dir})
      if(_abs MATCHES "\\.cpp$")
        list(APPEND _cxx ${_abs})
      else()
        list(APPEND _kept ${_src})
      endif()
    endforeach()
    list(LENGTH _cxx _count)
    if(_count LESS 2)
      continue()
    endif()
    set(_out ${CMAKE_BINARY_DIR}/jumbo/${_target})
    set(_batch 0)
    set(_index 0)
    set(_text "")
    set(_generated)
    foreach(_src ${_cxx})
      file(RELATIVE_PATH _rel ${_out} ${_src})
      string(APPEND _text "#include \"${_rel}\"\n")
      math(EXPR _index "${_index} + 1")
      if(ORVIK_JUMBO_BATCH GREATER 0 AND _index EQUAL ORVIK_JUMBO_BATCH)
        file(CONFIGURE OUTPUT ${_out}/batch_${_batch}.cpp CONTENT "${_text}")
        list(APPEND _generated ${_out}/batch_${_batch}.cpp)
        math(EXPR _batch "${_batch} + 1")
        set(_index 0)
        set(_text "")
      endif()
    endforeach()
    if(NOT _text STREQUAL "")
      file(CONFIGURE OUTPUT ${_out}/batch_${_batch}.cpp CONTENT "${_text}")
      list(APPEND _generated ${_out}/batch_${_batch}.cpp)
    endif()
    set_property(TARGET ${_target} PROPERTY SOURCES ${_generated} ${_kept})
  endforeach()
endfunction()

# orvik_header_check(<target>): compiles every engine header on its own, each
# in a generated translation unit that includes only it, with the include
# paths and definitions of <target> (the highest engine library). A header
# that needs another's include to compile fails the build. Headers that are
# lists meant to be included inside a definition (X-macro tables) are left out.
function(orvik_header_check TARGET)
  file(GLOB_RECURSE _headers RELATIVE ${CMAKE_SOURCE_DIR} CONFIGURE_DEPENDS
       ${CMAKE_SOURCE_DIR}/Runtime/*.h ${CMAKE_SOURCE_DIR}/PlatformDependent/*.h ${CMAKE_SOURCE_DIR}/External/*.h)
  list(FILTER _headers EXCLUDE REGEX "/Tests/")
  foreach(_ex ${ORVIK_HEADER_CHECK_EXCLUDE})
    list(FILTER _headers EXCLUDE REGEX "${_ex}")
  endforeach()
  set(_units)
  foreach(_h ${_headers})
    set(_unit ${CMAKE_BINARY_DIR}/headercheck/${_h}.cpp)
    file(CONFIGURE OUTPUT ${_unit} CONTENT "#include \"${_h}\"\n")
    list(APPEND _units ${_unit})
  endforeach()
  add_library(orvik_header_check OBJECT ${_units})
  target_link_libraries(orvik_header_check PRIVATE ${TARGET})
  target_compile_options(orvik_header_check PRIVATE -O0 -g0)
endfunction()

# Headers that are not meant to compile on their own: lists expanded inside a
# definition, and inline bodies that one header includes after its classes.
set(ORVIK_HEADER_CHECK_EXCLUDE "/GLEntryPoints\\.h$" "/GfxDeviceCalls\\.h$" "/Matrix4x4Kernels\\.h$" CACHE INTERNAL "")

# _orvik_test_programs(<out>): every test program (an executable named
# <label>_tests) in the tree.
function(_orvik_test_programs OUT)
  set(_programs)
  set(_dirs ${CMAKE_SOURCE_DIR})
  while(_dirs)
    list(POP_FRONT _dirs _dir)
    get_property(_subs DIRECTORY ${_dir} PROPERTY SUBDIRECTORIES)
    list(APPEND _dirs ${_subs})
    get_property(_targets DIRECTORY ${_dir} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(_t ${_targets})
      get_target_property(_type ${_t} TYPE)
      if(_type STREQUAL "EXECUTABLE" AND _t MATCHES "_tests$")
        list(APPEND _programs ${_t})
      endif()
    endforeach()
  endwhile()
  set(${OUT} ${_programs} PARENT_SCOPE)
endfunction()

# orvik_test_programs_optimize(<flag>): the optimisation level of every test
# program in the tree.
function(orvik_test_programs_optimize FLAG)
  _orvik_test_programs(_programs)
  foreach(_t ${_programs})
    target_compile_options(${_t} PRIVATE ${FLAG})
  endforeach()
endfunction()

# orvik_test_programs_precompile([flag...]): every test program reuses one
# precompiled header of the test framework and the standard headers tests
# include most. Parsing GoogleTest and GoogleMock alone is about two seconds a
# translation unit, more than a fifth of a test batch. Engine code gets none:
# its headers are checked on their own (ORVIK_HEADER_CHECK) and its units gain
# little. The flags are the test programs' own (orvik_test_programs_optimize),
# so that the header is compiled as they are.
function(orvik_test_programs_precompile)
  set(_pch orvik_test_pch)
  file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/testpch/orvik_test_pch.cpp CONTENT "// The translation unit that makes the test programs' precompiled header.\n")
  add_library(${_pch} OBJECT ${CMAKE_BINARY_DIR}/testpch/orvik_test_pch.cpp)
  target_link_libraries(${_pch} PRIVATE GTest::gtest GTest::gmock)
  target_precompile_headers(${_pch} PRIVATE
    <algorithm> <atomic> <chrono> <cmath> <cstdlib> <cstring> <filesystem> <fstream> <functional>
    <limits> <map> <memory> <mutex> <random> <set> <sstream> <string> <thread> <vector>
    <gmock/gmock.h> <gtest/gtest.h>)
  if(ARGN)
    target_compile_options(${_pch} PRIVATE ${ARGN})
  endif()
  # A header precompiled with a macro its users lack (or the other way round)
  # is refused. The window system's flags bring _REENTRANT to some programs,
  # and it changes nothing in this C library: every program gets it.
  target_compile_definitions(${_pch} PRIVATE _REENTRANT)
  _orvik_test_programs(_programs)
  foreach(_t ${_programs})
    target_precompile_headers(${_t} REUSE_FROM ${_pch})
    target_compile_definitions(${_t} PRIVATE _REENTRANT)
  endforeach()
endfunction()

# orvik_test_paths(NAME value [NAME value...]): paths the tests find through
# GetTestPath (Testing/TestSupport.h): the source folder (ORVIK_SOURCE_DIR, known
# to every test program), the managed folders a test loads, the programs and
# plug-ins it runs. Values may hold generator expressions ($<TARGET_FILE:...>).
# A name means one path in the whole build. The environment variable of the
# same name, when set, overrides the build's path.
function(orvik_test_paths)
  set(_args ${ARGN})
  while(_args)
    list(POP_FRONT _args _name _value)
    get_property(_known GLOBAL PROPERTY ORVIK_TEST_PATH_${_name})
    if(_known AND NOT _known STREQUAL _value)
      message(FATAL_ERROR "orvik_test_paths: ${_name} is already ${_known}, not ${_value}")
    endif()
    if(NOT _known)
      set_property(GLOBAL PROPERTY ORVIK_TEST_PATH_${_name} ${_value})
      set_property(GLOBAL APPEND PROPERTY ORVIK_TEST_PATH_NAMES ${_name})
    endif()
  endwhile()
endfunction()

# orvik_test_paths_table(<target>): the table of orvik_test_paths as a generated
# C file compiled into <target> (the test support library every test program
# links). The build's absolute paths stand in this one small file only, so the
# test sources stay the same text in every clone (compiler cache).
function(orvik_test_paths_table TARGET)
  get_property(_names GLOBAL PROPERTY ORVIK_TEST_PATH_NAMES)
  set(_rows "")
  foreach(_name ${_names})
    get_property(_value GLOBAL PROPERTY ORVIK_TEST_PATH_${_name})
    string(REPLACE "\\" "\\\\" _value "${_value}")
    string(REPLACE "\"" "\\\"" _value "${_value}")
    string(APPEND _rows "        {\"${_name}\", \"${_value}\"},\n")
  endforeach()
  set(_file ${CMAKE_BINARY_DIR}/testpaths/OrvikTestPaths.c)
  file(GENERATE OUTPUT ${_file} CONTENT "/* Generated by cmake/Orvik.cmake (orvik_test_paths): the build's paths of the tests. */
#include <stddef.h>
#include <string.h>

const char* OrvikBuiltTestPath(const char* name);

const char* OrvikBuiltTestPath(const char* name)
{
    static const char* const paths[][2] = {
${_rows}        {NULL, NULL}};
    for (size_t i = 0; paths[i][0] != NULL; ++i)
        if (strcmp(paths[i][0], name) == 0)
            return paths[i][1];
    return NULL;
}
")
  target_sources(${TARGET} PRIVATE ${_file})
endfunction()

# Every test of the tree counts as skipped, not passed, when its program exits
# with 77: the test main does so when every test it ran passed but some were
# skipped (a program that also has a failing test exits 1 and counts as
# failed, where an output pattern would have hidden the failure). add_test is
# wrapped so that each test gets the code where it is added (CMake 3.25 sets
# test properties only in the test's own folder).
function(add_test)
  _add_test(${ARGV})
  if(ARGV0 STREQUAL "NAME")
    set_tests_properties(${ARGV1} PROPERTIES SKIP_RETURN_CODE 77)
  endif()
endfunction()
