# Managed assemblies, compiled with Mono's C# compiler (mcs) into
# <build>/Managed/<folder>/, each folder a complete managed search folder: the
# runtime's core libraries are copied beside the assemblies.
find_program(ORVIK_MCS mcs REQUIRED)
set(ORVIK_MONO_PROFILE_DIR /usr/lib/mono/4.5 CACHE PATH "The installed Mono profile whose core libraries game folders carry")
set(ORVIK_MONO_CORE_LIBRARIES mscorlib.dll System.dll System.Core.dll)

# orvik_managed_folder(<target> <folder>): a search folder with the core libraries.
function(orvik_managed_folder TARGET FOLDER)
  set(_outputs)
  foreach(_lib ${ORVIK_MONO_CORE_LIBRARIES})
    add_custom_command(OUTPUT ${FOLDER}/${_lib}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${FOLDER}
      COMMAND ${CMAKE_COMMAND} -E copy_if_different ${ORVIK_MONO_PROFILE_DIR}/${_lib} ${FOLDER}/${_lib}
      DEPENDS ${ORVIK_MONO_PROFILE_DIR}/${_lib} VERBATIM)
    list(APPEND _outputs ${FOLDER}/${_lib})
  endforeach()
  add_custom_target(${TARGET} ALL DEPENDS ${_outputs})
endfunction()

# orvik_managed_assembly(<target> OUTPUT <file.dll> SOURCES <.cs...>
#                        [REFERENCES <file.dll>...] [DEFINES <symbol>...] [DEPENDS <target>...])
# Compiles a library assembly with its debug symbols (<file.dll>.mdb), which
# give exception traces their script files and lines.
function(orvik_managed_assembly TARGET)
  cmake_parse_arguments(ARG "" "OUTPUT" "SOURCES;REFERENCES;DEFINES;DEPENDS" ${ARGN})
  set(_refs)
  foreach(_r ${ARG_REFERENCES})
    list(APPEND _refs -r:${_r})
  endforeach()
  set(_defs)
  foreach(_d ${ARG_DEFINES})
    list(APPEND _defs -define:${_d})
  endforeach()
  get_filename_component(_dir ${ARG_OUTPUT} DIRECTORY)
  add_custom_command(OUTPUT ${ARG_OUTPUT} ${ARG_OUTPUT}.mdb
    COMMAND ${CMAKE_COMMAND} -E make_directory ${_dir}
    COMMAND ${ORVIK_MCS} -nologo -target:library -debug -optimize+ -nowarn:169,414,649 ${_defs} ${_refs} -out:${ARG_OUTPUT} ${ARG_SOURCES}
    DEPENDS ${ARG_SOURCES} ${ARG_REFERENCES} ${ARG_DEPENDS} VERBATIM)
  add_custom_target(${TARGET} ALL DEPENDS ${ARG_OUTPUT})
  if(ARG_DEPENDS)
    add_dependencies(${TARGET} ${ARG_DEPENDS})
  endif()
endfunction()

# orvik_managed_game_folder(<target> <folder> SCRIPTS <.cs...>): a game's
# Managed/ folder: the core libraries, the engine assembly of
# <build>/Managed/Engine and the game's scripts as Assembly-CSharp.dll.
function(orvik_managed_game_folder TARGET FOLDER)
  cmake_parse_arguments(ARG "" "" "SCRIPTS" ${ARGN})
  orvik_managed_folder(${TARGET}Core ${FOLDER})
  add_custom_command(OUTPUT ${FOLDER}/OrvikEngine.dll ${FOLDER}/OrvikEngine.dll.mdb
    COMMAND ${CMAKE_COMMAND} -E make_directory ${FOLDER}
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${ORVIK_MANAGED_ENGINE_DIR}/OrvikEngine.dll ${ORVIK_MANAGED_ENGINE_DIR}/OrvikEngine.dll.mdb ${FOLDER}
    DEPENDS ${ORVIK_MANAGED_ENGINE_DIR}/OrvikEngine.dll OrvikEngineAssembly VERBATIM)
  orvik_managed_assembly(${TARGET}Scripts OUTPUT ${FOLDER}/Assembly-CSharp.dll SOURCES ${ARG_SCRIPTS}
    REFERENCES ${FOLDER}/OrvikEngine.dll)
  add_custom_target(${TARGET} ALL DEPENDS ${FOLDER}/OrvikEngine.dll)
  add_dependencies(${TARGET} ${TARGET}Core ${TARGET}Scripts)
endfunction()
