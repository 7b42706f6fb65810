# Shared helpers for the folders' CMakeLists.

# quoral_qt_target(<target>): the common set-up of a target that uses Qt.
function(quoral_qt_target tgt)
  target_precompile_headers(${tgt} PRIVATE
    <QtCore/QObject> <QtCore/QString> <QtCore/QStringList> <QtCore/QVariant>
    <QtCore/QVector> <QtCore/QHash> <QtCore/QMap> <QtCore/QDebug>
    <QtWidgets/QWidget> <QtWidgets/QDialog>
    <vector> <string> <memory> <functional> <algorithm>)
endfunction()

# quoral_add_test(<name> SOURCES ... [LIBS ...] [QT])
# One GoogleTest executable; each test case becomes one CTest test. QT gives it a main that
# creates a QApplication. Every test runs on the offscreen platform with the program folder
# as QUORAL_BIN_DIR in its environment.
function(quoral_add_test name)
  cmake_parse_arguments(T "QT" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests/bin)
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock Threads::Threads)
  # Shared test helpers: #include "support/Prazo.h".
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  if(T_QT)
    target_link_libraries(${name} PRIVATE quoral_qt_test_main Qt6::Widgets Qt6::Test)
  else()
    target_link_libraries(${name} PRIVATE GTest::gtest_main)
  endif()
  target_compile_definitions(${name} PRIVATE
    QUORAL_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
    QUORAL_FIXTURES_DIR="${CMAKE_SOURCE_DIR}/tests/fixtures"
    QUORAL_BIN_DIR="${QUORAL_BIN_DIR}"
    QUORAL_DATA_DIR="${QUORAL_DATA_DIR}")
  # CTest's bounds of a hang follow the tests' own rule (tests/support/Prazo.h): what a quiet
  # machine gives at most (a test 75 s, the listing of a program's tests 15 s) times the factor of
  # a loaded machine, more under the sanitizers, or QUORAL_TEST_TIME_FACTOR as the build is
  # configured (scripts/test configures with the environment it then runs the tests in).
  if("$ENV{QUORAL_TEST_TIME_FACTOR}" MATCHES "^[0-9]+$" AND "$ENV{QUORAL_TEST_TIME_FACTOR}" GREATER 0)
    set(_factor $ENV{QUORAL_TEST_TIME_FACTOR})
  elseif(QUORAL_SANITIZE)
    set(_factor 12)
  else()
    set(_factor 4)
  endif()
  math(EXPR _timeout "75 * ${_factor}")
  math(EXPR _discovery "15 * ${_factor}")
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT ${_discovery}
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
               TIMEOUT ${_timeout})
endfunction()

# quoral_add_subfolders([RECURSE]): adds every subfolder of the current folder that has a CMakeLists.txt,
# in a stable order; RECURSE looks at any depth (such folders must not add subfolders themselves).
function(quoral_add_subfolders)
  cmake_parse_arguments(S "RECURSE" "" "" ${ARGN})
  if(S_RECURSE)
    file(GLOB_RECURSE _lists RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} CONFIGURE_DEPENDS */CMakeLists.txt)
  else()
    file(GLOB _lists RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} CONFIGURE_DEPENDS */CMakeLists.txt)
  endif()
  list(SORT _lists)
  foreach(f IN LISTS _lists)
    get_filename_component(d ${f} DIRECTORY)
    add_subdirectory(${d})
  endforeach()
endfunction()
