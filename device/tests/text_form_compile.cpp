// Compiled (never run) by the tests: each case but "matching" must fail to compile,
// since a text's fields do not match its row's argument types.
#include "device/Reporter.h"

#include <string_view>

#if defined(CASE_matching)
constexpr TextRow<std::string_view, int> kRow = {{{"%s waits %d s", TO_STATUS, 0}, {"no fields", 0, TO_PRINT}}};
void Use(const Reporter& report) { report.Say(kRow, "module", 5); }
#elif defined(CASE_field_type)
constexpr TextRow<int> kRow = {{{"%s s", TO_STATUS, 0}}};
#elif defined(CASE_field_count)
constexpr TextRow<std::string_view, int> kRow = {{{"%s only", TO_STATUS, 0}}};
#elif defined(CASE_argument_type)
constexpr TextRow<int> kRow = {{{"%d s", TO_STATUS, 0}}};
void Use(const Reporter& report) { report.Say(kRow, "five"); }
#elif defined(CASE_argument_count)
constexpr TextRow<int> kRow = {{{"%d s", TO_STATUS, 0}}};
void Use(const Reporter& report) { report.Say(kRow, 5, 6); }
#endif
