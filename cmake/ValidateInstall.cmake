# SPDX-License-Identifier: MIT
# Installs a build into a staging folder and checks what a user's system would get: every file the
# package ships and nothing else beside the programs, the documents compressed as Debian keeps them
# with the changelog of this version, nothing of a -dev package, menu entries that
# desktop-file-validate passes and metainfo that appstreamcli passes.
#   cmake -DBUILD_DIR=<build> -DSTAGE=<folder> -DPREFIX=/usr -DAPP_ID=<id> -P ValidateInstall.cmake
foreach(var BUILD_DIR STAGE PREFIX APP_ID)
    if(NOT DEFINED ${var})
        message(FATAL_ERROR "ValidateInstall: ${var} is not set")
    endif()
endforeach()

file(REMOVE_RECURSE ${STAGE})
execute_process(COMMAND ${CMAKE_COMMAND} -E env DESTDIR=${STAGE} ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${PREFIX}
                OUTPUT_QUIET RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "cmake --install failed (${result})")
endif()
set(root ${STAGE}${PREFIX})

# What the tree must hold, by kind. Another program of the package adds its names here: its
# executable to `programs`, its man page to `man_pages`, its menu entry's and its metainfo's IDs to
# `menu_entries` and `metainfo_components`; every menu entry and metainfo file found is validated.
set(programs 905 905-editor hy3tool)
set(man_pages 905.1 905-editor.1 hy3tool.1)
set(menu_entries ${APP_ID} ${APP_ID}.Demo ${APP_ID}.Editor)
set(metainfo_components ${APP_ID} ${APP_ID}.Editor)
set(demo_files 905.in4 1.hy3 2.hy3 1tp.csv 2tp.csv yomi.csv sounds/route_set.wav sounds/melody.mid
    plugins/kario_standard.4SP plugins/kario_simple.4SP)
# Documents: the copyright file as it is, the changelogs compressed, the others compressed when
# over 4 KB (checked below), so either name will do here.
set(doc_files copyright changelog.gz changelog.Debian.gz)
set(doc_texts README.md docs/ticket-plugins.md docs/hy3tool.md)

set(expected share/icons/hicolor/scalable/apps/${APP_ID}.svg share/lintian/overrides/905)
list(TRANSFORM programs PREPEND bin/ OUTPUT_VARIABLE files)
list(APPEND expected ${files})
list(TRANSFORM man_pages REPLACE "^(.*)\\.([1-9])$" "share/man/man\\2/\\1.\\2.gz" OUTPUT_VARIABLE files)
list(APPEND expected ${files})
list(TRANSFORM menu_entries PREPEND share/applications/ OUTPUT_VARIABLE files)
list(TRANSFORM files APPEND .desktop)
list(APPEND expected ${files})
list(TRANSFORM metainfo_components PREPEND share/metainfo/ OUTPUT_VARIABLE files)
list(TRANSFORM files APPEND .metainfo.xml)
list(APPEND expected ${files})
list(TRANSFORM demo_files PREPEND share/905/demo/ OUTPUT_VARIABLE files)
list(APPEND expected ${files})
list(TRANSFORM doc_files PREPEND share/doc/905/ OUTPUT_VARIABLE files)
list(APPEND expected ${files})
foreach(size 16 22 24 32 48 64 128 256)
    list(APPEND expected share/icons/hicolor/${size}x${size}/apps/${APP_ID}.png)
endforeach()
set(missing)
foreach(file IN LISTS expected)
    if(NOT EXISTS ${root}/${file})
        list(APPEND missing ${file})
    endif()
endforeach()
foreach(file IN LISTS doc_texts)
    if(NOT EXISTS ${root}/share/doc/905/${file} AND NOT EXISTS ${root}/share/doc/905/${file}.gz)
        list(APPEND missing share/doc/905/${file})
    endif()
endforeach()
if(missing)
    message(FATAL_ERROR "missing from the installed tree: ${missing}")
endif()

