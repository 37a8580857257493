#include "engine/ModuleTextNames.h"

#include "device/AnsiText.h"

std::string ModuleTextNameFault(const std::string& text) {
  if (text.size() > MODULE_TEXT_NAME_MAX_BYTES)
    return std::to_string(text.size()) + " bytes, more than " + std::to_string(MODULE_TEXT_NAME_MAX_BYTES);
  for (unsigned char c : text) {
    if (c == '/') return "it holds '/'";
    if (c == '_') return "it holds '_'";
    if (c < 0x20 || c == 0x7F) return "it holds a control byte";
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
