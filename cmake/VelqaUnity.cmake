# Unity builds: each target compiles its sources in batches, one unit that includes several.
#   Even with the shared precompiled headers, every unit still reads the tree's own headers and
#   the Qt headers outside them, and compiles the inline code they hold, again; a batch does that
#   once. The tree's sources are written to share a batch: what is file-local has a name of its
#   own file. VELQA_UNITY_BATCH sets the batch size (0 turns unity builds off, e.g. to see that
#   each source includes what it uses).
include(${CMAKE_CURRENT_LIST_DIR}/VelqaTargets.cmake)

set(VELQA_UNITY_BATCH 12 CACHE STRING "Sources per unity unit (0: every source a unit of its own)")

function(velqa_use_unity_builds)
    if(NOT VELQA_UNITY_BATCH)
        return()
    endif()
    velqa_targets_below(${CMAKE_SOURCE_DIR} targets)
    foreach(target IN LISTS targets)
        get_target_property(type ${target} TYPE)
        if(NOT type MATCHES "^(STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY|EXECUTABLE)$")
            continue()
        endif()
        if(target MATCHES "^velqa_pch_")
            continue()
        endif()
        set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${VELQA_UNITY_BATCH})
    endforeach()
endfunction()
