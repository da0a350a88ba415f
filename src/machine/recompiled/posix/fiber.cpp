// Fibers over Boost.Context's raw contexts. Each switch hands the suspended fiber to the one
// that resumes, which stores the context it will come back through: symmetric switching.
#include "machine/recompiled/fiber.h"

#include <boost/context/detail/fcontext.hpp>

#include <cassert>
#include <cstdint>
#include <new>

#include <sys/mman.h>
#include <unistd.h>

namespace ctx = boost::context::detail;

struct fiber {
  ctx::fcontext_t context = nullptr;  // where to resume this fiber
  void* stack = nullptr;              // mapping base (guard page first), null for the host
  size_t stack_size = 0;
  void (*body)(void*) = nullptr;
  void* arg = nullptr;
};

namespace {

// The thread that runs the machine, as a fiber: the one the CPU fibers switch back to.
fiber g_host;
fiber* g_current = &g_host;

// Stores the context of the fiber that just switched away, then returns to the caller.
void arrived(ctx::transfer_t t) { static_cast<fiber*>(t.data)->context = t.fctx; }

void entry(ctx::transfer_t t) {
  arrived(t);
  fiber* self = g_current;
  self->body(self->arg);
  assert(false && "fiber body returned");
  for (;;) fiber_switch(&g_host);
}

}  // namespace

fiber* host_fiber() { return &g_host; }

fiber* fiber_current() { return g_current; }

size_t fiber_stack_in_use() {
  const fiber* f = g_current;
  if (!f->stack) return 0;
  const char* top = static_cast<const char*>(f->stack) + f->stack_size;
  return static_cast<size_t>(top - static_cast<const char*>(__builtin_frame_address(0)));
}

fiber* fiber_create(size_t reserve, void (*body)(void*), void* arg) {
  const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  if (reserve > SIZE_MAX - 2 * page) return nullptr;  // no address space is that large
  reserve = (reserve + page - 1) / page * page + page;
  void* base = mmap(nullptr, reserve, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (base == MAP_FAILED) return nullptr;
  // Guard page: an overflow faults instead of corrupting whatever lies below.
  if (mprotect(base, page, PROT_NONE) != 0) {
    munmap(base, reserve);
    return nullptr;
  }
  fiber* f = new (std::nothrow) fiber;
  if (!f) {
    munmap(base, reserve);
    return nullptr;
  }
  f->stack = base;
  f->stack_size = reserve;
  f->body = body;
  f->arg = arg;
  f->context = ctx::make_fcontext(static_cast<char*>(base) + reserve, reserve - page, entry);
  return f;
}

void fiber_delete(fiber* f) {
  if (!f || f == &g_host) return;
  assert(f != g_current);
  munmap(f->stack, f->stack_size);
  delete f;
}

void fiber_switch(fiber* f) {
  fiber* self = g_current;
  if (f == self) return;
  g_current = f;
  const ctx::transfer_t t = ctx::jump_fcontext(f->context, self);
  arrived(t);
  g_current = self;
}
