// How the serial kit tells of its errors: a message box with the kit's caption.
#pragma once
#include <string>

namespace qm::serial {
void ShowKitError(const std::string& text, const wchar_t* caption);
}
