// ZIP archive reader over zlib's raw inflate.
#include "base/zip_reader.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <new>

#include <zlib.h>

namespace {

constexpr uint32_t end_signature = 0x06054b50;
constexpr uint32_t zip64_locator_signature = 0x07064b50;
constexpr uint32_t zip64_end_signature = 0x06064b50;
constexpr uint32_t central_signature = 0x02014b50;
constexpr uint32_t local_signature = 0x04034b50;
// The fixed part of each record; names, extra fields and comments of variable length come on top.
constexpr size_t end_record_bytes = 22;
constexpr size_t zip64_locator_bytes = 20;
constexpr size_t zip64_end_record_bytes = 56;
constexpr size_t central_header_bytes = 46;
constexpr size_t local_header_bytes = 30;
constexpr size_t max_comment_bytes = 0xFFFF;

// ZIP fields are little-endian and may start at odd addresses, so they are put together byte by
// byte: 34 12 reads as 0x1234.
uint16_t get16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
uint32_t get32(const uint8_t* p) {
  return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}
uint64_t get64(const uint8_t* p) { return uint64_t{get32(p)} | uint64_t{get32(p + 4)} << 32; }

// Whether a ZIP64 locator stands before the end record at end: its signature, the ZIP64 end
// record on disk 0 of at most one disk, and that record's signature where the locator says,
// wholly before the locator. The signature alone is not enough: it may be the last bytes of
// the last member's name.
bool zip64_locator_before(const uint8_t* data, size_t end) {
  // Keeps the subtraction below from wrapping when the end record stands near the start of the
  // file.
  if (end < zip64_locator_bytes) return false;
  const size_t locator = end - zip64_locator_bytes;
  const uint8_t* l = data + locator;
  if (get32(l) != zip64_locator_signature || get32(l + 4) != 0 || get32(l + 16) > 1) return false;
  const uint64_t record = get64(l + 8);
  // The bound is subtracted from locator, not added to record, because a 64-bit record from the
  // file could wrap the sum. With the locator at 100, the record may start at 44 at most.
  if (locator < zip64_end_record_bytes || record > locator - zip64_end_record_bytes) return false;
  return get32(data + record) == zip64_end_signature;
}

// The end record nearest the end whose comment fits in the file; the search covers at most the
// longest comment the record can announce.
bool find_end_record(const uint8_t* data, size_t size, size_t& at) {
  if (size < end_record_bytes) return false;
  const size_t last = size - end_record_bytes;
  // For a file of 100000 bytes, last is 99978 and first is 99978 - 65535 = 34443.
  const size_t first = last > max_comment_bytes ? last - max_comment_bytes : 0;
  // The decrement is part of the test, so i takes the values from last down to first, and the
  // unsigned loop ends properly when first is 0.
  for (size_t i = last + 1; i-- > first;) {
    if (get32(data + i) != end_signature) continue;
    // The signature may also turn up by chance inside a comment or data; a comment length that
    // runs past the file rules such a match out. A shorter comment is accepted, so bytes may
    // follow the archive.
    if (get16(data + i + 20) <= size - end_record_bytes - i) {
      at = i;
      return true;
    }
  }
  return false;
}

// The archive's bytes: its own copy of a file, else the caller's memory (so that a copied or
// moved archive never points into another one's copy).
const uint8_t* bytes_of(const zip_archive& archive) {
  return archive.owned.empty() ? archive.data : archive.owned.data();
}

std::string quoted(const zip_entry& e) { return "'" + e.name + "'"; }

std::string hex32(uint32_t v) {
  char text[16];
  std::snprintf(text, sizeof text, "%08X", static_cast<unsigned>(v));
  return text;
}

// Inflates size bytes at in into out (exactly expected bytes long); bytes past that are counted,
// not kept, until limit is passed. produced is what the stream gave. "" or why it failed.
std::string inflate_member(const uint8_t* in, uint64_t size, uint8_t* out, uint64_t expected, uint64_t limit,
                           uint64_t& produced) {
  z_stream z{};
  // Negative window bits select raw deflate: ZIP members carry no zlib header or checksum.
  if (inflateInit2(&z, -MAX_WBITS) != Z_OK) return "zlib could not start inflating";
  uint8_t spill[16384];
  uint64_t in_left = size;
  produced = 0;
  std::string failure;
  int status = Z_OK;
  while (status != Z_STREAM_END) {
    if (z.avail_in == 0 && in_left > 0) {
      // zlib counts in 32-bit uInt, so input and output are handed over in pieces of at most 1
      // GiB.
      const uInt n = in_left > 0x40000000 ? 0x40000000u : static_cast<uInt>(in_left);
      z.next_in = const_cast<Bytef*>(in + (size - in_left));
      z.avail_in = n;
      in_left -= n;
    }
    // Output goes to the member's buffer while it has room, then into the spill for counting.
    const bool spilling = produced >= expected;
    // When expected is 0 the spill is used from the start, so inflate has room to report the
    // stream's end even though out is empty.
    const uint64_t room = spilling ? sizeof spill : expected - produced;
    z.next_out = spilling ? spill : out + produced;
    z.avail_out = room > 0x40000000 ? 0x40000000u : static_cast<uInt>(room);
    const uInt before = z.avail_out;
    status = inflate(&z, Z_NO_FLUSH);
    produced += before - z.avail_out;
    // Stops a stream that goes on inflating. The caller keeps expected within limit, so the limit
    // can be passed only while spilling, by at most one spill buffer.
    if (produced > limit) {
      // zip_extract compares against this exact word to choose its own message; change both
      // together.
      failure = "limit";
      break;
    }
    if (status == Z_STREAM_END) break;
    // No progress: with input and room left zlib makes some, so this is the end of the input.
    if (status == Z_BUF_ERROR) {
      // Only the current piece of input is used up; the next turn loads another one.
      if (z.avail_in == 0 && in_left > 0) continue;
      failure = "its compressed data ends early";
      break;
    }
    if (status != Z_OK) {
      failure = std::string("its compressed data is invalid (") + (z.msg ? z.msg : "zlib error") + ")";
      break;
    }
  }
  // Failures leave the loop by break and not by return, so that zlib's state is released here.
  inflateEnd(&z);
  return failure;
}

}  // namespace

