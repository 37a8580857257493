/*
 * Checks that FindProcessByName returns 0 for names absent from the fake process table, and the
 * added program's process id once it is listed.
 */
#include "device/ProcessFinder.h"

#include "tests/support/FakeProcessTable.h"

#include <gtest/gtest.h>

TEST(FindProcessByName, UsesTheProcessFinder) {
  qmtest::FakeProcessTable table;
  EXPECT_EQ(FindProcessByName(L"QPSTServer"), 0);
  table.AddProgram(4100, "/opt/qpst/QPSTServer");
  EXPECT_EQ(FindProcessByName(L"NoSuchProgramAnywhere42"), 0);
  // The bare name finds a program registered by its full path.
  EXPECT_EQ(FindProcessByName(L"QPSTServer"), 4100);
}