# The programs' folder holds the programs and nothing else: no settings file, no preset.
file(GLOB in_bin RELATIVE ${root}/bin ${root}/bin/*)
list(REMOVE_ITEM in_bin ${programs})
if(in_bin)
    message(FATAL_ERROR "bin/ holds more than the listed programs (${programs}): ${in_bin}")
endif()

# The documents as Debian keeps them: nothing over 4 KB uncompressed but the copyright file and
# pictures, every compressed file whole, and the Debian changelog's entry for this version.
file(GLOB_RECURSE docs RELATIVE ${root}/share/doc/905 ${root}/share/doc/905/*)
foreach(doc IN LISTS docs)
    set(path ${root}/share/doc/905/${doc})
    file(SIZE ${path} size)
    if(doc MATCHES "\\.gz$")
        execute_process(COMMAND gzip -t ${path} RESULT_VARIABLE result)
        if(NOT result EQUAL 0)
            message(FATAL_ERROR "share/doc/905/${doc} is not a whole gzip file")
        endif()
    elseif(size GREATER 4096 AND NOT doc STREQUAL "copyright" AND NOT doc MATCHES "\\.(png|jpe?g|gif|svg)$")
        message(FATAL_ERROR "share/doc/905/${doc} is over 4 KB and not compressed")
    endif()
endforeach()
load_cache(${BUILD_DIR} READ_WITH_PREFIX build_ KARIO_DEBIAN_VERSION)
execute_process(COMMAND gzip -dc ${root}/share/doc/905/changelog.Debian.gz OUTPUT_VARIABLE debian_changelog)
if(NOT debian_changelog MATCHES "^905 \\(${build_KARIO_DEBIAN_VERSION}\\) ")
    message(FATAL_ERROR "changelog.Debian.gz does not begin with the entry of 905 ${build_KARIO_DEBIAN_VERSION}")
endif()

# Headers, static libraries and CMake packages would belong in a -dev package, which there is none of.
file(GLOB_RECURSE dev_files RELATIVE ${root} ${root}/*.h ${root}/*.a ${root}/*.cmake ${root}/*.pc)
if(dev_files)
    message(FATAL_ERROR "files of a -dev package installed: ${dev_files}")
endif()

# The installed preset names the installed demo folder.
file(READ ${root}/share/905/demo/905.in4 preset HEX)
string(HEX "${PREFIX}/share/905/demo" folder_hex)
string(FIND "${preset}" "${folder_hex}" at)
if(at EQUAL -1)
    message(FATAL_ERROR "the installed demo preset does not name ${PREFIX}/share/905/demo")
endif()

# The two menu entries: the program and its demo.
foreach(entry "${APP_ID}.desktop|Name=運賃表示器 905\nExec=905\n" "${APP_ID}.Demo.desktop|Name=運賃表示器 905（デモ）\nExec=905 --demo\n")
    string(REPLACE "|" ";" entry "${entry}")
    list(GET entry 0 name)
    list(GET entry 1 lines)
    file(READ ${root}/share/applications/${name} text)
    string(REPLACE "\n" ";" lines "${lines}")
    foreach(line IN LISTS lines)
        if(line AND NOT text MATCHES "(^|\n)${line}\n")
            message(FATAL_ERROR "${name} lacks the line ${line}")
        endif()
    endforeach()
endforeach()

find_program(DESKTOP_FILE_VALIDATE desktop-file-validate REQUIRED)
find_program(APPSTREAMCLI appstreamcli REQUIRED)
file(GLOB entries ${root}/share/applications/*.desktop)
foreach(entry IN LISTS entries)
    execute_process(COMMAND ${DESKTOP_FILE_VALIDATE} ${entry} RESULT_VARIABLE result)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "desktop-file-validate refuses ${entry}")
    endif()
endforeach()
file(GLOB components ${root}/share/metainfo/*.xml)
foreach(component IN LISTS components)
    execute_process(COMMAND ${APPSTREAMCLI} validate --no-net ${component} RESULT_VARIABLE result)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "appstreamcli refuses ${component}")
    endif()
endforeach()
message(STATUS "the installed tree in ${root} is complete and valid")
