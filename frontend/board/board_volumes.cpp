#include "frontend/board/board_volumes.h"

namespace frontend::board {
namespace {
BoardVolumes g_volumes;
}

void BindBoardVolumes(const BoardVolumes& volumes) { g_volumes = volumes; }
const BoardVolumes& Volumes() { return g_volumes; }

}  // namespace frontend::board
