// LD_PRELOAD shim (tools/bench/frame_cpu.sh): counts SDL_GL_SwapWindow calls and measures a window of
// frames: wall ms/frame and CPU ms/frame per thread class (main, llvmpipe
// workers, other, optional Xvfb pid), and zeroes/dumps callgrind stats around
// the measured frames. Env: FC_WARMUP (frames, 30), FC_FRAMES (frames to
// measure, 0 = until FC_SECONDS), FC_SECONDS (6), FC_XVFB (pid), FC_EXIT (1:
// _exit after the window).
#define _GNU_SOURCE
#include <dirent.h>
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>
#include <valgrind/callgrind.h>

typedef struct { double mainT, lp, other, xvfb, flt; } Cpu;

// A /proc stat file's text into buf; false when it cannot be read.
static int readStat(const char* path, char* buf, size_t size)
{
    FILE* f = fopen(path, "r");
    if (!f) return 0;
    size_t n = fread(buf, 1, size - 1, f);
    fclose(f);
    buf[n] = 0;
    return 1;
}

static double ticks(const char* path, char* comm, size_t commSize)
{
    char buf[1024];
    if (!readStat(path, buf, sizeof buf)) return 0;
    char* l = strchr(buf, '(');
    char* r = strrchr(buf, ')');
    if (!l || !r) return 0;
    if (comm) { size_t k = (size_t)(r - l - 1); if (k >= commSize) k = commSize - 1; memcpy(comm, l + 1, k); comm[k] = 0; }
    // fields after ')': state(3) ... utime(14) stime(15)
    char* p = r + 2;
    int field = 3;
    unsigned long ut = 0, st = 0;
    char* tok = strtok(p, " ");
    while (tok) {
        if (field == 14) ut = strtoul(tok, 0, 10);
        if (field == 15) { st = strtoul(tok, 0, 10); break; }
        tok = strtok(0, " ");
        field++;
    }
    return (double)(ut + st) / (double)sysconf(_SC_CLK_TCK);
}

// Minor page faults of the whole process (field 10 of /proc/self/stat).
static double minorFaults(void)
{
    char buf[1024];
    if (!readStat("/proc/self/stat", buf, sizeof buf)) return 0;
    char* r = strrchr(buf, ')');
    unsigned long faults = 0;
    if (r && sscanf(r + 2, "%*c %*d %*d %*d %*d %*d %*u %lu", &faults) != 1) faults = 0;
    return (double)faults;
}

static Cpu snap(void)
{
    Cpu c = {0, 0, 0, 0, 0};
    c.flt = minorFaults();
    char mainComm[64] = "";
    ticks("/proc/self/stat", mainComm, sizeof mainComm);
    pid_t self = getpid();
    DIR* d = opendir("/proc/self/task");
    struct dirent* e;
    while (d && (e = readdir(d))) {
        if (e->d_name[0] == '.') continue;
        char path[300], comm[64];
        snprintf(path, sizeof path, "/proc/self/task/%s/stat", e->d_name);
        double t = ticks(path, comm, sizeof comm);
        if (atoi(e->d_name) == self) c.mainT += t;
        else if (!strncmp(comm, "llvmpipe", 8)) c.lp += t;
        else c.other += t;
    }
    if (d) closedir(d);
    const char* x = getenv("FC_XVFB");
    if (x && *x) {
        char path[256];
        snprintf(path, sizeof path, "/proc/%s/stat", x);
        c.xvfb = ticks(path, 0, 0);
    }
    return c;
}

static double now(void)
{
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec + ts.tv_nsec * 1e-9;
}

static long envl(const char* k, long d) { const char* v = getenv(k); return v && *v ? atol(v) : d; }
static double envd(const char* k, double d) { const char* v = getenv(k); return v && *v ? atof(v) : d; }

static long frames;
static Cpu a;
static double t0;

void SDL_GL_SwapWindow(void* window)
{
    static void (*real)(void*);
    if (!real) real = (void (*)(void*))dlsym(RTLD_NEXT, "SDL_GL_SwapWindow");
    real(window);
    ++frames;
    const long warm = envl("FC_WARMUP", 30);
    if (frames == warm) {
        CALLGRIND_ZERO_STATS;
        a = snap();
        t0 = now();
        return;
    }
    if (frames <= warm) return;
    const long want = envl("FC_FRAMES", 0);
    const long m = frames - warm;
    const double dt = now() - t0;
    if ((want > 0 && m >= want) || (want == 0 && dt >= envd("FC_SECONDS", 6))) {
        CALLGRIND_DUMP_STATS_AT("measured");
        Cpu b = snap();
        const double k = 1000.0 / (double)m;
        fprintf(stderr, "FC frames=%ld ms=%.3f cpu_total=%.3f main=%.3f llvmpipe=%.3f other=%.3f xvfb=%.3f flt=%.0f\n", m,
                dt * k, (b.mainT + b.lp + b.other - a.mainT - a.lp - a.other) * k, (b.mainT - a.mainT) * k,
                (b.lp - a.lp) * k, (b.other - a.other) * k, (b.xvfb - a.xvfb) * k, (b.flt - a.flt) / m);
        if (envl("FC_EXIT", 1)) _exit(0);
    }
}
