#!/usr/bin/env python3
"""Every lock on the frame route has its row in docs/threads.md.

Scans the files the frame route runs through for lock members and function-level statics
(std mutexes, QMutex, QReadWriteLock, RouteLock) and fails when docs/threads.md has no table
row naming the lock and its owner. Exit status 0 when all are listed."""
import re
import sys
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent

# The frame route: device interface, Wi-Fi link and its threads, router, slots and views.
ROUTE = [
    "base-core/CamImageConvert.cpp", "base/FrameSlot.h", "base/RouteLock.h", "base/PictureNamer.h",
    "camera/OvInterface.h", "camera/OvInterfaceFrame.cpp", "camera-windows/QAssisDevWidget.h",
    "camera/AssistSnapshotRequest.h",
    "views/FrameRouter.h", "views/QVideoShowWidget.h", "views/QSnapWidget.h", "views/QVisualizer.h",
    "views/QConstrastSigWidget.h",
    "app/Quorvel.h", "app/WindowValues.h",
    "wifi/WifiDeviceLink.h", "wifi/WifiDeviceLink.cpp", "wifi/WifiCommandQueue.h", "wifi/QWifiGetFramThread.h",
    "wifi/QSendMsgThread.h", "wifi/QRecvMsgThread.h", "wifi/QSocketThread.h",
]

LOCK = re.compile(
    r"^\s*(?:mutable\s+|static\s+)*(?:std::(?:mutex|shared_mutex|recursive_mutex|timed_mutex)|QMutex|QRecursiveMutex"
    r"|QReadWriteLock|RouteLock)\s+(\w+)\s*(?:[;{(]|=)",
    re.M)


def owner(path: Path) -> str:
    stem = path.stem
    return "OvInterface" if stem.startswith("OvInterface") else stem


def locks(root: Path):
    for rel in ROUTE:
        path = root / rel
        if not path.exists():
            continue
        for m in LOCK.finditer(path.read_text(encoding="utf-8")):
            yield rel, owner(path), m.group(1)


def rows(doc: str):
    return [line for line in doc.splitlines() if line.lstrip().startswith("|")]


def main() -> int:
    root = Path(sys.argv[1]) if len(sys.argv) > 1 else ROOT
    table = rows((root / "docs/threads.md").read_text(encoding="utf-8"))
    missing = []
    for rel, own, name in locks(root):
        if not any(f"`{name}`" in row and own in row for row in table):
            missing.append(f"{rel}: `{name}` (owner {own})")
    if missing:
        print("docs/threads.md has no row for these locks on the frame route:")
        for m in missing:
            print("  " + m)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
