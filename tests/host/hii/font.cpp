// HII Font: one built-in font of standard cells. Every character has a glyph: a narrow 8 x 19 cell, or a wide
// 16 x 19 one for the East Asian wide ranges. The glyph is a box outline (blanks are empty), enough for code
// that measures and places text in cell units.
#include <cstring>
#include <string_view>

#include "platform/system.h"
#include "platform/uefi/graphics_output.h"
#include "tests/host/hii/state.h"

namespace host::hii {
namespace {

using State = HiiServices::State;

constexpr uint16_t kWideGlyphWidth = 2 * efi::kGlyphWidth;
constexpr uint16_t kBaseline = 15;  // pixels from the cell's top to the baseline
constexpr uint16_t kFontSize = efi::kGlyphHeight;
constexpr uint32_t kFontStyleNormal = 0;
constexpr char16_t kFontName[] = u"Cells";
constexpr uintptr_t kFontHandle = 0xA11F'0000'0000'0010;
// The box of a glyph inside its cell.
constexpr uint16_t kBoxTop = 2, kBoxBottom = 16, kBoxInset = 1;
constexpr efi::BltPixel kWhite{0xFF, 0xFF, 0xFF, 0};
constexpr efi::BltPixel kBlack{0, 0, 0, 0};
constexpr uint64_t kNoColumn = ~uint64_t{0};
constexpr char16_t kPlatformLangName[] = u"PlatformLang";
constexpr char kFallbackLanguage[] = "en-US";
constexpr size_t kLanguageCodeMax = 32;

// Half-open ranges of characters that take two cells.
struct Range {
  char16_t first, last;
};
constexpr Range kWideRanges[] = {
    {0x1100, 0x115F},  // Hangul Jamo initials
    {0x2E80, 0x303E},  // CJK radicals, Kangxi, ideographic description, CJK symbols
    {0x3041, 0x33FF},  // kana, bopomofo, Hangul compatibility Jamo, CJK compatibility
    {0x3400, 0x4DBF},  // CJK extension A
    {0x4E00, 0x9FFF},  // CJK unified ideographs
    {0xA000, 0xA4CF},  // Yi
    {0xAC00, 0xD7A3},  // Hangul syllables
    {0xF900, 0xFAFF},  // CJK compatibility ideographs
    {0xFE30, 0xFE4F},  // CJK compatibility forms
    {0xFF00, 0xFF60},  // full-width forms
    {0xFFE0, 0xFFE6},
};

State* Of(const efi::HiiFont* self) { return StateOf<State::FontProtocol>(self); }

bool IsBlank(char16_t c) { return c == u' ' || c == 0x00A0 || c == 0x3000; }
bool IsLineBreak(char16_t c) { return c == u'\n' || c == u'\r' || c == 0x2028 || c == 0x2029; }
bool IsControl(char16_t c) { return c < 0x20 || (c >= 0x7F && c < 0xA0); }
uint16_t GlyphWidth(char16_t c) { return IsWide(c) ? kWideGlyphWidth : efi::kGlyphWidth; }

bool InBox(char16_t c, uint16_t x, uint16_t y, uint16_t width) {
  if (IsBlank(c) || y < kBoxTop || y > kBoxBottom || x < kBoxInset || x >= width - kBoxInset) return false;
  return y == kBoxTop || y == kBoxBottom || x == kBoxInset || x == width - kBoxInset - 1;
}

void Colors(const efi::FontDisplayInfo* info, efi::BltPixel* fg, efi::BltPixel* bg) {
  *fg = info ? info->foreground_color : kWhite;
  *bg = info ? info->background_color : kBlack;
}

efi::Status GetGlyph(const efi::HiiFont* self, efi::Char16 c, const efi::FontDisplayInfo* info,
                     efi::ImageOutput** blt, uint64_t* baseline) {
  if (!Of(self) || !blt || *blt) return EFI_INVALID_PARAMETER;
  uint16_t width = GlyphWidth(c);
  auto* image = AllocateArray<efi::ImageOutput>(1);
  auto* pixels = AllocateArray<efi::BltPixel>(size_t(width) * efi::kGlyphHeight);
  if (!image || !pixels) {
    Free(image);
    Free(pixels);
    return EFI_OUT_OF_RESOURCES;
  }
  efi::BltPixel fg, bg;
  Colors(info, &fg, &bg);
  for (uint16_t y = 0; y < efi::kGlyphHeight; y++)
    for (uint16_t x = 0; x < width; x++) pixels[y * width + x] = InBox(c, x, y, width) ? fg : bg;
  image->width = width;
  image->height = efi::kGlyphHeight;
  image->bitmap = pixels;
  *blt = image;
  if (baseline) *baseline = kBaseline;
  return EFI_SUCCESS;
}

// One laid-out row: characters [start, end] of the text.
struct Row {
  size_t start = 0, end = 0;
  uint64_t width = 0;
};

bool Prints(char16_t c) { return !IsControl(c) && !IsLineBreak(c); }

// Lays out the text into rows and gives each printing character its x within its row (others kNoColumn).
// `wrap_width` 0: no wrapping.
std::vector<Row> Layout(std::u16string_view text, uint32_t flags, uint64_t wrap_width,
                        std::vector<uint64_t>* columns) {
  columns->assign(text.size(), kNoColumn);
  std::vector<Row> rows(1);
  bool ignore_breaks = flags & efi::hii_out_flag::kIgnoreLineBreak;
  bool row_started = false, break_pending = false;
  size_t last_blank = SIZE_MAX;  // in the current row
  for (size_t i = 0; i < text.size(); i++) {
    char16_t c = text[i];
    if (break_pending) {
      rows.push_back(Row{i, i, 0});
      row_started = false;
      break_pending = false;
      last_blank = SIZE_MAX;
    }
    Row* row = &rows.back();
    row->end = i;
    if (!Prints(c)) {
      // CR LF is one break.
      if (IsLineBreak(c) && !ignore_breaks) {
        if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') row->end = ++i;
        break_pending = true;
      }
      continue;
    }
    uint16_t w = GlyphWidth(c);
    if (wrap_width && row_started && row->width + w > wrap_width) {
      // Break after the row's last blank when it has one, else before this character.
      size_t from = last_blank != SIZE_MAX ? last_blank + 1 : i;
      row->end = from - 1;
      row->width = 0;
      for (size_t j = row->start; j < from; j++)
        if (Prints(text[j])) row->width += GlyphWidth(text[j]);
      rows.push_back(Row{from, i, 0});
      row = &rows.back();
      for (size_t j = from; j < i; j++) {
        if (!Prints(text[j])) continue;
        (*columns)[j] = row->width;
        row->width += GlyphWidth(text[j]);
      }
      last_blank = SIZE_MAX;
    }
    (*columns)[i] = row->width;
    row->width += w;
    row_started = true;
    if (IsBlank(c)) last_blank = i;
  }
  return rows;
}

// Draws character `c` with its cell's top left at (x, y) into a `width` x `height` bitmap, clipped to it.
void DrawGlyph(efi::BltPixel* bitmap, uint64_t width, uint64_t height, uint64_t x, uint64_t y, char16_t c,
               efi::BltPixel fg, efi::BltPixel bg, bool transparent) {
  uint16_t w = GlyphWidth(c);
  for (uint16_t gy = 0; gy < efi::kGlyphHeight && y + gy < height; gy++)
    for (uint16_t gx = 0; gx < w && x + gx < width; gx++) {
      bool on = InBox(c, gx, gy, w);
      if (on || !transparent) bitmap[(y + gy) * width + x + gx] = on ? fg : bg;
    }
}

efi::Status StringToImage(const efi::HiiFont* self, uint32_t flags, const efi::Char16* string,
                          const efi::FontDisplayInfo* info, efi::ImageOutput** blt, uint64_t x, uint64_t y,
                          efi::RowInfo** row_info, uint64_t* row_count, uint64_t* column_info) {
  if (!Of(self) || !string || !blt) return EFI_INVALID_PARAMETER;
  bool direct = flags & efi::hii_out_flag::kDirectToScreen;
  if (!*blt && direct) return EFI_INVALID_PARAMETER;
  std::u16string_view text(string);
  efi::BltPixel fg, bg;
  Colors(info, &fg, &bg);

  efi::ImageOutput* image = *blt;
  uint64_t wrap = 0;
  if (image && (flags & efi::hii_out_flag::kWrap)) wrap = image->width > x ? image->width - x : 1;
  std::vector<uint64_t> columns;
  std::vector<Row> rows = Layout(text, flags, wrap, &columns);
  uint64_t text_width = 0;
  for (const Row& r : rows) text_width = std::max(text_width, r.width);

  bool allocated = false;
  if (!image) {
    // A new image just large enough for the whole text at (x, y).
    uint64_t width = x + text_width, height = y + rows.size() * efi::kGlyphHeight;
    if (width > UINT16_MAX || height > UINT16_MAX) return EFI_INVALID_PARAMETER;
    image = AllocateArray<efi::ImageOutput>(1);
    efi::BltPixel* pixels = AllocateArray<efi::BltPixel>(std::max<uint64_t>(width * height, 1));
    if (!image || !pixels) {
      Free(image);
      Free(pixels);
      return EFI_OUT_OF_RESOURCES;
    }
    for (uint64_t i = 0; i < width * height; i++) pixels[i] = bg;
    image->width = uint16_t(width);
    image->height = uint16_t(height);
    image->bitmap = pixels;
    allocated = true;
  }

  // The screen is drawn through a bitmap of its own size, read back first for transparency.
  std::vector<efi::BltPixel> screen;
  efi::BltPixel* target = image->bitmap;
  if (direct) {
    screen.resize(size_t(image->width) * image->height);
    target = screen.data();
    EFI_TRY(image->screen->Blt(image->screen, target, efi::BltOperation::VideoToBltBuffer, 0, 0, 0, 0,
                               image->width, image->height, 0));
  }
  bool transparent = flags & efi::hii_out_flag::kTransparent;
  bool clean_x = flags & efi::hii_out_flag::kClipCleanX, clean_y = flags & efi::hii_out_flag::kClipCleanY;
  std::vector<efi::RowInfo> drawn;
  for (size_t r = 0; r < rows.size(); r++) {
    uint64_t top = y + r * efi::kGlyphHeight;
    if (top >= image->height) break;
    if (clean_y && top + efi::kGlyphHeight > image->height) break;
    const Row& row = rows[r];
    for (size_t i = row.start; i <= row.end && i < text.size(); i++) {
      char16_t c = text[i];
      if (!Prints(c)) continue;
      uint64_t left = x + columns[i];
      if (left >= image->width || (clean_x && left + GlyphWidth(c) > image->width)) continue;
      DrawGlyph(target, image->width, image->height, left, top, c, fg, bg, transparent);
    }
    drawn.push_back({row.start, row.end, efi::kGlyphHeight, row.width, kBaseline});
  }
  if (direct)
    EFI_TRY(image->screen->Blt(image->screen, target, efi::BltOperation::BufferToVideo, 0, 0, 0, 0,
                               image->width, image->height, 0));

  if (column_info)
    for (size_t i = 0; i < text.size(); i++)
      column_info[i] = columns[i] == kNoColumn ? kNoColumn : x + columns[i];
  if (row_count) *row_count = drawn.size();
  if (row_info) {
    *row_info = static_cast<efi::RowInfo*>(AllocateCopy(drawn.data(), drawn.size() * sizeof(efi::RowInfo)));
    if (!*row_info) {
      if (allocated) {
        Free(image->bitmap);
        Free(image);
      }
      return EFI_OUT_OF_RESOURCES;
    }
  }
  *blt = image;
  return EFI_SUCCESS;
}

// The platform's current language, for a string asked for without one.
std::string PlatformLanguage() {
  char code[kLanguageCodeMax] = {};
  uint64_t size = sizeof code - 1;
  if (efi::IsError(platform::Runtime().GetVariable(kPlatformLangName, &efi::kGlobalVariableGuid, nullptr,
                                                   &size, code)))
    return kFallbackLanguage;
  return std::string(code, strnlen(code, size));
}

efi::Status StringIdToImage(const efi::HiiFont* self, uint32_t flags, const efi::HiiString* strings,
                            efi::HiiHandle handle, efi::StringId id, const char* language,
                            const efi::FontDisplayInfo* info, efi::ImageOutput** blt, uint64_t x, uint64_t y,
                            efi::RowInfo** row_info, uint64_t* row_count, uint64_t* column_info) {
  if (!Of(self) || !strings || !blt) return EFI_INVALID_PARAMETER;
  std::string code = language ? std::string(language) : PlatformLanguage();
  uint64_t size = 0;
  efi::Status s = strings->GetString(strings, code.c_str(), handle, id, nullptr, &size, nullptr);
  if (s != EFI_BUFFER_TOO_SMALL) return efi::IsError(s) ? s : EFI_NOT_FOUND;
  std::u16string text(size / sizeof(char16_t), u'\0');
  EFI_TRY(strings->GetString(strings, code.c_str(), handle, id, text.data(), &size, nullptr));
  return StringToImage(self, flags, text.c_str(), info, blt, x, y, row_info, row_count, column_info);
}

efi::Status GetFontInfo(const efi::HiiFont* self, efi::Handle* font_handle, const efi::FontDisplayInfo* in,
                        efi::FontDisplayInfo** out, const efi::Char16* string) {
  if (!Of(self)) return EFI_INVALID_PARAMETER;
  // One font: a search that continues past it finds nothing.
  if (font_handle && *font_handle) return EFI_NOT_FOUND;
  if (in) {
    uint32_t mask = in->font_info_mask;
    bool any_name = mask & (efi::font_info_mask::kAnyFont | efi::font_info_mask::kSysFont);
    bool any_size = mask & (efi::font_info_mask::kAnySize | efi::font_info_mask::kSysSize);
    if (!any_name && std::u16string_view(in->font_info.font_name) != kFontName) return EFI_NOT_FOUND;
    if (!any_size && in->font_info.font_size != kFontSize) return EFI_NOT_FOUND;
  }
  if (out) {
    *out = DefaultFontInfo(in);
    if (!*out) return EFI_OUT_OF_RESOURCES;
  }
  if (font_handle) *font_handle = reinterpret_cast<efi::Handle>(kFontHandle);
  return EFI_SUCCESS;
}

}  // namespace

bool IsWide(char16_t c) {
  for (const Range& r : kWideRanges)
    if (c >= r.first && c <= r.last) return true;
  return false;
}

efi::FontDisplayInfo* DefaultFontInfo(const efi::FontDisplayInfo* from) {
  size_t size = offsetof(efi::FontDisplayInfo, font_info.font_name) + sizeof kFontName;
  void* p = nullptr;
  if (efi::IsError(Allocate(size, &p))) return nullptr;
  std::memset(p, 0, size);
  auto* info = static_cast<efi::FontDisplayInfo*>(p);
  Colors(from, &info->foreground_color, &info->background_color);
  info->font_info_mask = 0;
  info->font_info.font_style = kFontStyleNormal;
  info->font_info.font_size = kFontSize;
  std::memcpy(info->font_info.font_name, kFontName, sizeof kFontName);
  return info;
}

efi::HiiFont FontTable() {
  return {
      .StringToImage = efi::kPublished<&StringToImage>,
      .StringIdToImage = efi::kPublished<&StringIdToImage>,
      .GetGlyph = efi::kPublished<&GetGlyph>,
      .GetFontInfo = efi::kPublished<&GetFontInfo>,
  };
}

}  // namespace host::hii
