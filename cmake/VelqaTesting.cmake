# velqa_add_test(<name> LABEL unit|desktop [GUI] [XTEST] [OWN_MAIN] [OWN_EXECUTABLE] SOURCES ...
#                [LIBS ...] [INCLUDES ...] [DEFINITIONS ...] [DEPENDS ...] [TIMEOUT s] [COST s])
#   One ctest entry <name>, registered under its label, that runs the GoogleTest tests of its
#   SOURCES. The tests of one folder share an executable, <folder>_tests (or <folder>_gui_tests for
#   GUI tests), compiled in unity batches and linked once: linking an executable per test and
#   compiling each small source alone was most of the build. Each entry runs that executable with
#   --velqa_sources=<its sources> and the test mains (tests/support/test_selection.h) run exactly
#   the tests those sources define; an entry that selects no test fails.
#   GUI: the test's main makes a QApplication (needs the test desktop); otherwise a QCoreApplication.
#   OWN_MAIN: the test's sources hold main, for a test whose subject takes over the application
#   object itself; such a test is an executable of its own, named <name>.
#   OWN_EXECUTABLE: an executable <name> of its own, for a test that needs target settings of its
#   own (sanitizer flags, a library built a second time under them).
#   INCLUDES, DEFINITIONS, DEPENDS: include folders, compile definitions (NAME=value) and targets to
#   build first, for the executable the test is in. A test whose definition gives a name another
#   value than one of its bundle's tests does gets an executable of its own. Every test sees the
#   tree's root and tests/support.
#   Linking an OBJECT library (a resource such as a stand-in for the update helper) changes every
#   program it is in, so tests that link different ones are in different executables
#   (<folder>_tests_<library>...).
#   Label "desktop": anything that opens the X server; needs a test desktop (tools/run_tests.sh
#   starts several) and has the one ctest gives it to itself.
#   XTEST: drives the desktop's keyboard and pointer (XTest, xdotool). Each desktop has its own
#   (its own X server), so such a test runs beside the others on the desktop ctest gives it; it
#   waits for each answer of the desktop with a deadline, so a busy machine only slows it. It is
#   labelled "xtest" as well, so that `ctest -L xtest` runs the tests that press keys.
#   COST: about how many seconds the test takes on a small machine, given to the few long tests.
#   ctest starts the costliest first; a fresh clone has no record of earlier runs, so without it a
#   long test declared late could start last and run on alone at the end of a run.
#   A source of SOURCES that velqa_add_test_support compiles into a library is not compiled again:
#   the test links that library instead.
#   A source's file-local names carry its file's name (it shares a unity batch with the folder's
#   other tests), and a test source does nothing at static initialisation that the other tests of
#   its executable would see (environment, a global test environment): that goes in a fixture.
#
# velqa_add_test_support(<name> SOURCES ... LIBS ...)
#   Test support that many tests list among their SOURCES (a fixture, a picture maker), compiled
#   once into a static library that links LIBS. Declared in tests/support/CMakeLists.txt, which
#   is read before every other folder of tests/.
find_package(GTest REQUIRED)

function(velqa_add_test_support name)
    cmake_parse_arguments(S "" "" "SOURCES;LIBS" ${ARGN})
    add_library(${name} STATIC ${S_SOURCES})
    target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
    # A support library may use the tree's folders and the sandbox (velqa_test_env).
    target_link_libraries(${name} PUBLIC ${S_LIBS} velqa_test_env GTest::gtest)
    foreach(source IN LISTS S_SOURCES)
        get_filename_component(path ${source} ABSOLUTE)
        set_property(GLOBAL APPEND PROPERTY VELQA_TEST_SUPPORT_SOURCES ${path})
        set_property(GLOBAL PROPERTY "VELQA_TEST_SUPPORT_OF_${path}" ${name})
    endforeach()
endfunction()

# The sources of a test that no support library holds, and the support libraries of the others.
function(_velqa_split_test_sources sources out_sources out_libs)
    get_property(support GLOBAL PROPERTY VELQA_TEST_SUPPORT_SOURCES)
    set(own)
    set(libs)
    foreach(source IN LISTS sources)
        get_filename_component(path ${source} ABSOLUTE)
        if(path IN_LIST support)
            get_property(lib GLOBAL PROPERTY "VELQA_TEST_SUPPORT_OF_${path}")
            list(APPEND libs ${lib})
        else()
            list(APPEND own ${path})
        endif()
    endforeach()
    list(REMOVE_DUPLICATES libs)
    set(${out_sources} ${own} PARENT_SCOPE)
    set(${out_libs} ${libs} PARENT_SCOPE)
endfunction()

# The executable of the folder's tests of one main and one set of OBJECT libraries.
function(_velqa_bundle_name gui libs out)
    file(RELATIVE_PATH folder ${CMAKE_SOURCE_DIR}/tests ${CMAKE_CURRENT_SOURCE_DIR})
    string(REPLACE "/" "_" name "${folder}")
    if(gui)
        string(APPEND name "_gui")
    endif()
    string(APPEND name "_tests")
    set(objects)
    foreach(lib IN LISTS libs)
        if(TARGET ${lib})
            get_target_property(type ${lib} TYPE)
            if(type STREQUAL "OBJECT_LIBRARY")
                list(APPEND objects ${lib})
            endif()
        endif()
    endforeach()
    list(SORT objects)
    foreach(lib IN LISTS objects)
        string(APPEND name "_${lib}")
    endforeach()
    set(${out} ${name} PARENT_SCOPE)
