// Preloaded into the real demo by bench/desktop_cost: counts the frames SDL presents, in a
// file the script reads while the demo runs. One increment of a mapped counter a frame,
// so the count costs the demo nothing it would notice.

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>

namespace {

std::atomic<std::uint64_t>* MappedCounter()
{
    static std::atomic<std::uint64_t>* counter = [] () -> std::atomic<std::uint64_t>* {
        const char* path = std::getenv("RAYCAST_PRESENT_COUNTER");
        if (path == nullptr) {
            return nullptr;
        }
        const int file = open(path, O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (file < 0 || ftruncate(file, sizeof(std::uint64_t)) != 0) {
            return nullptr;
        }
        void* mapped = mmap(nullptr, sizeof(std::uint64_t), PROT_READ | PROT_WRITE, MAP_SHARED, file, 0);
        close(file);
        return mapped == MAP_FAILED ? nullptr : static_cast<std::atomic<std::uint64_t>*>(mapped);
    }();
    return counter;
}

}  // namespace

extern "C" void SDL_RenderPresent(void* renderer)
{
    using Present = void (*)(void*);
    static const auto next = reinterpret_cast<Present>(dlsym(RTLD_NEXT, "SDL_RenderPresent"));
    if (std::atomic<std::uint64_t>* counter = MappedCounter()) {
        counter->fetch_add(1, std::memory_order_relaxed);
    }
    next(renderer);
}
