// Puts the drivers of this library into the kernel's driver slots: the buffer
// pseudo-driver (slot 1, type 0) and the command-file driver (slot 9, type 8).
#pragma once

namespace quib {

void InstallDrivers();

}  // namespace quib
