# Warning flags for the project's own code (not for JUCE's).
function(tornavel_warnings target)
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wno-missing-field-initializers)
endfunction()

# tornavel_add_subsystem(name [SUBFOLDERS_ONLY] [DIRS ...] LINK ...): one subsystem library
# made of every source file in the calling folder and in the sub-folders named by DIRS (an
# interface library while it has headers only). SUBFOLDERS_ONLY leaves the calling
# folder's own files to others (a program's entry point).
function(tornavel_add_subsystem name)
    cmake_parse_arguments(ARG "SUBFOLDERS_ONLY" "" "DIRS;LINK" ${ARGN})
    set(sources)
    set(headers)
    set(dirs ${ARG_DIRS})
    if(NOT ARG_SUBFOLDERS_ONLY)
        list(PREPEND dirs .)
    endif()
    foreach(dir ${dirs})
        file(GLOB dir_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.cpp)
        file(GLOB dir_headers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.h)
        list(APPEND sources ${dir_sources})
        list(APPEND headers ${dir_headers})
    endforeach()
    if(NOT sources)
        add_library(${name} INTERFACE ${headers})
        target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR}/src)
        target_link_libraries(${name} INTERFACE ${ARG_LINK})
        return()
    endif()
    add_library(${name} STATIC ${sources} ${headers})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${name} PUBLIC ${ARG_LINK})
    tornavel_warnings(${name})
endfunction()

# tornavel_add_test(name [SERIAL] SOURCES ... LINK ... LABEL label): one GoogleTest
# executable registered with ctest; SERIAL tests never run beside others. LABEL is
# "unit" for headless tests, "threads" for headless tests that also run under
# ThreadSanitizer, "gui" for those that need a display, "jack" for the JACK test.
# Every test has a timeout, so that a test that hangs fails within minutes instead
# of holding the run.
function(tornavel_add_test name)
    cmake_parse_arguments(ARG "SERIAL" "LABEL" "SOURCES;LINK" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
    target_link_libraries(${name} PRIVATE ${ARG_LINK} tornavel_test_support GTest::gtest GTest::gtest_main)
    tornavel_warnings(${name})
    set(serial FALSE)
    if(ARG_SERIAL)
        set(serial TRUE)
    endif()
    # Seconds: the longest test of a label takes a few seconds in a normal build (the
    # JACK test about a minute), several times that under a sanitizer.
    set(timeout 300)
    if(ARG_LABEL STREQUAL "unit")
        set(timeout 180)
    elseif(ARG_LABEL STREQUAL "jack")
        set(timeout 420)
    endif()
    gtest_discover_tests(${name} PROPERTIES LABELS "${ARG_LABEL}" RUN_SERIAL ${serial} TIMEOUT ${timeout}
        DISCOVERY_TIMEOUT 60)
endfunction()

# tornavel_add_test_suites(prefix LINK ... GUI_LINK ...): the tests of one subsystem folder
# and its sub-folders.
# GUI_LINK names what the display tests link besides LINK.
#   *ThreadTests.cpp -> prefix_thread_tests, label "threads" (also run under TSan)
#   *GuiTests.cpp    -> prefix_gui_tests, label "gui" (needs a display; not in sanitizer builds)
#   *FocusGuiTests.cpp -> prefix_focus_gui_tests, label "gui", serial: they need the
#                       display's keyboard focus and pointer, which test programs running
#                       beside them on the same display would take
#   other *Tests.cpp -> prefix_tests, label "unit"
function(tornavel_add_test_suites prefix)
    cmake_parse_arguments(ARG "" "" "LINK;GUI_LINK" ${ARGN})
    file(GLOB_RECURSE all CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*Tests.cpp)
    set(threads ${all})
    list(FILTER threads INCLUDE REGEX "ThreadTests\\.cpp$")
    set(focus ${all})
    list(FILTER focus INCLUDE REGEX "FocusGuiTests\\.cpp$")
    set(gui ${all})
    list(FILTER gui INCLUDE REGEX "GuiTests\\.cpp$")
    list(FILTER gui EXCLUDE REGEX "FocusGuiTests\\.cpp$")
    set(unit ${all})
    list(FILTER unit EXCLUDE REGEX "(Thread|Gui)Tests\\.cpp$")

    if(unit)
        tornavel_add_test(${prefix}_tests SOURCES ${unit} LINK ${ARG_LINK} LABEL unit)
    endif()
    if(threads)
        tornavel_add_test(${prefix}_thread_tests SOURCES ${threads} LINK ${ARG_LINK} LABEL threads)
    endif()
    if(gui AND NOT TORNAVEL_HEADLESS_ONLY)
        tornavel_add_test(${prefix}_gui_tests SOURCES ${gui} LINK ${ARG_LINK} ${ARG_GUI_LINK} LABEL gui)
    endif()
    if(focus AND NOT TORNAVEL_HEADLESS_ONLY)
        tornavel_add_test(${prefix}_focus_gui_tests SERIAL SOURCES ${focus} LINK ${ARG_LINK} ${ARG_GUI_LINK} LABEL gui)
    endif()
endfunction()
