// HTTPS GET of one address into memory, for the release document and the release archive.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>

// One request watched from another thread: how far its answer has come, and a way to stop it.
// The request writes received and expected; anyone may call web_cancel.
struct web_progress {
  std::atomic<bool> cancel{false};         // set by web_cancel: the request ends soon, failing quietly
  std::atomic<std::int64_t> received{0};   // body bytes of the answer being read
  std::atomic<std::int64_t> expected{-1};  // its declared length; -1 while unknown
};

// How one request may go: whom to trust, how long to wait and how much to accept.
struct web_request {
  std::string ca_file;               // empty: the system's trust store; else a PEM file to trust instead
  long connect_timeout_ms = 10000;   // connecting and the TLS handshake
  long total_timeout_ms = 30000;     // the whole request, redirects and body included
  std::size_t max_bytes = 1 << 20;   // a longer body fails the request
  web_progress* progress = nullptr;  // optional: progress out, cancellation in
};

// Asks the request watched by progress to end: it fails within about 50 ms (a transfer waiting
// on a silent server included), writes nothing more into its body and logs nothing of its own.
void web_cancel(web_progress& progress);

// Splits an "https://host[:port]/path" address: the host is shorter than 256 characters, the path
// starts at the first '/' after the host and holds at most 2047 characters. False when the address
// is not of that form (another scheme, no path, a space or control character, too long).
bool web_split_address(const char* url, std::string& host, std::string& path);

// GET url with the program's user agent and the GitHub media type. 0 with the body (its size is
// the length; the text stays NUL-terminated) when the final answer is status 200 over verified
// TLS; 1 on any failure, with the reason logged and body empty (a cancelled request logs nothing).
int web_get(const char* url, const web_request& request, std::string& body);
