/*
 * Checks the loader message framing. Every two-part split of a stream of four messages must give
 * back the same four messages. A bad header must come out as exactly one malformed message. Tokens
 * must not contain blanks or line breaks.
 */
#include "tools/loaders/LoaderWire.h"
#include <gtest/gtest.h>

using namespace loaderwire;

TEST(LoaderWire, RequestsAndRepliesSurviveAnySplit) {
  // The explicit size 10 keeps the leading zero byte. The embedded line break and header-like text
  // would break the payload apart if it were not counted by length.
  const std::string payload("\x00\n7E OK 3\n", 10);
  std::string stream = BuildRequest("PROGRAM", {"efs2", "0", "16", "4096"}, payload) + BuildOk("abc") + BuildErr("no\nway") +
                       BuildRequest("RESET", {});
  // cut runs from 0 to the full size, so an empty first feed and an empty second feed are both
  // covered.
  for (std::size_t cut = 0; cut <= stream.size(); ++cut) {
    MessageReader reader;
    std::vector<Message> got = reader.Feed(stream.substr(0, cut));
    for (Message& m : reader.Feed(stream.substr(cut))) got.push_back(std::move(m));
    ASSERT_EQ(got.size(), 4u) << cut;
    EXPECT_EQ(got[0].words, (std::vector<std::string>{"PROGRAM", "efs2", "0", "16", "4096"}));
    EXPECT_EQ(got[0].payload, payload);
    EXPECT_EQ(got[1].words, (std::vector<std::string>{"OK"}));
    EXPECT_EQ(got[1].payload, "abc");
    EXPECT_EQ(got[2].words, (std::vector<std::string>{"ERR", "no", "way"}));
    EXPECT_EQ(got[3].words, (std::vector<std::string>{"RESET"}));
    EXPECT_TRUE(got[3].payload.empty());
  }
}

TEST(LoaderWire, MalformedHeadersAreReported) {
  struct Case { const char* name; std::string bytes; };
  const Case cases[] = {
      {"no size", "RESET\n"},
      {"size not a number", "READ efs2 x\n"},
      {"size too large", "PROGRAM a 0 0 0 99999999999\n"},
      {"endless header", std::string(MAX_HEADER_BYTES + 1, 'A')},
  };
  for (const Case& c : cases) {
    MessageReader reader;
    auto got = reader.Feed(c.bytes);
    ASSERT_EQ(got.size(), 1u) << c.name;
    EXPECT_TRUE(got[0].malformed) << c.name;
  }
}

TEST(LoaderWire, TokensRefuseBlanks) {
  EXPECT_EQ(ToToken(""), "-");
  EXPECT_EQ(ToToken("efs2"), "efs2");
  EXPECT_FALSE(ToToken("a b"));
  EXPECT_FALSE(ToToken("a\nb"));
}
