#!/usr/bin/env bash
# Runs every bench once, each pinned to cores 2-7 and bounded by its deadline, and prints the load
# average before each. Build them first (a tree configured with -DLUMARO_BENCH=ON):
#   cmake -S . -B build -DLUMARO_BENCH=ON && cmake --build build
#   bench/run-all.sh [BUILD_DIR] [NAME...]
# NAME picks benches by name (default: all). Benches that need something this machine may lack
# (a picture corpus) say so and are skipped. Exit status: the number of benches that failed.
set -uo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "${1:-$root/build}" && pwd)"
[ $# -gt 0 ] && shift
bin="$build/bin"
pin=(taskset -c 2-7)
# OpenMP's idle threads spin: on a shared machine both sides of the OCR benches would measure the load.
export OMP_THREAD_LIMIT="${OMP_THREAD_LIMIT:-1}"

# name | deadline in seconds | command (run from the build folder)
benches=(
  "vistrel_live|1800|$bin/vistrel_live_bench --rounds 5"
  "vistrel_present|600|$bin/vistrel_present_bench"
  "vistrel_export|600|$bin/bench_vistrel_export"
  "vistrel_seek|1500|$bin/bench_vistrel_seek"
  "videosdk|900|$bin/record_writer_bench"
  "record_cpu|1200|$bin/record_cpu"
  "power_cut|600|$root/bench/power_cut/power_cut.sh $build 5 45"
  "ocr|1800|$bin/ovr_ocr_bench"
  "kavix_stream|600|$bin/kavix_stream_bench"
  "barcode|600|$bin/ovr_barcode_bench"
  "ov_capture_convert|900|$bin/ov_capture_convert --benchmark_filter=-V4l2Path"
  "ov_capture_v4l2|600|env FAKE_V4L2_LIB=$bin/libfake_v4l2.so FAKE_V4L2_DIR=$build/bench-fake-v4l2 $root/tools/fake-v4l2/run-with-fake-camera $bin/ov_capture_convert --benchmark_filter=V4l2Path"
  "ov_live_path|600|$bin/ov_live_path"
  "frame_pipeline|900|$bin/frame_pipeline"
  "startup|900|$bin/startup_bench --rounds 5 $bin/Lumaro $bin/Lumaro"
  "frame_router|600|$bin/frame_router"
  "comparison_routing|600|$bin/comparison_routing"
  "comparison_paint|900|$bin/comparison_paint"
  "live_view|900|$bin/bench_live_view"
  "live_view_mpv|900|$root/bench/live_view/live_view_vs_mpv.sh $build 5 10"
  "annotation_layer|600|$bin/bench_annotation_layer"
  "controls_paint|600|$bin/bench_controls_paint"
  "viewer|600|$bin/bench_viewer"
  "zelcor|900|$bin/zelcor_bench"
  "directory_page|900|$bin/bench_directory_page"
)
if [ -n "${OCR_CORPUS:-}" ]; then
  benches+=("ocr_camera|3600|$bin/ovr_ocr_bench --camera $OCR_CORPUS 5")
else
  echo "ocr_camera: skipped (OCR_CORPUS=FOLDER of pages made by ocr-corpus --bench FOLDER)"
fi

failed=0
for entry in "${benches[@]}"; do
  IFS='|' read -r name deadline command <<<"$entry"
  if [ $# -gt 0 ] && [[ " $* " != *" $name "* ]]; then
    continue
  fi
  program="${command%% *}"
  [ "$program" = env ] && program="$bin/ov_capture_convert"
  if [ ! -x "$program" ]; then
    echo "== $name: $program not built (configure with -DLUMARO_BENCH=ON)"
    failed=$((failed + 1))
    continue
  fi
  echo "== $name (deadline ${deadline} s), load average $(cut -d' ' -f1-3 /proc/loadavg)"
  started=$SECONDS
  # shellcheck disable=SC2086 # the command is a word list
  (cd "$build" && "${pin[@]}" timeout --kill-after=30 "$deadline" $command)
  status=$?
  echo "== $name took $((SECONDS - started)) s"
  if [ $status -ne 0 ]; then
    echo "== $name: exit status $status$([ $status -eq 124 ] && echo ' (deadline passed)')"
    failed=$((failed + 1))
  fi
done
echo "== done, load average $(cut -d' ' -f1-3 /proc/loadavg); $failed failed"
exit "$failed"
