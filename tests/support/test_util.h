// Helpers shared by the shell and base tests: a fresh temporary folder per test and whole-file reads.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

inline std::filesystem::path fresh_dir(const std::string& name) {
  const char* base = std::getenv("CORVANE_TEST_TMP");
  std::filesystem::path dir = std::filesystem::path(base ? base : "/tmp") / "shell" / name;
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir.generic_string();  // '/' throughout, as the program writes its paths
}

inline std::string read_file(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

inline void write_file(const std::filesystem::path& p, const std::string& text) {
  std::ofstream out(p, std::ios::binary);
  out << text;
}

// The test's own name, safe as a folder name.
inline std::string test_name() {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string n = std::string(info->test_suite_name()) + "_" + info->name();
  for (char& c : n)
    if (c == '/') c = '_';
  return n;
}
