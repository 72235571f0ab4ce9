// The flashing utility's screens as tables: the flash page and the update-method dialog. Each row's
// attribute-set key is its id + 2048; the builders drop the rows of the features the board switches off and
// give every row its item type.
#pragma once
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "frontend/geometry.h"
#include "frontend/screens/modal_dialog.h"
#include "frontend/tree/item_tree.h"
#include "frontend/tree/layout_table.h"
#include "frontend/tree/widget_factory.h"

namespace update {

// The switches of "SIBoardItemControl" that change the flash page and the method dialog.
struct FlashPageOptions {
  bool internet_update = false;
  bool top_picture_hidden = false;
};

namespace flash_row {
inline constexpr uint32_t kKeyOffset = 2048;
// The flash page.
inline constexpr uint32_t kPage = 700416, kBackdrop = 700417, kTopPicture = 700418, kTitlePicture = 700419,
                          kTitle = 700420, kFlashIcon = 700421, kFlash = 700422, kRunningModel = 700423,
                          kRunningVersion = 700424, kRunningDate = 700425, kPath = 700426, kDrive = 700427,
                          kFolder = 700428, kInternetBox = 700429, kInternetButton = 700430,
                          kInternetSeparator = 700431, kStorageBox = 700432, kStorageIcon = 700433,
                          kStorage = 700434, kDriveBox = 700435, kFolderBox = 700436, kDriveList = 700437,
                          kFolderList = 700438, kFileBox = 700439, kFileIcon = 700440, kFile = 700441,
                          kNewModel = 700442, kNewVersion = 700443, kNewDate = 700444, kHelpBox = 700445,
                          kHelpIcon = 700446, kHelp = 700447, kHelpKeys = 700448, kProgressCaption = 700449,
                          kProgressBar = 700450, kExitBox = 700451, kExit = 700452;
// The update-method dialog.
inline constexpr uint32_t kMethodRoot = 700453, kMethodBand = 700455, kMethodBox = 700456,
                          kMethodTitle = 700457, kMethodPrompt = 700458, kMethodSeparator = 700459,
                          kMethodRow = 700460, kStorageMethod = 700461, kMethodDivider = 700462,
                          kInternetMethod = 700463, kMethodNext = 700464;
constexpr uint32_t KeyOf(uint32_t row) { return row + kKeyOffset; }
}  // namespace flash_row

// The item type of the flash page's root: its handler hears the keys no control took.
inline constexpr uint32_t kFlashPageRootType = 0x41006;
// The progress bar's value: a signed 64-bit count out of its total.
inline constexpr uint32_t kProgressValueKind = 212;

// The screen that built a tree (the payloads' context): the rows' handlers hand it the row they stand for and
// what the control reported.
class IRowEvents {
 public:
  virtual void OnRowEvent(uint32_t row, const void* data) = 0;

 protected:
  ~IRowEvents() = default;
};

// What the rows and payloads call; each hands its row to the screen. The lists' callbacks take a signed
// 32-bit index: -1 fill, -2 a key the list left, n chosen.
void FlashPageKeyHandler(frontend::GuiItemRecord& record, const void* data);
void FlashInternetButton(frontend::GuiItemRecord& record, const void* data);
void FlashDriveListCallback(frontend::GuiItemRecord& record, const void* data);
void SelectFlashFile(frontend::GuiItemRecord& record, const void* data);
void ExitButtonHandler(frontend::GuiItemRecord& record, const void* data);
void OnStorageMethod(frontend::GuiItemRecord& record, const void* data);
void OnInternetMethod(frontend::GuiItemRecord& record, const void* data);
void OnMethodNext(frontend::GuiItemRecord& record, const void* data);

// Hands a row's event to the screen in the record's payload (its context is an IRowEvents).
void ForwardRowEvent(frontend::GuiItemRecord& record, uint32_t row, const void* data);
// Writes a row's run-time string (its payload's string id) in every language of the program's package and
// refreshes the tree, so that the row's control shows it.
void SetRowString(frontend::TreeHost& host, frontend::GuiItemNode& root, uint32_t row,
                  std::u16string_view text);
// The rows of `table` less those with the ids `dropped` (RemoveLayoutRows on a copy).
std::vector<frontend::LayoutRow> KeptRows(std::span<const frontend::LayoutRow> table,
                                          std::span<const uint32_t> dropped);
// Every row with a string and no item type of its own shows its string (item type 0x10013).
void ShowRowStrings(frontend::GuiItemNode& root);

// The flash page's tree, without the rows the options drop (and without the two lists when there is no
// volume). Null when the table has no root.
std::unique_ptr<frontend::GuiItemNode> BuildFlashPageTree(const FlashPageOptions& options, bool have_volumes,
                                                          const frontend::ScreenGeometry& geometry,
                                                          void* context = nullptr);
// The update-method dialog's rows (less the internet button and its divider when the board has no internet
// update), the dialog's table over them, and what the build rule leaves to the screen: item texts, value
// kinds and the buttons' presses. The dialog (a popup of the front end) builds its tree from these.
std::vector<frontend::LayoutRow> UpdateMethodRows(const FlashPageOptions& options);
frontend::DialogTable UpdateMethodTable(std::span<const frontend::LayoutRow> rows);
void CompleteUpdateMethodTree(frontend::GuiItemNode& root);

}  // namespace update
