#include "allocation_counter.h"

#include <atomic>
#include <cstdlib>

// glibc's allocator under its own names: the definitions below take the place of malloc, calloc
// and realloc for the whole process, the shared libraries included, and hand the work on.
extern "C" void* __libc_malloc(std::size_t size);
extern "C" void* __libc_calloc(std::size_t count, std::size_t size);
extern "C" void* __libc_realloc(void* pointer, std::size_t size);

namespace {

std::atomic<std::size_t> counted{0};

void count_one() { counted.fetch_add(1, std::memory_order_relaxed); }

}  // namespace

extern "C" void* malloc(std::size_t size) noexcept {
  count_one();
  return __libc_malloc(size);
}

extern "C" void* calloc(std::size_t count, std::size_t size) noexcept {
  count_one();
  return __libc_calloc(count, size);
}

extern "C" void* realloc(void* pointer, std::size_t size) noexcept {
  count_one();
  return __libc_realloc(pointer, size);
}

namespace allocation_counter {

std::size_t allocations() { return counted.load(std::memory_order_relaxed); }

bool in_effect() {
  // Called through a volatile pointer, so that the compiler cannot leave the allocation out.
  void* (*volatile allocate)(std::size_t) = std::malloc;
  const std::size_t before = allocations();
  std::free(allocate(1));
  return allocations() > before;
}

}  // namespace allocation_counter
