/*
 * Checks a write-ahead log's 32-byte header and first frame, and returns the reason for the first
 * check that fails. The magic comes first because it picks the byte order of the checksum words.
 * The page size is bounded before it sizes the frame buffer. One running sum goes through both
 * parts, so the frame can only be checked after the header has been summed.
 */
#include "core/wal_file.hpp"

#include <cstdint>
#include <fstream>
#include <vector>

namespace core {

namespace {

constexpr size_t kHeaderSize = 32;
constexpr size_t kFrameHeaderSize = 24;
constexpr uint32_t kMagicLittleEndian = 0x377f0682;
constexpr uint32_t kMagicBigEndian = 0x377f0683;
constexpr uint32_t kFormatVersion = 3007000;

uint32_t BigEndian(const uint8_t* p) {
    return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | uint32_t{p[3]};
}

uint32_t LittleEndian(const uint8_t* p) {
    return uint32_t{p[3]} << 24 | uint32_t{p[2]} << 16 | uint32_t{p[1]} << 8 | uint32_t{p[0]};
}

// SQLite's running checksum over 8-byte steps of `data`, continuing from `s`.
void Checksum(const uint8_t* data, size_t size, bool bigEndian, uint32_t s[2]) {
    // A tail shorter than 8 bytes would be left out, so callers pass multiples of 8: 24, 8 and the
    // page size.
    for (size_t i = 0; i + 8 <= size; i += 8) {
        const uint32_t a = bigEndian ? BigEndian(data + i) : LittleEndian(data + i);
        const uint32_t b = bigEndian ? BigEndian(data + i + 4) : LittleEndian(data + i + 4);
        // The second sum uses the first one already updated, so these lines can't be swapped: from
        // {0, 0}, words 1 and 2 give {1, 3}. Both wrap at 32 bits.
        s[0] += a + s[1];
        s[1] += b + s[0];
    }
}

}  // namespace

std::string WalProblem(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return {};
    std::vector<uint8_t> header(kHeaderSize);
    if (!in.read(reinterpret_cast<char*>(header.data()), kHeaderSize)) return {};

    // Stored fields are big-endian under either magic; only the words fed to the checksum change
    // order.
    const uint32_t magic = BigEndian(&header[0]);
    if (magic != kMagicLittleEndian && magic != kMagicBigEndian) return "its header is not a WAL";
    const bool bigEndian = magic == kMagicBigEndian;
    if (BigEndian(&header[4]) != kFormatVersion) return "its format version is unknown";
    const uint32_t pageSize = BigEndian(&header[8]);
    // The last test admits powers of two only: 4096 & 4095 is 0, but 1000 & 999 is 992.
    if (pageSize < 512 || pageSize > 65536 || (pageSize & (pageSize - 1)) != 0) {
        return "its page size is invalid";
    }
    uint32_t sum[2] = {0, 0};
    Checksum(header.data(), 24, bigEndian, sum);
    if (sum[0] != BigEndian(&header[24]) || sum[1] != BigEndian(&header[28])) {
        return "its header checksum is wrong";
    }

    std::vector<uint8_t> frame(kFrameHeaderSize + pageSize);
    if (!in.read(reinterpret_cast<char*>(frame.data()), static_cast<std::streamsize>(frame.size())))
        return {};
    if (BigEndian(&frame[0]) == 0) return "its first frame names no page";
    if (BigEndian(&frame[8]) != BigEndian(&header[16]) ||
        BigEndian(&frame[12]) != BigEndian(&header[20])) {
        return "its first frame belongs to another log";
    }
    // Goes on from the header's sum without a reset, and skips frame bytes 8 to 23, which hold the
    // repeated header words and the checksum itself.
    Checksum(frame.data(), 8, bigEndian, sum);
    Checksum(frame.data() + kFrameHeaderSize, pageSize, bigEndian, sum);
    if (sum[0] != BigEndian(&frame[16]) || sum[1] != BigEndian(&frame[20])) {
        return "its first frame checksum is wrong";
    }
    return {};
}

}  // namespace core
