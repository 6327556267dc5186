# Compiles the JUCE modules once into static libraries that every target links.
# The module targets are INTERFACE libraries that carry their sources, so they
# are linked PRIVATE here and their definitions and include paths re-exported.

set(TORNAVEL_JUCE_DEFINES
    JUCE_MODAL_LOOPS_PERMITTED=1
    JUCE_JACK=1
    # The name under which the program shows in a JACK patchbay; its ports keep
    # the framework's names (in_1, out_1, ...).
    JUCE_JACK_CLIENT_NAME="Tornavel"
    JUCE_ALSA=1
    JUCE_WEB_BROWSER=0
    JUCE_USE_CURL=0
    JUCE_STANDALONE_APPLICATION=1
    JUCE_DISPLAY_SPLASH_SCREEN=0
    JUCE_USE_XRANDR=1
    JUCE_USE_XINERAMA=1
    # The program reads and writes no audio files.
    JUCE_USE_FLAC=0
    JUCE_USE_OGGVORBIS=0
)

function(tornavel_add_juce_library name)
    cmake_parse_arguments(ARG "" "" "MODULES;EXTRA" ${ARGN})
    add_library(${name} STATIC)
    target_link_libraries(${name}
        PRIVATE ${ARG_MODULES}
        PUBLIC juce::juce_recommended_config_flags ${ARG_EXTRA})
    target_compile_definitions(${name} PUBLIC ${TORNAVEL_JUCE_DEFINES})
    set_target_properties(${name} PROPERTIES POSITION_INDEPENDENT_CODE ON)
    set_target_properties(${name} PROPERTIES
        INTERFACE_COMPILE_DEFINITIONS "$<TARGET_PROPERTY:${name},COMPILE_DEFINITIONS>"
        INTERFACE_INCLUDE_DIRECTORIES "$<TARGET_PROPERTY:${name},INCLUDE_DIRECTORIES>")
    # JUCE's own sources warn under GCC 12; they are not ours to fix.
    target_compile_options(${name} PRIVATE -w)
endfunction()

tornavel_add_juce_library(tornavel_juce_headless
    MODULES juce::juce_core juce::juce_events juce::juce_data_structures
            juce::juce_audio_basics juce::juce_audio_devices
)

if(NOT TORNAVEL_HEADLESS_ONLY)
    tornavel_add_juce_library(tornavel_juce_gui
        MODULES juce::juce_graphics juce::juce_gui_basics juce::juce_gui_extra
                juce::juce_audio_formats juce::juce_audio_processors juce::juce_audio_utils
        EXTRA tornavel_juce_headless juce::pkgconfig_JUCE_IMG_LINUX_DEPS
              juce::pkgconfig_juce_graphics_LINUX_DEPS)
endif()
