// The NV item library: the QLIB_ calls of the NV backup and restore.
//
// Our own client, not a vendor header. A connection opens the module's Diagnostics
// serial port (COM number as the layer numbers ports: COM<k+1> is ttyUSB<k>, COM<k+101>
// is ttyACM<k>, under QUENMARK_DEVICE_ROOT) and speaks DIAG in HDLC frames.
#pragma once
#include <cstdint>

// A connection handle. Null and QLIB_INVALID_HANDLE (all bits set) mean "no connection".
using QLIB_HANDLE = void*;
inline QLIB_HANDLE const QLIB_INVALID_HANDLE = reinterpret_cast<QLIB_HANDLE>(~static_cast<std::uintptr_t>(0));

// Library mode: 0 talks to the port directly (the only mode this library has).
void QLIB_SetLibraryMode(unsigned char useQpst);

// Opens the Diagnostics port of COM `comPort`; null when it cannot be opened (a port
// whose device node is still missing is given a moment to appear).
QLIB_HANDLE QLIB_ConnectServer(unsigned int comPort);

// Non-zero when the module answers a version request on the connection.
unsigned char QLIB_IsPhoneConnected(QLIB_HANDLE handle);

// Reads NV item `itemId` into `itemData` (at most `length` bytes; an item carries 128).
// Returns 1 when the module answered; *status receives the module's NV status word
// (0 success). The bytes of `itemData` past the item are left as they were.
unsigned char QLIB_DIAG_NV_READ_F(QLIB_HANDLE handle, unsigned short itemId, unsigned char* itemData,
                                  int length, unsigned short* status);

// Writes NV item `itemId` from the first 128 bytes of `itemData` (fewer when `length`
// is shorter; the rest is sent as zeros). Returns 1 when the module answered; *status
// receives its NV status word.
unsigned char QLIB_DIAG_NV_WRITE_F(QLIB_HANDLE handle, unsigned short itemId, unsigned char* itemData,
                                   int length, unsigned short* status);

// Closes the connection; null and QLIB_INVALID_HANDLE are ignored.
void QLIB_DisconnectServer(QLIB_HANDLE handle);
