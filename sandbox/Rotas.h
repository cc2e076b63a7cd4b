#pragma once

#include "Sandbox.h"

#include <httplib.h>

#include <map>
#include <string>

namespace sandbox {

// The transmission service's REST interface on `servidor`.
void RegistrarRotas(httplib::Server& servidor, TSandbox& sandbox);

// A form body (application/x-www-form-urlencoded) as field -> value.
std::map<std::string, std::string> LerFormulario(const std::string& corpo);

} // namespace sandbox
