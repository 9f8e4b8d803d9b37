#!/usr/bin/env bash
# Renders the recognition corpus into tests/fixtures/ocr (or the folder given).
# Needs the fonts the pages use: fonts-liberation2, fonts-wqy-microhei,
# fonts-arphic-uming, fonts-arphic-ukai, fonts-dkg-handwriting (scripts/deps.sh).
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
out="${1:-$root/tests/fixtures/ocr}"
cmake --build "$root/build" --target ocr-corpus >/dev/null
QT_QPA_PLATFORM=offscreen "$root/build/bin/ocr-corpus" "$out"
