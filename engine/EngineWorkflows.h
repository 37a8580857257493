// Registers the thread function of every workflow mode with the serial link object,
// so that StartWorkflow can start them. Called once by each front end at start.
#pragma once

void RegisterEngineWorkflows();

class ComThread_Process;

// The one ending of every workflow run, in either front end, once the run's own objects
// are gone: the serial replies still queued for the calling thread are freed (they would
// be lost with its queue), then the mode's slot is emptied, its busy mark last, which
// tells the front end that the run is over. The front end's inputs stay as it wrote
// them: the run worked on its own copies.
void EndWorkflowRun(ComThread_Process* link, int mode);
