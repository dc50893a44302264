#!/bin/bash
# Per-frame CPU of a GL program that presents with SDL_GL_SwapWindow (the
# sprite bunnymark, its raw GL ES 2 floor, the peers' rawgl): wall ms, CPU ms
# of the main thread, of llvmpipe's rasterizer threads and of the rest, and
# page faults, over a window of frames after a warm-up. Under
# `valgrind --tool=callgrind` the same window is what callgrind counts
# (zeroed at its start, dumped at its end); run with LP_NUM_THREADS=0 there,
# since waiting rasterizer threads make threaded counts depend on scheduling.
#
#   tools/bench/frame_cpu.sh PROGRAM ARGS...
# Env: FC_WARMUP (frames, 30), FC_SECONDS (6) or FC_FRAMES (frames), FC_XVFB
# (an X server's pid, to add its CPU), FC_EXIT (1: exit after the window).
# Prints "FC frames=... ms=... cpu_total=... main=... llvmpipe=... other=...
# xvfb=... flt=..." on stderr.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
shim=${TMPDIR:-/tmp}/frame_cpu.$(id -u).so
if [ ! -f "$shim" ] || [ "$here/frame_cpu.c" -nt "$shim" ]; then
  cc -O2 -shared -fPIC "$here/frame_cpu.c" -o "$shim" -ldl
fi
export BENCH_WARMUP=${BENCH_WARMUP:-0} BENCH_SECONDS=${BENCH_SECONDS:-100000}
LD_PRELOAD=$shim exec "$@"
