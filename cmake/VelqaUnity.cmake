# Unity builds: each target compiles its sources in batches, one unit that includes several.
#   Even with the shared precompiled headers, every unit still reads the tree's own headers and
#   the Qt headers outside them, and compiles the inline code they hold, again; a batch does that
#   once. The tree's sources are written to share a batch: what is file-local has a name of its
#   own file. VELQA_UNITY_BATCH sets the batch size (0 turns unity builds off, e.g. to see that
#   each source includes what it uses). 24 sources a unit took a sixth to a quarter less
#   processor time than 12 (the precompiled header loaded and the tree's headers parsed half as
#   often), at the price of recompiling twice the sources when one of them changes. The sources of every batched target are written to
#   build/unity_sources.txt, for tools/check_unity_names.py: a name that a source keeps to itself
#   must be one no other source of its target declares, whatever batch each lands in.
include(${CMAKE_CURRENT_LIST_DIR}/VelqaTargets.cmake)

set(VELQA_UNITY_BATCH 24 CACHE STRING "Sources per unity unit (0: every source a unit of its own)")

# "target<TAB>source relative to the root" for each source of the tree that a batch of the
# target may include (generated sources are the build's own and stay out).
function(_velqa_write_unity_sources targets)
    set(rows "")
    foreach(target IN LISTS targets)
        get_target_property(sources ${target} SOURCES)
        get_target_property(folder ${target} SOURCE_DIR)
        foreach(source IN LISTS sources)
            if(source MATCHES "\\$<" OR NOT source MATCHES "\\.(c|cc|cpp|cxx)$")
                continue()
            endif()
            cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${folder} NORMALIZE OUTPUT_VARIABLE path)
            cmake_path(IS_PREFIX CMAKE_SOURCE_DIR ${path} NORMALIZE in_tree)
            cmake_path(IS_PREFIX CMAKE_BINARY_DIR ${path} NORMALIZE generated)
            get_source_file_property(apart ${path} TARGET_DIRECTORY ${target} SKIP_UNITY_BUILD_INCLUSION)
            if(NOT in_tree OR generated OR apart)
                continue()
            endif()
            file(RELATIVE_PATH relative ${CMAKE_SOURCE_DIR} ${path})
            string(APPEND rows "${target}\t${relative}\n")
        endforeach()
    endforeach()
    file(WRITE ${CMAKE_BINARY_DIR}/unity_sources.txt "${rows}")
endfunction()

function(velqa_use_unity_builds)
    if(NOT VELQA_UNITY_BATCH)
        file(WRITE ${CMAKE_BINARY_DIR}/unity_sources.txt "")
        return()
    endif()
    velqa_targets_below(${CMAKE_SOURCE_DIR} targets)
    set(batched)
    foreach(target IN LISTS targets)
        get_target_property(type ${target} TYPE)
        if(NOT type MATCHES "^(STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY|EXECUTABLE)$")
            continue()
        endif()
        if(target MATCHES "^velqa_pch_")
            continue()
        endif()
        set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${VELQA_UNITY_BATCH})
        list(APPEND batched ${target})
    endforeach()
    _velqa_write_unity_sources("${batched}")
endfunction()
