// The transfer of a FOTA run on its open AT port: announce, the packets and the MD5
// check, with the progress after each packet and after the check.
#pragma once
#include "engine/FotaProtocol.h"

#include <cstdio>

class ComThread_Process;
class Reporter;

// Pauses of the transfer that belong to the protocol (not to the link).
constexpr unsigned FOTA_PAUSE_575_PACKET_MS = 200;   // after each "575" packet
constexpr unsigned FOTA_PAUSE_AFTER_PACKETS_MS = 200;

// `file` is the diff file opened for reading (null when it could not be opened: the
// first packet then fails). True when the module accepted the MD5 check.
bool SendFotaPackage(ComThread_Process* link, const Reporter& report, std::FILE* file, const FotaFileFacts& facts,
                     int* lastProgress);
