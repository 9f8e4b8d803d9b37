#!/usr/bin/env python3
"""Every class a product header declares has its row in docs/names.md.

Usage: check-names.py [ROOT]   (ROOT defaults to the repository)
A class or struct defined at file level in a header of a product folder (a namespace's class
counts; a nested one belongs to its outer class) must be named in backticks in the first
column of a table row under the folder's own heading ("## views/ ..."). It may be named
plainly or with its namespace (`ToolbarLayout::Entry`). Exit status 0 when all are listed.
"""
import os
import re
import sys

# The folders whose headers make up the product; tests, benches and tools have no rows.
FOLDERS = ['picture', 'platform', 'base-core', 'base', 'controls', 'camera', 'camera-windows', 'views', 'browser', 'wifi', 'app', 'videosdk']
CLASS = re.compile(r'^(?:class|struct)\s+(?:\[\[[^\]]*\]\]\s*)?(\w+(?:::\w+)*)(?:\s+final)?\s*(?::[^;]*)?(?:\{.*)?$')
NAMESPACE = re.compile(r'^namespace\s+(\w+)\s*\{\s*$')
HEADING = re.compile(r'^##\s+(\S+?)/')
NAME = re.compile(r'`([^`]+)`')


def headers(root, folder):
    for dirpath, _, files in os.walk(os.path.join(root, folder)):
        for name in sorted(files):
            if name.endswith(('.h', '.hpp')):
                yield os.path.join(dirpath, name)


def classes(path):
    """The file-level classes of a header, each with its namespace-qualified name."""
    namespace = None
    with open(path, encoding='utf-8', errors='replace') as f:
        for line in f:
            line = re.sub(r'//.*', '', line).rstrip()
            m = NAMESPACE.match(line)
            if m:
                namespace = m.group(1)
                continue
            if line.startswith('}') and namespace and not line.startswith('};'):
                namespace = None
                continue
            m = CLASS.match(line)
            if m:
                name = m.group(1)
                yield name, f'{namespace}::{name}' if namespace else name


def rows(doc):
    """The names in the first column of each folder's table rows, by folder."""
    named = {}
    folder = None
    for line in doc.splitlines():
        m = HEADING.match(line)
        if m:
            folder = m.group(1)
            continue
        if folder and line.startswith('|'):
            first = line.split('|')[1]
            named.setdefault(folder, set()).update(NAME.findall(first))
    return named


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), '..')
    with open(os.path.join(root, 'docs', 'names.md'), encoding='utf-8') as f:
        named = rows(f.read())
    missing = [f'{os.path.relpath(path, root)}: `{qualified}` (under "## {folder}/")'
               for folder in FOLDERS
               for path in headers(root, folder)
               for name, qualified in classes(path)
               if not {name, qualified} & named.get(folder, set())]
    if missing:
        print(f'docs/names.md has no row for {len(missing)} class(es):\n  ' + '\n  '.join(missing))
    return 1 if missing else 0


if __name__ == '__main__':
    sys.exit(main())
