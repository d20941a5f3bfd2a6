# Helpers that give every subsystem folder the same shape: one static library built from the
# sources beside its CMakeLists.txt, and one GoogleTest binary from <folder>/tests labelled with
# the folder's name.

set(VX_WARNINGS -Wall -Wextra)

# vx_library(<folder> [DEPENDS <targets>...])
# Builds vx_<folder> from <folder>/*.cpp; the folder's parent is the include root, so code
# includes "foundation/MString.h".
function(vx_library folder)
  cmake_parse_arguments(ARG "" "" "DEPENDS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT sources)
    # A folder whose classes are all header templates.
    add_library(vx_${folder} INTERFACE)
    target_include_directories(vx_${folder} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(vx_${folder} INTERFACE ${ARG_DEPENDS})
    return()
  endif()
  add_library(vx_${folder} STATIC ${sources})
  set_property(GLOBAL APPEND PROPERTY VX_LIBRARIES vx_${folder})
  target_include_directories(vx_${folder} PUBLIC ${PROJECT_SOURCE_DIR})
  target_compile_options(vx_${folder} PRIVATE ${VX_WARNINGS})
  target_link_libraries(vx_${folder} PUBLIC ${ARG_DEPENDS})
endfunction()

# vx_tests(<folder> [DEPENDS <targets>...])
# Builds <folder>_tests from <folder>/tests/*.cpp and registers every test case with CTest
# under the label <folder>. Fixtures in <folder>/tests/data are reachable via VX_TEST_DATA.
function(vx_tests folder)
  if(NOT VX_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "DEPENDS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*.cpp)
  if(NOT sources)
    return()
  endif()
  add_executable(${folder}_tests ${sources})
  target_compile_options(${folder}_tests PRIVATE ${VX_WARNINGS})
  target_compile_definitions(${folder}_tests PRIVATE
    VX_TEST_DATA="${CMAKE_CURRENT_SOURCE_DIR}/tests/data")
  target_link_libraries(${folder}_tests PRIVATE vx_${folder} ${ARG_DEPENDS} GTest::gtest GTest::gmock GTest::gtest_main)
  gtest_discover_tests(${folder}_tests
    DISCOVERY_MODE PRE_TEST
    PROPERTIES LABELS ${folder}
    DISCOVERY_TIMEOUT 60)
endfunction()
