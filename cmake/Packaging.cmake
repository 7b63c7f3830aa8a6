# SPDX-License-Identifier: MIT
# The Debian package, made by `cpack -G DEB` (scripts/package): one binary package with the two
# programs, the demo data, the menu entries, metainfo, icons, man pages and documentation. The
# libraries are static and install nothing, so there is no -dev package.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME 905)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "カリオ・シミュレータ・プロジェクト")
set(CPACK_PACKAGE_CONTACT "カリオ・シミュレータ開発チーム <kario905@users.noreply.github.com>")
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
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The installed paths, also those written into the demo preset, are the final ones.
set(CPACK_SET_DESTDIR ON)
set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# Shared libraries as dpkg-shlibdeps finds them; the data the programs open by name listed here.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "fonts-dseg, fonts-ipafont-gothic, fonts-ipafont-mincho, qt6-translations-l10n, qt6-image-formats-plugins, timgm6mb-soundfont | fluid-soundfont-gm, open-jtalk, open-jtalk-mecab-naist-jdic")
# The Japanese voice lives in Debian's contrib component; Wayland alone needs Qt's Wayland plug-in.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "hts-voice-nitech-jp-atr503-m001, qt6-wayland")
include(CPack)
