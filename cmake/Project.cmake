# Small helpers shared by the subsystem folders.

# A static library of every .cpp under the calling folder (subfolders included).
# An empty folder yields an interface library so that dependants still link.
function(orvek_folder_library name)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  list(FILTER sources EXCLUDE REGEX "^${CMAKE_CURRENT_SOURCE_DIR}/main/")
  if(sources)
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${ARGN})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${CMAKE_CURRENT_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${ARGN})
  endif()
endfunction()

# Copy a built target into a folder of the staged installation after each build.
function(orvek_stage target folder)
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E make_directory "${folder}"
    COMMAND ${CMAKE_COMMAND} -E copy_if_different $<TARGET_FILE:${target}> "${folder}/")
endfunction()

# A GoogleTest program run by ctest under Wine; each TEST becomes one ctest test,
# so each runs in its own process with its own empty per-user data folder.
function(orvek_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE orvek_gtest ${T_LIBS})
  add_dependencies(${name} stage_all)
  gtest_add_tests(TARGET ${name} SOURCES ${T_SOURCES} TEST_LIST added)
  set_tests_properties(${added} PROPERTIES
    ENVIRONMENT "ORVEK_STAGE_DIR=${STAGE_DIR};ORVEK_BUILD_DIR=${CMAKE_BINARY_DIR}"
    TIMEOUT 120)
  if(T_LABELS)
    set_tests_properties(${added} PROPERTIES LABELS "${T_LABELS}")
  endif()
  if("system" IN_LIST T_LABELS)
    orvek_whole_system_tests(wine_session ${added})
  endif()
endfunction()

# Tests that drive whole programs would share window titles, mutexes and HKCU
# in one prefix: each runs in a Wine session of the pool that tools/test.sh
# makes, one test to a session (ctest's resource groups; the session type
# names the pool's part). Without the pool they run one at a time
# (tests/harness/serial).
function(orvek_whole_system_tests session_type)
  set_tests_properties(${ARGN} PROPERTIES RESOURCE_GROUPS "${session_type}:1")
  set_property(GLOBAL APPEND PROPERTY ORVEK_WHOLE_SYSTEM_TESTS ${ARGN})
endfunction()

# Tests of drawn CJK text run a second time in the pool's session without the
# fonts that Wine and Debian's Wine bring (Wine's own Tahoma, Liberation):
# orvek_without_wine_fonts(<test program> <test names>...) adds "<name>
# without Wine's fonts" for each; it fails when no test of that name ran.
function(orvek_without_wine_fonts target)
  foreach(test ${ARGN})
    set(name "${test} without Wine's fonts")
    add_test(NAME ${name} COMMAND ${target} --gtest_filter=${test})
    get_test_property(${test} ENVIRONMENT environment)
    get_test_property(${test} LABELS labels)
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "${environment}" LABELS "${labels}" TIMEOUT 120
                         PASS_REGULAR_EXPRESSION "\\[  PASSED  \\] [1-9]" FAIL_REGULAR_EXPRESSION "\\[  FAILED  \\]")
    orvek_whole_system_tests(wine_session_plain_fonts ${name})
  endforeach()
endfunction()
