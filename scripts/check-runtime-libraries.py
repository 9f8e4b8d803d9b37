#!/usr/bin/env python3
"""Fails when a program's target can be built without a library the program loads at run time.

    check-runtime-libraries.py NINJA BUILD_DIR TARGET=PROGRAM_FILE...

A program names the libraries it loads by name inside its own file (a string such as
"libZelcor.so", in UTF-8 or in Qt's UTF-16). Each such name that the build tree also makes
(an output of the Ninja graph) must be among the inputs Ninja builds for the program's target:
building that target alone, as run.sh does, then yields a whole program.
"""
import os
import re
import subprocess
import sys

LIBRARY_NAME = re.compile(rb'lib[A-Za-z0-9_+-]+\.so')


def named_libraries(program_file):
    """The shared-library names written in the program, in UTF-8 or UTF-16 (little endian)."""
    with open(program_file, 'rb') as f:
        data = f.read()
    names = {m.group(0).decode() for m in LIBRARY_NAME.finditer(data)}
    # UTF-16: every other byte is zero; read the even and the odd bytes as two narrow texts.
    for start in (0, 1):
        narrow = data[start::2]
        wide = re.compile(rb'lib[A-Za-z0-9_+-]+\.so(?=[^A-Za-z0-9_.]|$)')
        for m in wide.finditer(narrow):
            # Only names whose characters really were 16-bit ones: the bytes between them zero.
            first = start + 2 * m.start()
            raw = data[first:first + 2 * len(m.group(0))]
            if raw[1::2] == b'\0' * len(m.group(0)):
                names.add(m.group(0).decode())
    return names


def ninja(ninja_program, build_dir, *args):
    out = subprocess.run([ninja_program, '-C', build_dir, *args], check=True, capture_output=True, text=True)
    return out.stdout.splitlines()


def built_libraries(ninja_program, build_dir):
    """File name -> the Ninja outputs of that name, for every shared library the tree makes."""
    built = {}
    for line in ninja(ninja_program, build_dir, '-t', 'targets', 'all'):
        output = line.split(':', 1)[0].strip()
        if re.search(r'\.so(\.\d+)*$', output):
            built.setdefault(os.path.basename(output), set()).add(output)
    return built


def main(argv):
    if len(argv) < 4:
        print(__doc__, file=sys.stderr)
        return 2
    ninja_program, build_dir, programs = argv[1], argv[2], argv[3:]
    if not os.path.isfile(os.path.join(build_dir, 'build.ninja')):
        print(f'{build_dir} is no Ninja build tree', file=sys.stderr)
        return 2
    built = built_libraries(ninja_program, build_dir)
    faults = []
    for entry in programs:
        target, _, program_file = entry.partition('=')
        if not os.path.isfile(program_file):
            faults.append(f'{target}: {program_file} is not built')
            continue
        wanted = sorted(n for n in named_libraries(program_file) if n in built)
        inputs = set(ninja(ninja_program, build_dir, '-t', 'inputs', target))
        for name in wanted:
            if not built[name] & inputs:
                faults.append(f'{target} loads {name} at run time, but building {target} does not build it '
                              f'({", ".join(sorted(built[name]))})')
        print(f"{target}: needs {', '.join(wanted) or 'no library of this tree'}")
    for fault in faults:
        print(fault, file=sys.stderr)
    return 1 if faults else 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
