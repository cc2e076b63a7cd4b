#pragma once

#include <string>

namespace zel {

class TzelReinfUtils {
public:
    TzelReinfUtils() = delete;

    // The component's own path rule: a relative path is looked up after the host
    // program's folder first; an existing folder comes back with a trailing '/'.
    static std::string ExpandPath(const std::string& caminho);

    // Folder of the running executable, with a trailing '/'; taken once per process.
    static std::string DiretorioHost();

    // Manual numbering: 0 "1.1", 1 "1.2", 2 "1.3"; "" for any other number.
    static std::string VersaoManualToStr(int versao);
};

namespace detail {
// DiretorioHost() without raising: "" when the folder cannot be found. The error log
// uses it, since an exception raised while resolving the log folder would log again.
std::string DiretorioDoExecutavel();
} // namespace detail

} // namespace zel