endfunction()

# Whether every definition (NAME=value) agrees with those the bundle's tests already gave it.
function(_velqa_definitions_agree bundle definitions out)
    set(agree TRUE)
    foreach(definition IN LISTS definitions)
        string(REGEX REPLACE "=.*" "" key "${definition}")
        get_property(known GLOBAL PROPERTY "VELQA_BUNDLE_${bundle}_DEFINES_${key}" SET)
        get_property(value GLOBAL PROPERTY "VELQA_BUNDLE_${bundle}_DEFINES_${key}")
        if(known AND NOT value STREQUAL definition)
            set(agree FALSE)
        endif()
    endforeach()
    set(${out} ${agree} PARENT_SCOPE)
endfunction()

function(_velqa_new_test_executable target main)
    add_executable(${target})
    target_link_libraries(${target} PRIVATE ${main})
    # An engine's tests see the engines' private C++ headers, as the engine's own sources do.
    string(FIND "${CMAKE_CURRENT_SOURCE_DIR}/" "${CMAKE_SOURCE_DIR}/tests/engines/" at)
    if(at EQUAL 0)
        target_link_libraries(${target} PRIVATE velqa_engine_private)
    endif()
    set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
endfunction()

# What ctest knows of a test besides its command: label, turns on the desktop, time, environment.
function(_velqa_set_test_properties name labels timeout)
    if("desktop" IN_LIST labels)
        # One X server, one pointer, one keyboard focus: a desktop test has a desktop to itself.
        set_property(TEST ${name} PROPERTY RESOURCE_GROUPS desktops:1)
    endif()
    set_tests_properties(${name} PROPERTIES LABELS "${labels}" TIMEOUT ${timeout}
        ENVIRONMENT "VELQA_SOURCE_DIR=${CMAKE_SOURCE_DIR};VELQA_BINARY_DIR=${CMAKE_BINARY_DIR};VELQA_THIRD_PARTY_DIR=${VELQA_THIRD_PARTY_DIR}")
endfunction()

function(velqa_add_test name)
    cmake_parse_arguments(T "GUI;XTEST;OWN_MAIN;OWN_EXECUTABLE" "LABEL;TIMEOUT;COST"
        "SOURCES;LIBS;INCLUDES;DEFINITIONS;DEPENDS" ${ARGN})
    if(NOT T_LABEL)
        set(T_LABEL unit)
    endif()
    if(T_XTEST AND NOT T_LABEL STREQUAL "desktop")
        message(FATAL_ERROR "${name}: a test that drives the desktop's input is a desktop test")
    endif()
    if(NOT T_TIMEOUT)
        set(T_TIMEOUT 300)
    endif()
    _velqa_split_test_sources("${T_SOURCES}" sources support_libs)
    if(T_OWN_MAIN)
        set(main velqa_test_env)
    elseif(T_GUI)
        set(main velqa_test_main_gui)
    else()
        set(main velqa_test_main)
    endif()

    set(target ${name})
    if(NOT T_OWN_MAIN AND NOT T_OWN_EXECUTABLE)
        _velqa_bundle_name("${T_GUI}" "${T_LIBS}" bundle)
        _velqa_definitions_agree(${bundle} "${T_DEFINITIONS}" agree)
        if(agree)
            set(target ${bundle})
        endif()
    endif()
    if(NOT TARGET ${target})
        _velqa_new_test_executable(${target} ${main})
    endif()
    target_sources(${target} PRIVATE ${sources})
    target_link_libraries(${target} PRIVATE ${support_libs} ${T_LIBS} GTest::gtest GTest::gmock)
    if(T_INCLUDES)
        target_include_directories(${target} PRIVATE ${T_INCLUDES})
    endif()
    if(T_DEFINITIONS)
        target_compile_definitions(${target} PRIVATE ${T_DEFINITIONS})
    endif()
    foreach(definition IN LISTS T_DEFINITIONS)
        string(REGEX REPLACE "=.*" "" key "${definition}")
        set_property(GLOBAL PROPERTY "VELQA_BUNDLE_${target}_DEFINES_${key}" "${definition}")
    endforeach()
    if(T_DEPENDS)
        add_dependencies(${target} ${T_DEPENDS})
    endif()

    set(arguments --gtest_brief=1)
    if(NOT T_OWN_MAIN)
        set(selection)
        foreach(source IN LISTS sources)
            file(RELATIVE_PATH path ${CMAKE_SOURCE_DIR} ${source})
            list(APPEND selection ${path})
        endforeach()
        # Commas, not semicolons: ctest would split the argument at a semicolon.
        list(JOIN selection "," selection)
        list(APPEND arguments --velqa_sources=${selection})
    endif()
    if(T_LABEL STREQUAL "desktop")
        # ctest hands out the desktops tools/run_tests.sh started; the wrapper attaches the test.
        add_test(NAME ${name} COMMAND ${CMAKE_SOURCE_DIR}/tools/on_test_desktop.sh $<TARGET_FILE:${target}> ${arguments})
    else()
        add_test(NAME ${name} COMMAND ${target} ${arguments})
    endif()
    set(labels ${T_LABEL})
    if(T_XTEST)
        list(APPEND labels xtest)
    endif()
    _velqa_set_test_properties(${name} "${labels}" ${T_TIMEOUT})
    if(T_COST)
        set_tests_properties(${name} PROPERTIES COST ${T_COST})
    endif()
endfunction()
