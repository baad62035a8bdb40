# Project-wide warning set. The build stays warning-free; CI builds with -Werror.
option(QZ_WERROR "Treat warnings as errors" OFF)

function(qz_set_warnings target)
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor
                                             -Wold-style-cast -Wcast-align -Woverloaded-virtual
                                             -Wnull-dereference
                                             -Wformat=2)
    if(QZ_WERROR)
        target_compile_options(${target} PRIVATE -Werror)
    endif()
endfunction()
