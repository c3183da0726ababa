# velqa_add_test(<name> LABEL unit|desktop [GUI] SOURCES ... [LIBS ...] [TIMEOUT s])
#   One GoogleTest executable, registered with ctest as one test under its label.
#   GUI: the test's main makes a QApplication (needs the test desktop); otherwise a QCoreApplication.
#   Label "desktop" tests need the test desktop (test.sh starts it) and run one at a time.
find_package(GTest REQUIRED)

function(velqa_add_test name)
    cmake_parse_arguments(T "GUI" "LABEL;TIMEOUT" "SOURCES;LIBS" ${ARGN})
    if(NOT T_LABEL)
        set(T_LABEL unit)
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
    set_tests_properties(${name} PROPERTIES LABELS "${T_LABEL}" TIMEOUT ${T_TIMEOUT}
        ENVIRONMENT "VELQA_SOURCE_DIR=${CMAKE_SOURCE_DIR};VELQA_BINARY_DIR=${CMAKE_BINARY_DIR};VELQA_THIRD_PARTY_DIR=${VELQA_THIRD_PARTY_DIR}")
endfunction()
