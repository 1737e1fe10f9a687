# Build conventions shared by every folder: where things are staged, how tests are declared.

# The staged tree is what a person, ./tarvix run and the tests all use.
set(TARVIX_STAGE_DIR ${CMAKE_BINARY_DIR}/stage)
set(TARVIX_CLIENT_ROOT ${TARVIX_STAGE_DIR}/tarvix)
# The client takes its installation root as its own folder less the last four characters,
# so its programs and libraries live in a three-character folder.
set(TARVIX_CLIENT_BIN ${TARVIX_CLIENT_ROOT}/bin)
set(TARVIX_CLIENT_PACKAGE ${TARVIX_CLIENT_ROOT}/Package)
set(TARVIX_SERVER_DIR ${TARVIX_STAGE_DIR}/server)
# Administrators' tools that are not part of either tree (publishing a client update).
set(TARVIX_TOOLS_DIR ${TARVIX_STAGE_DIR}/tools)

# Qt pieces are looked up once, here, so every folder sees the same targets.
set(CMAKE_AUTOMOC ON)
set(CMAKE_AUTOUIC OFF)
set(CMAKE_AUTORCC ON)
find_package(Qt6 6.4 REQUIRED COMPONENTS Core Gui Widgets Test)

# tarvix_stage(<target> CLIENT_BIN|CLIENT_PACKAGE|CLIENT_ROOT|SERVER|TOOLS)
# Puts a program or shared library where the installed system expects it and lets it
# find its siblings relative to itself.
function(tarvix_stage target where)
  if(where STREQUAL "CLIENT_BIN")
    set(dir ${TARVIX_CLIENT_BIN})
    set(rpath "$ORIGIN")
  elseif(where STREQUAL "CLIENT_PACKAGE")
    set(dir ${TARVIX_CLIENT_PACKAGE})
    set(rpath "$ORIGIN/../bin")
  elseif(where STREQUAL "CLIENT_ROOT")
    set(dir ${TARVIX_CLIENT_ROOT})
    set(rpath "$ORIGIN/bin")
  elseif(where STREQUAL "SERVER")
    set(dir ${TARVIX_SERVER_DIR})
    set(rpath "$ORIGIN")
  elseif(where STREQUAL "TOOLS")
    set(dir ${TARVIX_TOOLS_DIR})
    set(rpath "$ORIGIN")
  else()
    message(FATAL_ERROR "tarvix_stage: unknown place ${where}")
  endif()
  set_target_properties(${target} PROPERTIES
    RUNTIME_OUTPUT_DIRECTORY ${dir}
    LIBRARY_OUTPUT_DIRECTORY ${dir}
    BUILD_RPATH "${rpath}"
    INSTALL_RPATH "${rpath}")
endfunction()

# Tests and benchmarks reach the source tree, the build and the programs built for them through
# tests/support/testpaths.h. Only this library holds the absolute folders, so every other test
# source compiles alike in any clone and the compiler cache shares it between folders.
add_library(tarvix_testpaths STATIC ${CMAKE_SOURCE_DIR}/tests/support/testpaths.cpp)
target_include_directories(tarvix_testpaths PUBLIC ${CMAKE_SOURCE_DIR})
target_compile_definitions(tarvix_testpaths PRIVATE
  TARVIX_SOURCE_ROOT="${CMAKE_SOURCE_DIR}" TARVIX_BUILD_ROOT="${CMAKE_BINARY_DIR}")
set_target_properties(tarvix_testpaths PROPERTIES AUTOMOC OFF AUTORCC OFF)

# Qt's test library hands every user its absolute folders as definitions (for QFINDTESTDATA,
# which nothing here uses); they would make each clone's test sources compile apart.
get_target_property(defs Qt6::Test INTERFACE_COMPILE_DEFINITIONS)
list(FILTER defs EXCLUDE REGEX "^QT_TESTCASE_")
set_target_properties(Qt6::Test PROPERTIES INTERFACE_COMPILE_DEFINITIONS "${defs}")

# tarvix_test_built_file(<test> <macro> <target>): <macro> names the file <target> builds, as a
# path below the build folder that testpaths.h completes at run time.
function(tarvix_test_built_file test macro target)
  target_compile_definitions(${test} PRIVATE
    "${macro}=::tarvix::test::BuildPath(\"$<PATH:RELATIVE_PATH,$<TARGET_FILE:${target}>,${CMAKE_BINARY_DIR}>\")")
  add_dependencies(${test} ${target})
endfunction()

