# SPDX-License-Identifier: MIT
# Read by cpack before it makes the package (CPACK_PROJECT_CONFIG_FILE): the Debian package depends
# on the packages of the libraries the program opens at run time (CPACK_KARIO_OPENED_LIBRARIES, the
# files the build found, and CPACK_KARIO_OPENED_SONAMES), which dpkg-shlibdeps cannot see. Each is
# the package dpkg says the file belongs to, with the version its shlibs file asks of programs linked
# against it, as dpkg-shlibdeps would have written it.
if(NOT CPACK_GENERATOR STREQUAL "DEB")
    return()
endif()
list(LENGTH CPACK_KARIO_OPENED_LIBRARIES count)
list(LENGTH CPACK_KARIO_OPENED_SONAMES sonames)
if(count EQUAL 0 OR NOT count EQUAL sonames)
    message(FATAL_ERROR "PackageOpenedLibraries: the build names ${count} opened libraries and ${sonames} SONAMEs")
endif()
math(EXPR last "${count} - 1")
set(depends)
foreach(i RANGE ${last})
    list(GET CPACK_KARIO_OPENED_LIBRARIES ${i} library)
    list(GET CPACK_KARIO_OPENED_SONAMES ${i} soname)
    execute_process(COMMAND dpkg-query --search "${library}"
                    RESULT_VARIABLE status OUTPUT_VARIABLE owner ERROR_VARIABLE error)
    # "libsdl2-2.0-0:amd64: /usr/lib/…/libSDL2-2.0.so.0.2600.5"
    string(STRIP "${error}" error)
    if(NOT status EQUAL 0 OR NOT owner MATCHES "^([a-z0-9][a-z0-9+.-]+)(:[a-z0-9-]+)?: ")
        message(FATAL_ERROR "PackageOpenedLibraries: no Debian package owns ${library} (${soname}), which the "
                            "program opens at run time: build against the system's library (${error})")
    endif()
    set(package ${CMAKE_MATCH_1})
    # A shlibs line is "NAME VERSION DEPENDENCY" for the SONAME NAME.so.VERSION.
    set(dependency ${package})
    execute_process(COMMAND dpkg-query --control-show "${package}" shlibs
                    RESULT_VARIABLE status OUTPUT_VARIABLE shlibs ERROR_QUIET)
    if(status EQUAL 0 AND soname MATCHES "^(.+)\\.so\\.([^/]+)$")
        set(name "${CMAKE_MATCH_1}")
        set(version "${CMAKE_MATCH_2}")
        string(REPLACE "\n" ";" lines "${shlibs}")
        foreach(line IN LISTS lines)
            if(line MATCHES "^([^ \t]+)[ \t]+([^ \t]+)[ \t]+(.+)$" AND CMAKE_MATCH_1 STREQUAL name
               AND CMAKE_MATCH_2 STREQUAL version)
                string(STRIP "${CMAKE_MATCH_3}" dependency)
                break()
            endif()
        endforeach()
    endif()
    message(STATUS "PackageOpenedLibraries: ${soname} from ${dependency}")
    list(APPEND depends "${dependency}")
endforeach()
list(JOIN depends ", " opened)
if(CPACK_DEBIAN_PACKAGE_DEPENDS)
    set(CPACK_DEBIAN_PACKAGE_DEPENDS "${CPACK_DEBIAN_PACKAGE_DEPENDS}, ${opened}")
else()
    set(CPACK_DEBIAN_PACKAGE_DEPENDS "${opened}")
endif()
