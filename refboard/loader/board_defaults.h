// What the board sets up before the setup driver starts: the defaults of the board's own records, and one
// boot logo table (the stock firmware's own goes, so the setup driver's is the only one).
#pragma once

namespace board {

// Writes the password record (no passwords, the scaled logo) and the board's feature switches (the hint line
// shown) when they are missing, and on that first power-on a time-out of its own in place of the stock 0;
// records already there are left alone.
void WriteBoardDefaults();
// Uninstalls every BGRT installed so far.
void RemoveStockBgrt();

}  // namespace board
