# tidytot_require(FOUND WHAT PACKAGE): stops the configure when a library or
# tool the build needs is missing, naming the Debian package that brings it in
# one line (the Makefile prints just that line).
function(tidytot_require found what package)
  if(NOT ${found})
    message(NOTICE "tidytot: ${what} not found: install the Debian package ${package} "
                   "(`make deps` installs all of tools/debian-packages.txt)")
    message(FATAL_ERROR "${what} is missing")
  endif()
endfunction()
