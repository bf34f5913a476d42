# Warnings are errors on the project's own code (not on third-party headers).
function(tidytot_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Werror -Wno-unused-parameter -Wno-missing-field-initializers)
endfunction()
