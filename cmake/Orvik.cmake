# orvik_library(<Name> [DEPS lib...] [LINK extra...] [LABEL label])
#
# Builds the static library Orvik<Name> from every .cpp/.c file of the calling
# folder (recursively, Tests/ excluded) and, when a Tests/ folder exists, the
# GoogleTest executable <label>_tests registered with CTest under the label
# <label> (the folder name in lower case unless given).
function(orvik_library NAME)
  cmake_parse_arguments(ARG "" "LABEL" "DEPS;LINK;TEST_LINK;EXCLUDE" ${ARGN})
  file(GLOB_RECURSE _srcs CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c)
  list(FILTER _srcs EXCLUDE REGEX "/Tests/")
  foreach(_ex ${ARG_EXCLUDE})
    list(FILTER _srcs EXCLUDE REGEX "${_ex}")
  endforeach()
  if(NOT ARG_LABEL)
    get_filename_component(_dir ${CMAKE_CURRENT_SOURCE_DIR} NAME)
    string(TOLOWER ${_dir} ARG_LABEL)
  endif()
  set(_lib Orvik${NAME})
  if(_srcs)
    add_library(${_lib} STATIC ${_srcs})
    target_link_libraries(${_lib} PUBLIC ${ARG_DEPS} ${ARG_LINK} Threads::Threads)
  else()
    add_library(${_lib} INTERFACE)
    target_link_libraries(${_lib} INTERFACE ${ARG_DEPS} ${ARG_LINK} Threads::Threads)
  endif()
  set_property(GLOBAL APPEND PROPERTY ORVIK_LIBRARIES ${_lib})

  file(GLOB_RECURSE _tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/Tests/*.cpp)
  if(_tests AND BUILD_TESTING)
    set(_exe ${ARG_LABEL}_tests)
    add_executable(${_exe} ${_tests})
    target_link_libraries(${_exe} PRIVATE ${_lib} OrvikTestSupport ${ARG_TEST_LINK} GTest::gtest GTest::gmock)
    add_test(NAME ${ARG_LABEL} COMMAND ${_exe})
    set_tests_properties(${ARG_LABEL} PROPERTIES LABELS ${ARG_LABEL} TIMEOUT 600)
  endif()
endfunction()
