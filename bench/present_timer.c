// LD_PRELOAD shim beside the present counter: for every frame put on screen (SDL_GL_SwapWindow,
// SDL_UpdateWindowSurface or SDL_UpdateWindowSurfaceRects) it logs to $PRESENT_TIMES one line:
// the call's start and end (monotonic seconds), the presenting thread's and the whole process's
// processor time, and the X server's ($XVFB_PID, from /proc) in seconds. bench/live_frame_rate.sh
// turns these into the share of a frame spent presenting and where the processor time went.
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

static FILE* out;

static double Seconds(clockid_t clock) {
    struct timespec ts;
    clock_gettime(clock, &ts);
    return (double)ts.tv_sec + (double)ts.tv_nsec * 1e-9;
}

// utime + stime of the X server, fields 14 and 15 of /proc/PID/stat, in seconds.
static double ServerSeconds(void) {
    const char* pid = getenv("XVFB_PID");
    if (!pid)
        return 0;
    char path[64];
    snprintf(path, sizeof path, "/proc/%s/stat", pid);
    FILE* stat = fopen(path, "r");
    if (!stat)
        return 0;
    unsigned long user = 0, system = 0;
    // Skips pid, (comm), state and ten more fields; comm of Xvfb has no spaces.
    int read = fscanf(stat, "%*d %*s %*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %lu %lu", &user,
                      &system);
    fclose(stat);
    return read == 2 ? (double)(user + system) / (double)sysconf(_SC_CLK_TCK) : 0;
}

static void Log(double start) {
    if (!out) {
        const char* path = getenv("PRESENT_TIMES");
        out = fopen(path ? path : "/tmp/present_times.log", "w");
    }
    if (out) {
        fprintf(out, "%.6f %.6f %.6f %.6f %.3f\n", start, Seconds(CLOCK_MONOTONIC),
                Seconds(CLOCK_THREAD_CPUTIME_ID), Seconds(CLOCK_PROCESS_CPUTIME_ID),
                ServerSeconds());
        fflush(out);
    }
}

void SDL_GL_SwapWindow(void* window) {
    static void (*real)(void*);
    if (!real)
        real = (void (*)(void*))dlsym(RTLD_NEXT, "SDL_GL_SwapWindow");
    double start = Seconds(CLOCK_MONOTONIC);
    real(window);
    Log(start);
}

int SDL_UpdateWindowSurface(void* window) {
    static int (*real)(void*);
    if (!real)
        real = (int (*)(void*))dlsym(RTLD_NEXT, "SDL_UpdateWindowSurface");
    double start = Seconds(CLOCK_MONOTONIC);
    int result = real(window);
    Log(start);
    return result;
}

int SDL_UpdateWindowSurfaceRects(void* window, const void* rects, int count) {
    static int (*real)(void*, const void*, int);
    if (!real)
        real = (int (*)(void*, const void*, int))dlsym(RTLD_NEXT, "SDL_UpdateWindowSurfaceRects");
    double start = Seconds(CLOCK_MONOTONIC);
    int result = real(window, rects, count);
    Log(start);
    return result;
}
