# Programs for a person to run, not for the tests: the benchmarks (bench/) and the galleries
# (tests/*/..._gallery, pictures of windows for review). No test runs them, and building them
# was a sixth of a fresh build's time, so they are left out of the default build; the target
# velqa_review_programs builds them all (tools/bench.sh builds the benchmarks itself).
# ./test.sh builds that target after the program, so a change that breaks one is seen at once.
include(${CMAKE_CURRENT_LIST_DIR}/VelqaTargets.cmake)

function(velqa_keep_review_programs_apart)
    set(programs)
    if(IS_DIRECTORY ${CMAKE_SOURCE_DIR}/bench)
        velqa_targets_below(${CMAKE_SOURCE_DIR}/bench programs)
    endif()
    velqa_targets_below(${CMAKE_SOURCE_DIR}/tests tests)
    foreach(target IN LISTS tests)
        get_target_property(type ${target} TYPE)
        if(type STREQUAL "EXECUTABLE" AND target MATCHES "_gallery$")
            list(APPEND programs ${target})
        endif()
    endforeach()
    set(apart)
    foreach(target IN LISTS programs)
        get_target_property(type ${target} TYPE)
        if(type MATCHES "^(EXECUTABLE|STATIC_LIBRARY|OBJECT_LIBRARY)$")
            set_target_properties(${target} PROPERTIES EXCLUDE_FROM_ALL ON)
            list(APPEND apart ${target})
        endif()
    endforeach()
    add_custom_target(velqa_review_programs)
    if(apart)
        add_dependencies(velqa_review_programs ${apart})
    endif()
endfunction()
