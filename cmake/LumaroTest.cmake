find_package(GTest REQUIRED)

add_custom_target(sanitize_tests)

# The label of the tests a sanitizer build runs: the thread tests under ThreadSanitizer and
# AddressSanitizer, the start-up, picture and layout tests under UndefinedBehaviorSanitizer.
if(LUMARO_SANITIZE STREQUAL "undefined")
  set(LUMARO_SANITIZE_LABEL ubsan)
else()
  set(LUMARO_SANITIZE_LABEL sanitize)
endif()

# lumaro_add_gtest(NAME name SOURCES ... LIBS ... LABELS unit|gui|e2e [sanitize] [ubsan] [ENV VAR=value ...]
#                  [TIMEOUT s])
# One GoogleTest binary, registered as one ctest entry. GUI tests run offscreen.
# In a sanitizer build only the binaries with that build's label are built by default.
function(lumaro_add_gtest)
  cmake_parse_arguments(T "QT" "NAME;TIMEOUT" "SOURCES;LIBS;LABELS;ENV" ${ARGN})
  set(exclude "")
  if(LUMARO_SANITIZE AND NOT LUMARO_SANITIZE_LABEL IN_LIST T_LABELS)
    set(exclude EXCLUDE_FROM_ALL)
  endif()
  add_executable(${T_NAME} ${exclude} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gmock GTest::gtest_main Qt6::Test)
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 600)
  endif()
  if(LUMARO_SANITIZE AND NOT LUMARO_SANITIZE_LABEL IN_LIST T_LABELS)
    return()
  endif()
  add_test(NAME ${T_NAME} COMMAND ${T_NAME})
  set(env QT_QPA_PLATFORM=offscreen LUMARO_SOURCE_DIR=${CMAKE_SOURCE_DIR}
      TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1:suppressions=${CMAKE_SOURCE_DIR}/tests/libs/ov/tsan-libtbb.supp
      ASAN_OPTIONS=detect_leaks=1:abort_on_error=0
      ${T_ENV})
  if(LUMARO_SANITIZE STREQUAL "undefined")
    list(APPEND env UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1)
  endif()
  set_tests_properties(${T_NAME} PROPERTIES LABELS "${T_LABELS}" TIMEOUT ${T_TIMEOUT}
                       ENVIRONMENT "${env}")
  if(LUMARO_SANITIZE_LABEL IN_LIST T_LABELS)
    add_dependencies(sanitize_tests ${T_NAME})
  endif()
endfunction()
