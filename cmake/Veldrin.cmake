# One static library per folder: every .cpp under src/, headers under include/.
function(veldrin_library name)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/src/*.cpp)
  if(NOT sources)
    message(STATUS "${name}: no sources yet")
    return()
  endif()
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/include
                                         PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/src)
endfunction()

# One test executable `<prefix>-<stem>` per .cpp file of `dir`, so a test file builds and runs on
# its own. Each links the given libraries and the shared fixtures (testutil).
function(veldrin_test_files prefix dir)
  cmake_parse_arguments(arg "" "" "LIBRARIES;INCLUDES" ${ARGN})
  file(GLOB tests CONFIGURE_DEPENDS ${dir}/*.cpp)
  foreach(test ${tests})
    get_filename_component(stem ${test} NAME_WE)
    set(target ${prefix}-${stem})
    add_executable(${target} ${test})
    target_link_libraries(${target} PRIVATE ${arg_LIBRARIES} testutil GTest::gtest_main
                                            GTest::gmock)
    target_include_directories(${target} PRIVATE ${arg_INCLUDES} ${dir})
    # Only a hang should reach the time-out: under the sanitizers, with the machine busy to four
    # times its cores, the longest tests take a third of it.
    gtest_discover_tests(${target} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 1800)
  endforeach()
endfunction()

# A library's tests/*.cpp; they may reach its src/ too.
function(veldrin_tests name)
  if(NOT BUILD_TESTING OR NOT TARGET ${name})
    return()
  endif()
  veldrin_test_files(${name} ${CMAKE_CURRENT_SOURCE_DIR}/tests LIBRARIES ${name}
                     INCLUDES ${CMAKE_CURRENT_SOURCE_DIR}/src)
endfunction()

# A window self-test script as the program runs it: the shared helpers of
# app/shell/tests/window/prelude.js, then the script; written to `out_var`'s path under the build
# folder, and rewritten whenever either file changes (they are configure dependencies).
function(veldrin_self_test_script out_var script)
  set(prelude ${PROJECT_SOURCE_DIR}/app/shell/tests/window/prelude.js)
  get_filename_component(stem ${script} NAME)
  set(out ${PROJECT_BINARY_DIR}/self-test/${stem})
  file(READ ${prelude} head)
  file(READ ${script} body)
  file(WRITE ${out} "${head}${body}")
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${prelude} ${script})
  set(${out_var} ${out} PARENT_SCOPE)
endfunction()
