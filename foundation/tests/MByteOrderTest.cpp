#include "foundation/MByteOrder.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>

namespace {

template <size_t N>
std::array<uint8_t, N> BytesOf(const void* item) {
  std::array<uint8_t, N> bytes;
  std::memcpy(bytes.data(), item, N);
  return bytes;
}

struct OrderCase {
  uint8_t fileOrder;
  std::array<uint8_t, 2> stored16;  // 0x0102
  std::array<uint8_t, 4> stored32;  // 0x11223344
  std::array<uint8_t, 8> stored64;  // 0x1122334455667788
};

// Storage of the sample values under each code: code 0 big-endian, code 7 little-endian,
// code 3 with the 32-bit halves of a 64-bit unit exchanged, code 5 with the 16-bit halves of
// every 32-bit unit exchanged.
const OrderCase kOrderCases[] = {
    {0, {0x01, 0x02}, {0x11, 0x22, 0x33, 0x44}, {0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88}},
    {3, {0x02, 0x01}, {0x44, 0x33, 0x22, 0x11}, {0x44, 0x33, 0x22, 0x11, 0x88, 0x77, 0x66, 0x55}},
    {5, {0x02, 0x01}, {0x22, 0x11, 0x44, 0x33}, {0x66, 0x55, 0x88, 0x77, 0x22, 0x11, 0x44, 0x33}},
    {7, {0x02, 0x01}, {0x44, 0x33, 0x22, 0x11}, {0x88, 0x77, 0x66, 0x55, 0x44, 0x33, 0x22, 0x11}},
};

TEST(MByteOrder, StoresTheSampleValuesAsEachCodeOrdersThem) {
  for (const OrderCase& c : kOrderCases) {
    SCOPED_TRACE(static_cast<int>(c.fileOrder));
    const MByteOrder order(c.fileOrder);
    uint16_t v16 = 0x0102;
    uint32_t v32 = 0x11223344;
    uint64_t v64 = 0x1122334455667788ull;
    order.Swap16(&v16, 1);
    order.Swap32(&v32, 1);
    order.Swap64(&v64, 1);
    EXPECT_EQ(BytesOf<2>(&v16), c.stored16);
    EXPECT_EQ(BytesOf<4>(&v32), c.stored32);
    EXPECT_EQ(BytesOf<8>(&v64), c.stored64);
  }
}

TEST(MByteOrder, ConversionIsItsOwnInverseForEveryCode) {
  for (uint8_t code = 0; code < 8; ++code) {
    SCOPED_TRACE(static_cast<int>(code));
    const MByteOrder order(code);
    uint16_t v16[3] = {0x0102, 0xA0B0, 0xFFFE};
    uint32_t v32[3] = {0x11223344u, 0xDEADBEEFu, 1u};
    uint64_t v64[2] = {0x1122334455667788ull, 0x0102030405060708ull};
    for (int pass = 0; pass < 2; ++pass) {
      order.Swap16(v16, 3);
      order.Swap32(v32, 3);
      order.Swap64(v64, 2);
    }
    EXPECT_EQ(v16[0], 0x0102);
    EXPECT_EQ(v16[1], 0xA0B0);
    EXPECT_EQ(v16[2], 0xFFFE);
    EXPECT_EQ(v32[0], 0x11223344u);
    EXPECT_EQ(v32[1], 0xDEADBEEFu);
    EXPECT_EQ(v32[2], 1u);
    EXPECT_EQ(v64[0], 0x1122334455667788ull);
    EXPECT_EQ(v64[1], 0x0102030405060708ull);
  }
}

TEST(MByteOrder, ConvertsEveryItemOfAnUnalignedBuffer) {
  uint8_t bytes[1 + 3 * 4] = {0xEE, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
  MByteOrder(MByteOrder::kBigEndian).Swap32(bytes + 1, 3);
  const uint8_t expected[] = {0xEE, 4, 3, 2, 1, 8, 7, 6, 5, 12, 11, 10, 9};
  EXPECT_EQ(0, std::memcmp(bytes, expected, sizeof bytes));
}

TEST(MByteOrder, ACountOfZeroOrLessTouchesNothing) {
  uint32_t v = 0x11223344;
  const MByteOrder order(MByteOrder::kBigEndian);
  order.Swap32(&v, 0);
  order.Swap32(&v, -3);
  EXPECT_EQ(v, 0x11223344u);
}

TEST(MByteOrder, CodesDefaultToTheMachineOrder) {
  MByteOrder order;
  EXPECT_EQ(order.GetMachineOrder(), 7);
  EXPECT_EQ(order.GetFileOrder(), 7);
  EXPECT_TRUE(order.IsIdentity());
  order.SetFileOrder(0);
  EXPECT_EQ(order.GetFileOrder(), 0);
  EXPECT_FALSE(order.IsIdentity());
  EXPECT_EQ(MByteOrder(5).GetFileOrder(), 5);
}

}  // namespace
