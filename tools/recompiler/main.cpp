// m6809-recompile: translates a 6809 ROM program into C++ routines and a routine table.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "analysis.h"
#include "description.h"
#include "emit.h"
#include "output_files.h"

namespace {

// The caller picks the stream: stdout when help was asked for, stderr when the arguments were
// wrong.
void usage(std::FILE* out) {
  std::fprintf(out,
               "usage: m6809-recompile --image MAIN.bin [--bank1 BANK1.bin | --bank1-window IMAGE.bin]\n"
               "                       --description FILE --out DIR\n"
               "                       [--parts N] [--dump]\n"
               "Translates the 6809 program in the 64 KiB image (and the 8 KiB second bank of\n"
               "$6000-$7FFF) as the description says, and writes NAME.h, NAME_table.cpp and\n"
               "NAME_0.cpp .. NAME_<N-1>.cpp into DIR (files whose contents did not change are\n"
               "left alone). --dump prints the routines with their DP and flag analysis.\n"
               "Exit status: 0 written, 1 the program cannot be translated, 2 bad usage.\n");
}

// DP values are printed in decimal and flag sets in hexadecimal, so dp=32 is page 0x20. The
// instructions come out in the order of the routine's map, by place.
void dump(const recomp::analysis& an) {
  for (const auto& [entry, r] : an.routines) {
    std::printf("%s %s dp=%d exit_dp=%d flags_out=%02X must=%02X live_entry=%02X%s%s\n",
                recomp::place_name(entry).c_str(), r.label.c_str(), r.entry_dp, r.exit_dp, r.flags_out, r.must_set,
                r.live_entry, r.may_unwind ? " unwinds" : "", r.indirect_target ? " indirect" : "");
    for (const auto& [p, n] : r.code)
      std::printf("    %s %-18s dp=%d in=%02X out=%02X%s%s\n", recomp::hex4(p.address).c_str(), n.in.text.c_str(), n.dp,
                  n.live_in, n.live_out, n.label ? " label" : "", n.check ? " check" : "");
  }
}

// Writes every output file that changed into out_dir; 0, or 1 after a message.
int write_all(const std::string& out_dir, const std::vector<recomp::output_file>& files) {
  std::string error;
  if (recomp::write_output_files(out_dir, files, error)) return 0;
  std::fprintf(stderr, "m6809-recompile: %s\n", error.c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  std::string image, bank1, desc_path, out_dir;
  int parts = 1;
  bool bank1_window = false;
  bool want_dump = false;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    // Takes the next argument as the option's value and moves i past it. At the end of the list it
    // returns false, so the chain below falls through and an option without its value is reported
    // as unexpected.
    auto value = [&](std::string& v) {
      if (i + 1 >= argc) return false;
      v = argv[++i];
      return true;
    };
    std::string n;
    if (a == "--help" || a == "-h") {
      usage(stdout);
      return 0;
    } else if (a == "--image" && value(image)) {
    } else if (a == "--bank1" && value(bank1)) {
    } else if (a == "--bank1-window" && value(bank1)) {
      // Both bank options store their path in bank1; this flag alone decides how the file is read
      // later.
      bank1_window = true;
    } else if (a == "--description" && value(desc_path)) {
    } else if (a == "--out" && value(out_dir)) {
    } else if (a == "--parts" && value(n)) {
      parts = std::atoi(n.c_str());
      // atoi gives 0 for text that is not a number, so the range test rejects that too.
      if (parts < 1 || parts > 64) {
        std::fprintf(stderr, "m6809-recompile: --parts must be 1-64\n");
        return 2;
      }
    } else if (a == "--dump") {
      want_dump = true;
    } else {
      std::fprintf(stderr, "m6809-recompile: unexpected argument '%s'\n", a.c_str());
      usage(stderr);
      return 2;
    }
  }
  std::string error;
  // The output directory may be left out only when a dump is wanted.
  if (image.empty() || desc_path.empty() || (out_dir.empty() && !want_dump)) {
    usage(stderr);
    return 2;
  }
  recomp::description desc;
  if (!recomp::read_description(desc_path, desc, error)) {
    std::fprintf(stderr, "m6809-recompile: %s\n", error.c_str());
    return 1;
  }
  recomp::program prog;
  // The program keeps a pointer to desc, so desc must outlive it.
  prog.desc = &desc;
  // With a window image the bank path is withheld here, because that file is a whole image and is
  // cut down below.
  if (!recomp::load_images(image, bank1_window ? "" : bank1, prog.images, error)) {
    std::fprintf(stderr, "m6809-recompile: %s\n", error.c_str());
    return 1;
  }
  if (bank1_window) {  // the second bank as $6000-$7FFF of a 64 KiB image
    recomp::rom_images full;
    if (!recomp::load_images(bank1, "", full, error)) {
      std::fprintf(stderr, "m6809-recompile: %s\n", error.c_str());
      return 1;
    }
    // The end is exclusive: 0x8000 - 0x6000 = 0x2000 bytes, 8 KiB. Byte 0 of bank1 is address
    // 0x6000, the base that the fingerprint subtracts.
    prog.images.bank1.assign(full.main.begin() + 0x6000, full.main.begin() + 0x8000);
    // Set by hand, as the load into prog.images was given no bank path.
    prog.images.bank1_path = bank1;
  }
  recomp::analysis an;
  if (!recomp::analyse(prog, an, error)) {
    std::fprintf(stderr, "m6809-recompile: %s: %s\n", image.c_str(), error.c_str());
    return 1;
  }
  // Warnings do not change the exit status.
  for (const std::string& w : an.warnings)
    std::fprintf(stderr, "m6809-recompile: %s: warning: %s\n", image.c_str(), w.c_str());
  if (want_dump) dump(an);
  // A dump without an output directory ends here, successfully, with nothing emitted.
  if (out_dir.empty()) return 0;
  std::vector<recomp::output_file> files;
  // All files are built in memory first, so a program that cannot be translated leaves the output
  // directory untouched.
  if (!recomp::emit_program(prog, an, parts, files, error)) {
    std::fprintf(stderr, "m6809-recompile: %s: %s\n", image.c_str(), error.c_str());
    return 1;
  }
  return write_all(out_dir, files);
}
