// Stand-ins for services of the data handling system that the program calls
// before that system exists; the data handling system replaces them.
#pragma once

namespace nivro {

// WALK00: the data handling system's walkback; prints the walkback text on the
// print unit (runtime::WALK).
void WALK00();

}  // namespace nivro
