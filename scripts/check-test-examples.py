#!/usr/bin/env python3
"""Every example in the documents that runs tests through ctest picks at least one test, and with a
GTEST_FILTER at least one case of each program it picks: a misspelt name or filter would run
nothing and report "Passed".

    check-test-examples.py BUILD_DIR [DOCUMENT...]   (default: README.md, docs/*.md, bench/README.md)
"""
import glob
import json
import os
import re
import shlex
import subprocess
import sys

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), '..'))


def examples(path):
    """(line number, command) of each ctest command in a document: an indented line or a code span."""
    found = []
    with open(path, encoding='utf-8') as f:
        for number, line in enumerate(f, 1):
            if line.startswith('    ') or line.startswith('\t'):
                candidates = [line.strip()]
            else:
                candidates = re.findall(r'`([^`]+)`', line)
            for text in candidates:
                if re.search(r'(^|[\s;(])ctest\s', text + ' '):
                    found.append((number, text))
    return found


def parse(command):
    """The environment a command sets and ctest's selecting options, or None when it is no ctest run."""
    # A trailing comment in a code block is the document's, not the shell's.
    words = shlex.split(command, comments=True)
    env = {}
    while words and re.match(r'^[A-Za-z_][A-Za-z0-9_]*=', words[0]):
        name, value = words.pop(0).split('=', 1)
        env[name] = value
    if not words or words[0] != 'ctest':
        return None
    options = []
    i = 1
    while i < len(words):
        word = words[i]
        if word in ('-R', '-L', '-E', '-LE') and i + 1 < len(words):
            options += [word, words[i + 1]]
            i += 2
        elif word in ('--test-dir', '-j', '--parallel') and i + 1 < len(words):
            i += 2
        else:
            i += 1
    return env, options


def selected(build, options):
    """The tests ctest would run with these options: name, command and environment of each."""
    out = subprocess.run(['ctest', '--test-dir', build, '--show-only=json-v1'] + options, capture_output=True,
                         text=True, timeout=120)
    if out.returncode != 0:
        raise RuntimeError(out.stderr.strip())
    tests = []
    for test in json.loads(out.stdout).get('tests', []):
        env = {}
        for prop in test.get('properties', []):
            if prop.get('name') == 'ENVIRONMENT':
                for item in prop.get('value', []):
                    name, _, value = item.partition('=')
                    env[name] = value
        tests.append((test['name'], test.get('command', []), env))
    return tests


def listed(command, env, gtest_filter):
    """The case names a test program lists for a filter."""
    run_env = dict(os.environ)
    run_env.update(env)
    run_env['GTEST_FILTER'] = gtest_filter
    out = subprocess.run(command + ['--gtest_list_tests'], capture_output=True, text=True, env=run_env, timeout=300)
    # Suites start in the first column, their cases are indented.
    return [line.split()[0] for line in out.stdout.splitlines() if line.startswith('  ') and line.strip()]


def main():
    if len(sys.argv) < 2:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    build = os.path.abspath(sys.argv[1])
    documents = sys.argv[2:] or (
        [os.path.join(ROOT, 'README.md')] + sorted(glob.glob(os.path.join(ROOT, 'docs', '*.md'))) +
        [os.path.join(ROOT, 'bench', 'README.md')])
    failures = 0
    checked = 0
    for document in documents:
        where = os.path.relpath(document, ROOT)
        for number, command in examples(document):
            parsed = parse(command)
            if parsed is None:
                continue
            env, options = parsed
            checked += 1
            try:
                tests = selected(build, options)
            except (RuntimeError, subprocess.TimeoutExpired, ValueError) as e:
                print(f'{where}:{number}: {command}\n  ctest could not list its tests: {e}')
                failures += 1
                continue
            if not tests:
                print(f'{where}:{number}: {command}\n  picks no test')
                failures += 1
                continue
            gtest_filter = env.get('GTEST_FILTER')
            if gtest_filter is None:
                continue
            for name, test_command, test_env in tests:
                try:
                    cases = listed(test_command, test_env, gtest_filter)
                except subprocess.TimeoutExpired:
                    cases = []
                if not cases:
                    print(f"{where}:{number}: {command}\n  GTEST_FILTER='{gtest_filter}' picks no case of {name}")
                    failures += 1
    print(f'{checked} test examples checked, {failures} pick nothing')
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())
