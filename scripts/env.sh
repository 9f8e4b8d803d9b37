# Shared set-up of run.sh and test.sh: packages, ccache and the build.
# Sourced, not run.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
JOBS="${JOBS:-$(nproc)}"

bash "$ROOT/scripts/deps.sh"

# Precompiled headers are cached only with this sloppiness.
export CCACHE_SLOPPINESS="pch_defines,time_macros,include_file_mtime,include_file_ctime"
export CCACHE_MAXSIZE="${CCACHE_MAXSIZE:-5G}"

# build_tree DIR [cmake args...]: configure when needed, then build everything by default.
configure_tree() {
  local dir="$1"; shift
  if [ ! -f "$dir/build.ninja" ]; then
    cmake -S "$ROOT" -B "$dir" -G Ninja "$@"
  else
    cmake "$dir" "$@" > /dev/null
  fi
}

# Cache hits across checkouts in different folders (worktrees, CI's fresh clone).
export CCACHE_BASEDIR="$ROOT"
export CCACHE_NOHASHDIR=1
