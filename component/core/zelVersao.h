#pragma once

namespace zel {

// Version of the component, as reported by the library and its command line.
const char* VersaoComponente();
// Layout version used when the caller names none.
const char* LayoutPadrao();

} // namespace zel
