// Random test programs (see randprog.h).
#include "randprog.h"

#include <cstdio>
#include <random>
#include <vector>

namespace {

struct gen {
  std::mt19937 rng;
  std::string out;
  int labels = 0;
  int sub_count = 8;

  explicit gen(uint32_t seed) : rng(seed) {}

  int pick(int n) { return static_cast<int>(rng() % static_cast<uint32_t>(n)); }
  int range(int lo, int hi) { return lo + pick(hi - lo + 1); }
  bool chance(int percent) { return pick(100) < percent; }
  std::string label() {
    std::string name(1, 'L');
    return name.append(std::to_string(labels++));
  }
  void op(const std::string& text) { out += "        " + text + "\n"; }
  // An upper bound of the bytes of the instructions in `text` (at most 5 per line).
  static size_t bytes_at_most(const std::string& text) {
    size_t n = 0;
    for (char ch : text) n += ch == '\n';
    return n * 5;
  }
  void put_label(const std::string& l) { out += l + "\n"; }
  static std::string hex(int v, int digits) {
    char b[16];
    std::snprintf(b, sizeof b, "$%0*X", digits, v);
    return b;
  }

  // A memory operand that is safe to read and write: direct page $48 (below the loop counters),
  // the data area by extended address, or indexed from X or Y freshly loaded into the data area.
  std::string memory_operand(bool sixteen) {
    const int kind = pick(10);
    if (kind < 2) return "<" + hex(range(0, sixteen ? 0xEE : 0xEF), 2);
    if (kind < 4) return ">" + hex(range(0x0400, 0x077E), 4);
    if (kind == 4) {  // extended indirect through a pointer set up here
      const int ptr = range(0x0780, 0x07BE) & ~1;
      op("LDD #" + hex(range(0x0400, 0x06FE), 4));
      op("STD " + hex(ptr, 4));
      return "[" + hex(ptr, 4) + "]";
    }
    const char* r = chance(50) ? "X" : "Y";
    op(std::string("LD") + r + " #" + hex(range(0x0500, 0x0600), 4));
    switch (pick(12)) {
      case 0: return std::to_string(range(-16, 15)) + "," + r;
      case 1: return "<" + std::to_string(range(-128, 127)) + "," + r;
      case 2: return ">" + std::to_string(range(-256, 256)) + "," + r;
      case 3: return std::string(",") + r + "+";
      case 4: return std::string(",") + r + (sixteen ? "++" : "+");
      case 5: return std::string(",-") + r;
      case 6: return std::string(",--") + r;
      case 7: return std::string(",") + r;
      case 8: return std::string(chance(50) ? "A," : "B,") + r;
      case 9: op("CLRA"); return std::string("D,") + r;
      case 10: {  // indexed indirect through a pointer stored at X/Y
        op("LDD #" + hex(range(0x0400, 0x04FE), 4));
        op(std::string("STD ,") + r);
        return std::string("[,") + r + "]";
      }
      default: {
        op("LDD #" + hex(range(0x0400, 0x04FE), 4));
        op(std::string("STD 4,") + r);
        return std::string("[4,") + r + "]";
      }
    }
  }

  std::string source8() {
    if (chance(35)) return "#" + hex(pick(256), 2);
    if (chance(8)) return "TABLE" + std::string(chance(50) ? "+3" : "") + ",PCR";
    return memory_operand(false);
  }

