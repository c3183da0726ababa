# Debug information and optimisation where they are read.
#   The program's code has line tables and function names (-g1), what its crash backtraces and
#   a debugger's breakpoints and stepping read, written to a .dwo file beside each object (split
#   DWARF): linking the test executables then neither copies nor compresses it, and gdb
#   reads the .dwo files from the build folder. Full debug information (variables, types) costs
#   a sixth more compile time over the tree and a third more in each test executable; a build for
#   a debugging session sets -DVELQA_PROGRAM_DEBUG_FLAGS=-g. The tests' own code (tests/) is
#   compiled for debugging rather than speed, -Og with -g1: backtraces and stepping work, and the
#   code under test keeps the program's flags. Benchmarks keep the program's optimisation and take
#   -g1. Either can be set, e.g. -DVELQA_TEST_FLAGS="-Og;-g".
#   Included before the shared precompiled headers are made, so that they have these flags too.
include(${CMAKE_CURRENT_LIST_DIR}/VelqaTargets.cmake)

set(VELQA_PROGRAM_DEBUG_FLAGS "-g1" CACHE STRING "Debug information of the program's code")
set(VELQA_TEST_FLAGS "-Og;-g1" CACHE STRING "Compile flags of the tests' own code")
set(VELQA_BENCH_FLAGS "-g1" CACHE STRING "Compile flags of the benchmarks")
add_compile_options($<$<CONFIG:RelWithDebInfo,Debug>:-gsplit-dwarf> "$<$<CONFIG:RelWithDebInfo,Debug>:${VELQA_PROGRAM_DEBUG_FLAGS}>")

function(_velqa_add_flags targets flags)
    foreach(target IN LISTS targets)
        get_target_property(type ${target} TYPE)
        if(NOT type STREQUAL "INTERFACE_LIBRARY" AND NOT type STREQUAL "UTILITY")
            target_compile_options(${target} PRIVATE "$<$<CONFIG:RelWithDebInfo,Debug>:${flags}>")
        endif()
    endforeach()
endfunction()

function(velqa_tune_debug_info)
    # The tests' precompiled headers too: a header is only taken by units of the same flags.
    set(tests velqa_pch_test_core velqa_pch_test_widgets)
    velqa_targets_below(${CMAKE_SOURCE_DIR}/tests below)
    _velqa_add_flags("${tests};${below}" "${VELQA_TEST_FLAGS}")
    if(IS_DIRECTORY ${CMAKE_SOURCE_DIR}/bench)
        velqa_targets_below(${CMAKE_SOURCE_DIR}/bench below)
        _velqa_add_flags("${below}" "${VELQA_BENCH_FLAGS}")
    endif()
endfunction()
