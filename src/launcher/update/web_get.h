// HTTPS GET of one address into memory, for the release document and the release archive.
#pragma once

#include <cstddef>
#include <string>

// How one request may go: whom to trust, how long to wait and how much to accept.
struct web_request {
  std::string ca_file;              // empty: the system's trust store; else a PEM file to trust instead
  long connect_timeout_ms = 10000;  // connecting and the TLS handshake
  long total_timeout_ms = 30000;    // the whole request, redirects and body included
  std::size_t max_bytes = 1 << 20;  // a longer body fails the request
};

// Splits an "https://host[:port]/path" address: the host is shorter than 256 characters, the path
// starts at the first '/' after the host and holds at most 2047 characters. False when the address
// is not of that form (another scheme, no path, a space or control character, too long).
bool web_split_address(const char* url, std::string& host, std::string& path);

// GET url with the program's user agent and the GitHub media type. 0 with the body (its size is
// the length; the text stays NUL-terminated) when the final answer is status 200 over verified
// TLS; 1 on any failure, with the reason logged and body empty.
int web_get(const char* url, const web_request& request, std::string& body);
