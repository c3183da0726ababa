# velqa_add_test(<name> LABEL unit|desktop [GUI] [XTEST] SOURCES ... [LIBS ...] [TIMEOUT s])
#   One GoogleTest executable, registered with ctest as one test under its label.
#   GUI: the test's main makes a QApplication (needs the test desktop); otherwise a QCoreApplication.
#   Label "desktop": anything that opens the X server; needs the test desktop (test.sh starts it)
#   and takes turns with the other desktop tests.
#   XTEST: drives the desktop's one keyboard and pointer (XTest, xdotool): a desktop test that runs
#   alone, with no unit test beside it either, so a busy machine cannot delay its input.
find_package(GTest REQUIRED)

function(velqa_add_test name)
    cmake_parse_arguments(T "GUI;XTEST" "LABEL;TIMEOUT" "SOURCES;LIBS" ${ARGN})
    if(NOT T_LABEL)
        set(T_LABEL unit)
    endif()
    if(T_XTEST AND NOT T_LABEL STREQUAL "desktop")
        message(FATAL_ERROR "${name}: a test that drives the desktop's input is a desktop test")
    endif()
    if(NOT T_TIMEOUT)
        set(T_TIMEOUT 300)
    endif()
    add_executable(${name} ${T_SOURCES})
    if(T_GUI)
        target_link_libraries(${name} PRIVATE velqa_test_main_gui)
    else()
        target_link_libraries(${name} PRIVATE velqa_test_main)
    endif()
    target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock)
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
    add_test(NAME ${name} COMMAND ${name} --gtest_brief=1)
    if(T_LABEL STREQUAL "desktop")
        # One X server, one pointer, one keyboard focus: desktop tests take turns.
        set_property(TEST ${name} APPEND PROPERTY RESOURCE_LOCK test_desktop)
    endif()
    if(T_XTEST)
        set_tests_properties(${name} PROPERTIES RUN_SERIAL TRUE)
    endif()
    set_tests_properties(${name} PROPERTIES LABELS "${T_LABEL}" TIMEOUT ${T_TIMEOUT}
        ENVIRONMENT "VELQA_SOURCE_DIR=${CMAKE_SOURCE_DIR};VELQA_BINARY_DIR=${CMAKE_BINARY_DIR};VELQA_THIRD_PARTY_DIR=${VELQA_THIRD_PARTY_DIR}")
endfunction()
