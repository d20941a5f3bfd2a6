# Helpers that give every subsystem folder the same shape: one static library built from the
# sources beside its CMakeLists.txt, and one GoogleTest binary from <folder>/tests labelled with
# the folder's name.
#
# A folder is named by its path below the top ("foundation", "surface/ui"). Its target is
# vx_<path with '/' as '_'> and its CTest label the same without the "vx_". The folders a folder
# may use are the DEPENDS of its vx_library call and nothing else: that list is the one place
# where a folder's dependencies are declared. tools/check_includes reads them back from
# build/<dir>/folder_dependencies.txt and fails on any include of a folder outside them.

set(VX_WARNINGS -Wall -Wextra -Wformat=2 -Wformat-security -Werror=format-security)

# vx_folder_target(<folder> <out-var>): the target name of a folder path.
function(vx_folder_target folder out)
  string(REPLACE "/" "_" name "${folder}")
  set(${out} vx_${name} PARENT_SCOPE)
endfunction()

# vx_library(<folder> [WINDOW] [SUBDIRS <names>...] [DEPENDS <folders>...] [LIBS <libraries>...])
# Builds the folder's library from <folder>/*.cpp and <folder>/<subdir>/*.cpp for each of its
# SUBDIRS (sub-folders by concern, as surface/mesh and surface/files); the top of the tree is the
# include root, so code includes "foundation/MString.h" and "surface/mesh/MTriangleMesh.h".
# WINDOW marks a folder of the window layer (platform/ui and the X/ui folders, which need
# wxWidgets or a display); a folder without it belongs to the core, which builds without
# wxWidgets and which no window folder may enter from below. LIBS are outside libraries.
function(vx_library folder)
  cmake_parse_arguments(ARG "WINDOW" "" "SUBDIRS;DEPENDS;LIBS" ${ARGN})
  vx_folder_target(${folder} target)
  set(dependencies "")
  foreach(dependency ${ARG_DEPENDS})
    vx_folder_target(${dependency} dependency_target)
    list(APPEND dependencies ${dependency_target})
  endforeach()
  set(layer core)
  if(ARG_WINDOW)
    set(layer window)
  endif()
  string(REPLACE ";" "," joined "${ARG_DEPENDS}")
  set_property(GLOBAL APPEND PROPERTY VX_FOLDERS "${folder}|${layer}|${joined}")

  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  foreach(subdir ${ARG_SUBDIRS})
    file(GLOB subdir_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${subdir}/*.cpp)
    if(NOT subdir_sources)
      message(FATAL_ERROR "${folder}/${subdir} holds no source")
    endif()
    list(APPEND sources ${subdir_sources})
  endforeach()
  if(NOT sources)
    # A folder whose classes are all header templates.
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${target} INTERFACE ${dependencies} ${ARG_LIBS})
    return()
  endif()
  add_library(${target} STATIC ${sources})
  set_property(GLOBAL APPEND PROPERTY VX_LIBRARIES ${target})
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
  target_compile_options(${target} PRIVATE ${VX_WARNINGS})
  target_link_libraries(${target} PUBLIC ${dependencies} ${ARG_LIBS})
endfunction()

# vx_tests(<folder> [DISPLAY] [LIBS <libraries>...] [PATHS <NAME>=<path>...])
# Builds the folder's test binary from <folder>/tests/*.cpp and registers it with CTest under the
# folder's label as VX_TEST_SHARDS entries "<label>_tests/<k>", each running its share of the
# cases through GoogleTest's sharding (one process per case would spend more time starting
# processes than testing). Run single cases with GTEST_FILTER. Fixtures in <folder>/tests/data
# are reachable via VX_TEST_DATA. Tests use what their folder may use. DISPLAY marks tests that
# open windows: they also get the label "display" (tools/test runs those under Xvfb) and the
# leak suppressions of the desktop's libraries (tools/lsan.supp).
# The absolute paths a test opens (VX_TEST_DATA and each NAME of PATHS, whose path may be a
# generator expression such as $<TARGET_FILE:vexora>) are macros naming C strings: the generated
# header "TestPaths.h", included by the files that use them, declares them, and the generated
# TestPaths.cpp of the binary holds the paths. A path on the command line or in a header would
# make the objects differ between two clones of the tree, and the compiler cache of tools/test
# could not reuse them in another folder; so only that one small file differs.
set(VX_TEST_SHARDS 4 CACHE STRING "CTest entries per test binary")
function(vx_tests folder)
  if(NOT VX_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "DISPLAY" "" "LIBS;PATHS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*.cpp)
  if(NOT sources)
    return()
  endif()
  vx_folder_target(${folder} target)
  string(REPLACE "vx_" "" label ${target})
  add_executable(${label}_tests ${sources})
  target_compile_options(${label}_tests PRIVATE ${VX_WARNINGS})
  set(declarations "")
  set(definitions "")
  foreach(entry "VX_TEST_DATA=${CMAKE_CURRENT_SOURCE_DIR}/tests/data" ${ARG_PATHS})
    if(NOT entry MATCHES "^([A-Z_]+)=(.+)$")
      message(FATAL_ERROR "vx_tests(${folder}): PATHS entry '${entry}' is not NAME=path")
    endif()
    string(TOLOWER ${CMAKE_MATCH_1} name)
    string(APPEND declarations "extern const char ${name}[];\n#define ${CMAKE_MATCH_1} ::vx_test_paths::${name}\n")
    string(APPEND definitions "const char ${name}[] = \"${CMAKE_MATCH_2}\";\n")
  endforeach()
  set(paths_dir ${CMAKE_CURRENT_BINARY_DIR}/test_paths)
  file(GENERATE OUTPUT ${paths_dir}/TestPaths.h CONTENT
    "// Generated by vx_tests: the paths the tests of ${folder} open (in TestPaths.cpp).\n#pragma once\nnamespace vx_test_paths {\n${declarations}}\n")
  file(GENERATE OUTPUT ${paths_dir}/TestPaths.cpp CONTENT
    "// Generated by vx_tests: the absolute paths the tests of ${folder} open.\n#include \"TestPaths.h\"\nnamespace vx_test_paths {\n${definitions}}\n")
  target_sources(${label}_tests PRIVATE ${paths_dir}/TestPaths.cpp)
  target_include_directories(${label}_tests PRIVATE ${paths_dir})
  target_link_libraries(${label}_tests PRIVATE ${target} ${ARG_LIBS}
    GTest::gtest GTest::gmock GTest::gtest_main)
  set(labels ${label})
  set(environment "")
  if(ARG_DISPLAY)
    list(APPEND labels display)
    set(environment "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tools/lsan.supp")
  endif()
  math(EXPR last "${VX_TEST_SHARDS} - 1")
  foreach(shard RANGE ${last})
    add_test(NAME ${label}_tests/${shard} COMMAND ${label}_tests --gtest_brief=1)
    set_tests_properties(${label}_tests/${shard} PROPERTIES
      LABELS "${labels}"
      ENVIRONMENT "GTEST_TOTAL_SHARDS=${VX_TEST_SHARDS};GTEST_SHARD_INDEX=${shard};${environment}")
  endforeach()
endfunction()

# vx_write_folder_dependencies(): writes every folder's layer and declared dependencies, one
# line each ("folder layer dep dep ..."), for tools/check_includes.
function(vx_write_folder_dependencies)
  get_property(folders GLOBAL PROPERTY VX_FOLDERS)
  set(text "")
  foreach(entry ${folders})
    string(REPLACE "|" " " line "${entry}")
    string(REPLACE "," " " line "${line}")
    string(STRIP "${line}" line)
    string(APPEND text "${line}\n")
  endforeach()
  file(WRITE ${PROJECT_BINARY_DIR}/folder_dependencies.txt "${text}")
endfunction()

# vx_link_whole_libraries(<target>): links every library of the tree into an executable as whole
# archives, as the programs need them: classes register with the class registry from static
# initialisers, and a class only ever created by its tag would otherwise be left out. The
# libraries follow once more as ordinary items for their outside dependencies.
function(vx_link_whole_libraries target)
  get_property(libraries GLOBAL PROPERTY VX_LIBRARIES)
  set(files "")
  foreach(library ${libraries})
    list(APPEND files "$<TARGET_FILE:${library}>")
  endforeach()
  target_link_libraries(${target} PRIVATE
    "-Wl,--whole-archive" ${files} "-Wl,--no-whole-archive" ${libraries})
endfunction()
