// Codes and flags shared by the front ends, the device layer and the workflows.
#pragma once
#include "settings/ChipPlatform.h"

#include <string>

// Kind of the port the user chose, from its text (see PortTypeFromText).
enum PortType {
  PORT_TYPE_NONE = 0,
  PORT_TYPE_AT = 1,
  PORT_TYPE_MODEM = 2,
  PORT_TYPE_DIAGNOSTICS = 3,
  PORT_TYPE_QDLOADER = 4,
};

// Codes a port text: upper-cased, first substring hit decides ("AT", then "MODEM" or
// "USB MODEM", then "DIAGNOSTICS" or "DIAG", then "QDLOADER"); PORT_TYPE_NONE otherwise.
int PortTypeFromText(const std::wstring& portText);

// The workflows; thread slot i serves mode i + 1.
enum WorkflowMode {
  MODE_WHOLE_PACKAGE = 1,
  MODE_FOAT = 2,
  MODE_NV_BACKUP = 3,
  MODE_NV_RESTORE = 4,
  MODE_SAHARA_RESET = 5,
};
constexpr int WORKFLOW_MODE_COUNT = 5;
// The modes number the thread slots (slot mode - 1) and the window's commands name
// them: they run from 1 to the count without a gap.
static_assert(MODE_WHOLE_PACKAGE == 1 && MODE_SAHARA_RESET == 5 && MODE_SAHARA_RESET == WORKFLOW_MODE_COUNT);

// Step code handed to the loader runner.
enum ToolStep {
  TOOL_STEP_SAHARA = 1,        // Sahara handshake or Sahara reset
  TOOL_STEP_RAWPROGRAM = 2,    // partition download
  TOOL_STEP_PATCH = 3,
  TOOL_STEP_SET_ACTIVE = 5,    // set active partition
  TOOL_STEP_RESET = 6,
  TOOL_STEP_NV_READ = 10,      // NV partition read, also the MediaTek download
  TOOL_STEP_NV_WRITE = 11,     // NV partition write
  TOOL_STEP_ERASE = 777,
};
// The loader runner's log lines name a step by its code ("the loader of step 777 ...").
static_assert(TOOL_STEP_ERASE == 777);

// Result of the Firehose sequences (and of the MediaTek download): 0 done, else the failed step.
enum DownloadError {
  DL_OK = 0,
  DL_ERR_PROGRAMMER = 1,       // programmer file or XML generation
  DL_ERR_SAHARA = 2,
  DL_ERR_ERASE = 3,
  DL_ERR_SET_ACTIVE = 5,
  DL_ERR_RESET = 6,
  DL_ERR_PATCH = 8,
  DL_ERR_RAWPROGRAM = 9,
  DL_ERR_NV_READ = 10,         // also the MediaTek download
  DL_ERR_NV_WRITE = 11,
};
// The failure texts print these codes ("Error code: 11", FirehoseTexts.h) and the runs
// return them as their results.
static_assert(DL_ERR_NV_WRITE == 11);

