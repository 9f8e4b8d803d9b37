#!/usr/bin/env bash
# Installs the Debian packages the suite builds, tests and runs with.
# Only what dpkg-query reports missing is installed; apt-get update runs only then.
set -euo pipefail

PACKAGES=(
  # toolchain
  build-essential cmake ninja-build ccache pkg-config git lld
  # fuzzing: clang with libFuzzer
  clang libclang-rt-14-dev
  # Qt 6
  qt6-base-dev qt6-base-dev-tools qt6-translations-l10n qt6-image-formats-plugins
  libgl-dev
  # language package
  libtinyxml-dev
  # tests and benchmarks
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  xvfb x11-utils x11-xserver-utils xcompmgr xdotool openbox
  # the start-up bench's peer: a player showing the same camera
  mpv
  # the load that scripts/test-under-load.sh runs the tests under
  stress-ng
  # ImageMagick's identify reads the pictures an end-to-end walk saves
  imagemagick
  # the Wi-Fi camera's stream read beside the library in its benchmark and by hand
  curl
  fonts-liberation2 fonts-wqy-microhei
  # video: FFmpeg, SQLite, audio, X11 (XTest: the walks' double clicks), JPEG
  libavformat-dev libavcodec-dev libavutil-dev libswscale-dev libswresample-dev libavdevice-dev
  ffmpeg libsqlite3-dev sqlite3 libasound2-dev libx11-dev libxext-dev libxcb1-dev libxcb-xtest0-dev libturbojpeg0-dev libjpeg62-turbo-dev
  # the cursor the X server shows and the theme's busy cursor, read by an end-to-end walk
  libxfixes-dev libxcursor-dev
  libgif-dev
  # imaging and recognition (zlib: the picture decoder's PNG chunk CRCs)
  # (osd: which way up a page captured from a turned view stands)
  zlib1g-dev libopencv-core-dev libopencv-imgproc-dev
  libtesseract-dev libleptonica-dev tesseract-ocr tesseract-ocr-eng tesseract-ocr-osd libzxing-dev
  # recognition data for every language the settings dialog offers
  tesseract-ocr-chi-sim tesseract-ocr-chi-tra tesseract-ocr-tha tesseract-ocr-deu tesseract-ocr-rus
  tesseract-ocr-ell tesseract-ocr-kor tesseract-ocr-spa tesseract-ocr-por tesseract-ocr-ita tesseract-ocr-swe
  # fonts of the recognition corpus (tools/ocr-corpus)
  fonts-arphic-uming fonts-arphic-ukai fonts-dkg-handwriting
  poppler-utils unzip
  # cameras
  libudev-dev libv4l-dev
  # Wi-Fi password store: QtKeychain loads libsecret at run time; the end-to-end walk runs its
  # own session bus with a keyring daemon
  qtkeychain-qt6-dev libsecret-1-0 gnome-keyring dbus
  # RTSP test server
  python3-gi gir1.2-gst-rtsp-server-1.0 gstreamer1.0-rtsp
  gstreamer1.0-plugins-base gstreamer1.0-plugins-good gstreamer1.0-plugins-ugly gstreamer1.0-plugins-bad
  gstreamer1.0-libav gstreamer1.0-tools
)

# One query for all of them: a query per package costs most of a minute on a busy machine.
installed=" $(dpkg-query -W -f='${Package}:${Status}\n' "${PACKAGES[@]}" 2>/dev/null |
  sed -n 's/^\([^:]*\):install ok installed$/\1/p' | tr '\n' ' ' || true)"
missing=()
for p in "${PACKAGES[@]}"; do
  [[ "$installed" == *" $p "* ]] || missing+=("$p")
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
echo "deps.sh: installing ${missing[*]}" >&2
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >&2
