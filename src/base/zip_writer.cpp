// ZIP archive writer over zlib's raw deflate.
#include "base/zip_writer.h"

#include <zlib.h>

#include "base/zip_reader.h"

namespace {

constexpr uint16_t dos_time = 0;                                // 00:00:00
constexpr uint16_t dos_date = (2018 - 1980) << 9 | 1 << 5 | 1;  // 1 January 2018

void put16(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}

void put32(std::vector<uint8_t>& out, uint32_t v) {
  put16(out, v & 0xFFFF);
  put16(out, v >> 16);
}

// Raw deflate of data at level 9; false when zlib fails.
bool deflate_raw(const std::vector<uint8_t>& data, std::vector<uint8_t>& packed) {
  z_stream z{};
  if (deflateInit2(&z, 9, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK) return false;
  packed.resize(deflateBound(&z, static_cast<uLong>(data.size())));
  z.next_in = const_cast<Bytef*>(data.data());
  z.avail_in = static_cast<uInt>(data.size());
  z.next_out = packed.data();
  z.avail_out = static_cast<uInt>(packed.size());
  const int status = deflate(&z, Z_FINISH);
  packed.resize(z.total_out);
  deflateEnd(&z);
  return status == Z_STREAM_END;
}

struct written {
  uint32_t crc, compressed, size, offset;
  uint16_t method;
};

// The fields a local header and a central directory record share, from "version needed" on.
void put_common(std::vector<uint8_t>& out, const written& w, const std::string& name) {
  put16(out, 20);       // version needed: deflate
  put16(out, 1 << 11);  // names are UTF-8
  put16(out, w.method);
  put16(out, dos_time);
  put16(out, dos_date);
  put32(out, w.crc);
  put32(out, w.compressed);
  put32(out, w.size);
  put16(out, static_cast<uint32_t>(name.size()));
  put16(out, 0);  // extra field
}

}  // namespace

bool zip_build(const std::vector<zip_write_member>& members, std::vector<uint8_t>& archive, std::string& error) {
  archive.clear();
  if (members.size() >= 0xFFFF) {
    error = "too many members";
    return false;
  }
  std::vector<written> done;
  for (const zip_write_member& m : members) {
    if (m.name.empty() || m.name.size() > zip_max_name_bytes || m.data.size() >= 0x7FFFFFFF) {
      error = "member '" + m.name + "' cannot be written";
      return false;
    }
    std::vector<uint8_t> packed;
    if (!deflate_raw(m.data, packed)) {
      error = "zlib could not deflate '" + m.name + "'";
      return false;
    }
    const bool store = packed.size() >= m.data.size();
    const std::vector<uint8_t>& body = store ? m.data : packed;
    const written w{zip_crc32(m.data.data(), m.data.size()), static_cast<uint32_t>(body.size()),
                    static_cast<uint32_t>(m.data.size()), static_cast<uint32_t>(archive.size()),
                    static_cast<uint16_t>(store ? 0 : 8)};
    put32(archive, 0x04034b50);
    put_common(archive, w, m.name);
    archive.insert(archive.end(), m.name.begin(), m.name.end());
    archive.insert(archive.end(), body.begin(), body.end());
    if (archive.size() >= 0x7FFFFFFF) {
      error = "the archive is too large";
      return false;
    }
    done.push_back(w);
  }
  const size_t directory_at = archive.size();
  for (size_t i = 0; i < members.size(); ++i) {
    put32(archive, 0x02014b50);
    // Made by MS-DOS compatible 2.0, or by Unix 2.0 when the member carries its permissions: Unix
    // unpackers read a regular file's mode from the high half of the external attributes.
    const uint32_t mode = members[i].unix_mode;
    put16(archive, mode ? (3u << 8 | 20) : 20);
    put_common(archive, done[i], members[i].name);
    put16(archive, 0);  // comment
    put16(archive, 0);  // disk
    put16(archive, 0);  // internal attributes
    put32(archive, mode ? (0100000u | (mode & 07777)) << 16 : 0);  // external attributes
    put32(archive, done[i].offset);
    archive.insert(archive.end(), members[i].name.begin(), members[i].name.end());
  }
  const size_t directory_size = archive.size() - directory_at;
  put32(archive, 0x06054b50);
  put16(archive, 0);
  put16(archive, 0);
  put16(archive, static_cast<uint32_t>(members.size()));
  put16(archive, static_cast<uint32_t>(members.size()));
  put32(archive, static_cast<uint32_t>(directory_size));
  put32(archive, static_cast<uint32_t>(directory_at));
  put16(archive, 0);  // comment
  return true;
}
