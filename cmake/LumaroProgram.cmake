# The libraries the programs load by name at run time (the directory page's thumbnail library).
# No link brings them in, so each program's target depends on them: building that target alone,
# as run.sh does, gives the whole program. scripts/check-runtime-libraries.py guards it on the
# build graph (the runtime_libraries_test).
set(LUMARO_RUNTIME_LIBRARIES Zelcor)

# lumaro_program(target): a program of the suite, with the files and libraries beside it that it
# reads and loads at run time.
function(lumaro_program target)
  add_dependencies(${target} lumaro_program_files ${LUMARO_RUNTIME_LIBRARIES})
  # The dynamic loader's work is most of a start before main: a library the program names but
  # never calls (pulled in by a package's link line) is not loaded at all.
  target_link_options(${target} PRIVATE -Wl,--as-needed -Wl,-O1)
endfunction()
