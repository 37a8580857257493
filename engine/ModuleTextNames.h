// Text read from a module that becomes part of a file name (the serial number in the
// NV dump names): the module chooses it, so it is checked before it names anything.
#pragma once
#include "device/Reporter.h"

#include <string>

// At most this many bytes of module text go into a file name.
constexpr std::size_t MODULE_TEXT_NAME_MAX_BYTES = 64;

// Why `text` cannot be part of a file name: it holds '/' (another folder), '_' (the dump
// names' label sits between the first and the last '_'), a control byte (a C1 control
// written in UTF-8 counts as one), or more than MODULE_TEXT_NAME_MAX_BYTES bytes. Empty
// when it can.
std::string ModuleTextNameFault(const std::string& text);

// The serial number as the owner part of the NV dump names: empty (the dumps are then
// named Time<tick>) when it cannot name a file, and the log says why.
std::wstring SerialNumberForDumpNames(const Reporter& report, const std::string& serialNumber);
