// Chip platform of a module, as the USB-id tests of the settings classify it; the
// device layer and the workflows use the same codes.
#pragma once

enum Platform { PLAT_NONE = 0, PLAT_QUALCOMM = 1, PLAT_MTK = 2 };
