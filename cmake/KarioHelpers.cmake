# SPDX-License-Identifier: MIT
# Small helpers shared by the folders' CMakeLists.

# Each library sees only the headers of the libraries it links, so an include across the layers
# fails to build. A library's headers are staged as links under include/<target>/, at the same
# paths as in the source tree ("platform/base/text.h"); the target and what links it get that
# folder, never the source root.
function(kario_stage_headers name scope)
    set(stage ${PROJECT_BINARY_DIR}/include/${name})
    foreach(file IN LISTS ARGN)
        if(file MATCHES "\\.h$")
            cmake_path(ABSOLUTE_PATH file BASE_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR} NORMALIZE OUTPUT_VARIABLE source)
            cmake_path(RELATIVE_PATH source BASE_DIRECTORY ${PROJECT_SOURCE_DIR} OUTPUT_VARIABLE relative)
            cmake_path(GET relative PARENT_PATH folder)
            file(MAKE_DIRECTORY ${stage}/${folder})
            file(CREATE_LINK ${source} ${stage}/${relative} COPY_ON_ERROR SYMBOLIC)
            # Where links cannot be made (Windows without the right), the copy is made again
            # whenever its header changes.
            if(NOT IS_SYMLINK ${stage}/${relative})
                set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${source})
            endif()
        endif()
    endforeach()
    target_include_directories(${name} ${scope} ${stage})
endfunction()

# kario_library(NAME SOURCES ... LIBS ... PRIVATE_LIBS ...): one static library per folder. LIBS
# are what its headers need (public); PRIVATE_LIBS only its sources (SDL, libsndfile, …).
function(kario_library name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;PRIVATE_LIBS" ${ARGN})
    add_library(${name} STATIC ${ARG_SOURCES})
    # Staged anew at each configure, so a header taken out of the list can no longer be included.
    file(REMOVE_RECURSE ${PROJECT_BINARY_DIR}/include/${name})
    kario_stage_headers(${name} PUBLIC ${ARG_SOURCES})
    target_link_libraries(${name} PUBLIC ${ARG_LIBS} PRIVATE ${ARG_PRIVATE_LIBS})
endfunction()

# kario_sources(NAME SOURCES ...): sources a library gets on a condition, headers staged as above.
function(kario_sources name)
    target_sources(${name} PRIVATE ${ARGN})
    kario_stage_headers(${name} PUBLIC ${ARGN})
endfunction()

# kario_program(NAME SOURCES ... LIBS ...): a tool; its own headers staged like a library's.
function(kario_program name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    file(REMOVE_RECURSE ${PROJECT_BINARY_DIR}/include/${name})
    kario_stage_headers(${name} PRIVATE ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS})
endfunction()

# kario_test(NAME SOURCES ... LIBS ... [REALTIME] [THREADS]): one Qt Test executable per unit, run
# by CTest offscreen. REALTIME: the test times real audio, so the sanitizer build records fast
# stacks only. THREADS: the unit runs threads of the program's own (audio, MIDI, speech); it gets
# the CTest label "threads", which the ThreadSanitizer build runs.
function(kario_test name)
    cmake_parse_arguments(ARG "REALTIME;THREADS" "TIMEOUT" "SOURCES;LIBS;ENV" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE Qt6::Test ${ARG_LIBS})
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
    target_compile_definitions(${name} PRIVATE KARIO_BINARY_DIR="${PROJECT_BINARY_DIR}")
    add_test(NAME ${name} COMMAND ${name})
    if(NOT ARG_TIMEOUT)
        set(ARG_TIMEOUT 120)
    endif()
    # The sanitizer builds run several times slower, and a busy machine slower again: a timeout is
    # there to stop a hang, never to judge speed.
    if(KARIO_SANITIZE OR KARIO_TSAN)
        math(EXPR ARG_TIMEOUT "${ARG_TIMEOUT} * 5")
    endif()
    if(ARG_REALTIME)
        set(lsan ${KARIO_LSAN_FAST_OPTIONS})
    else()
        set(lsan ${KARIO_LSAN_OPTIONS})
    endif()
    set(env QT_QPA_PLATFORM=offscreen SDL_AUDIODRIVER=dummy ${lsan} ${KARIO_TSAN_ENV} ${ARG_ENV})
    set_tests_properties(${name} PROPERTIES TIMEOUT ${ARG_TIMEOUT} ENVIRONMENT "${env}")
    if(ARG_THREADS)
        set_tests_properties(${name} PROPERTIES LABELS threads)
        # What the ThreadSanitizer build compiles: every unit of the label, and no list to keep.
        if(NOT TARGET kario_thread_tests)
            add_custom_target(kario_thread_tests)
        endif()
        add_dependencies(kario_thread_tests ${name})
    endif()
endfunction()
