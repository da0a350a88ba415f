// Test archives written here, for builds without libzip: stored or deflated members as each asks
// (an empty member deflated too), names of any length, an archive comment.
#include <zlib.h>

#include <fstream>
#include <stdexcept>

#include "support/test_zip.h"

namespace support {

using bytes = std::vector<uint8_t>;

namespace {

// ZIP numbers are stored low byte first; only the low sixteen bits of v are kept.
void put16(bytes& b, uint32_t v) {
  b.push_back(static_cast<uint8_t>(v));
  b.push_back(static_cast<uint8_t>(v >> 8));
}
// The low half goes first: 0x04034b50 becomes the bytes 50 4b 03 04.
void put32(bytes& b, uint32_t v) {
  put16(b, v & 0xFFFF);
  put16(b, v >> 16);
}

// Negative window bits make a raw deflate stream, without zlib's header and checksum, which is the
// form ZIP members hold. Empty data still yields a short stream, not zero bytes.
std::vector<uint8_t> deflated(const std::vector<uint8_t>& data) {
  z_stream z{};
  if (deflateInit2(&z, 6, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
    throw std::runtime_error("deflateInit2 failed");
  // The bound depends on the settings in z, so it is asked for after deflateInit2. A buffer that
  // large lets a single deflate call with Z_FINISH complete.
  std::vector<uint8_t> out(deflateBound(&z, static_cast<uLong>(data.size())));
  z.next_in = const_cast<Bytef*>(data.data());
  z.avail_in = static_cast<uInt>(data.size());
  z.next_out = out.data();
  z.avail_out = static_cast<uInt>(out.size());
  const int status = deflate(&z, Z_FINISH);
  out.resize(z.total_out);
  deflateEnd(&z);
  // Checked only after deflateEnd, so that the throw does not leave zlib's state allocated.
  if (status != Z_STREAM_END) throw std::runtime_error("deflate failed");
  return out;
}

}  // namespace

// Two buffers grow side by side: archive takes the local headers and data, directory the matching
// records, which are appended once the last member is in place.
std::vector<uint8_t> test_zip(const std::vector<test_zip_member>& members, const std::string& comment) {
  std::vector<uint8_t> archive, directory;
  for (const test_zip_member& m : members) {
    const std::vector<uint8_t> body = m.stored ? m.data : deflated(m.data);
    // Taken before the local header is appended, since the directory record must point at that
    // header. After a first stored member rom.bin of 6000 bytes, the next offset is 30 + 7 + 6000
    // = 6037.
    const uint32_t offset = static_cast<uint32_t>(archive.size());
    // The fields the local header and the directory record share, from "version needed" on.
    std::vector<uint8_t> common;
    put16(common, 20);
    put16(common, 0);
    put16(common, m.stored ? 0 : 8);
    put32(common, 0);  // time and date
    // The CRC covers the member's original bytes, not the deflated ones.
    put32(common, static_cast<uint32_t>(crc32(crc32(0, nullptr, 0), m.data.data(), static_cast<uInt>(m.data.size()))));
    put32(common, static_cast<uint32_t>(body.size()));
    put32(common, static_cast<uint32_t>(m.data.size()));
    put16(common, static_cast<uint32_t>(m.name.size()));
    put16(common, 0);  // extra field
    // The shared fields take 26 bytes, so the name starts 30 bytes into the local header and 46
    // into the directory record.
    put32(archive, 0x04034b50);
    archive.insert(archive.end(), common.begin(), common.end());
    archive.insert(archive.end(), m.name.begin(), m.name.end());
    archive.insert(archive.end(), body.begin(), body.end());
    put32(directory, 0x02014b50);
    put16(directory, 20);  // made by
    directory.insert(directory.end(), common.begin(), common.end());
    put16(directory, 0);  // comment
    put16(directory, 0);  // disk
    put16(directory, 0);  // internal attributes
    put32(directory, 0);  // external attributes
    put32(directory, offset);
    directory.insert(directory.end(), m.name.begin(), m.name.end());
  }
  const uint32_t directory_offset = static_cast<uint32_t>(archive.size());
  archive.insert(archive.end(), directory.begin(), directory.end());
  put32(archive, 0x06054b50);
  put32(archive, 0);  // this disk, the directory's disk
  put16(archive, static_cast<uint32_t>(members.size()));
  put16(archive, static_cast<uint32_t>(members.size()));
  put32(archive, static_cast<uint32_t>(directory.size()));
  put32(archive, directory_offset);
  put16(archive, static_cast<uint32_t>(comment.size()));
  archive.insert(archive.end(), comment.begin(), comment.end());
  return archive;
}

bool write_test_zip(const std::filesystem::path& path, const std::vector<test_zip_member>& members) {
  return write_test_zip_with_comment(path, members, "");
}

bool write_test_zip_with_comment(const std::filesystem::path& path, const std::vector<test_zip_member>& members,
                                 const std::string& comment) {
  const std::vector<uint8_t> archive = test_zip(members, comment);
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(archive.data()), static_cast<std::streamsize>(archive.size()));
  // Flushing pushes the buffered bytes out, so a failed open or write shows in the result.
  return static_cast<bool>(out.flush());
}

}  // namespace support
