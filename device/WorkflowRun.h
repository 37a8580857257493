// One run of a workflow as the front end hands it over: what it works on, the choices
// made for it, the thread that receives its serial replies and how it reports (the
// window or the console form, with its log). A run reads nothing else, so two runs
// cannot see each other's inputs.
#pragma once
#include "device/Reporter.h"
#include "device/SharedTypes.h"
#include "platform/core/Types.h"

#include <memory>
#include <string>

struct RunInputs {
  std::wstring portName;          // the chosen port's text ("USB AT Port (COM3)")
  std::wstring fwFile;            // firmware package or Firehose programmer
  std::wstring nvFile;            // NV dump of a manual restore
  std::string fotaFile;           // FOTA diff package
  int fotaComNumber = 0;          // the FOTA run's AT port
  int portType = PORT_TYPE_NONE;  // kind of the chosen port: the port waits look for it
  int platform = PLAT_NONE;
  bool eraseAll = false;          // erase all partitions before the download
  bool backupNv = false;          // back up and restore the NV partitions
};

struct WorkflowRun {
  RunInputs inputs;
  DWORD ownerThreadId = 0;  // StartWorkflow fills it with its worker's id
  std::shared_ptr<const Reporter> report;
};
