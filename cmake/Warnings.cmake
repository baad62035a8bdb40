# Project-wide warning set. The build stays warning-free; CI builds with -Werror.
# -Wnull-dereference is left out: with optimisation GCC 12 reports it inside Qt and the standard
# library for pointers that are checked.
option(QZ_WERROR "Treat warnings as errors" OFF)

function(qz_set_warnings target)
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor
                                             -Wold-style-cast -Wcast-align -Woverloaded-virtual
                                             -Wformat=2)
    if(QZ_WERROR)
        target_compile_options(${target} PRIVATE -Werror)
    endif()
endfunction()
