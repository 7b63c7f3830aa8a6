# SPDX-License-Identifier: MIT
# The Debian package, made by `cpack -G DEB` (scripts/package): one binary package with the
# programs, the demo data, the menu entries, metainfo, icons, man pages and documentation. The
# libraries are static and install nothing, so there is no -dev package.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME 905)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
# Not a native package: the upstream version, then the Debian revision of its packaging, as the
# two changelogs tell them apart (data/package).
set(CPACK_DEBIAN_PACKAGE_RELEASE ${KARIO_DEBIAN_REVISION})
set(CPACK_PACKAGE_VENDOR "カリオ・シミュレータ・プロジェクト")
# Debian requires a Maintainer with an address; the project has none to give (data/package).
# No Homepage either: the project has no page of its own.
set(CPACK_PACKAGE_CONTACT "${KARIO_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${KARIO_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "fare display and operator panel simulator of a Japanese route bus")
# The long description; CPack puts the summary above it.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "905 simulates the fare display unit (display model 905) and the driver's
control panel of a Japanese route bus: enter a route and a section, press
リセット, and the display shows the fare of every numbered-ticket position
and the stop name, stepping through the stops with sound and spoken
announcements. A demo with two routes is in the menu; hy3tool makes fare
files from CSV.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# education, not games: the program shows how a route bus's fare display and its data work, with
# no play of its own; its menu entries are filed under Education as well, and a games package would
# belong in /usr/games (Debian policy 11.11), away from the /usr/bin the documents name.
set(CPACK_DEBIAN_PACKAGE_SECTION education)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The installed paths, also those written into the demo preset, are the final ones.
set(CPACK_SET_DESTDIR ON)
set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# xz as Debian's own packages; it has no time stamp in its header either.
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
# Stripped as dh_strip does it, .comment and .note included (cmake/PackageStrip.cmake), after
# CPack has installed into its staging folder; CPack's own strip would leave .comment.
set(CPACK_STRIP_FILES OFF)
set(CPACK_KARIO_STRIP ${CMAKE_STRIP})
set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/PackageStrip.cmake)

# Shared libraries as dpkg-shlibdeps finds them; the data the programs open by name listed here:
# what the program needs to start is required, what one feature needs and says it lacks is
# recommended. The panel shows 音声使用不可 without a speech engine, and Open JTalk with its
# dictionary is of no use without the voice, so the three are recommended together (the voice is
# in Debian's contrib component). Wayland alone needs Qt's Wayland plug-in.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(kario_depends
    fonts-dseg fonts-ipafont-gothic fonts-ipafont-mincho
    qt6-translations-l10n qt6-image-formats-plugins
    "timgm6mb-soundfont | fluid-soundfont-gm")
set(kario_recommends
    open-jtalk open-jtalk-mecab-naist-jdic hts-voice-nitech-jp-atr503-m001
    qt6-wayland)
list(JOIN kario_depends ", " CPACK_DEBIAN_PACKAGE_DEPENDS)
# The sound libraries are opened at run time (platform/media), so dpkg-shlibdeps does not see them:
# cpack adds their packages, found from the library files the build used.
get_property(CPACK_KARIO_OPENED_LIBRARIES GLOBAL PROPERTY KARIO_OPENED_LIBRARIES)
get_property(CPACK_KARIO_OPENED_SONAMES GLOBAL PROPERTY KARIO_OPENED_SONAMES)
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_SOURCE_DIR}/cmake/PackageOpenedLibraries.cmake)
list(JOIN kario_recommends ", " CPACK_DEBIAN_PACKAGE_RECOMMENDS)
include(CPack)
