// The HII protocols: Database, String, Font, Config Routing, Config Access, and the package formats.
#pragma once
#include "platform/uefi/device_path.h"
#include "platform/uefi/graphics_output.h"
#include "platform/uefi/system_table.h"

namespace efi {

using HiiHandle = void*;
using StringId = uint16_t;
using QuestionId = uint16_t;
using FormId = uint16_t;

struct HiiPackageListHeader {
  Guid package_list_guid;
  uint32_t package_length;
};
static_assert(sizeof(HiiPackageListHeader) == 20);

// Length in bits 0..23, type in 24..31.
struct HiiPackageHeader {
  uint8_t length[3];
  uint8_t type;
  uint32_t Length() const { return uint32_t(length[0] | length[1] << 8 | length[2] << 16); }
};
static_assert(sizeof(HiiPackageHeader) == 4);

namespace package_type {
inline constexpr uint8_t kAll = 0x00, kGuid = 0x01, kForms = 0x02, kStrings = 0x04, kFonts = 0x05,
                         kImages = 0x06, kSimpleFonts = 0x07, kDevicePath = 0x08, kKeyboardLayout = 0x09,
                         kAnimations = 0x0A, kEnd = 0xDF;
}

struct HiiStringPackageHeader {
  HiiPackageHeader header;
  uint32_t header_size, string_info_offset;
  Char16 language_window[16];
  StringId language_name;
  char language[1];
};
static_assert(offsetof(HiiStringPackageHeader, language) == 46);

namespace string_block {
inline constexpr uint8_t kEnd = 0x00, kStringScsu = 0x10, kStringScsuFont = 0x11, kStringsScsu = 0x12,
                         kStringsScsuFont = 0x13, kStringUcs2 = 0x14, kStringUcs2Font = 0x15,
                         kStringsUcs2 = 0x16, kStringsUcs2Font = 0x17, kDuplicate = 0x20, kSkip2 = 0x21,
                         kSkip1 = 0x22, kExt1 = 0x30, kExt2 = 0x31, kExt4 = 0x32, kFont = 0x40;
}

enum class DatabaseNotifyType : uint64_t { NewPack = 1, RemovePack = 2, ExportPack = 4, AddPack = 8 };

using DatabaseNotify = Status(EFIAPI*)(uint8_t package_type, const Guid* package_guid,
                                       const HiiPackageHeader* package, HiiHandle handle,
                                       DatabaseNotifyType notify_type);

struct HiiDatabase {
  Function<Status(const HiiDatabase*, const HiiPackageListHeader*, Handle driver, HiiHandle*)> NewPackageList;
  Function<Status(const HiiDatabase*, HiiHandle)> RemovePackageList;
  Function<Status(const HiiDatabase*, HiiHandle, const HiiPackageListHeader*)> UpdatePackageList;
  Function<Status(const HiiDatabase*, uint8_t package_type, const Guid* package_guid, uint64_t* size,
                  HiiHandle* buffer)>
      ListPackageLists;
  Function<Status(const HiiDatabase*, HiiHandle, uint64_t* size, HiiPackageListHeader* buffer)>
      ExportPackageLists;
  Function<Status(const HiiDatabase*, uint8_t package_type, const Guid* package_guid, DatabaseNotify,
                  DatabaseNotifyType, Handle* notify_handle)>
      RegisterPackageNotify;
  Function<Status(const HiiDatabase*, Handle notify_handle)> UnregisterPackageNotify;
  Function<Status(const HiiDatabase*, uint16_t* count, Guid* buffer)> FindKeyboardLayouts;
  Function<Status(const HiiDatabase*, const Guid*, uint16_t* length, void* layout)> GetKeyboardLayout;
  Function<Status(const HiiDatabase*, const Guid*)> SetKeyboardLayout;
  Function<Status(const HiiDatabase*, HiiHandle, Handle* driver)> GetPackageListHandle;
};

struct FontInfo;

struct HiiString {
  Function<Status(const HiiString*, HiiHandle, StringId* id, const char* language,
                  const Char16* language_name, const Char16* text, const FontInfo*)>
      NewString;
  Function<Status(const HiiString*, const char* language, HiiHandle, StringId, Char16* text, uint64_t* size,
                  FontInfo**)>
      GetString;
  Function<Status(const HiiString*, HiiHandle, StringId, const char* language, const Char16* text,
                  const FontInfo*)>
      SetString;
  Function<Status(const HiiString*, HiiHandle, char* languages, uint64_t* size)> GetLanguages;
  Function<Status(const HiiString*, HiiHandle, const char* primary, char* secondary, uint64_t* size)>
      GetSecondaryLanguages;
};

struct GraphicsOutput;

// EFI_IMAGE_OUTPUT: a bitmap of its own, or the screen itself (out flag kDirectToScreen).
struct ImageOutput {
  uint16_t width, height;
  union {
    BltPixel* bitmap;
    GraphicsOutput* screen;
  };
};
static_assert(sizeof(ImageOutput) == 16 && offsetof(ImageOutput, bitmap) == 8);

// EFI_FONT_INFO: a font named by style, size and family name (variable length).
struct FontInfo {
  uint32_t font_style;
  uint16_t font_size;
  Char16 font_name[1];
};
static_assert(offsetof(FontInfo, font_name) == 6);

// EFI_FONT_DISPLAY_INFO
struct FontDisplayInfo {
  BltPixel foreground_color, background_color;
  uint32_t font_info_mask;
  FontInfo font_info;
};
static_assert(offsetof(FontDisplayInfo, font_info) == 12 &&
              offsetof(FontDisplayInfo, font_info.font_name) == 18);

namespace font_info_mask {
inline constexpr uint32_t kSysFont = 0x01, kSysSize = 0x02, kSysStyle = 0x04, kSysForeground = 0x10,
                          kSysBackground = 0x20, kResize = 0x1000, kRestyle = 0x2000, kAnyFont = 0x10000,
                          kAnySize = 0x20000, kAnyStyle = 0x40000;
}

// EFI_HII_ROW_INFO: one line of a StringToImage result. end_index is the row's last character.
struct RowInfo {
  uint64_t start_index, end_index, line_height, line_width, baseline_offset;
};
static_assert(sizeof(RowInfo) == 40);

// EFI_HII_OUT_FLAGS of StringToImage.
namespace hii_out_flag {
inline constexpr uint32_t kClip = 0x01, kWrap = 0x02, kClipCleanY = 0x04, kClipCleanX = 0x08,
                          kTransparent = 0x10, kIgnoreIfNoGlyph = 0x20, kIgnoreLineBreak = 0x40,
                          kDirectToScreen = 0x80;
}

// The standard glyph cell: narrow characters are 8 pixels wide, wide ones 16; all are 19 high.
inline constexpr uint16_t kGlyphWidth = 8, kGlyphHeight = 19;

// EFI_HII_SIMPLE_FONT_PACKAGE_HDR and its glyphs.
struct HiiSimpleFontPackageHeader {
  HiiPackageHeader header;
  uint16_t number_of_narrow_glyphs, number_of_wide_glyphs;
};
static_assert(sizeof(HiiSimpleFontPackageHeader) == 8);
inline constexpr size_t kNarrowGlyphSize = 22, kWideGlyphSize = 44;

// EFI_HII_FONT_PACKAGE_HDR (the family name follows), EFI_HII_IMAGE_PACKAGE_HDR.
inline constexpr size_t kFontPackageFixedHeaderSize = 4 + 4 + 4 + 10 + 4;
inline constexpr size_t kImagePackageHeaderSize = 4 + 4 + 4;

// EFI_HII_GUID_PACKAGE_HDR
struct HiiGuidPackageHeader {
  HiiPackageHeader header;
  Guid guid;
};
static_assert(sizeof(HiiGuidPackageHeader) == 20);

struct HiiFont {
  Function<Status(const HiiFont*, uint32_t flags, const Char16* text, const FontDisplayInfo*, ImageOutput**,
                  uint64_t x, uint64_t y, RowInfo**, uint64_t* row_count, uint64_t* column_info)>
      StringToImage;
  Function<Status(const HiiFont*, uint32_t flags, const HiiString*, HiiHandle, StringId, const char* language,
                  const FontDisplayInfo*, ImageOutput**, uint64_t x, uint64_t y, RowInfo**,
                  uint64_t* row_count, uint64_t* column_info)>
      StringIdToImage;
  Function<Status(const HiiFont*, Char16, const FontDisplayInfo*, ImageOutput**, uint64_t* baseline)>
      GetGlyph;
  Function<Status(const HiiFont*, Handle* font_handle, const FontDisplayInfo*, FontDisplayInfo**,
                  const Char16* string)>
      GetFontInfo;
};

struct HiiConfigRouting {
  Function<Status(const HiiConfigRouting*, const Char16* request, Char16** progress, Char16** results)>
      ExtractConfig;
  Function<Status(const HiiConfigRouting*, Char16** results)> ExportConfig;
  Function<Status(const HiiConfigRouting*, const Char16* configuration, Char16** progress)> RouteConfig;
  Function<Status(const HiiConfigRouting*, const Char16* request, const uint8_t* block, uint64_t size,
                  Char16** config, Char16** progress)>
      BlockToConfig;
  Function<Status(const HiiConfigRouting*, const Char16* response, uint8_t* block, uint64_t* size,
                  Char16** progress)>
      ConfigToBlock;
  Function<Status(const HiiConfigRouting*, const Char16* response, const Guid*, const Char16* name,
                  const DevicePath*, const Char16* alt_config_id, Char16** alt_config)>
      GetAltConfig;
};

// The value of a question, as the IFR and ConfigAccess callbacks carry it. Byte-packed like every IFR
// structure: a reference is 22 bytes, not the 24 that the GUID's alignment would make.
union __attribute__((packed)) IfrTypeValue {
  uint8_t u8;
  uint16_t u16;
  uint32_t u32;
  uint64_t u64;
  bool b;
  struct {
    uint8_t hour, minute, second;
  } time;
  struct {
    uint16_t year;
    uint8_t month, day;
  } date;
  StringId string;
  struct __attribute__((packed)) {
    QuestionId question_id;
    FormId form_id;
    Guid formset_guid;
    StringId device_path;
  } ref;
  uint8_t buffer[1];
};
static_assert(sizeof(IfrTypeValue) == 22);  // packed, as in the IFR opcodes that carry it

namespace browser_action {
inline constexpr uint64_t kChanging = 0, kChanged = 1, kRetrieve = 2, kFormOpen = 3, kFormClose = 4,
                          kSubmitted = 5, kDefaultStandard = 0x1000, kDefaultManufacturing = 0x1001;
}
namespace browser_action_request {
inline constexpr uint64_t kNone = 0, kReset = 1, kSubmit = 2, kExit = 3, kFormSubmitExit = 4,
                          kFormDiscardExit = 5, kFormApply = 6, kFormDiscard = 7, kReconnect = 8,
                          kQuestionApply = 9;
}

struct HiiConfigAccess {
  Function<Status(const HiiConfigAccess*, const Char16* request, Char16** progress, Char16** results)>
      ExtractConfig;
  Function<Status(const HiiConfigAccess*, const Char16* configuration, Char16** progress)> RouteConfig;
  Function<Status(const HiiConfigAccess*, uint64_t action, QuestionId, uint8_t type, IfrTypeValue* value,
                  uint64_t* action_request)>
      Callback;
};

inline constexpr Guid kHiiDatabaseProtocolGuid = MakeGuid("EF9FC172-A1B2-4693-B327-6D32FC416042");
inline constexpr Guid kHiiStringProtocolGuid = MakeGuid("0FD96974-23AA-4CDC-B9CB-98D17750322A");
inline constexpr Guid kHiiFontProtocolGuid = MakeGuid("E9CA4775-8657-47FC-97E7-7ED65A084324");
inline constexpr Guid kHiiImageProtocolGuid = MakeGuid("31A6406A-6BDF-4E46-B2A2-EBAA89C40920");
inline constexpr Guid kHiiConfigRoutingProtocolGuid = MakeGuid("587E72D7-CC50-4F79-8209-CA291FC1A10F");
inline constexpr Guid kHiiConfigAccessProtocolGuid = MakeGuid("330D4706-F2A0-4E4F-A369-B66FA8D54385");
inline constexpr Guid kHiiPackageListProtocolGuid = MakeGuid("6A1EE763-D47A-43B4-AABE-EF1DE2AB56FC");

}  // namespace efi
