#include "engine/ModuleTextNames.h"

#include "device/AnsiText.h"

namespace {

// A C1 control (U+0080 to U+009F) written in UTF-8: C2 80 to C2 9F. Some terminals act
// on it (U+009B starts an escape sequence) as on a control byte.
bool C1ControlAt(const std::string& text, std::size_t i) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  return byte(i) == 0xC2 && i + 1 < text.size() && byte(i + 1) >= 0x80 && byte(i + 1) <= 0x9F;
}

}  // namespace

std::string ModuleTextNameFault(const std::string& text) {
  if (text.size() > MODULE_TEXT_NAME_MAX_BYTES)
    return std::to_string(text.size()) + " bytes, more than " + std::to_string(MODULE_TEXT_NAME_MAX_BYTES);
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c == '/') return "it holds '/'";
    if (c == '_') return "it holds '_'";
    if (c < 0x20 || c == 0x7F || C1ControlAt(text, i)) return "it holds a control byte";
  }
  return "";
}

std::wstring SerialNumberForDumpNames(const Reporter& report, const std::string& serialNumber) {
  const std::string fault = ModuleTextNameFault(serialNumber);
  if (fault.empty()) return AnsiToWide(serialNumber);
  report.Log("[Info]---->: The module's serial number does not name the NV dumps (" + fault +
             "): they are named Time<tick>. \n");
  return L"";
}
