// Fibers: execution contexts with their own stacks on the calling thread, switched explicitly.
// A fiber may be deleted at any moment it is not running, without unwinding its stack, so code
// that runs on a fiber holds no host resources across a switch.
#pragma once

#include <cstddef>

struct fiber;

// The calling thread's own context; created once, never deleted.
fiber* host_fiber();
// A fiber that runs body(arg) when first switched to. reserve bytes of address space are set
// aside for its stack (committed as it is touched), with a guard page below. Null when the
// address space cannot be reserved.
// body must never return; it switches away instead.
fiber* fiber_create(size_t reserve, void (*body)(void* arg), void* arg);
// Frees the fiber's stack. Must not be the running fiber.
void fiber_delete(fiber* f);
// Suspends the running fiber and resumes f.
void fiber_switch(fiber* f);
// The fiber now running.
fiber* fiber_current();
// Bytes of the running fiber's stack in use down to the caller's frame (0 on the host fiber).
size_t fiber_stack_in_use();
