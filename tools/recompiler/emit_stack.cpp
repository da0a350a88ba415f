// PSHS, PSHU, PULS, PULU: the registers of the postbyte's mask, a byte at a time through the
// memory element (the stacks live in RAM), in the order the CPU moves them.
#include "emit_body.h"

namespace recomp {

using m6809::kind;
using m6809::reg;

namespace {

// PC, U/S, Y, X, DP, B, A, CC: the highest address gets the first register pushed.
void push(body_context& b, const std::string& SP, const std::string& other) {
  const uint8_t mask = b.n.in.post;
  auto push8 = [&](const std::string& v) { b.add("c.memory[--" + SP + "] = " + v + ";"); };
  auto push16 = [&](const std::string& v) {
    b.declare("{ const uint16_t w = " + v + "; c.memory[--" + SP + "] = static_cast<uint8_t>(w); c.memory[--" + SP +
              "] = static_cast<uint8_t>(w >> 8); }");
  };
  if (mask & 0x80) push16(h4(b.n.in.next()));
  if (mask & 0x40) push16(other);
  if (mask & 0x20) push16("c.Y");
  if (mask & 0x10) push16("c.X");
  if (mask & 0x08) push8("c.DP");
  if (mask & 0x04) push8("c.B");
  if (mask & 0x02) push8("c.A");
  if (mask & 0x01) push8("pack_cc(c)");
}

// CC, A, B, DP, X, Y, U/S, PC. A pulled PC is the return of PULS PC: the routine returns instead.
void pull(body_context& b, const std::string& SP, const std::string& other) {
  const uint8_t mask = b.n.in.post;
  const std::string pull8 = "c.memory[" + SP + "++]";
  auto pull16 = [&](const std::string& dst) {
    b.declare("{ const uint8_t hi = c.memory[" + SP + "++]; const uint8_t lo = c.memory[" + SP + "++]; " + dst +
              " = static_cast<uint16_t>(hi << 8 | lo); }");
  };
  if (mask & 0x01) write_cc(b, pull8);
  if (mask & 0x02) b.add("c.A = " + pull8 + ";");
  if (mask & 0x04) b.add("c.B = " + pull8 + ";");
  if (mask & 0x08) b.add("c.DP = " + pull8 + ";");
  if (mask & 0x10) pull16("c.X");
  if (mask & 0x20) pull16("c.Y");
  if (mask & 0x40) pull16(other);
  if (mask & 0x80) b.add(SP + " = static_cast<uint16_t>(" + SP + " + 2);  // the return address is not read");
}

}  // namespace

bool emit_stack(body_context& b) {
  const bool s_stack = b.n.in.on() == reg::s;
  const std::string SP = s_stack ? "c.S" : "c.U";
  const std::string other = s_stack ? "c.U" : "c.S";
  if (b.n.in.what() == kind::push) push(b, SP, other);
  else pull(b, SP, other);
  return true;
}

}  // namespace recomp
