/*
 * Reads the first 100 bytes and returns the first problem found; the order matters, as the length
 * check vouches for every field read later and the page size check for the subtraction after it.
 */
#include "core/database_header.hpp"

#include <array>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>

namespace core {

namespace {

constexpr size_t kHeaderSize = 100;
constexpr char kMagic[] = "SQLite format 3";  // with its terminating zero: 16 bytes
// Newer numbers than these are refused by SQLite: the file can't be read, or written.
constexpr uint32_t kNewestSchemaFormat = 4;
constexpr uint8_t kNewestFileVersion = 2;

uint32_t BigEndian(const uint8_t* p) {
    return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | uint32_t{p[3]};
}

}  // namespace

std::string DatabaseHeaderProblem(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return {};
    std::array<uint8_t, kHeaderSize> h{};
    in.read(reinterpret_cast<char*>(h.data()), kHeaderSize);
    const auto got = static_cast<size_t>(in.gcount());
    if (got == 0) return {};
    if (got < kHeaderSize) return "it is shorter than a database header";
    if (std::memcmp(h.data(), kMagic, sizeof kMagic) != 0) return "its header is not a database's";

    // Big-endian in two bytes, which can't hold 65536, so that size is stored as 1; 0x10 0x00
    // gives 4096.
    const uint32_t pageSize = h[16] == 0 && h[17] == 1 ? 65536 : uint32_t{h[16]} << 8 | h[17];
    if (pageSize < 512 || pageSize > 65536 || (pageSize & (pageSize - 1)) != 0) {
        return "its page size is invalid";
    }
    if (h[18] > kNewestFileVersion || h[19] > kNewestFileVersion) {
        return "its file format version " + std::to_string(h[18]) + "." + std::to_string(h[19]) +
               " is unknown";
    }
    // SQLite needs 480 usable bytes, so a 512-byte page may reserve 32 at most. Pages are at least
    // 512 here, so the subtraction can't wrap.
    if (pageSize - h[20] < 480) return "its reserved space per page is too large";
    if (h[21] != 64 || h[22] != 32 || h[23] != 32) return "its payload fractions are invalid";
    // Zero passes, as in a database with no schema yet.
    if (const uint32_t schema = BigEndian(&h[44]); schema > kNewestSchemaFormat) {
        return "its schema format " + std::to_string(schema) + " is unknown";
    }
    return {};
}

}  // namespace core
