// Driver slots filled at start-up.
#include "graphics/drivers/install.h"

#include "graphics/drivers/bufdrv.h"
#include "graphics/drivers/cmddrv.h"
#include "graphics/kernel/devices.h"

namespace quib {

void InstallDrivers() {
  SetDriverSlot(1, &BUFDRV);
  SetDriverSlot(9, &CMDDRV);
}

}  // namespace quib
