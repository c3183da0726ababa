# Precompiled headers shared by the whole tree.
#   Parsing Qt's module headers is most of the time of a small unit, and a precompiled header is
#   large (a few hundred MB) and slow to make. So there are few of them, each made once by a
#   target of its own, and every other target reuses one (REUSE_FROM) instead of making its own:
#     velqa_pch_widgets        QtCore, QtGui and QtWidgets, for the targets that link QtWidgets
#     velqa_pch_test_widgets   the same with GoogleTest and GoogleMock, for such tests
#     velqa_pch_test_core      QtCore with GoogleTest and GoogleMock, for the other Qt tests
#   velqa_use_precompiled_headers() gives each target of the tree the one its Qt libraries
#   allow; the few libraries below QtWidgets and the targets without Qt get none.
#   A precompiled header is only taken when the unit's flags agree with the ones it was made
#   with; -Winvalid-pch (set by CMake) names a unit where they do not.

include(${CMAKE_CURRENT_LIST_DIR}/VelqaTargets.cmake)

set(VELQA_PCH_DIR ${CMAKE_SOURCE_DIR}/cmake)

function(_velqa_pch_target name header)
    set(source ${CMAKE_BINARY_DIR}/pch/${name}.cpp)
    if(NOT EXISTS ${source})
        file(WRITE ${source} "// Makes the shared precompiled header; nothing of its own.\n")
    endif()
    add_library(${name} STATIC ${source})
    target_link_libraries(${name} PRIVATE ${ARGN})
    target_precompile_headers(${name} PRIVATE ${VELQA_PCH_DIR}/${header})
    # Made with the flags of the program's libraries, the flags most of its users have.
    set_target_properties(${name} PROPERTIES AUTOMOC OFF AUTORCC OFF AUTOUIC OFF)
endfunction()

_velqa_pch_target(velqa_pch_widgets velqa_qt_pch.h Qt6::Widgets)
_velqa_pch_target(velqa_pch_test_core velqa_pch_test_core.h Qt6::Core GTest::gtest GTest::gmock)
_velqa_pch_target(velqa_pch_test_widgets velqa_pch_test_widgets.h Qt6::Widgets GTest::gtest GTest::gmock)

# Adds to out the names of the libraries target links, directly or through others.
function(_velqa_collect_links target out)
    set(seen ${${out}})
    set(queue ${target})
    while(queue)
        list(POP_FRONT queue current)
        if(NOT TARGET ${current})
            continue()
        endif()
        get_target_property(aliased ${current} ALIASED_TARGET)
        if(aliased)
            set(current ${aliased})
        endif()
        set(links)
        get_target_property(type ${current} TYPE)
        if(NOT type STREQUAL "INTERFACE_LIBRARY")
            get_target_property(direct ${current} LINK_LIBRARIES)
            if(direct)
                list(APPEND links ${direct})
            endif()
        endif()
        get_target_property(interface ${current} INTERFACE_LINK_LIBRARIES)
        if(interface)
            list(APPEND links ${interface})
        endif()
        foreach(link IN LISTS links)
            # $<LINK_ONLY:x> still names a library; other expressions are left alone.
            string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" link "${link}")
            if(link MATCHES "^\\$<" OR NOT TARGET ${link})
                continue()
            endif()
            list(FIND seen ${link} at)
            if(at EQUAL -1)
                list(APPEND seen ${link})
                list(APPEND queue ${link})
            endif()
        endforeach()
    endwhile()
    set(${out} ${seen} PARENT_SCOPE)
endfunction()

function(_velqa_use_pch target)
    get_target_property(type ${target} TYPE)
    if(NOT type MATCHES "^(STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY|EXECUTABLE)$")
        return()
    endif()
    if(target MATCHES "^velqa_pch_")
        return()
    endif()
    # Not the platform layer (its backends include C headers that use Qt's keywords as names)
    # nor the engines (Qt-free): tools/check_sources_alone.py parses both with the recorded flags,
    # and clang cannot read GCC's precompiled headers.
    get_target_property(dir ${target} SOURCE_DIR)
    file(RELATIVE_PATH dir ${CMAKE_SOURCE_DIR} ${dir})
    if(dir MATCHES "^(platform|engines)(/|$)")
        return()
    endif()
    # Flags a header made for the libraries cannot serve (sanitizers, other optimisation).
    get_target_property(options ${target} COMPILE_OPTIONS)
    # The whole build's sanitizers are the headers' too.
    if(VELQA_SANITIZE)
        list(REMOVE_ITEM options -fsanitize=${VELQA_SANITIZE} -fno-omit-frame-pointer -Wno-maybe-uninitialized)
    endif()
    if(options MATCHES "-fsanitize|-O[0-3s]|-fvisibility")
        return()
    endif()
    set(links)
    _velqa_collect_links(${target} links)
    if("Qt6::Widgets" IN_LIST links)
        set(level widgets)
    elseif("Qt6::Gui" IN_LIST links)
        set(level gui)
    elseif("Qt6::Core" IN_LIST links)
        set(level core)
    else()
        return()
    endif()
    if("GTest::gtest" IN_LIST links OR "GTest::GTest" IN_LIST links)
        # Tests between QtGui and QtWidgets take the QtCore one: no third test header for them.
        if(level STREQUAL "gui")
            set(level core)
        endif()
        set(level test_${level})
    elseif(NOT level STREQUAL "widgets")
        # The few libraries below QtWidgets would not win back the time of a header of their own.
        return()
    endif()
    # A folder's own header line is replaced by the shared one.
    set_property(TARGET ${target} PROPERTY PRECOMPILE_HEADERS)
    target_precompile_headers(${target} REUSE_FROM velqa_pch_${level})
endfunction()

function(velqa_use_precompiled_headers)
    velqa_targets_below(${CMAKE_SOURCE_DIR} targets)
    foreach(target IN LISTS targets)
        _velqa_use_pch(${target})
    endforeach()
endfunction()
