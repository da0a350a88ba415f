// Field-by-field serialization of machine records for save states. A record's fields are listed
// once, in a template over the stream (state_fields(Io&, T&)); the same list writes the fields
// (state_out) and reads them back (state_in). Every value is stored little-endian at its own
// width, so a file does not depend on the compiler's layout, and pointers are never stored: the
// record being read keeps its own.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <vector>

// The unsigned word a field is stored as: its own width (an enum's underlying type's).
template <class T>
auto state_word_of() {
  if constexpr (std::is_enum_v<T>) return std::make_unsigned_t<std::underlying_type_t<T>>{};
  else if constexpr (std::is_same_v<T, bool>) return uint8_t{};
  else return std::make_unsigned_t<T>{};
}
template <class T>
using state_word = decltype(state_word_of<T>());

// Appends fields to a byte buffer.
struct state_out {
  std::vector<uint8_t>& bytes;

  template <class T>
  requires std::is_integral_v<T> || std::is_enum_v<T>
  void operator()(T& v) {
    using U = state_word<T>;
    if constexpr (std::is_same_v<T, bool>) {
      bytes.push_back(v ? 1 : 0);
    } else {
      const U u = static_cast<U>(v);
      for (size_t i = 0; i < sizeof(U); ++i) bytes.push_back(static_cast<uint8_t>(u >> (8 * i)));
    }
  }
  template <class T, size_t N>
  void operator()(T (&a)[N]) {
    if constexpr (sizeof(T) == 1 && !std::is_same_v<T, bool>) {
      raw(reinterpret_cast<uint8_t*>(a), N);
    } else if constexpr (std::is_integral_v<T> && !std::is_same_v<T, bool> &&
                         std::endian::native == std::endian::little) {
      // A little-endian host's integers are already their stored bytes: one copy for the array.
      raw(reinterpret_cast<uint8_t*>(a), sizeof a);
    } else {
      for (T& v : a) (*this)(v);
    }
  }
  void raw(uint8_t* data, size_t n) { bytes.insert(bytes.end(), data, data + n); }
  static constexpr bool reading = false;
};

// Reads fields back from a byte range. Reading past the end sets failed and leaves the field as
// it was (then every later field too): the caller checks failed once at the end.
struct state_in {
  const uint8_t* data;
  size_t size;
  size_t pos = 0;
  bool failed = false;

  bool take(size_t n) {
    if (failed || size - pos < n) {
      failed = true;
      return false;
    }
    return true;
  }
  template <class T>
  requires std::is_integral_v<T> || std::is_enum_v<T>
  void operator()(T& v) {
    using U = state_word<T>;
    if constexpr (std::is_same_v<T, bool>) {
      if (!take(1)) return;
      v = data[pos++] != 0;
    } else {
      if (!take(sizeof(U))) return;
      U u = 0;
      for (size_t i = 0; i < sizeof(U); ++i) u = static_cast<U>(u | static_cast<U>(static_cast<U>(data[pos + i]) << (8 * i)));
      pos += sizeof(U);
      v = static_cast<T>(u);
    }
  }
  template <class T, size_t N>
  void operator()(T (&a)[N]) {
    if constexpr (sizeof(T) == 1 && !std::is_same_v<T, bool>) {
      raw(reinterpret_cast<uint8_t*>(a), N);
    } else {
      for (T& v : a) (*this)(v);
    }
  }
  void raw(uint8_t* out, size_t n) {
    if (!take(n)) return;
    std::memcpy(out, data + pos, n);
    pos += n;
  }
  // Whether every byte was read, and nothing more was asked for.
  bool complete() const { return !failed && pos == size; }
  static constexpr bool reading = true;
};
