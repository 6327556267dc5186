# Warning flags for the project's own code (not for JUCE's).
function(tornavel_warnings target)
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wno-missing-field-initializers)
endfunction()

# tornavel_add_library(name SOURCES ... LINK ...): one subsystem library.
function(tornavel_add_library name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LINK" ${ARGN})
    add_library(${name} STATIC ${ARG_SOURCES})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${name} PUBLIC ${ARG_LINK})
    tornavel_warnings(${name})
endfunction()

# tornavel_add_test(name SOURCES ... LINK ... LABEL label): one GoogleTest executable
# registered with ctest. LABEL is "unit" for headless tests, "threads" for headless
# tests that also run under ThreadSanitizer, "gui" for those that need a display.
function(tornavel_add_test name)
    cmake_parse_arguments(ARG "" "LABEL" "SOURCES;LINK" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
    target_link_libraries(${name} PRIVATE ${ARG_LINK} GTest::gtest GTest::gtest_main)
    tornavel_warnings(${name})
    gtest_discover_tests(${name} PROPERTIES LABELS "${ARG_LABEL}" DISCOVERY_TIMEOUT 60)
endfunction()