uint32_t zip_crc32(const uint8_t* data, size_t size) {
  uLong crc = crc32(0L, Z_NULL, 0);
  // Each piece continues from the CRC of the one before, so the result equals a single pass. No
  // bytes give 0.
  while (size > 0) {
    const uInt n = size > 0x40000000 ? 0x40000000u : static_cast<uInt>(size);
    crc = crc32(crc, data, n);
    data += n;
    size -= n;
  }
  return static_cast<uint32_t>(crc);
}

namespace {

// The end record and the central directory of the archive's bytes into its entries.
bool read_directory(zip_archive& archive, std::string& error) {
  // Entries of an archive opened earlier in the same object must not survive a failure.
  archive.entries.clear();
  const uint8_t* const bytes = bytes_of(archive);
  const size_t size = archive.size;
  size_t end = 0;
  // Success also means that 22 bytes can be read from end, which the field reads below rely on.
  if (!bytes || !find_end_record(bytes, size, end)) {
    error = "Not a zip archive";
    return false;
  }
  const uint8_t* rec = bytes + end;
  if (zip64_locator_before(bytes, end)) {
    error = "ZIP64 archives are not supported";
    return false;
  }
  const uint16_t disk = get16(rec + 4), directory_disk = get16(rec + 6);
  const uint16_t entries_here = get16(rec + 8), entries = get16(rec + 10);
  const uint32_t directory_size = get32(rec + 12), directory_offset = get32(rec + 16);
  // A field with all bits set is how ZIP64 says that the real value is in its own record, so
  // exactly 65535 entries are refused as well.
  if (entries == 0xFFFF || directory_size == 0xFFFFFFFF || directory_offset == 0xFFFFFFFF) {
    error = "ZIP64 archives are not supported";
    return false;
  }
  if (disk != 0 || directory_disk != 0 || entries_here != entries) {
    error = "archives split over several disks are not supported";
    return false;
  }
  // Added in 64 bits: in 32 bits an offset of 0xFFFFFFF0 and a size of 0x20 would wrap to 0x10 and
  // pass.
  if (uint64_t{directory_offset} + directory_size > end) {
    error = "the central directory lies outside the archive";
    return false;
  }
  // Kept because it also marks the end of the members: zip_extract checks headers and data against
  // it.
  archive.directory_offset = directory_offset;
  size_t at = directory_offset;
  const size_t directory_end = directory_offset + size_t{directory_size};
  try {
    archive.entries.reserve(entries);
    for (unsigned i = 0; i < entries; ++i) {
      const std::string where = "central directory entry " + std::to_string(i + 1) + " ";
      // at moves only by record sizes checked against directory_end, so this difference cannot
      // wrap. The length test must come first, as it covers the signature read.
      if (directory_end - at < central_header_bytes || get32(bytes + at) != central_signature) {
        error = where + "is damaged";
        archive.entries.clear();
        return false;
      }
      const uint8_t* h = bytes + at;
      const size_t name_bytes = get16(h + 28), extra_bytes = get16(h + 30), comment_bytes = get16(h + 32);
      // At most 46 + 3 * 65535 = 196651, so the sum cannot overflow.
      const size_t record_bytes = central_header_bytes + name_bytes + extra_bytes + comment_bytes;
      if (directory_end - at < record_bytes) {
        error = where + "runs past the central directory";
        archive.entries.clear();
        return false;
      }
      if (name_bytes > zip_max_name_bytes) {
        error = where + "has a name longer than " + std::to_string(zip_max_name_bytes) + " bytes";
        archive.entries.clear();
        return false;
      }
      zip_entry e;
      e.flags = get16(h + 8);
      e.method = get16(h + 10);
      e.crc = get32(h + 16);
      e.compressed_size = get32(h + 20);
      e.size = get32(h + 24);
      e.local_offset = get32(h + 42);
      // Only marked here, so the archive's other members stay usable; zip_extract refuses this
      // one.
      e.zip64 = e.compressed_size == 0xFFFFFFFF || e.size == 0xFFFFFFFF || e.local_offset == 0xFFFFFFFF;
      e.name.assign(reinterpret_cast<const char*>(h + central_header_bytes), name_bytes);
      archive.entries.push_back(std::move(e));
      at += record_bytes;
    }
  } catch (const std::bad_alloc&) {
    error = "no memory for the central directory";
    archive.entries.clear();
    return false;
  }
  return true;
}

}  // namespace

