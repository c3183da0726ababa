# velqa_add_test(<name> LABEL unit|desktop [GUI] [XTEST] [OWN_MAIN] SOURCES ... [LIBS ...] [TIMEOUT s])
#   One GoogleTest executable, registered with ctest as one test under its label.
#   GUI: the test's main makes a QApplication (needs the test desktop); otherwise a QCoreApplication.
#   OWN_MAIN: the test's sources hold main, for a test whose subject takes over the application
#   object itself.
#   Label "desktop": anything that opens the X server; needs a test desktop (tools/run_tests.sh
#   starts several) and has the one ctest gives it to itself.
#   XTEST: drives the desktop's one keyboard and pointer (XTest, xdotool): a desktop test that runs
#   alone, with no unit test beside it either, so a busy machine cannot delay its input.
#   A source of SOURCES that velqa_add_test_support compiles into a library is not compiled again:
#   the test links that library instead.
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
    target_link_libraries(${name} PUBLIC ${S_LIBS} GTest::gtest)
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
            list(APPEND own ${source})
        endif()
    endforeach()
    list(REMOVE_DUPLICATES libs)
    set(${out_sources} ${own} PARENT_SCOPE)
    set(${out_libs} ${libs} PARENT_SCOPE)
endfunction()

function(velqa_add_test name)
    cmake_parse_arguments(T "GUI;XTEST;OWN_MAIN" "LABEL;TIMEOUT" "SOURCES;LIBS" ${ARGN})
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
    add_executable(${name} ${sources})
    # First on the link line: a support library may use what the test's main library holds.
    target_link_libraries(${name} PRIVATE ${support_libs})
    if(T_OWN_MAIN)
        target_link_libraries(${name} PRIVATE velqa_test_env)
    elseif(T_GUI)
        target_link_libraries(${name} PRIVATE velqa_test_main_gui)
    else()
        target_link_libraries(${name} PRIVATE velqa_test_main)
    endif()
    target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock)
    # An engine's tests see the engines' private C++ headers, as the engine's own sources do.
    string(FIND "${CMAKE_CURRENT_SOURCE_DIR}/" "${CMAKE_SOURCE_DIR}/tests/engines/" at)
    if(at EQUAL 0)
        target_link_libraries(${name} PRIVATE velqa_engine_private)
    endif()
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
    if(T_LABEL STREQUAL "desktop")
        # One X server, one pointer, one keyboard focus: a desktop test has a desktop to itself.
        # ctest hands out the desktops tools/run_tests.sh started; the wrapper attaches the test.
        add_test(NAME ${name} COMMAND ${CMAKE_SOURCE_DIR}/tools/on_test_desktop.sh $<TARGET_FILE:${name}> --gtest_brief=1)
        set_property(TEST ${name} PROPERTY RESOURCE_GROUPS desktops:1)
    else()
        add_test(NAME ${name} COMMAND ${name} --gtest_brief=1)
    endif()
    if(T_XTEST)
        set_tests_properties(${name} PROPERTIES RUN_SERIAL TRUE)
    endif()
    set_tests_properties(${name} PROPERTIES LABELS "${T_LABEL}" TIMEOUT ${T_TIMEOUT}
        ENVIRONMENT "VELQA_SOURCE_DIR=${CMAKE_SOURCE_DIR};VELQA_BINARY_DIR=${CMAKE_BINARY_DIR};VELQA_THIRD_PARTY_DIR=${VELQA_THIRD_PARTY_DIR}")
endfunction()
