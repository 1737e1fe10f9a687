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

# Python for the tests that call the server from another language: Debian's own interpreter
# (packages.txt) before whatever PATH offers first, which may be a version manager's shim that
# takes seconds to start.
find_program(TARVIX_PYTHON3 NAMES python3 PATHS /usr/bin NO_DEFAULT_PATH)
find_program(TARVIX_PYTHON3 NAMES python3 REQUIRED)
# The command that runs a test's script: its byte code is not written beside it, as the tests
# leave the source tree as they found it.
set(TARVIX_PYTHON ${TARVIX_PYTHON3} -B)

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
  tarvix_test_program(program ${test})
  target_compile_definitions(${program} PRIVATE
    "${macro}=::tarvix::test::BuildPath(\"$<PATH:RELATIVE_PATH,$<TARGET_FILE:${target}>,${CMAKE_BINARY_DIR}>\")")
  add_dependencies(${program} ${target})
endfunction()

# Tests are compiled without optimisation: their own code is checks, and parsing it costs the
# same at any level while optimising it costs more (the programs they test keep their level). They
# are position-independent like everything built with Qt, so one precompiled header serves them all.
set(TARVIX_TEST_COMPILE_OPTIONS -O0 -fPIC)

# tarvix_test(<name> SOURCES <files...> LIBS <targets...>
#             [SANITIZE_SOURCES <files...> SANITIZE_LIBS <targets...>] [NOT_SANITIZED])
# One GoogleTest file (and its helpers); every test case becomes its own CTest test so ctest -j
# spreads them, each in a process of its own. The tests of one folder that link the same
# libraries are built into one program, their sources compiled in groups: a test costs little
# more than the headers it shares with its neighbours, and one program is linked instead of
# many. <name> stays a target of its own for the folder's declarations (add_dependencies,
# tarvix_test_built_file, tarvix_qt_pch, tarvix_test_libraries), which reach the program.
# In the sanitizer build of the programs without widgets, a test of logic compiled into a widget
# library instead compiles that logic's own sources and links only what they need. A test marked
# NOT_SANITIZED is left out of the sanitizer builds altogether.
function(tarvix_test name)
  cmake_parse_arguments(ARG "NOT_SANITIZED" "" "SOURCES;LIBS;SANITIZE_SOURCES;SANITIZE_LIBS" ${ARGN})
  if(TARVIX_SANITIZE AND ARG_NOT_SANITIZED)
    return()
  endif()
  set(logic OFF)
  if(TARVIX_SANITIZE STREQUAL "logic" AND ARG_SANITIZE_SOURCES)
    list(APPEND ARG_SOURCES ${ARG_SANITIZE_SOURCES})
    set(ARG_LIBS ${ARG_SANITIZE_LIBS})
    set(logic ON)
  endif()
  list(TRANSFORM ARG_SOURCES PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/ REGEX "^[^/]")
  # Tests marked NOT_SANITIZED get a program of their own: the sanitizer builds leave it out.
  file(RELATIVE_PATH folder ${CMAKE_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  string(MD5 key "${ARG_LIBS}|${logic}|${ARG_NOT_SANITIZED}")
  string(SUBSTRING ${key} 0 6 key)
  string(MAKE_C_IDENTIFIER "tests_${folder}_${key}" program)
  add_custom_target(${name})
  set_target_properties(${name} PROPERTIES TARVIX_TEST_PROGRAM ${program})
  if(NOT TARGET ${program})
    add_executable(${program})
    target_link_libraries(${program} PRIVATE ${ARG_LIBS} tarvix_testpaths GTest::gtest GTest::gtest_main)
    set_target_properties(${program} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests
      TARVIX_TEST ON PRECOMPILE_HEADERS_REUSE_FROM tarvix_test_pch)
    target_compile_options(${program} PRIVATE ${TARVIX_TEST_COMPILE_OPTIONS})
    add_dependencies(${program} tarvix_test_pch)
    tarvix_skip_pch_for_moc(${program})
    file(RELATIVE_PATH data ${CMAKE_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/testdata)
    target_compile_definitions(${program} PRIVATE TARVIX_TEST_DATA_SUBDIR="${data}")
    # One variable only: this CMake hands a list-valued property on as separate arguments, so a
    # second one would become a property of its own and never reach the test. Tests of the web
    # engine switch its sandbox off themselves when they run as root (PrepareWebEngine).
    gtest_discover_tests(${program}
      DISCOVERY_MODE PRE_TEST
      PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
    set_property(GLOBAL APPEND PROPERTY TARVIX_TESTS ${program})
    if(logic)
      set_property(GLOBAL APPEND PROPERTY TARVIX_SANITIZED_LOGIC_TESTS ${program})
    endif()
  endif()
  target_sources(${program} PRIVATE ${ARG_SOURCES})
  add_dependencies(${program} ${name})
endfunction()

# The program a test declared by tarvix_test is built into; <target> itself when it is none.
function(tarvix_test_program out target)
  get_target_property(program ${target} TARVIX_TEST_PROGRAM)
  if(NOT program)
    set(program ${target})
  endif()
  set(${out} ${program} PARENT_SCOPE)
endfunction()

# tarvix_test_libraries(<test> <libraries...>): more libraries for the test's program.
function(tarvix_test_libraries test)
  tarvix_test_program(program ${test})
  target_link_libraries(${program} PRIVATE ${ARGN})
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

# Precompiled headers. Loading one costs its whole size in page faults, which on a virtual
# machine weigh more than the parsing they save, so each holds only what its users commonly
# include rather than Qt's module headers: the Qt classes of the windows, and for tests
# GoogleTest as well. Every target reuses its kind's header.
set(TARVIX_QT_PCH_HEADERS
  <QAction> <QApplication> <QCheckBox> <QClipboard> <QCloseEvent> <QComboBox> <QCoreApplication>
  <QDate> <QDateEdit> <QDateTimeEdit> <QDesktopServices> <QDialog> <QDir> <QEvent> <QFile>
  <QFileInfo> <QFrame> <QGridLayout> <QGroupBox> <QGuiApplication> <QHBoxLayout> <QImage>
  <QKeyEvent> <QLabel> <QLineEdit> <QListWidget> <QMdiArea> <QMdiSubWindow> <QMenu>
  <QMouseEvent> <QObject> <QPainter> <QPlainTextEdit> <QPointer> <QPushButton> <QRadioButton>
  <QScreen> <QScrollArea> <QScrollBar> <QSpinBox> <QSplitter> <QStatusBar> <QString>
  <QStringList> <QStyle> <QTabWidget> <QTextBrowser> <QTimer> <QToolBar> <QToolButton>
  <QTreeWidget> <QTreeWidgetItemIterator> <QUrl> <QVBoxLayout> <QWidget>)
foreach(kind program library test)
  add_library(tarvix_qt_pch_${kind} OBJECT ${CMAKE_CURRENT_LIST_DIR}/qtpch.cpp)
  target_link_libraries(tarvix_qt_pch_${kind} PRIVATE Qt6::Widgets)
  target_precompile_headers(tarvix_qt_pch_${kind} PRIVATE ${TARVIX_QT_PCH_HEADERS})
  set_target_properties(tarvix_qt_pch_${kind} PROPERTIES AUTOMOC OFF)
endforeach()
set_target_properties(tarvix_qt_pch_library PROPERTIES POSITION_INDEPENDENT_CODE ON)
# QTest stays out: what it declares depends on which Qt modules its user links.
target_link_libraries(tarvix_qt_pch_test PRIVATE GTest::gtest)
target_precompile_headers(tarvix_qt_pch_test PRIVATE <gtest/gtest.h>)
add_library(tarvix_test_pch OBJECT ${CMAKE_CURRENT_LIST_DIR}/qtpch.cpp)
target_link_libraries(tarvix_test_pch PRIVATE GTest::gtest)
target_precompile_headers(tarvix_test_pch PRIVATE <gtest/gtest.h> <filesystem> <string> <vector>)
set_target_properties(tarvix_test_pch PROPERTIES AUTOMOC OFF)
foreach(pch tarvix_qt_pch_test tarvix_test_pch)
  target_compile_options(${pch} PRIVATE ${TARVIX_TEST_COMPILE_OPTIONS})
endforeach()

# The meta-object code of a target compiles without the precompiled header: it is mostly empty,
# and the header would cost it more than it compiles.
function(tarvix_skip_pch_for_moc target)
  get_target_property(dir ${target} BINARY_DIR)
  set_source_files_properties(${dir}/${target}_autogen/mocs_compilation.cpp
    TARGET_DIRECTORY ${target} PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
endfunction()

# tarvix_qt_pch(<target>): precompiled Qt headers for widget-heavy targets.
function(tarvix_qt_pch target)
  tarvix_test_program(target ${target})
  get_target_property(type ${target} TYPE)
  get_target_property(test ${target} TARVIX_TEST)
  if(test)
    set(pch tarvix_qt_pch_test)
  elseif(type STREQUAL "EXECUTABLE")
    set(pch tarvix_qt_pch_program)
  else()
    set(pch tarvix_qt_pch_library)
  endif()
  set_target_properties(${target} PROPERTIES PRECOMPILE_HEADERS_REUSE_FROM ${pch})
  add_dependencies(${target} ${pch})
  tarvix_skip_pch_for_moc(${target})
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

# Whether <target> reaches a widget library through what it links.
function(tarvix_reaches_widgets out target)
  set(todo ${target})
  set(seen)
  while(todo)
    list(POP_FRONT todo item)
    string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" item "${item}")
    if(item IN_LIST seen OR NOT TARGET ${item})
      continue()
    endif()
    list(APPEND seen ${item})
    if(item MATCHES "^Qt6::(Gui|Widgets|Charts|WebEngine)")
      set(${out} ON PARENT_SCOPE)
      return()
    endif()
    get_target_property(links ${item} INTERFACE_LINK_LIBRARIES)
    if(links)
      list(APPEND todo ${links})
    endif()
    get_target_property(imported ${item} IMPORTED)
    if(NOT imported)
      get_target_property(links ${item} LINK_LIBRARIES)
      if(links)
        list(APPEND todo ${links})
      endif()
    endif()
  endwhile()
  set(${out} OFF PARENT_SCOPE)
endfunction()

# The target sanitizer_tests builds the test programs of the sanitizer build: every one for
# "all", those that reach no widget library (and the logic tests built from their sources) for
# "logic". Tests not built are left out when they run (their CTest placeholders end in _NOT_BUILT).
function(tarvix_sanitizer_tests)
  if(NOT TARVIX_SANITIZE)
    return()
  endif()
  get_property(tests GLOBAL PROPERTY TARVIX_TESTS)
  get_property(logic GLOBAL PROPERTY TARVIX_SANITIZED_LOGIC_TESTS)
  set(chosen)
  foreach(test ${tests})
    if(TARVIX_SANITIZE STREQUAL "all" OR test IN_LIST logic)
      list(APPEND chosen ${test})
    else()
      tarvix_reaches_widgets(widgets ${test})
      if(NOT widgets)
        list(APPEND chosen ${test})
      endif()
    endif()
  endforeach()
  # Programs that tests start (peers, fuzz targets) come along.
  get_property(programs GLOBAL PROPERTY TARVIX_TEST_PROGRAMS)
  add_custom_target(sanitizer_tests DEPENDS ${chosen} ${programs})
endfunction()

# Every target of every folder below <dir>, for settings made once all are declared.
function(tarvix_all_targets out dir)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub ${subdirs})
    tarvix_all_targets(more ${sub})
    list(APPEND targets ${more})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

# The meta-object compiler runs only for targets that have something for it: most test programs
# have no Q_OBJECT of their own, and scanning and compiling their empty meta-object code costs
# each of them about as much as a small source file. A source, or the header beside a .cpp,
# that declares a meta-object or includes generated meta-object code keeps it on. It runs with
# the project's include folders only (cmake/moc-project-includes.in).
function(tarvix_moc_only_where_needed)
  tarvix_all_targets(targets ${CMAKE_SOURCE_DIR})
  set(moc)
  if(TARGET Qt6::moc)
    get_target_property(TARVIX_REAL_MOC Qt6::moc IMPORTED_LOCATION)
    set(moc ${CMAKE_BINARY_DIR}/moc-project-includes)
    configure_file(${CMAKE_SOURCE_DIR}/cmake/moc-project-includes.in ${moc} @ONLY
      FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
  endif()
  foreach(target ${targets})
    get_target_property(automoc ${target} AUTOMOC)
    get_target_property(type ${target} TYPE)
    if(NOT automoc OR type STREQUAL "INTERFACE_LIBRARY" OR type STREQUAL "UTILITY")
      continue()
    endif()
    get_target_property(sources ${target} SOURCES)
    get_target_property(dir ${target} SOURCE_DIR)
    set(needed OFF)
    foreach(source ${sources})
      cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${dir})
      set(files ${source})
      if(source MATCHES "\\.cpp$")
        string(REGEX REPLACE "\\.cpp$" ".h" header ${source})
        list(APPEND files ${header})
      endif()
      foreach(file ${files})
        if(EXISTS ${file})
          file(STRINGS ${file} hits LIMIT_COUNT 1
            REGEX "Q_OBJECT|Q_GADGET|Q_NAMESPACE|Q_PLUGIN_METADATA|#include [<\"](moc_[^>\"]*|[^>\"]*\\.moc)[>\"]")
          if(hits)
            set(needed ON)
            break()
          endif()
        endif()
      endforeach()
      if(needed)
        break()
      endif()
    endforeach()
    if(NOT needed)
      set_target_properties(${target} PROPERTIES AUTOMOC OFF)
    elseif(moc)
      set_target_properties(${target} PROPERTIES AUTOMOC_EXECUTABLE ${moc})
    endif()
  endforeach()
endfunction()

# Each target's sources in groups of TARVIX_GROUP_SIZE, one compiler run per group. A group file
# includes its sources by their path below the source root, so it reads the same in every clone
# and folder, and the compiler cache finds its compilation from the files' contents alone
# (CMake's own unity files name the sources by absolute path, which sends every clone's cache
# lookup through the preprocessor). Sources with settings of their own compile alone.
function(tarvix_group_sources)
  if(NOT TARVIX_GROUP_SOURCES)
    return()
  endif()
  tarvix_all_targets(targets ${CMAKE_SOURCE_DIR})
  foreach(target ${targets})
    get_target_property(type ${target} TYPE)
    if(NOT type MATCHES "^(EXECUTABLE|STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY)$")
      continue()
    endif()
    get_target_property(sources ${target} SOURCES)
    get_target_property(dir ${target} SOURCE_DIR)
    get_target_property(bin ${target} BINARY_DIR)
    set(members)
    foreach(source ${sources})
      if(NOT source MATCHES "\\.cpp$" OR source MATCHES "^\\$<")
        continue()
      endif()
      cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${dir} NORMALIZE OUTPUT_VARIABLE file)
      cmake_path(IS_PREFIX CMAKE_SOURCE_DIR ${file} NORMALIZE below_root)
      cmake_path(IS_PREFIX CMAKE_BINARY_DIR ${file} NORMALIZE built)
      if(NOT below_root OR built)
        continue()
      endif()
      if("${dir}|${file}" IN_LIST grouped)
        list(APPEND members ${file})
        continue()
      endif()
      set(own_settings)
      foreach(property SKIP_UNITY_BUILD_INCLUSION COMPILE_OPTIONS COMPILE_DEFINITIONS COMPILE_FLAGS
                       INCLUDE_DIRECTORIES GENERATED HEADER_FILE_ONLY)
        get_source_file_property(value ${file} TARGET_DIRECTORY ${target} ${property})
        if(value)
          set(own_settings ON)
        endif()
      endforeach()
      if(NOT own_settings)
        list(APPEND members ${file})
      endif()
    endforeach()
    if(NOT members)
      continue()
    endif()
    set(groups)
    list(LENGTH members total)
    set(start 0)
    while(start LESS total)
      list(SUBLIST members ${start} ${TARVIX_GROUP_SIZE} chunk)
      set(content)
      foreach(file ${chunk})
        cmake_path(RELATIVE_PATH file BASE_DIRECTORY ${CMAKE_SOURCE_DIR} OUTPUT_VARIABLE relative)
        string(APPEND content "#include \"${relative}\"\n")
      endforeach()
      list(LENGTH groups index)
      set(group ${bin}/CMakeFiles/${target}.dir/Groups/group_${index}.cpp)
      file(CONFIGURE OUTPUT ${group} CONTENT "${content}" @ONLY)
      list(APPEND groups ${group})
      math(EXPR start "${start} + ${TARVIX_GROUP_SIZE}")
    endwhile()
    # A source listed by two targets of one folder is grouped in both: the flag is the folder's.
    set_source_files_properties(${members} TARGET_DIRECTORY ${target} PROPERTIES HEADER_FILE_ONLY ON)
    foreach(file ${members})
      list(APPEND grouped "${dir}|${file}")
    endforeach()
    target_sources(${target} PRIVATE ${groups})
    target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR})
  endforeach()
endfunction()