# tarvix_test(<name> SOURCES <files...> LIBS <targets...>)
# One GoogleTest program; every test case becomes its own CTest test so ctest -j spreads them.
function(tarvix_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} tarvix_testpaths GTest::gtest GTest::gtest_main)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  file(RELATIVE_PATH data ${CMAKE_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/testdata)
  target_compile_definitions(${name} PRIVATE TARVIX_TEST_DATA_SUBDIR="${data}")
  # One variable only: this CMake hands a list-valued property on as separate arguments, so a
  # second one would become a property of its own and never reach the test. Tests of the web
  # engine switch its sandbox off themselves when they run as root (PrepareWebEngine).
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endfunction()

# tarvix_brellin_test(<name> SOURCES <files...> LIBS <targets...>)
# A test against the real server on loopback through the real Brellin, loaded from the staged
# client folder (TARVIX_CLIENT_BIN_DIR), with QTest at hand.
function(tarvix_brellin_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  tarvix_test(${name} SOURCES ${ARG_SOURCES} LIBS ${ARG_LIBS} tarvix_server_testing Qt6::Test)
  add_dependencies(${name} Brellin)
  tarvix_qt_pch(${name})
endfunction()

# tarvix_plugin_test(<name> PLUGIN <target> MACRO <define> [SOURCES <files...>])
# A test of a real plug-in loaded as the client loads it (plugins/base/tests/plugintesting.h):
# <name>.cpp and the extra files, the library's path in the macro <define>.
function(tarvix_plugin_test name)
  cmake_parse_arguments(ARG "" "PLUGIN;MACRO" "SOURCES" ${ARGN})
  tarvix_brellin_test(${name} SOURCES ${name}.cpp ${ARG_SOURCES}
    ${CMAKE_SOURCE_DIR}/zaru/forms/tests/formsfixture.h
    ${CMAKE_SOURCE_DIR}/plugins/base/tests/plugintesting.h LIBS Zaru)
  tarvix_test_built_file(${name} ${ARG_MACRO} ${ARG_PLUGIN})
endfunction()

# tarvix_qt_pch(<target>): precompiled Qt headers for widget-heavy targets. One header is built
# for programs and one for position-independent libraries and every target reuses its kind's:
# each target compiling its own cost about 300 MB of disk and half a minute apiece.
foreach(kind program library)
  add_library(tarvix_qt_pch_${kind} OBJECT ${CMAKE_CURRENT_LIST_DIR}/qtpch.cpp)
  target_link_libraries(tarvix_qt_pch_${kind} PRIVATE Qt6::Widgets)
  target_precompile_headers(tarvix_qt_pch_${kind} PRIVATE <QtWidgets> <QtCore> <QtGui>)
endforeach()
set_target_properties(tarvix_qt_pch_library PROPERTIES POSITION_INDEPENDENT_CODE ON)

function(tarvix_qt_pch target)
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "EXECUTABLE")
    target_precompile_headers(${target} REUSE_FROM tarvix_qt_pch_program)
  else()
    target_precompile_headers(${target} REUSE_FROM tarvix_qt_pch_library)
  endif()
endfunction()

# tarvix_bench(<name> SOURCES <files...> LIBS <targets...>)
function(tarvix_bench name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  find_package(benchmark REQUIRED)
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} tarvix_testpaths benchmark::benchmark benchmark::benchmark_main)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
endfunction()

# Files laid into the staged tree as they are (settings templates, SQL, pages, images).
# Each deliverable keeps them in its own 'stage/' folder, mirrored into the staged tree.
function(tarvix_stage_static_files)
  file(GLOB_RECURSE files CONFIGURE_DEPENDS RELATIVE ${CMAKE_SOURCE_DIR}/stage ${CMAKE_SOURCE_DIR}/stage/*)
  set(outputs)
  foreach(f ${files})
    if(f MATCHES "(^|/)\\.keep$")
      get_filename_component(d ${f} DIRECTORY)
      file(MAKE_DIRECTORY ${TARVIX_STAGE_DIR}/${d})
      continue()
    endif()
    add_custom_command(OUTPUT ${TARVIX_STAGE_DIR}/${f}
      COMMAND ${CMAKE_COMMAND} -E copy_if_different ${CMAKE_SOURCE_DIR}/stage/${f} ${TARVIX_STAGE_DIR}/${f}
      DEPENDS ${CMAKE_SOURCE_DIR}/stage/${f})
    list(APPEND outputs ${TARVIX_STAGE_DIR}/${f})
  endforeach()
  add_custom_target(stage_files ALL DEPENDS ${outputs})
endfunction()

# tarvix_plugin(<target> SOURCES <files...> [LIBS <targets...>] [TEST_ONLY])
# A plug-in library lib<target>.so with the plug-in base compiled in. Only its two exports are
# visible; everything else, the base included, stays private to it. Staged in Package/ unless
# it exists for tests only.
function(tarvix_plugin target)
  cmake_parse_arguments(ARG "TEST_ONLY" "" "SOURCES;LIBS" ${ARGN})
  add_library(${target} MODULE ${ARG_SOURCES})
  target_link_libraries(${target} PRIVATE tarvix_plugin_base ${ARG_LIBS})
  set_target_properties(${target} PROPERTIES
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON)
  target_link_options(${target} PRIVATE -Wl,--exclude-libs,ALL -Wl,--no-undefined)
  if(ARG_TEST_ONLY)
    set_target_properties(${target} PROPERTIES LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  else()
    tarvix_stage(${target} CLIENT_PACKAGE)
  endif()
endfunction()
