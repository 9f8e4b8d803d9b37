#!/usr/bin/env bash
# Runs every bench once, each pinned to cores 2-7 and bounded by its deadline, and prints the load
# average before each. Build them first (the main tree builds them; -DLUMARO_BENCH=OFF leaves them out):
#   cmake -S . -B build && cmake --build build
#   bench/run-all.sh [--smoke] [BUILD_DIR] [NAME...]
#   bench/run-all.sh --list             the benches' names
# NAME picks benches by name (default: all). --smoke runs each with its shortest setting and a
# deadline of two minutes, only to show that it builds, runs and ends (the bench-smoke tests run it
# so, one bench each; its figures mean nothing). Benches that need something this machine may lack
# (a picture corpus, a peer program) say so and are skipped (exit status 77 of their own). Exit
# status: the number of benches that failed; 77 when the only bench asked for was skipped.
set -uo pipefail
smoke=0
list=0
case "${1:-}" in
  --smoke) smoke=1; shift ;;
  --list) list=1; shift ;;
esac
root="$(cd "$(dirname "$0")/.." && pwd)"
if [ "$list" = 1 ]; then
  build="$root/build"
else
  build="$(cd "${1:-$root/build}" && pwd)"
  [ $# -gt 0 ] && shift
fi
bin="$build/bin"
# Cores 2-7 where there are eight (0 and 1 stay for the rest of the machine), else all of them.
pin=()
[ "$(nproc)" -ge 8 ] && pin=(taskset -c 2-7)

# name | deadline in seconds | command | its shortest setting, for the smoke run (run from the build folder)
benches=(
  "vistrel_live|1800|$bin/vistrel_live_bench --rounds 5|$bin/vistrel_live_bench --rounds 1 --seconds 6 --sizes 480x270"
  "vistrel_present|600|$bin/vistrel_present_bench|$bin/vistrel_present_bench --rounds 1 --pictures 5"
  "vistrel_export|600|$bin/bench_vistrel_export|$bin/bench_vistrel_export --benchmark_min_time=0.01"
  "vistrel_seek|1500|$bin/bench_vistrel_seek|env VISTREL_SEEK_BENCH_NODES=2 $bin/bench_vistrel_seek"
  "videosdk|900|$bin/record_writer_bench|$bin/record_writer_bench --seconds 1 --flat-mib 8"
  "record_cpu|1200|$bin/record_cpu|$bin/record_cpu --seconds 1 --rounds 1"
  "record_load|1800|$bin/record_load|$bin/record_load --seconds 1 --rounds 1 --angles 90 --loads quiet"
  "power_cut|600|$root/bench/power_cut/power_cut.sh $build 5 45|$root/bench/power_cut/power_cut.sh $build 1"
  "ocr|1800|$bin/ovr_ocr_bench|$bin/ovr_ocr_bench $build/bench-smoke-ocr 1"
  "ocr_press|1800|$bin/ovr_ocr_bench --press $build/bench-ocr-pages 5|$bin/ovr_ocr_bench --press $build/bench-smoke-ocr-pages 1"
  "ocr_window|1800|$bin/ocr_window_bench --rounds 5 --presses 2|$bin/ocr_window_bench --rounds 1 --presses 1"
  "kavix_stream|600|$bin/kavix_stream_bench|$bin/kavix_stream_bench --seconds 1"
  "barcode|600|$bin/ovr_barcode_bench|$bin/ovr_barcode_bench --benchmark_min_time=0.01"
  "ov_capture_convert|900|$bin/ov_capture_convert --benchmark_filter=-V4l2Path|$bin/ov_capture_convert --benchmark_filter=-V4l2Path --benchmark_min_time=0.001"
  "ov_capture_v4l2|600|env FAKE_V4L2_LIB=$bin/libfake_v4l2.so FAKE_V4L2_DIR=$build/bench-fake-v4l2 $root/tools/fake-v4l2/run-with-fake-camera $bin/ov_capture_convert --benchmark_filter=V4l2Path|env FAKE_V4L2_LIB=$bin/libfake_v4l2.so FAKE_V4L2_DIR=$build/bench-smoke-fake-v4l2 $root/tools/fake-v4l2/run-with-fake-camera $bin/ov_capture_convert --benchmark_filter=V4l2Path"
  "ov_live_path|600|$bin/ov_live_path|$bin/ov_live_path --benchmark_min_time=0.001"
  "frame_pipeline|900|$bin/frame_pipeline|$bin/frame_pipeline --benchmark_min_time=0.001"
  "startup|900|$bin/startup_bench --rounds 5 $bin/Lumaro $bin/Lumaro|$bin/startup_bench --rounds 1 $bin/Lumaro $bin/Lumaro"
  "startup_mpv|900|$bin/startup_bench --rounds 5 --mpv $bin/Lumaro|$bin/startup_bench --rounds 1 --mpv $bin/Lumaro"
  "startup_mpv_1080|900|$bin/startup_bench --rounds 5 --video-size 2 --mpv $bin/Lumaro|$bin/startup_bench --rounds 1 --video-size 2 --mpv $bin/Lumaro"
  "frame_router|600|$bin/frame_router|$bin/frame_router --benchmark_min_time=0.01"
  "comparison_routing|600|$bin/comparison_routing|$bin/comparison_routing --benchmark_min_time=0.01"
  "comparison_paint|900|$bin/comparison_paint|$bin/comparison_paint --rounds 1 --frames 2"
  "live_view|900|$bin/bench_live_view|env LIVE_VIEW_SECONDS=1 $bin/bench_live_view --benchmark_min_time=0.01"
  "live_view_mpv|900|$root/bench/live_view/live_view_vs_mpv.sh $build 5 10|$root/bench/live_view/live_view_vs_mpv.sh $build 1 1"
  "live_view_mpv_upright|900|$root/bench/live_view/live_view_vs_mpv.sh $build 5 10 0|$root/bench/live_view/live_view_vs_mpv.sh $build 1 1 0"
  "wifi_mpv|900|$root/bench/live_view/wifi_vs_mpv.sh $build 5 10|env WARMUP_SECONDS=3 $root/bench/live_view/wifi_vs_mpv.sh $build 1 1"
  "annotation_layer|600|$bin/bench_annotation_layer|$bin/bench_annotation_layer --benchmark_min_time=0.01"
  "controls_paint|600|$bin/bench_controls_paint|$bin/bench_controls_paint --benchmark_min_time=0.01"
  "viewer|600|$bin/bench_viewer|$bin/bench_viewer --benchmark_min_time=0.01"
  "zelcor|900|$bin/zelcor_bench|$bin/zelcor_bench --count 2"
  "directory_page|900|$bin/bench_directory_page|$bin/bench_directory_page --benchmark_min_time=0.01"
  "hostile_pictures|600|$bin/hostile_pictures|$bin/hostile_pictures --smoke"
)
if [ "$smoke" = 1 ] || [ "$list" = 1 ]; then
  : # the camera pages are not part of the smoke run
elif [ -n "${OCR_CORPUS:-}" ]; then
  benches+=("ocr_camera|3600|$bin/ovr_ocr_bench --camera $OCR_CORPUS 5|")
else
  echo "ocr_camera: skipped (OCR_CORPUS=FOLDER of pages made by ocr-corpus --bench FOLDER)"
fi
if [ "$list" = 1 ]; then
  for entry in "${benches[@]}"; do echo "${entry%%|*}"; done
  exit 0
fi

if [ "$smoke" = 1 ]; then
  export LUMARO_BENCH_SMOKE=1
  export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}"
