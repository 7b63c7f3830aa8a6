# SPDX-License-Identifier: MIT
# Installs a build into a staging folder and checks what a user's system would get: every file the
# package ships, nothing of a -dev package, menu entries that desktop-file-validate passes and
# metainfo that appstreamcli passes.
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

set(expected
    bin/905 bin/hy3tool
    share/905/demo/905.in4 share/905/demo/1.hy3 share/905/demo/2.hy3 share/905/demo/1tp.csv share/905/demo/2tp.csv
    share/905/demo/sounds/route_set.wav share/905/demo/sounds/melody.mid
    share/905/demo/plugins/kario_standard.4SP share/905/demo/plugins/kario_simple.4SP
    share/applications/${APP_ID}.desktop share/applications/${APP_ID}.Demo.desktop
    share/metainfo/${APP_ID}.metainfo.xml
    share/icons/hicolor/scalable/apps/${APP_ID}.svg
    share/man/man1/905.1.gz share/man/man1/hy3tool.1.gz
    share/doc/905/README.md share/doc/905/copyright share/doc/905/docs/ticket-plugins.md share/doc/905/docs/hy3tool.md)
foreach(size 16 22 24 32 48 64 128 256)
    list(APPEND expected share/icons/hicolor/${size}x${size}/apps/${APP_ID}.png)
endforeach()
set(missing)
foreach(file IN LISTS expected)
    if(NOT EXISTS ${root}/${file})
        list(APPEND missing ${file})
    endif()
endforeach()
if(missing)
    message(FATAL_ERROR "missing from the installed tree: ${missing}")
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
foreach(entry ${APP_ID}.desktop ${APP_ID}.Demo.desktop)
    execute_process(COMMAND ${DESKTOP_FILE_VALIDATE} ${root}/share/applications/${entry} RESULT_VARIABLE result)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "desktop-file-validate refuses ${entry}")
    endif()
endforeach()
execute_process(COMMAND ${APPSTREAMCLI} validate --no-net ${root}/share/metainfo/${APP_ID}.metainfo.xml
                RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "appstreamcli refuses ${APP_ID}.metainfo.xml")
endif()
message(STATUS "the installed tree in ${root} is complete and valid")
