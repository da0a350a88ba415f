// Readable sources of the board's PROMs, turned into binary images at build time:
// the vector generator's 256-byte state PROM and the mathbox's 4096-byte microcode PROM set.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

struct prom_source {
  std::string name;  // file name used in messages
  std::string text;
};

// State PROM source. Each line is one of (';' starts a comment, words are case-insensitive):
//   halted  OP STATE NEXT       entry of the half used while the halt latch is set
//   running OP STATE NEXT       entry of the half used while running
//   sequence OP STATE STATE...  running half: each state leads to the following one
// OP is VCTR HALT SVEC STAT SCAL CNTR JSR RTS JMP or 0-7; STATE and NEXT are IDLE0-IDLE7 (0-7, no
// handler), LATCH0-LATCH3 and STROBE0-STROBE3 (8-15, run that handler) or a number 0-15.
// OP and STATE may be '*' (every value). A '*' entry may be overridden by a later line; an entry
// named exactly twice is an error. Entries never named hold IDLE0.
// Returns 0 and fills image, or 1 with "name:line: message" in error.
int assemble_state_prom(const prom_source& source, std::array<uint8_t, 256>& image, std::string& error);

// Mathbox microcode source. Each line: [label:] [directive | instruction] [; comment].
//   org N                  next microinstruction address (0-1023)
//   entry                  the next microinstruction must start a routine (address multiple of 4)
//   MNEMONIC... [OPERAND]  one microinstruction: any of LDA LDB MAC CLR INC HLT STA LAC, or NOP;
//                          OPERAND is a direct word address 0-127 or MA+N (N 0-3, word
//                          (ma << 2) | N); omitted means direct word 0.
// Numbers: decimal, $hex, 0xhex, %binary. Several sources fill one image; a microinstruction
// written twice is an error. Unwritten microinstructions halt at once (HLT, direct word 0).
int assemble_mathbox(const std::vector<prom_source>& sources, std::array<uint8_t, 4096>& image, std::string& error);
