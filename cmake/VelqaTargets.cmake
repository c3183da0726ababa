# velqa_targets_below(<dir> <out>): every target defined in dir and its subfolders, for the
# settings that the top-level list gives the whole tree once every target exists.
function(velqa_targets_below dir out)
    get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
    get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
    foreach(sub IN LISTS subdirs)
        velqa_targets_below(${sub} more)
        list(APPEND targets ${more})
    endforeach()
    set(${out} ${targets} PARENT_SCOPE)
endfunction()


# velqa_compiled_targets_below(<dir> <out>): those of them that compile sources of their own (no
# interface library, no custom target).
function(velqa_compiled_targets_below dir out)
    velqa_targets_below(${dir} all)
    set(compiled)
    foreach(target IN LISTS all)
        get_target_property(type ${target} TYPE)
        if(NOT type STREQUAL "INTERFACE_LIBRARY" AND NOT type STREQUAL "UTILITY")
            list(APPEND compiled ${target})
        endif()
    endforeach()
    set(${out} ${compiled} PARENT_SCOPE)
endfunction()
