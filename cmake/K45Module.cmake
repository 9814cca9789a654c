# The program's own code (src/, not the tests): warnings are errors with K45_WERROR.
function(k45_own_sources target)
  if(K45_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

# One static library per source folder, taking every .cpp file of that folder (not of
# sub-folders). A folder with no sources yet still gives a library, so dependants link.
function(k45_module name dir)
  cmake_parse_arguments(M "QT" "" "DEPS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.h)
  if(NOT srcs)
    set(empty ${CMAKE_CURRENT_BINARY_DIR}/${name}_empty.cpp)
    if(NOT EXISTS ${empty})
      file(WRITE ${empty} "// no sources yet\n")
    endif()
    set(srcs ${empty})
  endif()
  add_library(${name} STATIC ${srcs})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src ${CMAKE_BINARY_DIR}/generated)
  target_link_libraries(${name} PUBLIC ${M_DEPS})
  k45_own_sources(${name})
  if(M_QT)
    set_target_properties(${name} PROPERTIES AUTOMOC ON)
    # moc looks again at a folder whose files changed: a header added to a folder that was
    # built before is otherwise never looked at.
    set(seen ${CMAKE_CURRENT_BINARY_DIR}/${name}_autogen_sources.txt)
    set(before "")
    if(EXISTS ${seen})
      file(READ ${seen} before)
    endif()
    if(NOT before STREQUAL "${srcs}")
      file(WRITE ${seen} "${srcs}")
      file(REMOVE ${CMAKE_CURRENT_BINARY_DIR}/${name}_autogen/timestamp)
    endif()
    target_link_libraries(${name} PUBLIC Qt6::Widgets Qt6::SerialPort)
  endif()
endfunction()

# One test executable per test folder.
set(K45_TEST_SHARDS 8 CACHE STRING "Processes each test program's cases are shared out to under ctest")

function(k45_test name dir)
  cmake_parse_arguments(M "QT" "" "DEPS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${dir}/*.cpp)
  if(NOT srcs)
    return()
  endif()
  add_executable(${name} ${srcs})
  # The code under test keeps its optimisation; the test sources themselves compile fastest
  # unoptimised (they are most of the compile time of a clean build).
  target_compile_options(${name} PRIVATE -O0)
  target_link_libraries(${name} PRIVATE ${M_DEPS} k45_test_support GTest::gtest GTest::gmock)
  if(M_QT)
    set_target_properties(${name} PROPERTIES AUTOMOC ON)
    target_link_libraries(${name} PRIVATE k45_test_main_qt)
  else()
    target_link_libraries(${name} PRIVATE GTest::gtest_main)
  endif()
  target_compile_definitions(${name} PRIVATE K45_TEST_DATA_DIR="${PROJECT_SOURCE_DIR}/tests/data")
  # The program runs as a few shards of its cases (gtest's own sharding), each a process: one
  # process per case spends most of its time starting up, under the sanitizers most of all.
  # A failing shard names its failing cases; run the program with --gtest_filter to see one.
  math(EXPR last "${K45_TEST_SHARDS} - 1")
  foreach(i RANGE ${last})
    add_test(NAME ${name}_shard${i} COMMAND ${name} --gtest_brief=1)
    set_tests_properties(${name}_shard${i} PROPERTIES ENVIRONMENT
      "GTEST_TOTAL_SHARDS=${K45_TEST_SHARDS};GTEST_SHARD_INDEX=${i};QT_QPA_PLATFORM=offscreen;ASAN_OPTIONS=detect_leaks=0")
  endforeach()
endfunction()
