#!/usr/bin/env python3
"""Every lock on the frame route has its row in docs/threads.md, and the route it draws is real.

Scans the files the frame route runs through for lock members and function-level statics
(std mutexes, QMutex, QReadWriteLock, RouteLock) and fails when docs/threads.md has no table
row naming the lock and its owner. The route drawn in the document's first code block names
its steps as Class::Function: each must be a function of the product (defined as
Class::Function, or declared in the class's own header), and none may belong to app/, which a
frame never passes. Exit status 0 when all holds."""
import re
import sys
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent

# The frame route: device interface, Wi-Fi link and its threads, router, slots and views.
ROUTE = [
    "base-core/CamImageConvert.cpp", "base/FrameSlot.h", "base/RouteLock.h", "base/PictureNamer.h",
    "camera/OvInterface.h", "camera/OvInterfaceFrame.cpp", "camera-windows/QAssisDevWidget.h",
    "camera/AssistSnapshotRequest.h", "camera/HostPort.h", "camera/CaptureQueue.h",
    "camera/PreviewStop.h", "camera/CameraNames.h", "camera/DocumentCorners.h", "camera/Recognizer.h",
    "camera/Recorder.h", "camera/AutoFocusDelay.h",
    "views/FrameRouter.h", "views/QVideoShowWidget.h", "views/QSnapWidget.h", "views/QVisualizer.h",
    "views/QConstrastSigWidget.h",
    "app/Quorvel.h", "app/WindowValues.h",
    "wifi/WifiDeviceLink.h", "wifi/WifiDeviceLink.cpp", "wifi/WifiCommandQueue.h", "wifi/QWifiGetFramThread.h",
    "wifi/QSendMsgThread.h", "wifi/QRecvMsgThread.h", "wifi/QSocketThread.h", "picture/PicturePool.cpp",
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


# The product's folders, where a route step may be found.
PRODUCT = ["platform", "base-core", "base", "controls", "camera", "camera-windows", "views", "browser", "wifi", "app"]
STEP = re.compile(r"\b([A-Z]\w*)::(\w+)\b")


def route_steps(doc: str):
    """The Class::Function names of the first code block."""
    parts = doc.split("```")
    return sorted(set(STEP.findall(parts[1]))) if len(parts) > 2 else []


def sources(root: Path):
    for folder in PRODUCT:
        base = root / folder
        if base.is_dir():
            for path in sorted(base.rglob("*")):
                if path.suffix in (".h", ".cpp"):
                    yield folder, path


def step_faults(root: Path, doc: str):
    files = [(folder, path, path.read_text(encoding="utf-8", errors="replace")) for folder, path in sources(root)]
    faults = []
    for cls, fn in route_steps(doc):
        defined = re.compile(rf"\b{cls}::{fn}\s*\(")
        declared = re.compile(rf"\b{fn}\s*\(")
        homes = [folder for folder, path, text in files if path.name == f"{cls}.h"]
        found = any(defined.search(text) for _, _, text in files) or any(
            declared.search(text) for folder, path, text in files if path.name == f"{cls}.h")
        if not found:
            faults.append(f"`{cls}::{fn}` is no function of the product")
        elif "app" in homes:
            faults.append(f"`{cls}::{fn}` is in app/, which frames do not pass")
    return faults


def rows(doc: str):
    return [line for line in doc.splitlines() if line.lstrip().startswith("|")]


def main() -> int:
    root = Path(sys.argv[1]) if len(sys.argv) > 1 else ROOT
    doc = (root / "docs/threads.md").read_text(encoding="utf-8")
    table = rows(doc)
    missing = []
    for rel, own, name in locks(root):
        if not any(f"`{name}`" in row and own in row for row in table):
            missing.append(f"{rel}: `{name}` (owner {own})")
    status = 0
    if missing:
        print("docs/threads.md has no row for these locks on the frame route:")
        for m in missing:
            print("  " + m)
        status = 1
    steps = step_faults(root, doc)
    if steps:
        print("docs/threads.md draws the frame route through steps that are not on it:")
        for m in steps:
            print("  " + m)
        status = 1
    return status


if __name__ == "__main__":
    sys.exit(main())
