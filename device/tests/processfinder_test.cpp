#include "device/ProcessFinder.h"

#include <gtest/gtest.h>

TEST(FindProcessByName, UsesTheProcessFinder) {
  EXPECT_EQ(FindProcessByName(L"NoSuchProgramAnywhere42"), 0);
  EXPECT_EQ(FindProcessByName(L"QPSTServer"), 0);
}
