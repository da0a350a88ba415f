// Writing a generator's output files into a folder, leaving files whose text did not change alone
// (so the build does not recompile them).
#pragma once

#include <string>
#include <vector>

#include "emit.h"

namespace recomp {

// Creates out_dir if needed and writes every file of `files` whose contents differ from what is
// there (through a temporary file and a rename). Returns false with "PATH: cannot write..." on
// the first file that cannot be written.
bool write_output_files(const std::string& out_dir, const std::vector<output_file>& files, std::string& error);

}  // namespace recomp
