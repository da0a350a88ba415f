#include "machine/recompiled/fiber.h"

#include <cstdint>
#include <string>

#include <gtest/gtest.h>

namespace {

std::string g_trace;
fiber* g_a = nullptr;
fiber* g_b = nullptr;

void body_a(void* arg) {
  g_trace += *static_cast<const char*>(arg);
  fiber_switch(g_b);  // symmetric: A hands straight to B
  g_trace += 'a';
  fiber_switch(host_fiber());
  g_trace += 'X';  // never resumed: the fiber is deleted while suspended here
  for (;;) fiber_switch(host_fiber());
}

void body_b(void*) {
  for (int i = 0;; ++i) {
    g_trace += static_cast<char>('0' + i);
    fiber_switch(i == 0 ? g_a : host_fiber());
  }
}

TEST(Fiber, SymmetricSwitchesAndAbandonment) {
  const char mark = 'A';
  g_a = fiber_create(256u << 20, body_a, const_cast<char*>(&mark));
  g_b = fiber_create(8u << 20, body_b, nullptr);
  ASSERT_NE(g_a, nullptr);
  ASSERT_NE(g_b, nullptr);
  EXPECT_EQ(fiber_current(), host_fiber());
  fiber_switch(g_a);  // A, then B prints 0 and switches back into A, which prints a
  EXPECT_EQ(g_trace, "A0a");
  fiber_switch(g_b);
  EXPECT_EQ(g_trace, "A0a1");
  fiber_delete(g_a);  // abandoned without unwinding
  fiber_delete(g_b);
  EXPECT_EQ(fiber_current(), host_fiber());
}

int g_depth_reached = 0;
size_t g_in_use_at_bottom = 0;
void deep(int n) {
  volatile char pad[1024];
  pad[0] = 1;
  pad[1023] = 1;
  if (n < 4000) deep(n + pad[0] + pad[1023] - 1);
  else g_in_use_at_bottom = fiber_stack_in_use();
  if (pad[0] == 1 && n > g_depth_reached) g_depth_reached = n;  // after the call: no tail call
}

void body_deep(void*) {
  deep(0);  // about 4 MiB of stack, committed as it is touched
  for (;;) fiber_switch(host_fiber());
}

TEST(Fiber, LargeReservedStack) {
  fiber* f = fiber_create(256u << 20, body_deep, nullptr);
  ASSERT_NE(f, nullptr);
  fiber_switch(f);
  EXPECT_EQ(g_depth_reached, 4000);
  EXPECT_GT(g_in_use_at_bottom, 4000u * 1024u);
  EXPECT_LT(g_in_use_at_bottom, 4000u * 1024u * 2u);
  EXPECT_EQ(fiber_stack_in_use(), 0u);  // the host's own stack is not counted
  fiber_delete(f);
}

// A stack whose address space cannot be reserved gives no fiber, whatever the size's arithmetic.
TEST(Fiber, UnreservableStackGivesNoFiber) {
  EXPECT_EQ(fiber_create(SIZE_MAX, body_deep, nullptr), nullptr);
  EXPECT_EQ(fiber_create(SIZE_MAX - 4096, body_deep, nullptr), nullptr);
  EXPECT_EQ(fiber_create(size_t{1} << 62, body_deep, nullptr), nullptr);
  fiber* f = fiber_create(64u << 10, body_deep, nullptr);  // and an ordinary one still works
  EXPECT_NE(f, nullptr);
  fiber_delete(f);
}

}  // namespace
