// FNV-1a, 64 bits, one byte at a time: the fingerprint of a ROM set's program images, computed
// by the generator over the images it translated and at start over the images loaded.
#pragma once

#include <cstdint>

inline constexpr uint64_t fnv1a_basis = 0xCBF29CE484222325ull;
inline constexpr uint64_t fnv1a_prime = 0x100000001B3ull;

constexpr uint64_t fnv1a(uint64_t hash, uint8_t byte) { return (hash ^ byte) * fnv1a_prime; }
