#!/usr/bin/env python3
"""Fails when a library includes a header of a library above it or beside it.

Usage: check-layers.py [ROOT]   (ROOT defaults to the repository)
Each folder below is one library; a quoted include must name a header of the file's own
folder or of a folder of a lower rank. Folders of equal rank are peers and do not include
each other. A program's own library (PROGRAM_ONLY) is included by no other library, however
high: only its program sees it. A folder's main.cpp is a program, not part of its library,
and is not checked. Vistrel's parts (videosdk/live, videosdk/store, ...) are ranked the same
way among themselves.
"""
import glob
import os
import re
import sys

RANKS = {
    # The one bounded decoder of outside pictures, which every reader below and above uses.
    'picture': -1,
    'platform': 0, 'libs/ov': 0, 'libs/zelcor': 0, 'libs/kavix': 0,
    'libs/ovr': 1, 'libs/vidra': 1,
    'base-core': 2,
    'base': 3,
    'controls': 4,
    'camera': 5,
    'camera-windows': 6,
    'views': 7, 'browser': 7,
    # The Wi-Fi program's parts implement what the pages declare, its window strategy among them.
    'wifi': 8,
    'app': 9,
}
# Only Lumaro_wifi links the Wi-Fi parts; the shared main window must build without them.
PROGRAM_ONLY = {'wifi'}
# Libraries that build without Qt Widgets (CMake checks their links, cmake/LumaroLinkCheck.cmake):
# they include only each other's headers and the outside libraries', and no header of Qt Widgets.
WIDGET_FREE = {'picture', 'base-core', 'camera'}
# Vistrel stands apart and layers its own parts the same way; its C interface at the top is no part.
VISTREL_RANKS = {
    'videosdk/common': 0,
    'videosdk/window': 1, 'videosdk/store': 1, 'videosdk/command': 1,
    'videosdk/live': 2, 'videosdk/playback': 2, 'videosdk/export': 2,
}
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')
SYSTEM_INCLUDE = re.compile(r'^\s*#\s*include\s*<([^>]+)>')


def widget_headers():
    """The names of Qt Widgets' headers, as <QWidget> or <QtWidgets/QWidget> name them."""
    names = set()
    for folder in glob.glob('/usr/include/*/qt6/QtWidgets') + glob.glob('/usr/include/qt6/QtWidgets'):
        names.update(os.listdir(folder))
    return names


def sources(root, folder):
    top = os.path.join(root, folder)
    for dirpath, _, files in os.walk(top):
        for name in files:
            if name.endswith(('.h', '.hpp', '.cpp', '.c')):
                yield os.path.join(dirpath, name)


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), '..')
    faults = check(root, RANKS) + check(root, VISTREL_RANKS)
    for fault in faults:
        print(fault)
    if faults:
        print(f'{len(faults)} include(s) reach a library above or beside their own', file=sys.stderr)
        return 1
    return 0


def check(root, ranks):
    """The includes of the folders of one ranking that reach a folder above or beside their own, and
    those of the widget-free libraries that reach widget code."""
    folders = [f for f in ranks if os.path.isdir(os.path.join(root, f))]
    owners = {}
    for folder in folders:
        for path in sources(root, folder):
            owners.setdefault(os.path.basename(path), set()).add(folder)

    widgets = widget_headers()
    faults = []
    for folder in folders:
        for path in sources(root, folder):
            if os.path.basename(path) == 'main.cpp':
                continue
            rel = os.path.relpath(path, root)
            with open(path, encoding='utf-8', errors='replace') as f:
                for number, line in enumerate(f, 1):
                    system = SYSTEM_INCLUDE.match(line)
                    if system and folder in WIDGET_FREE:
                        header = system.group(1)
                        if header.startswith('QtWidgets/') or header in widgets:
                            faults.append(f'{rel}:{number}: includes <{header}> of Qt Widgets')
                        continue
                    m = INCLUDE.match(line)
                    if not m:
                        continue
                    found = owners.get(os.path.basename(m.group(1)))
                    if not found or folder in found:
                        continue
                    if folder in WIDGET_FREE and not any(o in WIDGET_FREE or o.startswith('libs/') for o in found):
                        faults.append(f'{rel}:{number}: includes "{m.group(1)}" of {", ".join(sorted(found))}, '
                                      'which links Qt Widgets')
                        continue
                    if any(ranks[o] < ranks[folder] and o not in PROGRAM_ONLY for o in found):
                        continue
                    faults.append(f'{rel}:{number}: includes "{m.group(1)}" of {", ".join(sorted(found))}')
    return faults


if __name__ == '__main__':
    # The locks on the frame route are documented where the layers are checked.
    import subprocess
    locks = subprocess.call([sys.executable, os.path.join(os.path.dirname(os.path.abspath(__file__)),
                                                          'check-thread-locks.py')])
    sys.exit(main() or locks)
