// The bare program the programs' benchmarks measure against: SDL2 and an
// OpenGL context (no profile asked, as the engine's) on a 640 x 480 window,
// and a loop that clears and swaps with VSync off. It prints "Bare program:
// first frame" once its first frame is swapped, then runs for the seconds
// given as its argument, or until it is closed or sent SIGTERM when there is
// none, and ends with a line of its loop's figures (frames, wall seconds, the
// process's and the main thread's CPU seconds), which the benchmarks read.

#include <SDL.h>
#include <SDL_opengl.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace
{
double CpuSeconds(clockid_t clock)
{
    timespec now;
    clock_gettime(clock, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}
} // namespace

int main(int argc, char** argv)
{
    const double seconds = argc > 1 ? std::atof(argv[1]) : -1.0;
    if (SDL_Init(SDL_INIT_VIDEO) != 0)
    {
        std::fprintf(stderr, "Bare program: SDL did not start: %s\n", SDL_GetError());
        return 1;
    }
    SDL_Window* window = SDL_CreateWindow("Bare program", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 640, 480,
                                          SDL_WINDOW_OPENGL);
    SDL_GLContext context = window ? SDL_GL_CreateContext(window) : nullptr;
    if (!context)
    {
        std::fprintf(stderr, "Bare program: no OpenGL window: %s\n", SDL_GetError());
        SDL_Quit();
        return 1;
    }
    SDL_GL_SetSwapInterval(0);
    const Uint64 frequency = SDL_GetPerformanceFrequency();
    const Uint64 start = SDL_GetPerformanceCounter();
    const double processStart = CpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
    const double threadStart = CpuSeconds(CLOCK_THREAD_CPUTIME_ID);
    bool running = true;
    long frame = 0;
    for (; running; ++frame)
    {
        SDL_Event event;
        while (SDL_PollEvent(&event))
            running = running && event.type != SDL_QUIT;
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        SDL_GL_SwapWindow(window);
        if (frame == 0)
        {
            std::printf("Bare program: first frame\n");
            std::fflush(stdout);
        }
        if (seconds >= 0.0 && double(SDL_GetPerformanceCounter() - start) >= seconds * double(frequency))
            running = false;
    }
    // Mesa's software rasteriser may still hold the last frame.
    glFinish();
    std::printf("Bare program: %ld frames in %.6f s, process CPU %.6f s, main thread CPU %.6f s\n", frame,
                double(SDL_GetPerformanceCounter() - start) / double(frequency),
                CpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - processStart, CpuSeconds(CLOCK_THREAD_CPUTIME_ID) - threadStart);
    std::fflush(stdout);
    SDL_GL_DeleteContext(context);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