bool zip_open_memory(const void* data, size_t size, zip_archive& archive, std::string& error) {
  // Must be emptied, or bytes_of would go on using the copy of a file opened earlier. The new
  // bytes are not copied: the caller's memory has to outlive the archive's use.
  archive.owned.clear();
  archive.data = static_cast<const uint8_t*>(data);
  archive.size = size;
  return read_directory(archive, error);
}

zip_open_status zip_open_file(const std::string& path, zip_archive& archive, std::string& error) {
  archive = zip_archive{};
  // C does not require fopen to set errno, so 0 afterwards means that no reason is known and the
  // plain text is used.
  errno = 0;
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) {
    int reason = errno;
    // Windows refuses to open a folder with EACCES: it reads as a folder on every system.
    std::error_code ec;
    if (reason == EACCES && std::filesystem::is_directory(path, ec)) reason = EISDIR;
    if (reason == ENOENT || reason == ENOTDIR) {
      error = "No such file";
      return zip_open_status::absent;
    }
    error = reason ? std::strerror(reason) : "cannot open the file";
    return zip_open_status::failed;
  }
  std::vector<uint8_t> bytes;
  uint8_t chunk[65536];
  size_t n = 0;
  bool too_large = false, no_memory = false;
  errno = 0;
  while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) {
    // Tested before the insert, so the buffer does not grow past the limit. A file of exactly
    // zip_max_file_bytes is still accepted.
    if (bytes.size() + n > zip_max_file_bytes) {
      too_large = true;
      break;
    }
    try {
      bytes.insert(bytes.end(), chunk, chunk + n);
    } catch (const std::bad_alloc&) {
      no_memory = true;
      break;
    }
  }
  // Saved before fclose, which may change errno.
  const int reason = errno;
  // Linux lets fopen open a folder for reading; the first read then fails, and the folder is
  // reported from here.
  const bool read_failed = std::ferror(f) != 0;
  std::fclose(f);
  if (too_large || no_memory || read_failed) {
    error = too_large   ? "the file is larger than " + std::to_string(zip_max_file_bytes) + " bytes"
            : no_memory ? std::string("no memory to read the file")
                        : std::string(reason ? std::strerror(reason) : "read error");
    return zip_open_status::failed;
  }
  // Has to happen before read_directory, which finds the bytes through bytes_of and their count in
  // size.
  archive.owned = std::move(bytes);
  archive.size = archive.owned.size();
  if (!read_directory(archive, error)) return zip_open_status::failed;
  return zip_open_status::opened;
}

