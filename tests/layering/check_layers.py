#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""The include check: every source and header of the tree includes only what its target may see.

Reads the targets the configuration made (their folders, sources, links and include paths, written
by tests/layering/CMakeLists.txt once the whole project is configured) and every C++ file under the
source root, and fails, naming file and line, on

  - an include that climbs out of its folder ("../core/fare_table.h", "./x.h", an absolute path);
  - a quoted include without a folder ("secret.h"), which finds an unlisted header of the same
    folder; generated files (moc output) are the exception;
  - a header of a library the target does not link, directly or through its libraries' public links;
    a header no CMakeLists.txt lists, from a target that has only the staged headers on its path;
  - a Qt header of a module the target does not link (<QtWidgets/QWidget> in a Qt-Core-only library);
  - a third-party header (SDL, libsndfile, FluidSynth, zint, libzip) in a target that does not link
    that library itself (or open it itself at run time, by the SONAMEs its KARIO_OPENS names), or in
    a header a library lists (those are seen by whoever links it);
  - a C++ file that belongs to no target and that no target's file includes.

Usage: check_layers.py MANIFEST
"""

import os
import re
import sys
from collections import defaultdict

# Third-party headers, and the library file that brings each: (name, header, library file).
THIRD_PARTY = [
    ("SDL", r"SDL2?/.*|SDL(_[A-Za-z0-9_]+)?\.h", r"libSDL2"),
    ("libsndfile", r"sndfile\.hh?", r"libsndfile"),
    ("FluidSynth", r"fluidsynth\.h|fluidsynth/.*", r"libfluidsynth"),
    ("zint", r"zint\.h", r"libzint"),
    ("libzip", r"zip\.h|zipconf\.h", r"libzip"),
]

# Folders that a configuration builds only with an option. Where one is left out, its files get
# the rules that need no target; the configuration that builds them checks the rest (the sanitizer
# pass builds the fuzzers, scripts/bench the benchmarks).
OPTIONAL_FOLDERS = {
    "tests/fuzz": "KARIO_BUILD_FUZZERS",
    "tests/bench": "KARIO_BUILD_BENCHMARKS",
}

SOURCE_SUFFIXES = (".h", ".hpp", ".hh", ".cpp", ".cc", ".cxx", ".c")
GENERATED = re.compile(r"[^/]*\.moc|moc_[^/]*\.cpp|ui_[^/]*\.h|qrc_[^/]*\.cpp")
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]*)[>"]')
LIBRARY_TYPES = {"STATIC_LIBRARY", "SHARED_LIBRARY", "MODULE_LIBRARY", "OBJECT_LIBRARY", "INTERFACE_LIBRARY"}
LINK_ONLY = re.compile(r"^\$<LINK_ONLY:(.*)>$")
QT_TARGET = re.compile(r"^Qt6?::(\w+?)(Private)?$")


class Target:
    def __init__(self, name, kind, folder, probe):
        self.name = name
        self.kind = kind
        self.folder = folder
        self.probe = probe
        self.sources = []
        self.links = []  # LINK_LIBRARIES: what the target itself links
        self.interface = []  # INTERFACE_LINK_LIBRARIES: what it hands on (LINK_ONLY: the link only)
        self.include_dirs = []
        self.opens = []  # KARIO_OPENS: the SONAMEs of the libraries it opens itself at run time

    @property
    def is_library(self):
        return self.kind in LIBRARY_TYPES


class Manifest:
    def __init__(self, path):
        self.root = None
        self.binary = None
        self.qt_includes = []
        self.folders = set()
        self.targets = {}
        self.unseen = []  # (target, imported target it links that the top folder cannot see)
        self.aliases = {}  # an ALIAS target's name -> the target it names
        with open(path, encoding="utf-8") as f:
            for line in f:
                fields = line.rstrip("\n").split("\t")
                key = fields[0]
                if key == "root":
                    self.root = os.path.normpath(fields[1])
                elif key == "binary":
                    self.binary = os.path.normpath(fields[1])
                elif key == "qtinclude":
                    self.qt_includes.append(fields[1])
                elif key == "folder":
                    self.folders.add(os.path.normpath(fields[1]))
                elif key == "target":
                    name, kind, folder, probe = fields[1:5]
                    self.targets[name] = Target(name, kind, os.path.normpath(folder) if folder else "",
                                                probe.upper() in ("TRUE", "ON", "1", "YES"))
                elif key == "alias":
                    self.aliases[fields[1]] = fields[2]
                elif key == "unseen":
                    self.unseen.append((fields[1], fields[2]))
                else:
                    target = self.targets[fields[1]]
                    value = fields[2]
                    if key == "SOURCES":
                        if not value.startswith("$<"):
                            target.sources.append(os.path.normpath(os.path.join(target.folder, value)))
                    elif key == "LINK_LIBRARIES":
                        target.links.append(value)
                    elif key == "INTERFACE_LINK_LIBRARIES":
                        target.interface.append(value)
                    elif key == "INCLUDE_DIRECTORIES":
                        target.include_dirs.append(os.path.normpath(value))
                    elif key == "KARIO_OPENS":
                        target.opens.append(value)


class Checker:
    def __init__(self, manifest):
        self.m = manifest
        self.root = manifest.root
        self.errors = set()
        self.checked = set()
        self._usage = {}
        self._visible = {}
        self.listed = defaultdict(set)  # file -> targets that list it
        for t in manifest.targets.values():
            if t.kind == "IMPORTED":
                continue
            for source in t.sources:
                self.listed[source].add(t.name)
        self.qt_root, self.qt_modules, self.qt_index = self._qt_headers()

    # --- what a target sees --------------------------------------------------------------------

    def _qt_headers(self):
        root = None
        for d in self.m.qt_includes:
            if re.fullmatch(r"Qt\w+", os.path.basename(os.path.normpath(d))):
                root = os.path.dirname(os.path.normpath(d))
                break
        modules, index = set(), defaultdict(set)
        if root and os.path.isdir(root):
            for module in os.listdir(root):
                folder = os.path.join(root, module)
                if module.startswith("Qt") and os.path.isdir(folder):
                    modules.add(module)
                    for name in os.listdir(folder):
                        index[name].add(module)
        return root, modules, index

    def usage(self, item):
        """The item and what it hands on to whoever links it (LINK_ONLY entries excluded)."""
        item = self.m.aliases.get(item, item)
        if item in self._usage:
            return self._usage[item]
        self._usage[item] = {item}
        result = {item}
        t = self.m.targets.get(item)
        if t:
            for entry in t.interface:
                if LINK_ONLY.match(entry) or entry.startswith("$<") or entry.startswith("::@"):
                    continue
                result |= self.usage(entry)
        self._usage[item] = result
        return result

    def visible(self, t):
        """The targets whose headers `t`'s files may include: itself and what its links hand on."""
        if t.name not in self._visible:
            seen = {t.name}
            for entry in t.links + (t.interface if t.kind == "INTERFACE_LIBRARY" else []):
                if not entry.startswith("::@"):
                    seen |= self.usage(LINK_ONLY.sub(r"\1", entry))
            self._visible[t.name] = seen
        return self._visible[t.name]

    def qt_modules_of(self, t):
        modules = set()
        for name in self.visible(t):
            m = QT_TARGET.match(name)
            if m:
                modules.add("Qt" + m.group(1))
        return modules

    def links_itself(self, t, library_file):
        """True when `t` links the library file itself, or through a package target (pkg-config), or
        opens it itself at run time."""
        if any(re.match(library_file, soname) for soname in t.opens):
            return True
        pending, seen = list(t.links), set()
        while pending:
            entry = LINK_ONLY.sub(r"\1", pending.pop())
            entry = self.m.aliases.get(entry, entry)
            if entry in seen:
                continue
            seen.add(entry)
            other = self.m.targets.get(entry)
            if other is not None:
                # Our own libraries are somebody else's link: only what is imported is followed.
                if other.kind == "IMPORTED":
                    pending.extend(other.interface)
                continue
            if re.search(library_file, os.path.basename(entry)) or re.search(r"(^|-l)" + library_file[3:] + "$", entry):
                return True
        return False

    def root_on_path(self, t):
        return self.root in t.include_dirs

    # --- the files -----------------------------------------------------------------------------

    def rel(self, path):
        return os.path.relpath(path, self.root)

    def error(self, where, text):
        self.errors.add(f"{where}: {text}")

    def public_header_of(self, path):
        """The libraries that list `path` as a header (seen by whoever links them)."""
        if not path.endswith((".h", ".hpp", ".hh")):
            return []
        return sorted(n for n in self.listed.get(path, ()) if self.m.targets[n].is_library)

    def check_file(self, path, t, visiting=None):
        """Checks `path` as part of target `t` (None: only the rules that need no target)."""
        key = (path, t.name if t else None)
        if key in self.checked:
            return
        self.checked.add(key)
        try:
            with open(path, encoding="utf-8", errors="replace") as f:
                lines = f.readlines()
        except OSError as e:
            self.error(self.rel(path), f"cannot be read ({e.strerror})")
            return
        for number, line in enumerate(lines, 1):
            m = INCLUDE.match(line)
            if not m:
                continue
            quote, name = m.groups()
            spelled = f'"{name}"' if quote == '"' else f"<{name}>"
            where = f"{self.rel(path)}:{number}"
            parts = name.split("/")
            if name.startswith("/") or ".." in parts or "." in parts:
                self.error(where, f"#include {spelled} climbs out of its folder; name the header from the "
                                  f"source root, as \"platform/base/text.h\"")
                continue
            if quote == '"':
                if len(parts) == 1:
                    if GENERATED.fullmatch(name):
                        continue
                    beside = os.path.join(os.path.dirname(path), name)
                    hint = f' ("{self.rel(beside)}")' if os.path.isfile(beside) else ""
                    self.error(where, f"#include {spelled} has no folder; name the header from the source root{hint}")
                    continue
                header = os.path.join(self.root, name)
                if not os.path.isfile(header):
                    self.error(where, f"#include {spelled} names no file of the tree")
                    continue
                self.include_ours(where, spelled, os.path.normpath(header), t)
                continue
            header = os.path.join(self.root, name)
            if len(parts) > 1 and os.path.isdir(os.path.join(self.root, parts[0])) and os.path.isfile(header):
                self.include_ours(where, spelled, os.path.normpath(header), t)
                continue
            self.include_qt(where, spelled, name, parts, t)
            self.include_third_party(where, spelled, name, path, t)

    def include_ours(self, where, spelled, header, t):
        if t is None:
            return
        owners = self.listed.get(header, set())
        libraries = sorted(o for o in owners if self.m.targets[o].is_library)
        if libraries:
            if not set(libraries) & self.visible(t):
                self.error(where, f"#include {spelled} is a header of {', '.join(libraries)}, which {t.name} "
                                  f"does not link")
        elif owners:
            # A program's or a test's own header: for itself, and for tests, which have the root.
            if t.name not in owners and not self.root_on_path(t):
                self.error(where, f"#include {spelled} is a header of {', '.join(sorted(owners))} only")
        elif not self.root_on_path(t):
            self.error(where, f"#include {spelled} is listed in no CMakeLists.txt, so {t.name} cannot see it; "
                              f"list it with its library's sources")
        else:
            # A test's helper header, listed nowhere: it is part of each test that includes it.
            self.check_file(header, t)

    def include_qt(self, where, spelled, name, parts, t):
        if parts[0] in self.qt_modules:
            modules = {parts[0]}
        elif len(parts) == 1 and name in self.qt_index:
            modules = self.qt_index[name]
        else:
            return
        if t is not None and not modules & self.qt_modules_of(t):
            module = sorted(modules)[0]
            self.error(where, f"#include {spelled} is of {module}, a Qt module {t.name} does not link")

    def include_third_party(self, where, spelled, name, path, t):
        for package, header, library in THIRD_PARTY:
            if not re.fullmatch(header, name):
                continue
            shown = self.public_header_of(path)
            if shown:
                self.error(where, f"#include {spelled} of {package} in a header of {', '.join(shown)}; keep "
                                  f"{package} in its sources, so whoever links it does not see {package}")
            elif t is not None and not self.links_itself(t, library):
                self.error(where, f"#include {spelled} of {package}, which {t.name} does not link itself; only "
                                  f"the library that links {package} includes it")

    # --- the whole tree ------------------------------------------------------------------------

    def tree_files(self):
        binary = self.m.binary
        for folder, dirs, files in os.walk(self.root):
            dirs[:] = sorted(d for d in dirs
                             if not d.startswith(".")
                             and os.path.normpath(os.path.join(folder, d)) != binary
                             and not os.path.exists(os.path.join(folder, d, "CMakeCache.txt")))
            for name in sorted(files):
                if name.endswith(SOURCE_SUFFIXES):
                    yield os.path.normpath(os.path.join(folder, name))

    def optional_folder(self, path):
        rel = self.rel(path)
        for folder, option in OPTIONAL_FOLDERS.items():
            if rel.startswith(folder + "/") and os.path.join(self.root, folder) not in self.m.folders:
                return option
        return None

    def run(self):
        for name, imported in self.m.unseen:
            where = self.rel(os.path.join(self.m.targets[name].folder, "CMakeLists.txt"))
            self.error(where, f"{name} links {imported}, imported where the top folder cannot see it; find it "
                              f"GLOBAL, so the check knows what it brings")
        probes = set()
        for t in self.m.targets.values():
            if t.kind == "IMPORTED":
                continue
            for source in t.sources:
                if not source.startswith(self.root + os.sep) or source.startswith(self.m.binary + os.sep):
                    continue
                if not source.endswith(SOURCE_SUFFIXES):
                    continue
                if t.probe:
                    probes.add(source)
                else:
                    self.check_file(source, t)
        done = {path for path, _ in self.checked} | probes
        skipped = 0
        for path in self.tree_files():
            if path in done:
                continue
            if self.optional_folder(path):
                skipped += 1
                self.check_file(path, None)
                continue
            # A source the configuration leaves out (the other branch of an if()): its folder's.
            own = [t for t in self.m.targets.values()
                   if t.kind != "IMPORTED" and not t.probe and t.folder == os.path.dirname(path)]
            if own:
                for t in own:
                    self.check_file(path, t)
                continue
            self.error(self.rel(path), "belongs to no target and no target's file includes it; list it in its "
                                       "folder's CMakeLists.txt")
        return skipped


def main(argv):
    if len(argv) != 2:
        print(__doc__.strip().splitlines()[-1], file=sys.stderr)
        return 2
    if not os.path.isfile(argv[1]):
        print(f"{argv[1]}: no list of targets; configure the build first", file=sys.stderr)
        return 2
    checker = Checker(Manifest(argv[1]))
    skipped = checker.run()
    for text in sorted(checker.errors):
        print(text)
    files = len({path for path, _ in checker.checked})
    targets = sum(1 for t in checker.m.targets.values() if t.kind != "IMPORTED")
    note = f" ({skipped} in folders this configuration does not build: their targets' rules unchecked)" if skipped else ""
    print(f"{len(checker.errors)} layering errors in {files} files of {targets} targets{note}")
    return 1 if checker.errors else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
