// Writing the board features' files so that a failure never passes for success and never leaves half a
// file: every byte written, the file cut to that length and flushed; a replaced file changes only once its
// successor is complete.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/uefi/file.h"

namespace frontend::board {

// The file's whole content becomes `data`. On failure the file is deleted (which also closes it) and the
// error returned; on success it stays open for the caller.
efi::Status WriteVolumeFile(efi::FileProtocol* file, std::span<const uint8_t> data);

// Creates `name` in `folder` with `data`, replacing a file of that name. The content goes to a temporary
// file beside it first; the old file is removed only once that is complete, and then the new one takes
// its name. A failure before that point leaves the old file as it was. `created` (optional) tells whether a
// file could be made at all: a volume the file layer cannot write refuses that first step.
efi::Status ReplaceFile(efi::FileProtocol* folder, const char16_t* name, std::span<const uint8_t> data,
                        bool* created = nullptr);

// A name the user typed for a file: not empty, at most `max_chars`, no folder separators, no device or
// wildcard characters that FAT forbids, no control characters, and not ending in a dot or blank (FAT drops
// those, so the file would get another name).
bool IsPlainFileName(const char16_t* name, size_t max_chars);

}  // namespace frontend::board
