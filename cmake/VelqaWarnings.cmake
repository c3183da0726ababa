# Warnings stop the build of the tree's own code.
#   Every target defined in the tree (libraries, programs, tests, benchmarks) compiles with
#   -Werror and links with the linker's warnings fatal, so that a new warning fails where it is
#   written instead of scrolling past in a long log. Third-party code is not among them: Qt,
#   GoogleTest and the pkg-config libraries come in as imported targets whose headers are system
#   headers, which the compiler does not warn about. A compiler newer than the tree's may know
#   warnings the tree has not met yet; -DVELQA_WARNINGS_AS_ERRORS=OFF shows them without failing.
include(${CMAKE_CURRENT_LIST_DIR}/VelqaTargets.cmake)

option(VELQA_WARNINGS_AS_ERRORS "Fail the build of the tree's own targets on a compiler or linker warning" ON)

function(velqa_warnings_as_errors)
    if(NOT VELQA_WARNINGS_AS_ERRORS)
        return()
    endif()
    velqa_compiled_targets_below(${CMAKE_SOURCE_DIR} targets)
    foreach(target IN LISTS targets)
        target_compile_options(${target} PRIVATE -Werror)
        get_target_property(type ${target} TYPE)
        if(type MATCHES "^(EXECUTABLE|SHARED_LIBRARY|MODULE_LIBRARY)$")
            target_link_options(${target} PRIVATE LINKER:--fatal-warnings)
        endif()
    endforeach()
endfunction()
