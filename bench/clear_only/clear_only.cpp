// The rival of a windowed game frame: an SDL2 + OpenGL ES 3.0 program that only clears and
// presents. The same window as the game's (540 x 960, GL ES 3.0, 24-bit depth, double
// buffered) and the same frame loop shape (poll the events, draw, swap) with vsync off; after
// the warm-up frames it times the measured ones and prints one JSON line:
//   {"frames": N, "main_us_per_frame": ..., "process_us_per_frame": ..., "wall_us_per_frame": ...}
// main: this program's main thread's CPU time; process: every thread's (Mesa's software
// rasteriser threads too). Run it on the display the game is measured on:
//   zelk_clear_only [--frames N] [--warmup N] [--fps N]
// Defaults 600 and 150, as WindowGameFrame, and as fast as it can; with --fps each frame starts
// on a steady schedule of N a second, the wait one timed sleep (as the game's frame pacer
// waits), so its CPU per frame compares with the game's paced frame.

#include <GLES3/gl3.h>
#include <SDL.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace {

double cpuSeconds(clockid_t clock) {
    timespec t{};
    clock_gettime(clock, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

bool readCount(int argc, char** argv, int& i, const char* name, long& value) {
    if (std::strcmp(argv[i], name) != 0 || i + 1 >= argc) {
        return false;
    }
    char* end = nullptr;
    value = std::strtol(argv[++i], &end, 10);
    return end && *end == '\0' && value > 0;
}

} // namespace

int main(int argc, char** argv) {
    long frames = 600, warmup = 150, fps = 0;
    for (int i = 1; i < argc; ++i) {
        if (!readCount(argc, argv, i, "--frames", frames) &&
            !readCount(argc, argv, i, "--warmup", warmup) &&
            !readCount(argc, argv, i, "--fps", fps)) {
            std::fprintf(stderr, "usage: %s [--frames N] [--warmup N] [--fps N] (N > 0)\n",
                         argv[0]);
            return 2;
        }
    }
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "zelk_clear_only: no display (%s)\n", SDL_GetError());
        return 1;
    }
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_Window* window = SDL_CreateWindow(
        "clear only", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 540, 960,
        SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_SHOWN);
    SDL_GLContext context = window ? SDL_GL_CreateContext(window) : nullptr;
    if (!context) {
        std::fprintf(stderr, "zelk_clear_only: no GL ES 3.0 window (%s)\n", SDL_GetError());
        return 1;
    }
    SDL_GL_MakeCurrent(window, context);
    SDL_GL_SetSwapInterval(0);

    bool quit = false;
    timespec due{};
    clock_gettime(CLOCK_MONOTONIC, &due);
    const auto waitForTurn = [&] {
        if (fps <= 0) {
            return;
        }
        due.tv_nsec += 1000000000L / fps;
        if (due.tv_nsec >= 1000000000L) {
            due.tv_nsec -= 1000000000L;
            ++due.tv_sec;
        }
        while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &due, nullptr) != 0) {
        }
    };
    const auto frame = [&] {
        SDL_Event event;
        while (SDL_PollEvent(&event)) {
            quit = quit || event.type == SDL_QUIT;
        }
        int width = 0, height = 0;
        SDL_GL_GetDrawableSize(window, &width, &height);
        glViewport(0, 0, width, height);
        glClearColor(0.1f, 0.1f, 0.15f, 1);
        glDepthMask(GL_TRUE);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        SDL_GL_SwapWindow(window);
        waitForTurn();
    };
    for (long i = 0; i < warmup && !quit; ++i) {
        frame();
    }
    const double main0 = cpuSeconds(CLOCK_THREAD_CPUTIME_ID);
    const double process0 = cpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
    const double wall0 = cpuSeconds(CLOCK_MONOTONIC);
    long done = 0;
    for (; done < frames && !quit; ++done) {
        frame();
    }
    const double main1 = cpuSeconds(CLOCK_THREAD_CPUTIME_ID);
    const double process1 = cpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
    const double wall1 = cpuSeconds(CLOCK_MONOTONIC);
    SDL_GL_DeleteContext(context);
    SDL_DestroyWindow(window);
    SDL_Quit();
    if (done == 0) {
        std::fprintf(stderr, "zelk_clear_only: the window was closed before the measured frames\n");
        return 1;
    }
    const double n = static_cast<double>(done);
    std::printf("{\"frames\": %ld, \"main_us_per_frame\": %.1f, \"process_us_per_frame\": %.1f, "
                "\"wall_us_per_frame\": %.1f}\n",
                done, (main1 - main0) / n * 1e6, (process1 - process0) / n * 1e6,
                (wall1 - wall0) / n * 1e6);
    return 0;
}
