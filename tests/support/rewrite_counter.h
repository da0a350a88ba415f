// Test support: counts the times a file is replaced or rewritten, through inotify on its folder.
#pragma once

#include <sys/inotify.h>
#include <unistd.h>

#include <filesystem>
#include <string>

// Counts the times a file is replaced or rewritten from now on (the INI writer renames a
// finished new file over the old one).
class rewrite_counter {
 public:
  explicit rewrite_counter(const std::filesystem::path& file)
      : fd_(inotify_init1(IN_NONBLOCK)), name_(file.filename().string()) {
    if (fd_ >= 0) inotify_add_watch(fd_, file.parent_path().c_str(), IN_MOVED_TO | IN_CLOSE_WRITE);
  }
  ~rewrite_counter() {
    if (fd_ >= 0) close(fd_);
  }
  rewrite_counter(const rewrite_counter&) = delete;
  rewrite_counter& operator=(const rewrite_counter&) = delete;
  bool ok() const { return fd_ >= 0; }
  int count() {
    alignas(inotify_event) char buffer[8192];
    for (ssize_t n; (n = read(fd_, buffer, sizeof buffer)) > 0;) {
      for (ssize_t at = 0; at < n;) {
        const auto* e = reinterpret_cast<const inotify_event*>(buffer + at);
        if (e->len > 0 && name_ == e->name) ++count_;
        at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
      }
    }
    return count_;
  }

 private:
  int fd_;
  std::string name_;
  int count_ = 0;
};
