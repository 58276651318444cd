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
    velk_link_alone(${target})
endfunction()

# velk_link_alone(<library>)
# With the tests, a program of every object of the library and only what the
# library declares it stands on: the build fails when the library needs
# something from a library above it. It is linked, never run.
function(velk_link_alone target)
    set_property(GLOBAL APPEND PROPERTY VELK_LIBRARIES ${target})
    if(NOT VELK_TESTS)
        return()
    endif()
    add_executable(${target}_link_alone ${PROJECT_SOURCE_DIR}/cmake/LinkAlone.cpp)
    target_link_libraries(${target}_link_alone PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,${target}>")
    # Only the link is wanted: writing no symbols or debug information keeps it short.
    target_link_options(${target}_link_alone PRIVATE -s)
    set_target_properties(${target}_link_alone PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/link_alone)
endfunction()

# velk_write_layers(<file>)
# The table scripts/layers.sh checks the includes against: one line per folder
# that makes a library, "<folder> <folders its libraries link>...". Every
# library passes through velk_link_alone, which lists it.
function(velk_write_layers file)
    get_property(libraries GLOBAL PROPERTY VELK_LIBRARIES)
    set(folders "")
    foreach(library ${libraries})
        get_target_property(dir ${library} SOURCE_DIR)
        file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR} ${dir})
        set(folder_of_${library} ${folder})
        list(APPEND folders ${folder})
    endforeach()
    list(REMOVE_DUPLICATES folders)
    set(table "")
    foreach(folder ${folders})
        set(below "")
        foreach(library ${libraries})
            if(NOT folder_of_${library} STREQUAL folder)
                continue()
            endif()
            get_target_property(links ${library} LINK_LIBRARIES)
            foreach(link ${links})
                if(DEFINED folder_of_${link} AND NOT folder_of_${link} STREQUAL folder)
                    list(APPEND below ${folder_of_${link}})
                endif()
            endforeach()
        endforeach()
        list(REMOVE_DUPLICATES below)
        list(PREPEND below ${folder})
        list(JOIN below " " line)
        string(APPEND table "${line}\n")
    endforeach()
    file(CONFIGURE OUTPUT ${file} CONTENT "${table}")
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
    # A whole-program run keeps a program, its display server and the test
    # busy: it counts as two processors. Runs share nothing (each has its own
    # user folder, and a display of its own where it types) and wait on what
    # the program logs, so they run beside each other and the other tests.
    # A test that hangs fails by name within its bound instead of holding the
    # runs behind it until the whole suite is cut off.
    set(processors 1)
    set(timeout 300)
    if(ARG_LABEL STREQUAL "e2e")
        set(processors 2)
        set(timeout 1800)
    endif()
    gtest_discover_tests(${target}
        WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
        PROPERTIES LABELS ${ARG_LABEL} PROCESSORS ${processors} TIMEOUT ${timeout}
        DISCOVERY_TIMEOUT 60)
endfunction()
