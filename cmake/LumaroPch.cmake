# Precompiled headers: the Qt libraries share one, the test programs another, each compiled once
# per tree (lumaro_precompile). They hold only headers of the system (Qt, GoogleTest, the
# standard library), never the project's own, so a change to ours never rebuilds them and a
# header compiled in one checkout serves every other one through ccache.
# With clang only: gcc's header (180 MB) takes about as long to load as the text to parse.
option(LUMARO_PCH "Precompiled headers for the Qt libraries and the test programs (clang)" ON)
set(lumaro_pch OFF)
if(LUMARO_PCH AND CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  set(lumaro_pch ON)
  # CMake hands clang the header through -Xclang, whose path ccache does not make relative to
  # the checkout: no hit from another folder. The driver's own options it does. Without a
  # timestamp the header's bytes are the same each time; with its files embedded it still loads
  # when the checkout that compiled it is gone.
  set(CMAKE_CXX_COMPILE_OPTIONS_CREATE_PCH
      -Xclang -fno-pch-timestamp -Xclang -fmodules-embed-all-files -x c++-header -include <PCH_HEADER>)
  set(CMAKE_CXX_COMPILE_OPTIONS_USE_PCH -include-pch <PCH_FILE>)

  # A clang header cached elsewhere still names the files it was made from, and checks the size
  # of any that exist: the folder's name changes with the lists, so an old checkout's files at
  # that path always match.
  file(MD5 ${CMAKE_SOURCE_DIR}/cmake/pch/CMakeLists.txt pch_lists)
  string(MD5 pch_key "${pch_lists} ${CMAKE_VERSION}")
  string(SUBSTRING ${pch_key} 0 12 pch_key)
  add_subdirectory(${CMAKE_SOURCE_DIR}/cmake/pch ${CMAKE_BINARY_DIR}/pch/${pch_key})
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
