#!/usr/bin/env python3
"""The frame-route check over small trees: the lock rows and the steps the route is drawn through."""
import os
import subprocess
import sys
import tempfile
import unittest

SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'scripts', 'check-thread-locks.py')

ROW = '| 1 | `m_lock` | `FrameSlot` (base/) | the newest frame | any thread |\n'


def write(root, rel, text):
    path = os.path.join(root, rel)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, 'w') as f:
        f.write(text)


def tree(root, route, rows=ROW):
    write(root, 'base/FrameSlot.h', '#pragma once\nclass FrameSlot {\n    std::mutex m_lock;\n    void Offer(int);\n};\n')
    write(root, 'views/FrameRouter.h', '#pragma once\nclass FrameRouter {\n    void DispatchVideoFrame(int) override;\n};\n')
    write(root, 'views/FrameRouter.cpp', 'void FrameRouter::DispatchVideoFrame(int) {}\n')
    write(root, 'app/Quorvel.h', '#pragma once\nclass Quorvel {\n    void DispatchVideoFrame(int);\n};\n')
    write(root, 'camera/FrameSink.h', '#pragma once\nclass FrameSink {\n    virtual void DispatchVideoFrame(int) = 0;\n};\n')
    write(root, 'docs/threads.md', '# Locks\n\n```\n' + route + '\n```\n\n' + rows)


class CheckThreadLocksTest(unittest.TestCase):
    def run_check(self, root):
        return subprocess.run([sys.executable, SCRIPT, root], capture_output=True, text=True, timeout=60)

    def test_route_steps(self):
        # (route drawn, refused, what the report names)
        cases = [
            ('FrameSink::DispatchVideoFrame -> FrameRouter::DispatchVideoFrame -> FrameSlot::Offer', False, None),
            # Declared only (a pure virtual) in the class's own header counts.
            ('FrameSink::DispatchVideoFrame', False, None),
            # A name that is no function, and one of a class the product does not have.
            ('OvInterface::VideoFrame -> FrameRouter::DispatchVideoFrame', True, '`OvInterface::VideoFrame`'),
            ('FrameRouter::Route', True, '`FrameRouter::Route`'),
            # Frames do not pass app/, even through a function that exists there.
            ('Quorvel::DispatchVideoFrame -> FrameRouter::DispatchVideoFrame', True, '`Quorvel::DispatchVideoFrame` is in app/'),
        ]
        for route, refused, named in cases:
            with self.subTest(route=route), tempfile.TemporaryDirectory() as root:
                tree(root, route)
                result = self.run_check(root)
                self.assertEqual(result.returncode, 1 if refused else 0, result.stdout + result.stderr)
                if named:
                    self.assertIn(named, result.stdout)

    def test_a_lock_without_its_row_is_refused(self):
        with tempfile.TemporaryDirectory() as root:
            tree(root, 'FrameSlot::Offer', rows='')
            result = self.run_check(root)
            self.assertEqual(result.returncode, 1)
            self.assertIn('base/FrameSlot.h: `m_lock` (owner FrameSlot)', result.stdout)

    def test_repository_route_holds(self):
        result = self.run_check(os.path.join(os.path.dirname(SCRIPT), '..'))
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)


if __name__ == '__main__':
    unittest.main()
