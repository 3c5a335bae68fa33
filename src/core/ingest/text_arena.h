// Storage for many small texts in large blocks that never move, so views of them stay
// valid for the arena's lifetime and reading a big inventory costs a few allocations
// instead of one per text.
#pragma once

#include "core/text/strings.h"

#include <cstddef>
#include <cstring>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

namespace vantrel::ingest {

class TextArena {
public:
    TextArena() = default;
    // A moved-from arena is empty and usable again.
    TextArena(TextArena&& other) noexcept
        : blocks_(std::move(other.blocks_)), next_(std::exchange(other.next_, nullptr)),
          left_(std::exchange(other.left_, 0)) {}
    TextArena& operator=(TextArena&& other) noexcept {
        blocks_ = std::move(other.blocks_);
        next_ = std::exchange(other.next_, nullptr);
        left_ = std::exchange(other.left_, 0);
        other.blocks_.clear();
        return *this;
    }

    std::string_view store(std::string_view text) {
        if (text.empty()) return {};
        char* out = allocate(text.size());
        std::memcpy(out, text.data(), text.size());
        return {out, text.size()};
    }

    // An ASCII lower-cased copy; other bytes are copied as they are.
    std::string_view lowered(std::string_view text) {
        if (text.empty()) return {};
        char* out = allocate(text.size());
        for (std::size_t i = 0; i < text.size(); ++i)
            out[i] = text::ascii_lower(text[i]);
        return {out, text.size()};
    }

private:
    char* allocate(std::size_t n) {
        if (n > left_) {
            const std::size_t size = n > kBlock ? n : kBlock;
            blocks_.push_back(std::make_unique<char[]>(size));
            next_ = blocks_.back().get();
            left_ = size;
        }
        char* out = next_;
        next_ += n;
        left_ -= n;
        return out;
    }

    static constexpr std::size_t kBlock = 256 * 1024;
    std::vector<std::unique_ptr<char[]>> blocks_;
    char* next_ = nullptr;
    std::size_t left_ = 0;
};

} // namespace vantrel::ingest
