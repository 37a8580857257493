/*
 * Checks how PortTypeFromText sorts a port's description into a port type. Case is ignored, and
 * text without a known word gives PORT_TYPE_NONE. Where several words appear, the one tested first
 * wins, so AT beats Diagnostics and Modem.
 */
#include "device/SharedTypes.h"

#include <gtest/gtest.h>

TEST(SharedTypes, PortTypeFromTextFirstHitDecides) {
  struct Case { const wchar_t* text; int type; };
  const Case cases[] = {
      {L"USB AT Port [ttyUSB2] (COM3)", PORT_TYPE_AT},
      {L"usb at port (com3)", PORT_TYPE_AT},
      {L"USB Modem [ttyUSB3]", PORT_TYPE_MODEM},
      {L"MODEM", PORT_TYPE_MODEM},
      {L"USB Diagnostics Port [ttyUSB0] (COM1)", PORT_TYPE_DIAGNOSTICS},
      {L"Diag", PORT_TYPE_DIAGNOSTICS},
      {L"QDLoader 9008 [ttyUSB0] (COM1)", PORT_TYPE_QDLOADER},
      {L"Serial NMEA Port (COM2)", PORT_TYPE_NONE},
      {L"COM3", PORT_TYPE_NONE},
      {L"", PORT_TYPE_NONE},
      {L"DIAG over AT", PORT_TYPE_AT},           // "AT" is tested first
      {L"Data Modem", PORT_TYPE_AT},             // "DATA" holds "AT"
  };
  // The failing text is streamed after the check so a failed case can be told apart from the
  // others.
  for (const Case& c : cases) EXPECT_EQ(PortTypeFromText(c.text), c.type) << c.text;
}