  void alu8() {
    static const char* ops[] = {"SUB", "CMP", "SBC", "AND", "BIT", "LD", "EOR", "ADC", "OR", "ADD"};
    const std::string o = ops[pick(10)];
    const std::string src = source8();
    op(o + (chance(50) ? "A " : "B ") + src);
  }
  void store8() { op(std::string(chance(50) ? "STA " : "STB ") + memory_operand(false)); }
  void alu16() {
    static const char* ops[] = {"ADDD", "SUBD", "CMPD", "CMPX", "CMPY", "CMPU", "LDD"};
    const std::string o = ops[pick(7)];
    if (chance(40)) op(o + " #" + hex(pick(65536), 4));
    else op(o + " " + memory_operand(true));
  }
  void store16() {
    const std::string dst = memory_operand(true);
    static const char* ops[] = {"STD", "STX", "STY", "STU"};
    op(std::string(ops[pick(4)]) + " " + dst);
  }
  void rmw() {
    static const char* ops[] = {"NEG", "COM", "LSR", "ROR", "ASR", "ASL", "ROL", "DEC", "INC", "TST", "CLR"};
    const std::string o = ops[pick(11)];
    if (chance(55)) op(o + (chance(50) ? "A" : "B"));
    else op(o + " " + memory_operand(false));
  }
  void misc() {
    switch (pick(14)) {
      case 0: op("MUL"); break;
      case 1: op("SEX"); break;
      case 2: op("ABX"); break;
      case 3:
        op("ADDA #" + hex(pick(256), 2));
        op("DAA");
        op("TSTA");  // V after DAA differs between the engines by design: overwrite it
        break;
      case 4: op("NOP"); break;
      case 5: op(chance(50) ? "EXG A,B" : "TFR A,B"); break;
      case 6: {
        static const char* r[] = {"D", "X", "Y"};
        op(std::string(chance(50) ? "EXG " : "TFR ") + r[pick(3)] + "," + r[pick(3)]);
        break;
      }
      case 7:
        op(std::string(chance(50) ? "LEAX " : "LEAY ") + std::to_string(range(-300, 300)) + (chance(50) ? ",X" : ",Y"));
        break;
      case 8: {  // balanced push and pull on S
        static const char* sets[] = {"A", "B,X", "D,Y", "X,Y,DP", "A,B,X,Y", "B,U"};
        const std::string s = sets[pick(6)];
        op("PSHS " + s);
        alu8();
        op("PULS " + s);
        break;
      }
      case 9: {
        static const char* sets[] = {"A,B", "X", "D,X,Y"};
        const std::string s = sets[pick(3)];
        op("PSHU " + s);
        rmw();
        op("PULU " + s);
        break;
      }
      case 10: op("ANDCC #" + hex(pick(256) | 0x10, 2)); break;  // I stays set
      case 11: op("ORCC #" + hex(pick(256) & 0x2F, 2)); break;
      case 12: op(std::string(chance(50) ? "LDA " : "LDB ") + hex(range(0x4300, 0x43FF), 4)); break;  // I/O read
      default: op(std::string("LEAX ") + (chance(50) ? "TABLE,PCR" : "[PTRS,PCR]")); break;
    }
  }

  void straight(int count) {
    for (int i = 0; i < count; ++i) {
      switch (pick(9)) {
        case 0:
        case 1:
        case 2: alu8(); break;
        case 3: store8(); break;
        case 4: alu16(); break;
        case 5: store16(); break;
        case 6: rmw(); break;
        default: misc(); break;
      }
    }
  }

  void conditional(int depth, bool calls) {
    static const char* b[] = {"BHI", "BLS", "BCC", "BCS", "BNE", "BEQ", "BVC", "BVS",
                              "BPL", "BMI", "BGE", "BLT", "BGT", "BLE", "BRN", "BRA"};
    const std::string skip = label();
    if (chance(50)) alu8();
    const size_t branch_at = out.size();
    block(depth + 1, calls);
    const std::string body = out.substr(branch_at);
    out.resize(branch_at);
    const bool near = bytes_at_most(body) < 120;
    op((!near || chance(25) ? "L" : "") + std::string(b[pick(16)]) + " " + skip);
    out += body;
    put_label(skip);
  }

  int sub_index = -1;  // the subroutine being written, -1 for the main program
  void loop(int depth, bool calls) {
    // Each subroutine has counters of its own, so a call inside a loop leaves the loop's alone.
    const bool main = sub_index < 0;
    const std::string counter = main ? "<" + hex(0xF0 + depth, 2) : hex(0x07C0 + 4 * sub_index + depth, 4);
    const std::string head = label();
    op("LDA #" + std::to_string(range(2, 4)));
    op("STA " + counter);
    put_label(head);
    const size_t body_at = out.size();
    block(depth + 1, calls);
    const bool near = bytes_at_most(out.substr(body_at)) < 110;
    if (main && chance(50)) op("DEC $48" + hex(0xF0 + depth, 2).substr(1));
    else op("DEC " + counter);
    op(std::string(!near || chance(30) ? "LBNE " : "BNE ") + head);
  }

  void call(int below) {
    if (below <= 0) return;
    const int k = pick(below);
    switch (pick(3)) {
      case 0: op("JSR SUB" + std::to_string(k)); break;
      case 1: op("LBSR SUB" + std::to_string(k)); break;
      default:
        op("LDX #SUBTAB");
        op("JSR [" + std::to_string(2 * k) + ",X]");
        break;
    }
    if (chance(40)) {  // the caller reads the flags the subroutine left
      const std::string l = label();
      op(std::string(chance(50) ? "BEQ " : "BCS ") + l);
      op("INC <$E0");
      put_label(l);
    }
  }

  int call_limit = 0;  // subroutines below this number may be called
  void block(int depth, bool calls) {
    const int parts = range(1, 3);
    for (int i = 0; i < parts; ++i) {
      const int what = pick(10);
      if (what < 5 || depth >= 3) straight(range(2, 6));
      else if (what < 7) conditional(depth, calls);
      else if (what < 9) loop(depth, calls);
      else if (calls) call(call_limit);
    }
  }

