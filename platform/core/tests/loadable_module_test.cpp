/*
 * Checks that LoadModuleSymbol returns a symbol's address from a shared library, or returns null
 * and writes the loader's reason to the error text.
 */
#include "platform/core/LoadableModule.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(LoadableModule, GivesTheSymbolOrTheLoadersReason) {
  std::string error;
  // Calling cos(0) checks that the address is a working function, not just a non-null value.
  auto* cosine = reinterpret_cast<double (*)(double)>(qm::LoadModuleSymbol("libm.so.6", "cos", &error));
  ASSERT_NE(cosine, nullptr) << error;
  EXPECT_DOUBLE_EQ(cosine(0.0), 1.0);

  struct Case { const char* name; const char* path; const char* symbol; const char* reasonHolds; };
  const Case failures[] = {
      {"no such module", "/nonexistent/QuenmarkWindow.so", "QuenmarkRunWindow", "/nonexistent/QuenmarkWindow.so"},
      {"not a module", "/etc/hostname", "QuenmarkRunWindow", "/etc/hostname"},
      {"no such symbol", "libm.so.6", "QuenmarkRunWindow", "QuenmarkRunWindow"},
  };
  for (const Case& c : failures) {
    error.clear();
    EXPECT_EQ(qm::LoadModuleSymbol(c.path, c.symbol, &error), nullptr) << c.name;
    // Only a substring is checked, because the wording comes from the dynamic loader. The reason
    // names the path or the symbol at fault.
    EXPECT_NE(error.find(c.reasonHolds), std::string::npos) << c.name << ": " << error;
  }
}
