// The board's hardware monitor driver (see hw_monitor.cpp); host tests reach its chip directly.
#pragma once
#include "refboard/hwmonitor/monitor_chip.h"

namespace board {
MonitorChip& TheMonitorChip();
}
