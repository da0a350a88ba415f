// Fibers over the system's own fibers. The thread becomes a fiber the first time one is needed;
// SwitchToFiber is symmetric already, and DeleteFiber frees a suspended fiber's stack without
// unwinding it, as the header promises.
#include "machine/recompiled/fiber.h"

#include <windows.h>

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <new>

struct fiber {
  void* handle = nullptr;  // the system's fiber; for the host, filled in on first use
  void (*body)(void*) = nullptr;
  void* arg = nullptr;
};

namespace {

// The thread that runs the machine, as a fiber: the one the CPU fibers switch back to.
fiber g_host;
fiber* g_current = &g_host;

// A word of the thread information block (x64: through gs), which follows the running fiber. Read
// directly: GCC 12 takes the headers' gs-relative reads for out-of-bounds accesses.
void* tib_word(unsigned offset) {
  void* value;
  asm volatile("movq %%gs:(%1), %0" : "=r"(value) : "r"(static_cast<uintptr_t>(offset)));
  return value;
}
constexpr unsigned tib_stack_base = offsetof(NT_TIB, StackBase);
constexpr unsigned tib_fiber_data = offsetof(NT_TIB, FiberData);

// The host's handle, converting the thread on first use (or adopting it when some other code
// has converted it already).
void* host_handle() {
  if (!g_host.handle) {
    g_host.handle = IsThreadAFiber() ? tib_word(tib_fiber_data) : ConvertThreadToFiber(nullptr);
    if (!g_host.handle) std::fprintf(stderr, "fiber: cannot make the thread a fiber (error %lu)\n", GetLastError());
  }
  return g_host.handle;
}

void WINAPI entry(void* param) {
  fiber* self = static_cast<fiber*>(param);
  self->body(self->arg);
  assert(false && "fiber body returned");
  for (;;) fiber_switch(&g_host);
}

}  // namespace

fiber* host_fiber() { return &g_host; }

fiber* fiber_current() { return g_current; }

size_t fiber_stack_in_use() {
  if (g_current == &g_host) return 0;
  const char* top = static_cast<const char*>(tib_word(tib_stack_base));  // this fiber's stack top
  return static_cast<size_t>(top - static_cast<const char*>(__builtin_frame_address(0)));
}

fiber* fiber_create(size_t reserve, void (*body)(void*), void* arg) {
  // The system rounds the reservation up to its allocation granularity: keep clear of the top.
  if (reserve > SIZE_MAX / 2) return nullptr;
  if (!host_handle()) return nullptr;
  fiber* f = new (std::nothrow) fiber;
  if (!f) return nullptr;
  f->body = body;
  f->arg = arg;
  // Commit one page now; the rest of the reservation is committed as the stack grows into it,
  // below a guard page the system keeps.
  f->handle = CreateFiberEx(4096, reserve, FIBER_FLAG_FLOAT_SWITCH, entry, f);
  if (!f->handle) {
    std::fprintf(stderr, "fiber: cannot reserve a stack of %zu bytes (error %lu)\n", reserve, GetLastError());
    delete f;
    return nullptr;
  }
  return f;
}

void fiber_delete(fiber* f) {
  if (!f || f == &g_host) return;
  assert(f != g_current);
  DeleteFiber(f->handle);
  delete f;
}

void fiber_switch(fiber* f) {
  fiber* self = g_current;
  if (f == self) return;
  if (!host_handle()) return;
  g_current = f;
  SwitchToFiber(f->handle);
  g_current = self;
}
