#include "CountingAllocator.h"

#include <cstdlib>
#include <execinfo.h>
#include <new>
#include <unistd.h>

// glibc's own allocator under its internal names: the replacements below count and hand on.
extern "C" {
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* pointer, size_t size);
void* __libc_memalign(size_t alignment, size_t size);
void __libc_free(void* pointer);
}

namespace {
thread_local bool counting = false;
thread_local bool tracing = false; // inside a trace: its own allocations are not counted
thread_local uint64_t allocations = 0;
bool traceWanted = false;

// With UPDRAFT_ALLOCATION_TRACE set, each counted allocation prints its call stack to stderr
// (resolve the addresses with addr2line), to find what a frame allocates.
void counted() {
    if (!counting || tracing) return;
    ++allocations;
    if (!traceWanted) return;
    tracing = true;
    void* frames[24];
    int depth = backtrace(frames, 24);
    static const char heading[] = "-- counted allocation:\n";
    if (write(2, heading, sizeof heading - 1) < 0) return;
    backtrace_symbols_fd(frames + 1, depth - 1, 2);
    tracing = false;
}

void* allocate(std::size_t size) {
    counted();
    return __libc_malloc(size ? size : 1);
}
} // namespace

namespace updraft::test {

void CountingAllocator::start() {
    traceWanted = std::getenv("UPDRAFT_ALLOCATION_TRACE") != nullptr;
    if (traceWanted) {
        void* warm[1]; // the first backtrace loads the unwinder, which allocates
        backtrace(warm, 1);
    }
    allocations = 0;
    counting = true;
}

uint64_t CountingAllocator::stop() {
    counting = false;
    return allocations;
}

uint64_t CountingAllocator::count() { return allocations; }

} // namespace updraft::test

// The C allocations of every library in the process: the executable's definitions are found
// before the C library's.
extern "C" {
void* malloc(size_t size) {
    counted();
    return __libc_malloc(size);
}
void* calloc(size_t count, size_t size) {
    counted();
    return __libc_calloc(count, size);
}
void* realloc(void* pointer, size_t size) {
    counted();
    return __libc_realloc(pointer, size);
}
void* aligned_alloc(size_t alignment, size_t size) {
    counted();
    return __libc_memalign(alignment, size);
}
int posix_memalign(void** pointer, size_t alignment, size_t size) {
    if (alignment % sizeof(void*) != 0 || (alignment & (alignment - 1)) != 0) return 22; // EINVAL
    counted();
    *pointer = __libc_memalign(alignment, size);
    return *pointer ? 0 : 12; // ENOMEM
}
void free(void* pointer) { __libc_free(pointer); }
}

// GCC cannot see that these replacements pair the C library's malloc with free.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(std::size_t size) {
    if (void* p = allocate(size)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return allocate(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return allocate(size); }
void operator delete(void* p) noexcept { __libc_free(p); }
void operator delete(void* p, std::size_t) noexcept { __libc_free(p); }
void operator delete[](void* p) noexcept { __libc_free(p); }
void operator delete[](void* p, std::size_t) noexcept { __libc_free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { __libc_free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { __libc_free(p); }
