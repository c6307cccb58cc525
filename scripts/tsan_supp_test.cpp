// Runs under ThreadSanitizer with tests/tsan.supp (CTest's tsan_supp_*, in the
// ThreadSanitizer build only): two mutexes taken in one order on the main
// thread and in the other on a second thread, to keep the file's words true.
//   ours             two std::mutex, the second thread a std::thread, as the
//                    game starts its own: the cycle must be reported;
//   ours-sdl-thread  the same on a thread that SDL_CreateThread made, as SDL's
//                    audio thread runs our sound callbacks: not reported (the
//                    library's line matches the thread's creation stack);
//   sdl              two of SDL's own mutexes (SDL_LockMutex, as FAudio takes
//                    its locks): the libraries' own cycle, not reported.
#include <SDL2/SDL.h>

#include <cstdio>
#include <cstring>
#include <mutex>
#include <thread>

namespace {

std::mutex ours_a, ours_b;
SDL_mutex* sdl_a;
SDL_mutex* sdl_b;
bool sdl_mutexes;

void take_in_order(bool a_first)
{
    if (sdl_mutexes) {
        SDL_mutex* first = a_first ? sdl_a : sdl_b;
        SDL_mutex* second = a_first ? sdl_b : sdl_a;
        SDL_LockMutex(first);
        SDL_LockMutex(second);
        SDL_UnlockMutex(second);
        SDL_UnlockMutex(first);
        return;
    }
    std::mutex& first = a_first ? ours_a : ours_b;
    std::mutex& second = a_first ? ours_b : ours_a;
    std::lock_guard<std::mutex> one(first);
    std::lock_guard<std::mutex> two(second);
}

int SDLCALL the_other_order(void*)
{
    take_in_order(false);
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    const char* mode = argc == 2 ? argv[1] : "";
    const bool std_thread = std::strcmp(mode, "ours") == 0;
    sdl_mutexes = std::strcmp(mode, "sdl") == 0;
    if (!std_thread && !sdl_mutexes && std::strcmp(mode, "ours-sdl-thread") != 0) {
        std::fprintf(stderr, "usage: tsan_supp_test ours|ours-sdl-thread|sdl\n");
        return 2;
    }
    sdl_a = SDL_CreateMutex();
    sdl_b = SDL_CreateMutex();
    take_in_order(true);
    if (std_thread) {
        std::thread thread(the_other_order, nullptr);
        thread.join();
    } else {
        SDL_Thread* thread = SDL_CreateThread(the_other_order, "other order", nullptr);
        if (!thread) {
            std::fprintf(stderr, "tsan_supp_test: no thread: %s\n", SDL_GetError());
            return 2;
        }
        SDL_WaitThread(thread, nullptr);
    }
    SDL_DestroyMutex(sdl_b);
    SDL_DestroyMutex(sdl_a);
    std::printf("tsan_supp_test: both orders taken\n");
    return 0;
}
