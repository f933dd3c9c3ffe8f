#pragma once
// A serial line's pace: bytes cross it no faster than its speed allows, ten bit times each (start
// bit, eight data bits, stop bit), one after the other.

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace wl {

class PacedLine {
  public:
    using Time = std::chrono::steady_clock::time_point;

    explicit PacedLine(uint32_t baud)
        : byteTime_(std::chrono::nanoseconds(10'000'000'000LL / std::max<uint32_t>(baud, 1))) {}

    // Bytes handed to the line at `now`; they follow whatever is still crossing it.
    void Put(std::string_view bytes, Time now) {
        if (Waiting() == 0) {
            lineFreeAt_ = std::max(lineFreeAt_, now);
        }
        queued_ += bytes;
    }

    // The bytes that have crossed the line by `now`.
    std::string Take(Time now) {
        if (Waiting() == 0 || now < lineFreeAt_) {
            return {};
        }
        const auto crossed = static_cast<size_t>((now - lineFreeAt_) / byteTime_);
        const size_t count = std::min(crossed, Waiting());
        std::string bytes = queued_.substr(head_, count);
        head_ += count;
        lineFreeAt_ += byteTime_ * static_cast<int64_t>(count);
        // The crossed bytes are dropped in one go once they are the larger part, not per take.
        if (head_ * 2 >= queued_.size()) {
            queued_.erase(0, head_);
            head_ = 0;
        }
        return bytes;
    }

    // When the next byte will have crossed; none while nothing is on the line.
    std::optional<Time> NextByteAt() const {
        if (Waiting() == 0) {
            return std::nullopt;
        }
        return lineFreeAt_ + byteTime_;
    }

    // When the last byte on the line will have crossed; none while nothing is on it.
    std::optional<Time> LastByteAt() const {
        if (Waiting() == 0) {
            return std::nullopt;
        }
        return lineFreeAt_ + byteTime_ * static_cast<int64_t>(Waiting());
    }

  private:
    size_t Waiting() const { return queued_.size() - head_; }

    std::chrono::nanoseconds byteTime_;
    std::string queued_;
    // Where the bytes still to cross begin in `queued_`.
    size_t head_ = 0;
    // When the line has carried everything taken from it so far.
    Time lineFreeAt_{};
};

}  // namespace wl
