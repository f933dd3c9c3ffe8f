#include "sim/paced_line.h"

#include <gtest/gtest.h>

namespace wl {
namespace {

using namespace std::chrono_literals;

// At 1 000 000 baud a byte takes 10 µs on the line.
TEST(PacedLine, BytesCrossOneAfterTheOtherAtTheLineSpeed) {
    PacedLine line(1000000);
    const PacedLine::Time start{};
    EXPECT_EQ(line.NextByteAt(), std::nullopt);
    line.Put("0123456789", start);
    EXPECT_EQ(line.NextByteAt(), start + 10us);
    EXPECT_EQ(line.LastByteAt(), start + 100us);
    EXPECT_EQ(line.Take(start + 9us), "");
    EXPECT_EQ(line.Take(start + 35us), "012");
    // More bytes follow those still on the line.
    line.Put("ab", start + 40us);
    EXPECT_EQ(line.LastByteAt(), start + 120us);
    EXPECT_EQ(line.Take(start + 1s), "3456789ab");
    EXPECT_EQ(line.NextByteAt(), std::nullopt);
    // After a pause the line starts afresh when bytes come.
    line.Put("c", start + 2s);
    EXPECT_EQ(line.Take(start + 2s + 5us), "");
    EXPECT_EQ(line.Take(start + 2s + 10us), "c");
}

TEST(PacedLine, ABlockCrossesWholeAndInOrder) {
    PacedLine line(1500000);
    std::string block;
    for (int i = 0; i < 100000; ++i) {
        block.push_back(static_cast<char>(i * 7));
    }
    const PacedLine::Time start{};
    line.Put(block, start);
    // 100 000 bytes of 10 bits at 1 500 000 baud: 666.7 ms (a byte counted as 6 666 ns).
    EXPECT_EQ(*line.LastByteAt(), start + 666600us);
    std::string crossed;
    for (auto at = start; crossed.size() < block.size() && at < start + 2s; at += 1ms) {
        crossed += line.Take(at);
    }
    EXPECT_TRUE(crossed == block);
}

}  // namespace
}  // namespace wl
