// The commands that end a setup session or change its course: load the previous values or a set of
// defaults, save (with or without a reset), exit without saving, save and restore the user's own defaults;
// the special actions of setup core controls and the action requests of driver callbacks.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>

#include "engine/save/services.h"
#include "platform/uefi/base.h"

namespace engine {

struct VariableCacheEntry;

// Own string ids of the exit-command rows.
namespace StringId {
inline constexpr uint16_t kGeneralHelp = 26, kGeneralHelpText = 27, kLoadPreviousValues = 32,
                          kLoadPreviousValuesQuestion = 33, kLoadFailSafeDefaults = 34,
                          kLoadFailSafeDefaultsQuestion = 36, kLoadOptimizedDefaults = 37,
                          kLoadOptimizedDefaultsQuestion = 39, kSaveAndExit = 40, kSaveAndExitQuestion = 42,
                          kSaveAndReset = 43, kSaveAndResetQuestion = 45, kSaveSetupValues = 46,
                          kSaveConfigurationQuestion = 47, kExitWithoutSaving = 48,
                          kExitWithoutSavingQuestion = 49, kResetWithoutSaving = 50,
                          kResetWithoutSavingQuestion = 51, kSaveUserDefaults = 52, kRestoreUserDefaults = 53,
                          kRestoreUserDefaultsQuestion = 54, kSubmitErrorText = 20, kInvalidInputRange = 74,
                          kErrorTitle = 71, kWarningTitle = 72, kWarningText = 70, kSecureBootNotice = 73,
                          kWarningText143 = 143, kWarningText117 = 117;
}  // namespace StringId

// The record that a message dialog shows: the title and text of the program's own package.
struct MessageRecord {
  uint8_t kind;
  uint8_t length;
  uint16_t title;
  uint32_t reserved;
  uint64_t package;  // all ones: the program's own package
  uint16_t text;
  uint8_t reserved18[6];
};
static_assert(sizeof(MessageRecord) == 24);
static_assert(offsetof(MessageRecord, title) == 2);
static_assert(offsetof(MessageRecord, package) == 8);
static_assert(offsetof(MessageRecord, text) == 16);

enum class ExitCommand : uint8_t {
  LoadPreviousValues,
  LoadFailSafeDefaults,
  LoadOptimizedDefaults,
  SaveSetupValues,
  SaveAndExit,
  ExitWithoutSaving,
  SaveAndReset,
  ResetWithoutSaving,
  GeneralHelp,
  SaveUserDefaults,
  RestoreUserDefaults,
  SubmitError,
  Warning,
  Warning143,
  SecureBootNotice,
  InvalidInputRange,
  Warning117,
};
inline constexpr size_t kExitCommandCount = 17;
extern const MessageRecord ExitCommandMessages[kExitCommandCount];
const MessageRecord& ExitCommandRow(ExitCommand command);

// Special actions: the action ids that setup core controls and the front end's hot keys name.
namespace action_id {
inline constexpr uint8_t kSaveAndExit = 1, kExitWithoutSaving = 2, kSaveChanges = 3, kLoadPrevious = 4,
                         kLoadDefaults = 5, kSaveUserDefaults = 6, kRestoreUserDefaults = 7,
                         kSaveAndResetDialog = 9, kResetWithoutSaving = 10, kFlashUtility = 39, kEnd = 255;
}
struct SpecialActionRow {
  uint8_t id;
  void (*run)();
};
extern const SpecialActionRow SpecialActionTable[];
// Runs the row with that id; false when the table has none.
bool RunSpecialAction(uint8_t id);

// The action requests that a driver's callback may return.
namespace browser_action_request {
inline constexpr uint64_t kNone = 0, kReset = 1, kSubmit = 2, kExit = 3, kFormSubmitExit = 4,
                          kFormDiscardExit = 5, kFormApply = 6, kFormDiscard = 7;
}

struct SaveState {
  uint8_t reset_required = 0;  // ResetRequiredFlag
  uint8_t changes_saved = 0;   // ChangesSavedFlag
  uint8_t loading_defaults = 0;
  uint8_t discard_during_callback = 0;
  SaveServices services;
};
uint8_t& ResetRequiredFlag();
uint8_t& ChangesSavedFlag();

// A save: efi::Status with the number of values that could not be stored.
inline constexpr size_t kUnstoredNamesChars = 200;
struct SaveOutcome {
  efi::Status status = EFI_SUCCESS;  // EFI_ABORTED: a no-submit condition held; EFI_DEVICE_ERROR: see failed
  uint32_t failed = 0;               // writes that left storage different from the cache
  uint32_t stored = 0;               // writes that storage took
  // The names of the variables not stored, separated by ", " (cut with "..." when they do not fit).
  efi::Char16 unstored[kUnstoredNamesChars] = {};
  bool Saved() const { return status != EFI_ABORTED; }
};
// Writes every setup variable back (no confirmation). Stops before anything is written while a no-submit
// condition holds; a failed write is reported and the other variables are still written.
SaveOutcome SaveAllChanges();
// The same after the row's yes/no box (none without a row); true when it saved and no write failed.
bool SaveChanges(const MessageRecord* row);
bool SaveChangesAndReset();
// EFI_SUCCESS when it left; a declined box returns its choice (never 0: Yes is 0), so that a caller can tell
// whether to leave.
efi::Status ExitWithoutSaving();

// Reads every value from storage again; with the flag after asking. A declined box returns its choice.
efi::Status LoadPreviousValues(bool confirm);
// Takes the defaults of every parsed question from a defaults cache (standard or manufacturing).
void LoadDefaultValues(const VariableCacheEntry* defaults, uint32_t defaults_count, const MessageRecord* row);
// The defaults command of the exit screens: the defaults-command hook with the defaults cache (one of the
// engine's, holding its defaults_count entries) and the row (null: no confirmation). Its member, also the
// fallback, runs LoadDefaultValues with the two.
void RunDefaultsCommand(const VariableCacheEntry* defaults, const MessageRecord* row);
uint64_t RunDefaultsCommandHook(void* defaults, uint64_t row);

// The user's own defaults, kept in variable 3.
efi::Status SaveUserDefaults();
// EFI_NOT_FOUND when there are none; EFI_VOLUME_CORRUPTED (nothing changed) for a blob that does not parse.
efi::Status RestoreUserDefaults();
// Checks a blob: every entry lies inside it. `entries` gets the count.
efi::Status ValidateUserDefaults(std::span<const uint8_t> blob, uint32_t* entries);

efi::Status HandleActionRequest(uint64_t request);

}  // namespace engine
