/*
 * Maps a port's display text to a PortType by upper-casing it and testing substrings in a fixed
 * order, so the first check that matches decides.
 */
#include "device/SharedTypes.h"

#include "platform/core/Text.h"

int PortTypeFromText(const std::wstring& portText) {
  const std::wstring text = qm::ToUpperAscii(portText);
  const auto holds = [&](const wchar_t* part) { return text.find(part) != std::wstring::npos; };
  // Checked first, so any text holding "AT" anywhere is an AT port.
  if (holds(L"AT")) return PORT_TYPE_AT;
  if (holds(L"MODEM") || holds(L"USB MODEM")) return PORT_TYPE_MODEM;
  if (holds(L"DIAGNOSTICS") || holds(L"DIAG")) return PORT_TYPE_DIAGNOSTICS;
  if (holds(L"QDLOADER")) return PORT_TYPE_QDLOADER;
  return PORT_TYPE_NONE;
}
