#include "engine/WholePackage.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

TEST(ModelTextFromReply, CutsTheQuotedNameBeforeTheFirstComma) {
  struct Case { const char* reply; const char* model; };
  const Case cases[] = {
      {"AT+CGMM?\r\r\n+CGMM: \"ab12-eu\",\"x\"\r\nOK\r\n", "AB12-EU"},
      {"+CGMM: \"QM100\"\r\nOK\r\n", ""},        // no comma: matches every line
      {"+CGMM: \"QM100,\"\r\nOK\r\n", ""},       // the comma cuts the quote's partner off
      {"+CGMM: QM100, \"x\"", ""},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(ModelTextFromReply(c.reply), c.model) << c.reply;
}

TEST(LeadingNumber, ReadsTheDecimalNumberAtTheStart) {
  EXPECT_EQ(LeadingNumber(L"3"), 3);
  EXPECT_EQ(LeadingNumber(L"12abc"), 12);
  EXPECT_EQ(LeadingNumber(L" 1"), 1);
  EXPECT_EQ(LeadingNumber(L""), 0);
  EXPECT_EQ(LeadingNumber(L"x1"), 0);
}

TEST(LeadingNumber, StopsBeforeADigitThatWouldLeaveIntsRange) {
  struct Case { const wchar_t* text; int value; };
  const Case cases[] = {
      {L"2147483647", INT_MAX},    {L"2147483648", 214748364},   {L"99999999999", 999999999},
      {L"-2147483648", INT_MIN},   {L"-2147483649", -214748364}, {L"-1000000000", -1000000000},
  };
  for (const Case& c : cases) EXPECT_EQ(LeadingNumber(c.text), c.value) << c.text;
}

}  // namespace