bool zip_extract(const zip_archive& archive, size_t index, size_t limit, std::vector<uint8_t>& out,
                 std::string& error) {
  out.clear();
  if (index >= archive.entries.size()) {
    error = "no entry " + std::to_string(index + 1) + " in the archive";
    return false;
  }
  const zip_entry& e = archive.entries[index];
  if (e.zip64) {
    error = quoted(e) + " is a ZIP64 member, which is not supported";
    return false;
  }
  // Bit 0 of the flags marks an encrypted member.
  if (e.flags & 1) {
    error = quoted(e) + " is encrypted, which is not supported";
    return false;
  }
  // 0 is stored and 8 is deflate, the two methods handled below.
  if (e.method != 0 && e.method != 8) {
    error = quoted(e) + " uses compression method " + std::to_string(e.method) + ", which is not supported";
    return false;
  }
  // Comes before the resize, so a size claimed by the archive cannot make it allocate more than
  // the caller allows. It also gives inflate_member an expected size within limit.
  if (e.size > limit) {
    error = quoted(e) + " claims " + std::to_string(e.size) + " bytes, more than the limit of " + std::to_string(limit);
    return false;
  }
  // The local header is read only for where the data starts; the directory's fields rule.
  const uint64_t member_end = archive.directory_offset;
  const uint8_t* const bytes = bytes_of(archive);
  // The range test guards the signature read after it. As member_end is the start of the
  // directory, a header cannot reach into the directory.
  if (e.local_offset + local_header_bytes > member_end || get32(bytes + e.local_offset) != local_signature) {
    error = quoted(e) + " is damaged: its local header is missing";
    return false;
  }
  const uint8_t* local = bytes + e.local_offset;
  // The local header has name and extra lengths of its own, and the extra field often differs from
  // the directory's, so these two are read here. At offset 0 with an 8-byte name and no extra
  // field, the data starts at 0 + 30 + 8 = 38.
  const uint64_t data_at = e.local_offset + local_header_bytes + get16(local + 26) + get16(local + 28);
  if (data_at + e.compressed_size > member_end) {
    error = quoted(e) + " is damaged: its data runs past the end of the members";
    return false;
  }
  const uint8_t* data = bytes + data_at;
  try {
    out.resize(static_cast<size_t>(e.size));
  } catch (const std::bad_alloc&) {
    error = "no memory to extract " + quoted(e);
    return false;
  }
  if (e.method == 0) {
    // Stored data is its own output, so both sizes must agree. The copy below takes e.size bytes,
    // while only compressed_size was checked against member_end.
    if (e.compressed_size != e.size) {
      error = quoted(e) + " is damaged: stored with " + std::to_string(e.compressed_size) + " bytes, its entry says " +
              std::to_string(e.size);
      out.clear();
      return false;
    }
    // The data pointer of an empty vector may be null, which memcpy does not allow even for 0
    // bytes.
    if (e.size) std::memcpy(out.data(), data, out.size());
  } else {
    uint64_t produced = 0;
    const std::string failure = inflate_member(data, e.compressed_size, out.data(), e.size, limit, produced);
    // A stream that ends cleanly can still be too short or too long. The surplus was counted and
    // not stored, so the message can give the true length.
    if (!failure.empty() || produced != e.size) {
      if (failure == "limit") {
        error = quoted(e) + " inflates to more than the limit of " + std::to_string(limit) + " bytes";
      } else if (!failure.empty()) {
        error = quoted(e) + " is damaged: " + failure;
      } else {
        error = quoted(e) + " is damaged: it inflates to " + std::to_string(produced) + " bytes, its entry says " +
                std::to_string(e.size);
      }
      out.clear();
      return false;
    }
  }
  // Computed over the extracted bytes for both methods, and compared with the directory's value,
  // not the local header's. A member of 0 bytes must have CRC 0.
  const uint32_t crc = zip_crc32(out.data(), out.size());
  if (crc != e.crc) {
    error = quoted(e) + " is damaged: its data has CRC " + hex32(crc) + ", its entry says " + hex32(e.crc);
    out.clear();
    return false;
  }
  return true;
}
