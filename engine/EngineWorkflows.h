// Registers the thread function of every workflow mode with the serial link object,
// so that StartWorkflow can start them. Called once by each front end at start.
#pragma once

void RegisterEngineWorkflows();
