# Precompiled headers: the Qt libraries share one, the test programs another, each compiled once
# per tree (lumaro_precompile). They hold only headers of the system (Qt, GoogleTest, the
# standard library), never the project's own, so a change to ours never rebuilds them.
# With clang only: gcc's header (180 MB) takes about as long to load as the text to parse.
option(LUMARO_PCH "Precompiled headers for the Qt libraries and the test programs (clang)" ON)
set(lumaro_pch OFF)
if(LUMARO_PCH AND CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  set(lumaro_pch ON)
  # The cache keys each file that uses the header on the header's bytes: without a timestamp they
  # are the same each time the header is made. The header is named with the driver's own option,
  # which the cache reads.
  set(CMAKE_CXX_COMPILE_OPTIONS_CREATE_PCH
      -Xclang -fno-pch-timestamp -x c++-header -include <PCH_HEADER>)
  set(CMAKE_CXX_COMPILE_OPTIONS_USE_PCH -include-pch <PCH_FILE>)
  add_subdirectory(${CMAKE_SOURCE_DIR}/cmake/pch ${CMAKE_BINARY_DIR}/pch)
endif()

# lumaro_precompile(qt|tests target...): the targets reuse that precompiled header.
function(lumaro_precompile kind)
  if(NOT lumaro_pch)
    return()
  endif()
  foreach(target ${ARGN})
    target_precompile_headers(${target} REUSE_FROM lumaro_pch_${kind})
  endforeach()
endfunction()
