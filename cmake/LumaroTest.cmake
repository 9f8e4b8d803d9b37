find_package(GTest REQUIRED)

add_custom_target(sanitize_tests)

# The labels of the tests a sanitizer build runs: the thread tests under ThreadSanitizer; under
# AddressSanitizer (which checks undefined behaviour too) the thread tests and the start-up,
# picture and layout tests; under UndefinedBehaviorSanitizer alone the latter.
if(LUMARO_SANITIZE STREQUAL "undefined")
  set(LUMARO_SANITIZE_LABELS ubsan)
elseif(LUMARO_SANITIZE STREQUAL "address")
  set(LUMARO_SANITIZE_LABELS sanitize ubsan)
else()
  set(LUMARO_SANITIZE_LABELS sanitize)
endif()

# Where cores are few or busy, test.sh sets LUMARO_TEST_TIME_SCALE; the tests' own waits read it
# at run time (tests/support/TestTime.h), ctest's bounds here.
set(LUMARO_TEST_TIME_SCALE 1)
if("$ENV{LUMARO_TEST_TIME_SCALE}" MATCHES "^[1-9][0-9]*$")
  set(LUMARO_TEST_TIME_SCALE $ENV{LUMARO_TEST_TIME_SCALE})
endif()

# A walk keeps an X server, a window manager, often a compositor and the program busy: about one
# core on average, two at its peaks. Tests that show windows on an X server of their own take a
# desktop each, one desktop for every two cores this tree is configured on (nproc follows
# taskset), so two never share two cores while a test without one runs beside them.
execute_process(COMMAND nproc OUTPUT_VARIABLE lumaro_cores OUTPUT_STRIP_TRAILING_WHITESPACE)
math(EXPR lumaro_desktops "${lumaro_cores} / 2")
if(lumaro_desktops LESS 1)
  set(lumaro_desktops 1)
endif()
file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/test-resources.json CONTENT
     "{\"version\": {\"major\": 1, \"minor\": 0}, \"local\": [{\"desktops\": [{\"id\": \"x\", \"slots\": ${lumaro_desktops}}]}]}\n")
set(CTEST_RESOURCE_SPEC_FILE ${CMAKE_BINARY_DIR}/test-resources.json)

# lumaro_sanitized(labels out): whether a test with these labels runs in this sanitizer build.
function(lumaro_sanitized labels out)
  set(hit FALSE)
  foreach(label ${LUMARO_SANITIZE_LABELS})
    if(label IN_LIST labels)
      set(hit TRUE)
    endif()
  endforeach()
  set(${out} ${hit} PARENT_SCOPE)
endfunction()

# lumaro_moc_when_needed(target sources...): most test programs declare no QObject of their own;
# running moc over them and compiling its empty output costs as much as a small test.
function(lumaro_moc_when_needed target)
  foreach(source ${ARGN})
    get_filename_component(path ${source} ABSOLUTE)
    string(REGEX REPLACE "\\.(cpp|cc)$" ".h" header ${path})
    foreach(file ${path} ${header})
      if(EXISTS ${file})
        file(STRINGS ${file} hits REGEX "Q_OBJECT|Q_GADGET|Q_NAMESPACE|#include \".*moc")
        if(hits)
          return()
        endif()
      endif()
    endforeach()
  endforeach()
  set_target_properties(${target} PROPERTIES AUTOMOC OFF)
endfunction()

# lumaro_add_gtest(NAME name SOURCES ... LIBS ... LABELS unit|gui|e2e [sanitize] [ubsan] [ENV VAR=value ...]
#                  [TIMEOUT s] [NO_WIDGETS] [DESKTOP])
# One GoogleTest binary, registered as one ctest entry. GUI tests run offscreen.
# In a sanitizer build only the binaries with that build's label are built by default.
# NO_WIDGETS: the test builds and links without Qt Widgets (checked), so it takes no precompiled
# header: those hold the widget headers.
# DESKTOP: the test shows windows on an X server of its own and takes one of the desktops. Where
# cores are few those tests wait for each other, so they start before the rest.
function(lumaro_add_gtest)
  cmake_parse_arguments(T "QT;NO_WIDGETS;DESKTOP" "NAME;TIMEOUT" "SOURCES;LIBS;LABELS;ENV" ${ARGN})
  lumaro_sanitized("${T_LABELS}" sanitized)
  set(exclude "")
  if(LUMARO_SANITIZE AND NOT sanitized)
    set(exclude EXCLUDE_FROM_ALL)
  endif()
  add_executable(${T_NAME} ${exclude} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gmock lumaro_test_main Qt6::Test)
  target_include_directories(${T_NAME} PRIVATE ${CMAKE_SOURCE_DIR}/tests/support)
  lumaro_moc_when_needed(${T_NAME} ${T_SOURCES})
  if(T_NO_WIDGETS)
    lumaro_forbid_widgets(${T_NAME})
  else()
    lumaro_precompile(tests ${T_NAME})
  endif()
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 600)
  endif()
  math(EXPR T_TIMEOUT "${T_TIMEOUT} * ${LUMARO_TEST_TIME_SCALE}")
  if(LUMARO_SANITIZE AND NOT sanitized)
    return()
  endif()
  add_test(NAME ${T_NAME} COMMAND ${T_NAME})
  # Leaks are looked for in the thread tests; the start-up and picture tests run the programs,
  # whose toolkit keeps its caches to the end.
  set(leaks 1)
  if(NOT "sanitize" IN_LIST T_LABELS)
    set(leaks 0)
  endif()
  set(env QT_QPA_PLATFORM=offscreen LUMARO_SOURCE_DIR=${CMAKE_SOURCE_DIR}
      TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1:suppressions=${CMAKE_SOURCE_DIR}/tests/libs/ov/tsan-libtbb.supp
      ASAN_OPTIONS=detect_leaks=${leaks}:abort_on_error=0
      ${T_ENV})
  if("ubsan" IN_LIST T_LABELS AND LUMARO_SANITIZE MATCHES "^(undefined|address)$")
    list(APPEND env UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1)
  endif()
  set_tests_properties(${T_NAME} PROPERTIES LABELS "${T_LABELS}" TIMEOUT ${T_TIMEOUT}
                       ENVIRONMENT "${env}")
  if(T_DESKTOP)
    set_tests_properties(${T_NAME} PROPERTIES RESOURCE_GROUPS "desktops:1" COST 1000)
  endif()
  if(sanitized)
    add_dependencies(sanitize_tests ${T_NAME})
  endif()
endfunction()
