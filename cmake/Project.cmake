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
  # Tests that drive whole programs share window titles, mutexes and HKCU: one at a time.
  if("system" IN_LIST T_LABELS)
    set_tests_properties(${added} PROPERTIES RUN_SERIAL TRUE)
  endif()
endfunction()
