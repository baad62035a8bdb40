# AddressSanitizer + UndefinedBehaviorSanitizer for the whole tree, applied before any target.
# The sanitizer tree is optimised at -O1 with line tables only (-g1; these come after the build
# type's -O2 -g and win): the reports keep their file and line, the tree compiles in about half
# the time, which matters on a CI machine of two cores, and the tests still run at speed.
if(QZ_SANITIZE)
    add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer
                        -fno-sanitize-recover=undefined -O1 -g1)
    add_link_options(-fsanitize=address,undefined)
endif()
