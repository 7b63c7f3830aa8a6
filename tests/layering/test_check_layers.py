#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""The include check on a small tree of its own: each kind of break is found, named by file and
line, and a tree that keeps the rules passes."""

import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import check_layers  # noqa: E402

# Three libraries in a line (base: Qt Core; gui: Qt Widgets, base public; app links gui, and zint
# privately), a test with the root on its path, and a program.
TARGETS = """\
target\tbase\tSTATIC_LIBRARY\t{root}/base\tFALSE
SOURCES\tbase\tbase.h
SOURCES\tbase\tbase.cpp
LINK_LIBRARIES\tbase\tQt6::Core
INTERFACE_LINK_LIBRARIES\tbase\tQt6::Core
target\tgui\tSTATIC_LIBRARY\t{root}/gui\tFALSE
SOURCES\tgui\tgui.h
SOURCES\tgui\tgui.cpp
LINK_LIBRARIES\tgui\tbase
LINK_LIBRARIES\tgui\tQt6::Widgets
INTERFACE_LINK_LIBRARIES\tgui\tbase
INTERFACE_LINK_LIBRARIES\tgui\tQt6::Widgets
target\tapp\tSTATIC_LIBRARY\t{root}/app\tFALSE
SOURCES\tapp\tapp.h
SOURCES\tapp\tapp.cpp
LINK_LIBRARIES\tapp\tgui
LINK_LIBRARIES\tapp\t/usr/lib/libzint.so
INTERFACE_LINK_LIBRARIES\tapp\t$<LINK_ONLY:gui>
INTERFACE_LINK_LIBRARIES\tapp\t$<LINK_ONLY:/usr/lib/libzint.so>
target\ttest_app\tEXECUTABLE\t{root}/tests\tFALSE
SOURCES\ttest_app\ttest_app.cpp
LINK_LIBRARIES\ttest_app\tapp
LINK_LIBRARIES\ttest_app\tbase
LINK_LIBRARIES\ttest_app\tQt6::Test
INCLUDE_DIRECTORIES\ttest_app\t{root}
target\tprobe\tOBJECT_LIBRARY\t{root}/tests\tTRUE
SOURCES\tprobe\tprobe.cpp
LINK_LIBRARIES\tprobe\tbase
target\tQt6::Core\tIMPORTED\t\tFALSE
target\tQt6::Widgets\tIMPORTED\t\tFALSE
INTERFACE_LINK_LIBRARIES\tQt6::Widgets\tQt6::Gui
target\tQt6::Gui\tIMPORTED\t\tFALSE
INTERFACE_LINK_LIBRARIES\tQt6::Gui\tQt6::Core
target\tQt6::Test\tIMPORTED\t\tFALSE
INTERFACE_LINK_LIBRARIES\tQt6::Test\tQt6::Core
"""

CLEAN = {
    "base/base.h": '#pragma once\n#include <QString>\n#include <QtCore/QList>\n',
    "base/base.cpp": '#include "base/base.h"\n#include "base.moc"\n',
    "gui/gui.h": '#pragma once\n#include "base/base.h"\n#include <QWidget>\n',
    "gui/gui.cpp": '#include "gui/gui.h"\n#include <QtWidgets/QLabel>\n',
    "app/app.h": '#pragma once\n#include "gui/gui.h"\n',
    "app/app.cpp": '#include "app/app.h"\n#include <zint.h>\n#include <vector>\n',
    "tests/helper.h": '#pragma once\n#include "app/app.h"\n#include <QTest>\n',
    "tests/test_app.cpp": '#include "tests/helper.h"\n#include "base/base.h"\n',
    "tests/probe.cpp": '#include "app/app.h"\n',
    "tests/fuzz/fuzz_app.cpp": '#include "app/app.h"\n',
}


class CheckLayersTest(unittest.TestCase):
    def check(self, changes=None, extra_targets=""):
        with tempfile.TemporaryDirectory() as root:
            root = os.path.realpath(root)
            files = dict(CLEAN)
            files.update(changes or {})
            for name, text in files.items():
                if text is None:
                    continue
                os.makedirs(os.path.join(root, os.path.dirname(name)), exist_ok=True)
                with open(os.path.join(root, name), "w", encoding="utf-8") as f:
                    f.write(text)
            qt = os.path.join(root, "qt")
            for module, names in {"QtCore": ["QString", "QList"], "QtGui": ["QImage"],
                                  "QtWidgets": ["QWidget", "QLabel"], "QtTest": ["QTest"]}.items():
                os.makedirs(os.path.join(qt, module))
                for name in names:
                    open(os.path.join(qt, module, name), "w").close()
            binary = os.path.join(root, "build")
            os.makedirs(binary)
            manifest = os.path.join(binary, "targets.tsv")
            with open(manifest, "w", encoding="utf-8") as f:
                f.write(f"root\t{root}\nbinary\t{binary}\nqtinclude\t{qt}/QtCore\n")
                for folder in ("", "/base", "/gui", "/app", "/tests"):
                    f.write(f"folder\t{root}{folder}\n")
                f.write((TARGETS + extra_targets).format(root=root))
            checker = check_layers.Checker(check_layers.Manifest(manifest))
            checker.run()
            return sorted(checker.errors)

    def test_aTreeThatKeepsTheRules_passes(self):
        self.assertEqual(self.check(), [])

    def test_eachBreak_isNamedByFileAndLine(self):
        cases = [
            ("app/app.cpp", '#include "app/app.h"\n#include "../base/base.h"\n',
             'app/app.cpp:2: #include "../base/base.h" climbs out of its folder'),
            ("gui/gui.cpp", '#include "gui/gui.h"\n#include "gui.h"\n',
             'gui/gui.cpp:2: #include "gui.h" has no folder; name the header from the source root ("gui/gui.h")'),
            ("base/base.cpp", '\n#include "gui/gui.h"\n',
             'base/base.cpp:2: #include "gui/gui.h" is a header of gui, which base does not link'),
            ("base/base.cpp", '#include <QtWidgets/QWidget>\n',
             'base/base.cpp:1: #include <QtWidgets/QWidget> is of QtWidgets, a Qt module base does not link'),
            ("base/base.cpp", '#include <QImage>\n',
             'base/base.cpp:1: #include <QImage> is of QtGui, a Qt module base does not link'),
            ("gui/gui.cpp", '#include <zint.h>\n',
             'gui/gui.cpp:1: #include <zint.h> of zint, which gui does not link itself'),
            ("app/app.h", '#pragma once\n#include <zint.h>\n',
             'app/app.h:2: #include <zint.h> of zint in a header of app'),
            ("base/base.cpp", '#include "base/secret.h"\n',
             'base/base.cpp:1: #include "base/secret.h" is listed in no CMakeLists.txt'),
            ("tests/test_app.cpp", '#include "tests/helper.h"\n#include <SDL.h>\n',
             'tests/test_app.cpp:2: #include <SDL.h> of SDL, which test_app does not link itself'),
            ("lost/lost.cpp", '#include "base/base.h"\n',
             'lost/lost.cpp: belongs to no target'),
            ("tests/fuzz/fuzz_app.cpp", '#include "../app/app.h"\n',
             'tests/fuzz/fuzz_app.cpp:1: #include "../app/app.h" climbs out of its folder'),
        ]
        for name, text, expected in cases:
            with self.subTest(expected):
                changes = {name: text}
                if "secret" in text:
                    changes["base/secret.h"] = "#pragma once\n"
                errors = self.check(changes)
                self.assertEqual(len(errors), 1, errors)
                self.assertTrue(errors[0].startswith(expected), errors)

    def test_aLibraryOpenedAtRunTime_isItsOpenersOwnToInclude(self):
        # app opens SDL itself (KARIO_OPENS) instead of linking it: its sources may include SDL's
        # header, what links app may not.
        extra = "KARIO_OPENS\tapp\tlibSDL2-2.0.so.0\n"
        errors = self.check({"app/app.cpp": '#include "app/app.h"\n#include <SDL.h>\n',
                             "tests/test_app.cpp": '#include "tests/helper.h"\n#include <SDL.h>\n'}, extra)
        self.assertEqual(len(errors), 1, errors)
        self.assertTrue(errors[0].startswith(
            "tests/test_app.cpp:2: #include <SDL.h> of SDL, which test_app does not link itself"), errors)

    def test_aPrivateLink_isNotHandedOn(self):
        # app links gui privately: what links app sees neither gui nor Qt Widgets.
        extra = ("target\ttop\tSTATIC_LIBRARY\t{root}/top\tFALSE\nSOURCES\ttop\ttop.cpp\n"
                 "LINK_LIBRARIES\ttop\tapp\n")
        errors = self.check({"top/top.cpp": '#include "app/app.h"\n#include "gui/gui.h"\n#include <QWidget>\n'},
                            extra)
        self.assertEqual(errors, [
            'top/top.cpp:2: #include "gui/gui.h" is a header of gui, which top does not link',
            'top/top.cpp:3: #include <QWidget> is of QtWidgets, a Qt module top does not link',
        ])

    def test_aNewFolder_isCheckedFromItsTargetAlone(self):
        extra = ("target\teditor\tEXECUTABLE\t{root}/editor\tFALSE\nSOURCES\teditor\tmain.cpp\n"
                 "LINK_LIBRARIES\teditor\tbase\n")
        self.assertEqual(self.check({"editor/main.cpp": '#include "base/base.h"\n'}, extra), [])
        self.assertEqual(self.check({"editor/main.cpp": '#include "gui/gui.h"\n'}, extra),
                         ['editor/main.cpp:1: #include "gui/gui.h" is a header of gui, which editor does not link'])
        # Through an ALIAS name, as a folder may export its library.
        aliased = ("alias\tKario::gui\tgui\ntarget\teditor\tEXECUTABLE\t{root}/editor\tFALSE\n"
                   "SOURCES\teditor\tmain.cpp\nLINK_LIBRARIES\teditor\tKario::gui\n")
        self.assertEqual(self.check({"editor/main.cpp": '#include "gui/gui.h"\n#include <QWidget>\n'}, aliased), [])


if __name__ == "__main__":
    unittest.main(verbosity=2)
