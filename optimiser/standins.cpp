// Stand-ins for data handling services; the data handling system replaces them.
#include "optimiser/standins.h"

#include "runtime/startup.h"

namespace nivro {

void WALK00() { runtime::WALK(); }

}  // namespace nivro
