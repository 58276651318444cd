# Helpers shared by every folder: one static library per source folder, one
# test program per library.

function(velk_warnings target)
    target_compile_options(${target} PRIVATE -Wall -Wextra)
    if(VELK_WERROR)
        target_compile_options(${target} PRIVATE -Werror)
    endif()
endfunction()

# velk_library(<target> [DEPS <targets>...] [PUBLIC_LIBS <libs>...])
# Builds every .cpp directly in the calling folder. Headers are included by
# their path from the source root ("core/NArray.h").
function(velk_library target)
    cmake_parse_arguments(ARG "" "" "DEPS;PUBLIC_LIBS" ${ARGN})
    file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
    add_library(${target} STATIC ${sources})
    target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${target} PUBLIC ${ARG_DEPS} ${ARG_PUBLIC_LIBS})
    velk_warnings(${target})
endfunction()

# velk_tests(<folder> LIBS <targets>... [LABEL unit|gl|e2e])
# One GoogleTest program per folder of tests/, built from its *Test.cpp files.
function(velk_tests folder)
    cmake_parse_arguments(ARG "" "LABEL" "LIBS" ${ARGN})
    if(NOT ARG_LABEL)
        set(ARG_LABEL unit)
    endif()
    string(REPLACE "/" "_" name ${folder})
    set(target velk_${name}_tests)
    file(GLOB sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tests/${folder}/*Test.cpp)
    add_executable(${target} ${sources})
    target_link_libraries(${target} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock velk_test_main)
    velk_warnings(${target})
    # Whole-program runs are timed by the clock (frames, audio devices): run
    # them alone so that the other tests do not starve them.
    # A test that hangs fails by name within its bound instead of holding the
    # serial runs behind it until the whole suite is cut off.
    set(serial FALSE)
    set(timeout 300)
    if(ARG_LABEL STREQUAL "e2e")
        set(serial TRUE)
        set(timeout 1200)
    endif()
    gtest_discover_tests(${target}
        WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
        PROPERTIES LABELS ${ARG_LABEL} RUN_SERIAL ${serial} TIMEOUT ${timeout}
        DISCOVERY_TIMEOUT 60)
endfunction()

# velk_entity_group(<out-var>)
# The entity library and the libraries that define the engine's component
# classes it registers (and call back into it), with the audio library those
# components play through, as one link group the linker rescans. Programs and
# tests link it in place of velk_entity. The application framework and the
# renderer stand between them (collision uses the renderer's mesh records, the
# renderer stands on the application), so they join it, and so does input,
# which the menus read.
function(velk_entity_group out)
    set(${out} "$<LINK_GROUP:RESCAN,velk_entity,velk_app,velk_render,velk_audio,velk_input,velk_physics,velk_components,velk_ui>" PARENT_SCOPE)
endfunction()
