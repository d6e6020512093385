// The system's errors told in Spanish, as the platform's routines give a system error's text.
#pragma once
#include <string>

namespace tk {

// The reason of a system error (an errno value) for the user, or nullptr where the table holds
// none: each caller words the rarer errors its own way.
const char* SysErrorText(int error);

// The same, with "error del sistema N" for an error the table does not hold.
std::string SysErrorMessage(int error);

}  // namespace tk
