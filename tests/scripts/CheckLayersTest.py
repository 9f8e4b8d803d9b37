#!/usr/bin/env python3
"""The layer check over small trees: which includes it refuses and which it lets pass."""
import os
import subprocess
import sys
import tempfile
import unittest

SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'scripts', 'check-layers.py')

# (file that includes, header it includes, header's file, refused)
CASES = [
    ('controls/QMsgTip.cpp', 'Quorvel.h', 'app/Quorvel.h', True),
    ('base/Metrics.cpp', 'SkinPainter.h', 'controls/SkinPainter.h', True),
    ('camera/Device.cpp', 'QVideoWidget.h', 'views/QVideoWidget.h', True),
    ('views/Page.cpp', 'QImageWidget.h', 'browser/QImageWidget.h', True),   # peers
    ('libs/ov/ov.cpp', 'ovr.h', 'libs/ovr/ovr.h', True),
    # The device interface and what it stands on build without widgets.
    ('camera/Device.cpp', 'SkinPainter.h', 'controls/SkinPainter.h', True),
    ('camera/Device.cpp', 'LangPackage.h', 'base/LangPackage.h', True),
    ('base-core/Convert.cpp', 'LangPackage.h', 'base/LangPackage.h', True),
    ('camera/Device.cpp', 'CamImageConvert.h', 'base-core/CamImageConvert.h', False),
    ('camera/Device.cpp', 'ov.h', 'libs/ov/ov.h', False),
    ('camera-windows/Panel.cpp', 'SkinPainter.h', 'controls/SkinPainter.h', False),
    ('camera-windows/Panel.cpp', 'QVideoWidget.h', 'views/QVideoWidget.h', True),
    ('views/Page.cpp', 'QScreenRecRect.h', 'camera-windows/QScreenRecRect.h', False),
    ('views/Page.cpp', 'OvInterface.h', 'camera/OvInterface.h', False),
    ('base/LangPackage.cpp', 'ProgramPaths.h', 'platform/ProgramPaths.h', False),
    ('app/Quorvel.cpp', 'sub/QImageWidget.h', 'browser/QImageWidget.h', False),
    ('app/main.cpp', 'Quorvel.h', 'app/Quorvel.h', False),
    ('wifi/main.cpp', 'LumaroMain.h', 'app/LumaroMain.h', False),   # a program, not the library
    ('controls/Tip.cpp', 'NotOurs.h', None, False),
    ('videosdk/store/RecordWriter.h', 'live/LiveSession.h', 'videosdk/live/LiveSession.h', True),
    ('videosdk/playback/PlaybackList.cpp', 'export/ExportJob.h', 'videosdk/export/ExportJob.h', True),   # peers
    ('videosdk/live/RtspClient.cpp', 'store/RecordIndex.h', 'videosdk/store/RecordIndex.h', False),
]


def write(root, rel, text):
    path = os.path.join(root, rel)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, 'w') as f:
        f.write(text)


class CheckLayersTest(unittest.TestCase):
    def run_check(self, root):
        return subprocess.run([sys.executable, SCRIPT, root], capture_output=True, text=True, timeout=60)

    def test_each_include(self):
        for includer, header, header_file, refused in CASES:
            with self.subTest(includer=includer, header=header), tempfile.TemporaryDirectory() as root:
                if header_file:
                    write(root, header_file, '#pragma once\n')
                write(root, includer, '// x\n#include "%s"\n' % header)
                result = self.run_check(root)
                self.assertEqual(result.returncode, 1 if refused else 0, result.stdout + result.stderr)
                if refused:
                    self.assertIn('%s:2:' % includer, result.stdout)

    def test_widget_free_libraries_include_no_qt_widgets_header(self):
        # (file, Qt header, refused)
        cases = [
            ('camera/Device.cpp', 'QMessageBox', True),
            ('camera/Device.cpp', 'QtWidgets/QDialog', True),
            ('base-core/Convert.cpp', 'QWidget', True),
            ('camera/Device.cpp', 'QImage', False),
            ('camera/Device.cpp', 'QtGui/QImage', False),
            ('camera-windows/Panel.cpp', 'QWidget', False),
        ]
        for includer, header, refused in cases:
            with self.subTest(includer=includer, header=header), tempfile.TemporaryDirectory() as root:
                write(root, includer, '// x\n#include <%s>\n' % header)
                result = self.run_check(root)
                self.assertEqual(result.returncode, 1 if refused else 0, result.stdout + result.stderr)
                if refused:
                    self.assertIn('%s:2: includes <%s> of Qt Widgets' % (includer, header), result.stdout)

    def test_reports_every_fault_not_just_the_first(self):
        with tempfile.TemporaryDirectory() as root:
            write(root, 'app/Quorvel.h', '#pragma once\n')
            write(root, 'app/LumaroMain.h', '#pragma once\n')
            write(root, 'browser/QDirTreeWidget.cpp', '#include "Quorvel.h"\n')
            write(root, 'controls/QNavigationWidget.cpp', '#include <QWidget>\n#include "LumaroMain.h"\n')
            result = self.run_check(root)
            self.assertEqual(result.returncode, 1)
            self.assertEqual(sorted(result.stdout.splitlines()), [
                'browser/QDirTreeWidget.cpp:1: includes "Quorvel.h" of app',
                'controls/QNavigationWidget.cpp:2: includes "LumaroMain.h" of app',
            ])

    def test_repository_is_layered(self):
        result = self.run_check(os.path.join(os.path.dirname(SCRIPT), '..'))
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)


if __name__ == '__main__':
    unittest.main()
