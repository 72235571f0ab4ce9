/*
 * Pins down how ByteReader fails: a read that does not fit gives zero or an empty range and leaves
 * the reader failed, so a caller may check ok() once after several reads.
 */
#include "platform/byte_reader.h"

#include <gtest/gtest.h>

namespace {

TEST(ByteReader, ReadsLittleAndBigEndianAndFailsStickilyAtTheEnd) {
  const uint8_t data[] = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07};
  platform::ByteReader r(data, sizeof data);
  EXPECT_EQ(r.U16(), 0x0201);
  EXPECT_EQ(r.Be32(), 0x03040506u);
  EXPECT_EQ(r.remaining(), 1u);
  EXPECT_EQ(r.U16(), 0);  // one byte short
  EXPECT_FALSE(r.ok());
  EXPECT_EQ(r.U8(), 0);  // still failed, though a byte is left
  EXPECT_TRUE(r.Rest().empty());
}

TEST(ByteReader, SubReaderIsBoundedAndHugeLengthsDoNotWrap) {
  const uint8_t data[] = {1, 2, 3, 4};
  platform::ByteReader r(data, sizeof data);
  platform::ByteReader sub = r.Sub(2);
  EXPECT_EQ(sub.U16(), 0x0201);
  EXPECT_EQ(sub.U8(), 0);
  EXPECT_FALSE(sub.ok());
  EXPECT_TRUE(r.ok());
  EXPECT_TRUE(r.Bytes(SIZE_MAX).empty());
  EXPECT_FALSE(r.ok());
  // Added plainly, the two arguments would wrap to 1 and seem to fit into 4 bytes.
  EXPECT_FALSE(platform::ByteReader(data, sizeof data).Fits(SIZE_MAX, 2));
  EXPECT_EQ(platform::ByteReader(data, sizeof data).PeekAt<uint32_t>(1), 0u);
}

}  // namespace
