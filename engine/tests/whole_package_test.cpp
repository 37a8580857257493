#include "engine/WholePackage.h"

#include <gtest/gtest.h>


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

}  // namespace
