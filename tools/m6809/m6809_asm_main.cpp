// m6809-asm: assembles MC6809 source into a 64 KiB image or a byte range of it.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "m6809/asm.h"

namespace {

// Turns the command line into one assembly run and writes its results. main collects the options,
// derives an output name if none was given and calls m6809::assemble_file; if the result has
// errors they are printed and the run ends with status 1 before write_file is called. Otherwise
// write_file stores the image or the chosen byte range, then the optional listing, then the
// optional dependency file, and the first failed write ends the run with status 2. parse_address
// supplies both bounds of the range.
void usage(std::FILE* out) {
  std::fprintf(out,
               "usage: m6809-asm [-o OUT] [-l LISTING] [--range FIRST-LAST] [--depfile DEP] SOURCE\n"
               "Assembles MC6809 source (Motorola syntax) in two passes.\n"
               "  -o OUT              output file (default: SOURCE with its extension replaced by .bin)\n"
               "  -l LISTING          also write a listing (address, bytes, source line)\n"
               "  --range FIRST-LAST  write only the bytes FIRST..LAST inclusive, e.g. 0x6000-0x7FFF or\n"
               "                      $C000-$FFFF; default: the whole 64 KiB image\n"
               "  --depfile DEP       write a make-style dependency file (OUT: SOURCE and INCLUDEd files)\n"
               "  -h, --help          this text\n"
               "Bytes the source does not set are 0xFF. Errors are printed as file:line: message;\n"
               "on any error nothing is written and the exit status is 1 (2 for bad usage or I/O).\n"
               "Directives: ORG EQU SET FCB FDB FCC RMB FILL SETDP INCLUDE END. Operand prefixes:\n"
               "< direct or 8-bit offset, > extended or 16-bit offset, << 5-bit offset.\n");
}

bool parse_address(const std::string& text, unsigned long& out) {
  if (text.empty()) return false;
  const char* s = text.c_str();
  int base = 10;
  // The prefix selects the base: $C000 and 0xC000 both give 49152, while text without a prefix is
  // decimal, so 0100 means 100 and not an octal value.
  if (s[0] == '$') {
    ++s;
    base = 16;
  } else if (text.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
    s += 2;
    base = 16;
  }
  if (*s == '\0') return false;
  char* end = nullptr;
  // strtoul leaves errno alone on success, so it must be cleared first for the test below to speak
  // of this call.
  errno = 0;
  out = std::strtoul(s, &end, base);
  return errno == 0 && *end == '\0' && out <= 0xFFFF;
}

// Writes through a temporary file renamed into place, so that no partial file is left behind.
bool write_file(const std::string& path, const void* data, std::size_t size) {
  std::string tmp = path + ".tmp";
  std::FILE* f = std::fopen(tmp.c_str(), "wb");
  if (!f) {
    std::fprintf(stderr, "m6809-asm: cannot write %s: %s\n", tmp.c_str(), std::strerror(errno));
    return false;
  }
  bool ok = std::fwrite(data, 1, size, f) == size;
  // fclose flushes buffered bytes, so a full disk may show up only here. It stands before the &&
  // so that the file is closed even after a short write.
  ok = (std::fclose(f) == 0) && ok;
  if (!ok || std::rename(tmp.c_str(), path.c_str()) != 0) {
    std::fprintf(stderr, "m6809-asm: cannot write %s: %s\n", path.c_str(), std::strerror(errno));
    std::remove(tmp.c_str());
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  std::string source, output, listing, depfile;
  unsigned long first = 0, last = 0xFFFF;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "-h" || arg == "--help") {
      usage(stdout);
      return 0;
    } else if (arg == "-o" && i + 1 < argc) {
      output = argv[++i];
    } else if (arg == "-l" && i + 1 < argc) {
      listing = argv[++i];
    } else if (arg == "--depfile" && i + 1 < argc) {
      depfile = argv[++i];
    } else if ((arg == "--range" && i + 1 < argc) || arg.rfind("--range=", 0) == 0) {
      std::string r = arg == "--range" ? argv[++i] : arg.substr(8);
      std::size_t dash = r.find('-');
      // The first dash splits the text; in 0x6000-0x7FFF it is at index 6. first > last is refused
      // because the size computed later, last - first + 1, is unsigned and could wrap.
      if (dash == std::string::npos || !parse_address(r.substr(0, dash), first) ||
          !parse_address(r.substr(dash + 1), last) || first > last) {
        std::fprintf(stderr, "m6809-asm: bad range '%s' (expected FIRST-LAST within 0-0xFFFF)\n", r.c_str());
        return 2;
      }
    } else if (!arg.empty() && arg[0] == '-') {
      // An option that needs a value but stands last also lands here, because its i + 1 < argc
      // test failed.
      std::fprintf(stderr, "m6809-asm: unknown option %s\n", arg.c_str());
      usage(stderr);
      return 2;
    } else if (source.empty()) {
      source = arg;
    } else {
      std::fprintf(stderr, "m6809-asm: only one SOURCE may be given\n");
      return 2;
    }
  }
  if (source.empty()) {
    usage(stderr);
    return 2;
  }
  if (output.empty()) {
    std::size_t slash = source.find_last_of('/');
    std::size_t dot = source.find_last_of('.');
    // A dot counts as an extension only after the last slash: src/game.asm becomes src/game.bin,
    // but in src/v1.2/game the dot (6) is before the slash (8), so the result is
    // src/v1.2/game.bin.
    output =
        (dot != std::string::npos && (slash == std::string::npos || dot > slash) ? source.substr(0, dot) : source) +
        ".bin";
  }
  m6809::asm_options options;
  options.make_listing = !listing.empty();
  m6809::asm_result result = m6809::assemble_file(source, options);
  if (!result.ok()) {
    for (const auto& e : result.errors) std::fprintf(stderr, "%s\n", m6809::format_error(e).c_str());
    std::fprintf(stderr, "m6809-asm: %zu error%s, nothing written\n", result.errors.size(),
                 result.errors.size() == 1 ? "" : "s");
    return 1;
  }
  // Both bounds are inclusive, hence the + 1: 0xC000 to 0xFFFF writes 0x4000 bytes.
  if (!write_file(output, result.image.data() + first, last - first + 1)) return 2;
  if (!listing.empty() && !write_file(listing, result.listing.data(), result.listing.size())) return 2;
  if (!depfile.empty()) {
    // Spaces in names are escaped as make expects.
    auto escape = [](const std::string& s) {
      std::string out;
      for (char c : s) {
        if (c == ' ' || c == '#') out += '\\';
        out += c;
      }
      return out;
    };
    std::string text = escape(output) + ":";
    for (const auto& f : result.files) {
      text += ' ';
      text += escape(f);
    }
    text += "\n";
    if (!write_file(depfile, text.data(), text.size())) return 2;
  }
  return 0;
}
