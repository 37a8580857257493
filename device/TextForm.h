// A text with fields, checked against its argument types when the program is
// compiled: "%s" takes a string, "%d" an int, "%%" is a percent sign. A text uses all
// of its row's arguments in order, or none of them (one form of a row may leave out
// what the other shows); any other text does not compile.
#pragma once
#include "platform/core/FileProbe.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <type_traits>

namespace qm {

// A string field (%s) that holds text read from a module: the module chooses its bytes,
// so a terminal gets them escaped (FillForTerminal); every other channel gets them as
// they came.
struct ModuleText {
  std::string_view bytes;
  ModuleText(std::string_view text) : bytes(text) {}
  ModuleText(const std::string& text) : bytes(text) {}
  ModuleText(const char* text) : bytes(text) {}
};

// The argument types a text may take.
template <class T>
constexpr char TextFieldOf() {
  static_assert(std::is_same_v<T, int> || std::is_same_v<T, std::string_view> || std::is_same_v<T, ModuleText>,
                "a text field takes an int (%d) or a string (%s)");
  return std::is_same_v<T, int> ? 'd' : 's';
}

template <class... Args>
class TextForm {
public:
  constexpr TextForm() = default;  // no text
  // Not explicit: rows are written with string literals.
  consteval TextForm(const char* text) : m_text(text) {
    if (!FieldsMatch(text)) throw "a field of this text does not match its argument types";
  }

  constexpr bool Empty() const { return m_text == nullptr; }
  std::string Fill(const std::type_identity_t<Args>&... args) const { return FillWith(false, args...); }
  // The text for a terminal: module text escaped by EscapeForTerminal.
  std::string FillForTerminal(const std::type_identity_t<Args>&... args) const { return FillWith(true, args...); }

private:
  std::string FillWith([[maybe_unused]] bool terminal, const std::type_identity_t<Args>&... args) const {
    std::string out;
    if (!m_text) return out;
    std::string values[sizeof...(Args) + 1] = {Show(args, terminal)...};
    std::size_t next = 0;
    for (const char* p = m_text; *p; ++p) {
      if (*p != '%') {
        out += *p;
      } else if (*++p == '%') {
        out += '%';
      } else {
        out += values[next++];
      }
    }
    return out;
  }

  static std::string Show(int value, bool) { return std::to_string(value); }
  static std::string Show(std::string_view value, bool) { return std::string(value); }
  static std::string Show(ModuleText value, bool terminal) {
    return terminal ? EscapeForTerminal(std::string(value.bytes)) : std::string(value.bytes);
  }

  static consteval bool FieldsMatch(const char* text) {
    constexpr char fields[] = {TextFieldOf<Args>()..., '\0'};
    std::size_t count = 0;
    for (const char* p = text; *p; ++p) {
      if (*p != '%') continue;
      ++p;
      if (*p == '%') continue;
      if (count >= sizeof...(Args) || *p != fields[count]) return false;
      ++count;
    }
    return count == 0 || count == sizeof...(Args);
  }

  const char* m_text = nullptr;
};

}  // namespace qm
