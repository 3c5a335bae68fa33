#include "core/store/clock.h"

#include <sodium.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <stdexcept>

namespace vantrel::store {

namespace {
void ensure_sodium() {
    static const bool ready = sodium_init() >= 0;
    if (!ready) throw std::runtime_error("Could not initialise the random number source");
}

using IdBytes = std::array<unsigned char, 16>;

IdBytes random_id_bytes() {
    ensure_sodium();
    // Random bytes are drawn in blocks: one system call per 256 ids instead of one per id
    // keeps bulk inserts fast without weakening the source.
    thread_local std::array<unsigned char, 4096> pool{};
    thread_local size_t used = pool.size();
    if (used == pool.size()) {
        randombytes_buf(pool.data(), pool.size());
        used = 0;
    }
    IdBytes b{};
    std::copy_n(pool.begin() + static_cast<std::ptrdiff_t>(used), b.size(), b.begin());
    sodium_memzero(pool.data() + used, b.size());
    used += b.size();
    b[6] = static_cast<unsigned char>((b[6] & 0x0f) | 0x40);
    b[8] = static_cast<unsigned char>((b[8] & 0x3f) | 0x80);
    return b;
}

std::string format_id(const IdBytes& b) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    out.reserve(36);
    for (size_t i = 0; i < b.size(); ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10) out.push_back('-');
        out.push_back(kHex[b[i] >> 4]);
        out.push_back(kHex[b[i] & 0x0f]);
    }
    return out;
}

} // namespace

std::string new_id() {
    return format_id(random_id_bytes());
}

// Lower-case hex with dashes at fixed places sorts like the bytes it spells, so the bytes
// are sorted before they are formatted.
AscendingIds::AscendingIds(std::size_t count) : bytes_(count) {
    for (IdBytes& b : bytes_)
        b = random_id_bytes();
    std::sort(bytes_.begin(), bytes_.end());
}

std::string AscendingIds::next() {
    if (used_ == bytes_.size()) return new_id();
    return format_id(bytes_[used_++]);
}

std::vector<std::string> new_ids_ascending(std::size_t count) {
    AscendingIds ids(count);
    std::vector<std::string> out;
    out.reserve(count);
    for (std::size_t i = 0; i < count; ++i)
        out.push_back(ids.next());
    return out;
}

std::string now_timestamp() {
    const std::time_t t = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm utc{};
    gmtime_r(&t, &utc);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &utc);
    return buf;
}

} // namespace vantrel::store
