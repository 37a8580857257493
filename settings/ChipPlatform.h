// Chip platform of a module, as the USB-id tests of the settings classify it; the
// device layer and the workflows use the same codes.
#pragma once

enum Platform { PLAT_NONE = 0, PLAT_QUALCOMM = 1, PLAT_MTK = 2 };
// The codes travel as plain ints (a thread slot's platform, the detected platform); a
// cleared or fresh one, 0, reads as no platform.
static_assert(PLAT_NONE == 0 && PLAT_QUALCOMM == 1 && PLAT_MTK == 2);
