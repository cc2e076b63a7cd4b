#pragma once

#include <string>

namespace zel {

// The last five digits of an event Id: what tells apart the events generated in one second
// for one employer. Counted per call alone, two calls in the same second, in this process or
// in another one on the machine (the client's passes, the command line), would hand out the
// same Id and the authority would refuse the second event as a duplicate. So the numbers of a
// second are shared: a process reserves them in blocks through a small file kept under an
// exclusive lock, and hands them out in order. The first event of a fresh second gets 1.
// Without that file (no writable folder) the numbering is still unique within the process.
int ProximaSequenciaId(const std::string& instante);

} // namespace zel
