// Finding a running program by name (the front ends warn about tools that hold ports).
#pragma once
#include <string>

// Process id of the first running program (the caller excluded) whose executable file
// name contains `name` without regard to case; 0 when there is none.
int FindProcessByName(const std::wstring& name);
