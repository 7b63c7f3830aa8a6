# SPDX-License-Identifier: MIT
# The Release configuration (the package and the benchmarks) is built with the flags Debian builds
# its own packages with, as dpkg-buildflags gives them: -O2 in place of CMake's -O3, the stack
# protector, _FORTIFY_SOURCE, a read-only GOT bound at start (relro, now) and PIE (the compiler's
# default here). The programs parse files that users hand each other, so the hardening matters.
# KARIO_DEBIAN_BUILD_FLAGS=OFF gives back CMake's own Release flags; the other configurations keep
# theirs (the sanitizer build needs -O0/-O1 and its own instrumentation).
find_program(KARIO_DPKG_BUILDFLAGS dpkg-buildflags)
set(default OFF)
if(KARIO_DPKG_BUILDFLAGS AND NOT KARIO_SANITIZE AND NOT KARIO_BUILD_FUZZERS)
    set(default ON)
endif()
option(KARIO_DEBIAN_BUILD_FLAGS "Build the Release configuration with dpkg-buildflags' flags" ${default})
unset(default)

if(KARIO_DEBIAN_BUILD_FLAGS)
    if(NOT KARIO_DPKG_BUILDFLAGS)
        message(FATAL_ERROR "KARIO_DEBIAN_BUILD_FLAGS needs dpkg-buildflags (package dpkg-dev)")
    endif()
    # hardening=+all adds bindnow to Debian's defaults. Run from the source root, so the
    # -ffile-prefix-map it adds maps this tree to "." and the source folder's name does not reach
    # the binaries.
    foreach(kind CXXFLAGS CPPFLAGS LDFLAGS)
        execute_process(
            COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all ${KARIO_DPKG_BUILDFLAGS} --get ${kind}
            WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
            OUTPUT_VARIABLE value OUTPUT_STRIP_TRAILING_WHITESPACE
            RESULT_VARIABLE result)
        if(NOT result EQUAL 0)
            message(FATAL_ERROR "dpkg-buildflags --get ${kind} failed (${result})")
        endif()
        set(KARIO_DEB_${kind} "${value}")
    endforeach()
    # Fortify level 3 in place of Debian 12's level 2: at level 2 the compiler checks only copies
    # into buffers whose size it knows, and those it proves safe, so no checked call is left and
    # the programs' copies into containers go unchecked; level 3 (GCC 12, glibc 2.34) checks buffers
    # of a size known only at run time as well.
    string(REPLACE "-D_FORTIFY_SOURCE=2" "-D_FORTIFY_SOURCE=3" KARIO_DEB_CPPFLAGS "${KARIO_DEB_CPPFLAGS}")
    # The build folder mapped to "." as well (the last map that fits wins), wherever it lies: the
    # debugging data of the generated sources names it, and the build ID is taken over that data
    # before the package strips it, so two build folders would give two different programs.
    string(APPEND KARIO_DEB_CXXFLAGS " -ffile-prefix-map=${PROJECT_BINARY_DIR}=.")
    # NDEBUG as in every Release build: assert() stays out of the shipped programs, as before.
    set(CMAKE_CXX_FLAGS_RELEASE "${KARIO_DEB_CXXFLAGS} ${KARIO_DEB_CPPFLAGS} -DNDEBUG")
    foreach(kind EXE SHARED MODULE)
        set(CMAKE_${kind}_LINKER_FLAGS_RELEASE "${KARIO_DEB_LDFLAGS}")
    endforeach()
    message(STATUS "Release flags from dpkg-buildflags: ${CMAKE_CXX_FLAGS_RELEASE} | ${KARIO_DEB_LDFLAGS}")
endif()
