# SPDX-License-Identifier: MIT
# Helpers for the files the installed product has around its programs, usable from any folder.

find_program(KARIO_GZIP gzip REQUIRED)

# kario_man_page(TEMPLATE): a man page made from TEMPLATE (NAME.SECTION.in, configured with
# @ONLY: @PROJECT_VERSION@, @KARIO_RELEASE_DATE@), compressed as Debian keeps man pages (gzip -9,
# no name or time in the header, so two builds give the same bytes) and installed in its
# section's folder: kario_man_page(905.1.in) installs share/man/man1/905.1.gz.
function(kario_man_page template)
    get_filename_component(page ${template} NAME_WLE)
    if(NOT page MATCHES "\\.([1-9])$")
        message(FATAL_ERROR "kario_man_page: ${template} is not named NAME.SECTION.in")
    endif()
    set(section ${CMAKE_MATCH_1})
    configure_file(${template} ${CMAKE_CURRENT_BINARY_DIR}/${page} @ONLY)
    set(out ${CMAKE_CURRENT_BINARY_DIR}/${page}.gz)
    add_custom_command(OUTPUT ${out}
        COMMAND ${KARIO_GZIP} -9 -n -c ${CMAKE_CURRENT_BINARY_DIR}/${page} > ${out}
        DEPENDS ${CMAKE_CURRENT_BINARY_DIR}/${page}
        COMMENT "Compressing the man page ${page}")
    string(MAKE_C_IDENTIFIER "man_${page}" target)
    add_custom_target(${target} ALL DEPENDS ${out})
    install(FILES ${out} DESTINATION ${CMAKE_INSTALL_MANDIR}/man${section})
endfunction()