fi
failed=0
skipped=0
ran=0
for entry in "${benches[@]}"; do
  IFS='|' read -r name deadline command smoke_command <<<"$entry"
  if [ $# -gt 0 ] && [[ " $* " != *" $name "* ]]; then
    continue
  fi
  if [ "$smoke" = 1 ]; then
    command="$smoke_command"
    deadline=120
  fi
  ran=$((ran + 1))
  # The program: the first word that is neither env nor a variable it sets.
  for program in $command; do
    [ "$program" = env ] || [[ "$program" == *=* ]] || break
  done
  if [ ! -x "$program" ]; then
    echo "== $name: $program not built (the tree was configured with -DLUMARO_BENCH=OFF?)"
    failed=$((failed + 1))
    continue
  fi
  echo "== $name (deadline ${deadline} s), load average $(cut -d' ' -f1-3 /proc/loadavg)"
  started=$SECONDS
  # shellcheck disable=SC2086 # the command is a word list
  (cd "$build" && ${pin[@]+"${pin[@]}"} timeout --kill-after=30 "$deadline" $command)
  status=$?
  echo "== $name took $((SECONDS - started)) s"
  if [ $status -eq 77 ]; then
    echo "== $name: skipped"
    skipped=$((skipped + 1))
  elif [ $status -ne 0 ]; then
    echo "== $name: exit status $status$([ $status -eq 124 ] && echo ' (deadline passed)')"
    failed=$((failed + 1))
  fi
done
echo "== done, load average $(cut -d' ' -f1-3 /proc/loadavg); $failed failed, $skipped skipped"
[ "$failed" = 0 ] && [ "$ran" = 1 ] && [ "$skipped" = 1 ] && exit 77
exit "$failed"