  std::string program() {
    out += "* Random program (m6809-randprog). Ends at SWI.\n";
    out += "        ORG $8000\n";
    put_label("START");
    op("LDS #$4F00");
    op("ANDCC #$BF");  // F clear, as the recompiled model pushes it
    op("LDU #$5F00");
    op("LDA #$48");
    op("TFR A,DP");
    op("LDD #" + hex(pick(65536), 4));
    op("LDX #$0500");
    op("LDY #$0600");
    call_limit = sub_count - 2;  // SUB6 and SUB7 are the unwind pair
    for (int i = 0; i < 4; ++i) {
      block(0, true);
      switch (pick(5)) {
        case 0:  // a direct page of its own, restored by a pull
          op("PSHS DP");
          op("LDA #$49");
          op("TFR A,DP");
          for (int k = 0; k < 3; ++k) {
            op("INC <" + hex(range(0, 0xFF), 2));
            alu8();
          }
          op("PULS DP");
          break;
        case 1:  // banked reads
          op("LDA #$80");
          op("STA $4684");
          op("LDB $" + hex(range(0x6000, 0x7FFF), 4).substr(1));
          op("CLRA");
          op("STA $4684");
          op("ADDB $" + hex(range(0x6000, 0x7FFF), 4).substr(1));
          break;
        case 2:  // an IRQ raised while masked, taken when the ANDCC clears I
          op("STA $46C0");
          alu8();
          op("ANDCC #$AF");
          op("ORCC #$10");
          break;
        case 3:
          op("JSR SUB7");  // returns through the unwind path or normally
          break;
        default: {  // jump through a table, every target comes back to the join
          const std::string join = "JOIN" + std::to_string(i);  // a routine: listed in JOINTAB
          op("LDX #JTAB");
          op("LDB #" + std::to_string(pick(4)));
          op("ASLB");
          op("STB <$E1");
          op("LDY #" + join);
          op("STY $07F8");
          op("JMP [B,X]");
          break;
        }
      }
      put_label("JOIN" + std::to_string(i));
    }
    op("SWI");
    // Jump targets: each does some work and jumps back to the address in Y.
    for (int j = 0; j < 4; ++j) {
      put_label("JT" + std::to_string(j));
      straight(range(1, 4));
      op("LDB #" + std::to_string(j));
      if (chance(50)) {
        op("JMP [$07F8]");
      } else {
        op("LDY $07F8");
        op("JMP ,Y");
      }
    }
    // Subroutines; SUBk may call SUB0..SUBk-1.
    for (int k = 0; k < sub_count; ++k) {
      const std::string name = "SUB" + std::to_string(k);
      put_label(name);
      sub_index = k;
      if (k == 6) {  // returns to its caller's caller when A is odd after the block
        straight(range(1, 3));
        const std::string normal = label();
        op("BITA #1");
        op("BEQ " + normal);
        op("LEAS 2,S");
        op("RTS");
        put_label(normal);
        op("RTS");
        continue;
      }
      if (k == 7) {
        straight(2);
        op("JSR SUB6");
        op("INC <$E2");  // skipped when SUB6 unwinds
        straight(2);
        op("RTS");
        continue;
      }
      call_limit = k;
      const bool saves = chance(50);
      if (saves) op("PSHS X,Y");
      block(1, k > 0);
      if (saves) op(chance(50) ? "PULS X,Y,PC" : "PULS X,Y");
      if (!saves || out.substr(out.size() - 3) != "PC\n") op("RTS");
    }
    op("RTS");
    put_label("IRQ");
    op("LDA $4301");
    op("STA $4660");
    op("INC $48E3");
    op("RTI");
    put_label("TABLE");
    op("FCB $00,$7F,$80,$FF,$01,$10,$99,$42");
    put_label("PTRS");
    op("FDB $0520");
    op("ORG $F000");
    put_label("JTAB");
    op("FDB JT0,JT1,JT2,JT3");
    op("ORG $F100");
    put_label("SUBTAB");
    op("FDB SUB0,SUB1,SUB2,SUB3,SUB4,SUB5,SUB6,SUB7");
    op("ORG $F200");
    put_label("JOINTAB");
    op("FDB JOIN0,JOIN1,JOIN2,JOIN3");
    op("ORG $FFF8");
    op("FDB IRQ");
    op("ORG $FFFE");
    op("FDB START");
    return out;
  }
};

}  // namespace

std::string random_program(uint32_t seed) {
  gen g(seed);
  return g.program();
}
