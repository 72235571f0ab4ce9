// The storage port lines (filled in by the drive walk once a session starts; "N/A" until then).
#include "engine/core/format.h"
#include "frontend/board/hardware_info.h"

namespace frontend::board {
namespace {

char16_t g_lines[kStorageLineCount][kStorageLineChars];
bool g_built;

void InitialLines() {
  for (size_t i = 0; i < kStorageLineCount; i++) {
    if (i == kM2Line)
      engine::FormatWideSized(g_lines[i], kStorageLineChars, u"%sM.2: %sN/A", kLabelColour, kValueColour);
    else
      engine::FormatWideSized(g_lines[i], kStorageLineChars, u"%sSATA6G_%d: %sN/A", kLabelColour,
                              int32_t(i + 1), kValueColour);
  }
  g_built = true;
}

}  // namespace

void BuildStoragePortLines() { InitialLines(); }

const char16_t* GetStorageLine(uint32_t index) {
  if (index >= kStorageLineCount) return nullptr;
  if (!g_built) InitialLines();
  return g_lines[index];
}

void ResetStorageLines() { g_built = false; }

}  // namespace frontend::board
