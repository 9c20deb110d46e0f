// The stream table's all-or-nothing registration, the memory stream's bounds, and the module
// stream's zero-filled field reads at the end of the data.
#include "music/memory_stream.h"

#include <gtest/gtest.h>

#include <vector>

#include "music/module_stream.h"
#include "music/stream_operations.h"

namespace vesk::music {
namespace {

class MemoryStreamTest : public ::testing::Test {
  protected:
    void SetUp() override {
        RegisterStreamOperations(MemoryStreamOperations());
        SetMemoryStreamModule(bytes_.data(), bytes_.size());
        ops_ = &RegisteredStreamOperations();
        handle_ = ops_->open(nullptr);
        ASSERT_NE(handle_, nullptr);
    }
    void TearDown() override {
        ops_->close(handle_);
        SetMemoryStreamModule(nullptr, 0);
    }
    std::vector<std::uint8_t> Read(std::size_t count) {
        std::vector<std::uint8_t> out(count, 0xEE);
        out.resize(ops_->read(out.data(), count, handle_));
        return out;
    }

    const std::vector<std::uint8_t> bytes_ = {1, 2, 3, 4, 5, 6};
    const StreamOperations* ops_ = nullptr;
    void* handle_ = nullptr;
};

TEST_F(MemoryStreamTest, ReadsUpToTheLastByteAndNoFurther) {
    EXPECT_EQ(Read(4), (std::vector<std::uint8_t>{1, 2, 3, 4}));
    EXPECT_EQ(ops_->tell(handle_), 4);
    // A read that ends exactly at the last byte returns all of it.
    EXPECT_EQ(Read(2), (std::vector<std::uint8_t>{5, 6}));
    EXPECT_EQ(Read(3), std::vector<std::uint8_t>{});
    EXPECT_EQ(ops_->tell(handle_), 6);
    ops_->seek(handle_, 4, SeekSet);
    EXPECT_EQ(Read(100), (std::vector<std::uint8_t>{5, 6}));
}

TEST_F(MemoryStreamTest, SeeksStopAtTheEdgesOfTheModule) {
    struct Case {
        std::int64_t start, offset;
        int origin;
        std::int64_t expected;
    };
    const Case cases[] = {
        {0, 3, SeekSet, 3},         {2, 3, SeekCurrent, 5},
        {2, 99, SeekEnd, 6},        {0, 6, SeekSet, 6},
        {0, 7, SeekSet, 6},         {5, 4, SeekCurrent, 6},
        {0, 1LL << 40, SeekSet, 6},  // beyond the 32-bit position: still the end
        {3, -2, SeekCurrent, 1},    {3, -9, SeekCurrent, 0},
        {3, -1, SeekSet, 0},        {3, 1, 7, 3},  // an unknown origin leaves the position alone
    };
    for (const Case& c : cases) {
        ops_->seek(handle_, c.start, SeekSet);
        ops_->seek(handle_, c.offset, c.origin);
        EXPECT_EQ(ops_->tell(handle_), c.expected)
            << "from " << c.start << " by " << c.offset << " origin " << c.origin;
    }
    ops_->seek(handle_, -5, SeekSet);
    EXPECT_EQ(Read(1), std::vector<std::uint8_t>{1});
}

TEST_F(MemoryStreamTest, EachOpenStartsAtZeroOverTheStoredModule) {
    Read(3);
    void* second = ops_->open("ignored source");
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(ops_->tell(second), 0);
    const auto* stream = static_cast<MemoryStream*>(second);
    EXPECT_EQ(stream->length, 6);
    EXPECT_EQ(stream->data, bytes_.data());
    ops_->close(second);
}

TEST(StreamOperations, RegistersAllFiveOrNone) {
    const StreamOperations full = MemoryStreamOperations();
    for (int missing = 0; missing < 5; ++missing) {
        RegisterStreamOperations(full);
        StreamOperations partial = full;
        switch (missing) {
            case 0:
                partial.open = nullptr;
                break;
            case 1:
                partial.close = nullptr;
                break;
            case 2:
                partial.read = nullptr;
                break;
            case 3:
                partial.seek = nullptr;
                break;
            case 4:
                partial.tell = nullptr;
                break;
        }
        RegisterStreamOperations(partial);
        EXPECT_FALSE(StreamOperationsRegistered()) << "missing operation " << missing;
        const StreamOperations& now = RegisteredStreamOperations();
        EXPECT_TRUE(!now.open && !now.close && !now.read && !now.seek && !now.tell);
        EXPECT_EQ(ModuleStream::Open(nullptr), nullptr);
    }
    RegisterStreamOperations(full);
    EXPECT_TRUE(StreamOperationsRegistered());
}

TEST(ModuleStream, FieldsAreLittleEndianAndZeroPastTheEnd) {
    const std::vector<std::uint8_t> bytes = {0x34, 0x12, 0x78, 0x56, 0x34, 0x12, 0xAB};
    RegisterStreamOperations(MemoryStreamOperations());
    SetMemoryStreamModule(bytes.data(), bytes.size());
    auto stream = ModuleStream::Open(nullptr);
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(stream->Length(), 7);
    EXPECT_EQ(stream->ReadU16(), 0x1234);
    EXPECT_EQ(stream->ReadU32(), 0x12345678u);
    EXPECT_EQ(stream->Tell(), 6);
    EXPECT_EQ(stream->ReadU32(), 0xABu);  // one byte left: the rest reads as zero
    EXPECT_EQ(stream->ReadU8(), 0);
    SetMemoryStreamModule(nullptr, 0);
}

TEST(ModuleStream, FailsWhenOpenReturnsNull) {
    StreamOperations failing = MemoryStreamOperations();
    failing.open = [](const char*) -> void* { return nullptr; };
    RegisterStreamOperations(failing);
    EXPECT_EQ(ModuleStream::Open(nullptr), nullptr);
    RegisterStreamOperations(MemoryStreamOperations());
}

}  // namespace
}  // namespace vesk::music
