// The post interface that the setup driver publishes: operation 0 runs the post-to-boot flow, the others
// write the POST message lines, draw a progress bar on the quiet-boot screen and answer the POST state.
#pragma once
#include "platform/uefi/post_interface.h"

namespace boot {

// The one table, installed by the start-up; a setup session may replace some operations for its length.
efi::PostInterface* PostInterfaceTable();
// Puts every operation back (after a session, and for tests).
void RestorePostInterface();

efi::Status PostPrintLine(const efi::Char16* text);
efi::Status PostPrintAtCursor(const efi::Char16* text, uint64_t mode);
efi::Status PostSetCursor(uint64_t column, uint64_t row);
efi::Status PostGetCursor(uint64_t* column, uint64_t* row);
efi::Status PostProgressBarStart(uint64_t x, uint64_t y, uint64_t width, uint64_t height, uint64_t steps);
efi::Status PostProgressBarStep();
uint64_t PostQueryStatus();
efi::Status PostSetMessageColor(uint8_t attribute);
efi::Status PostGetMessageColor(uint8_t* attribute);

// Draws one more step of a started bar; the start of the power-on screen calls it for a bar started before.
void DrawProgressBar();

}  // namespace boot
