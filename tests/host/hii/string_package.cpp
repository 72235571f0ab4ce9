#include "tests/host/hii/string_package.h"

#include <cstring>

#include "platform/byte_reader.h"

namespace host::hii {
namespace {

constexpr size_t kHeaderSizeOffset = 4;
constexpr size_t kStringInfoOffset = 8;
constexpr size_t kLanguageNameOffset = offsetof(efi::HiiStringPackageHeader, language_name);
constexpr size_t kLanguageOffset = offsetof(efi::HiiStringPackageHeader, language);
constexpr uint32_t kIdLimit = 0x10000;  // ids are 16 bits; 0 is no string
constexpr size_t kExt1HeaderSize = 3, kExt2HeaderSize = 4, kExt4HeaderSize = 6;

// A null-terminated UCS-2 text; false when the terminator is missing.
bool ReadText(platform::ByteReader& r, std::u16string* text) {
  text->clear();
  while (true) {
    char16_t c = char16_t(r.U16());
    if (!r.ok()) return false;
    if (c == 0) return true;
    *text += c;
  }
}

void Put32(std::vector<uint8_t>& bytes, size_t at, uint32_t value) { std::memcpy(&bytes[at], &value, 4); }
void Put16(std::vector<uint8_t>& bytes, size_t at, uint16_t value) { std::memcpy(&bytes[at], &value, 2); }

void AppendText(std::vector<uint8_t>& out, std::u16string_view text) {
  for (char16_t c : text) {
    out.push_back(uint8_t(c));
    out.push_back(uint8_t(c >> 8));
  }
  out.push_back(0);
  out.push_back(0);
}

}  // namespace

bool SameLanguage(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); i++) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c | 0x20) : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

efi::Status StringPackage::Decode(std::span<const uint8_t> bytes, StringPackage* package) {
  platform::ByteReader r(bytes);
  r.Skip(kHeaderSizeOffset);
  uint32_t header_size = r.U32();
  uint32_t info_offset = r.U32();
  if (!r.ok() || header_size <= kLanguageOffset || header_size > bytes.size() || info_offset < header_size ||
      info_offset > bytes.size())
    return EFI_INVALID_PARAMETER;
  std::span<const uint8_t> language = bytes.subspan(kLanguageOffset, header_size - kLanguageOffset);
  const void* terminator = std::memchr(language.data(), 0, language.size());
  if (!terminator || terminator == language.data()) return EFI_INVALID_PARAMETER;

  StringPackage p;
  p.languages_.assign(reinterpret_cast<const char*>(language.data()),
                      static_cast<const uint8_t*>(terminator) - language.data());
  p.header_.assign(bytes.begin(), bytes.begin() + header_size);

  platform::ByteReader b(bytes.subspan(info_offset));
  uint32_t next = 1;  // the id the next string block describes
  auto add = [&](std::u16string text, uint8_t font) {
    if (next >= kIdLimit) return false;
    p.strings_.resize(next);
    p.strings_[next - 1] = Entry{true, font, std::move(text)};
    next++;
    return true;
  };
  auto skip = [&](uint32_t count) {
    next += count;
    return next <= kIdLimit;
  };
  while (true) {
    size_t block_start = b.position();
    uint8_t type = b.U8();
    if (!b.ok()) return EFI_INVALID_PARAMETER;  // no END block
    std::u16string text;
    bool ok = true;
    switch (type) {
      case efi::string_block::kEnd:
        p.strings_.resize(next - 1);
        *package = std::move(p);
        return EFI_SUCCESS;
      case efi::string_block::kStringScsu:
      case efi::string_block::kStringScsuFont:
      case efi::string_block::kStringsScsu:
      case efi::string_block::kStringsScsuFont:
        return EFI_UNSUPPORTED;
      case efi::string_block::kStringUcs2:
        ok = ReadText(b, &text) && add(std::move(text), 0);
        break;
      case efi::string_block::kStringUcs2Font: {
        uint8_t font = b.U8();
        ok = ReadText(b, &text) && add(std::move(text), font);
        break;
      }
      case efi::string_block::kStringsUcs2:
      case efi::string_block::kStringsUcs2Font: {
        uint8_t font = type == efi::string_block::kStringsUcs2Font ? b.U8() : 0;
        uint16_t count = b.U16();
        for (uint16_t i = 0; ok && i < count; i++) ok = ReadText(b, &text) && add(text, font);
        break;
      }
      case efi::string_block::kDuplicate: {
        uint16_t original = b.U16();
        // Only a string defined before may be duplicated.
        const Entry* source = original >= 1 && original < next && original <= p.strings_.size()
                                  ? &p.strings_[original - 1]
                                  : nullptr;
        ok = b.ok() && source && source->present && add(source->text, source->font);
        break;
      }
      case efi::string_block::kSkip1:
        ok = skip(b.U8());
        break;
      case efi::string_block::kSkip2:
        ok = skip(b.U16());
        break;
      case efi::string_block::kExt1:
      case efi::string_block::kExt2:
      case efi::string_block::kExt4: {
        b.U8();  // the extended block's own type
        size_t length = type == efi::string_block::kExt1   ? b.U8()
                        : type == efi::string_block::kExt2 ? b.U16()
                                                           : b.U32();
        size_t header = type == efi::string_block::kExt1   ? kExt1HeaderSize
                        : type == efi::string_block::kExt2 ? kExt2HeaderSize
                                                           : kExt4HeaderSize;
        ok = b.ok() && length >= header && b.Skip(length - header);
        if (ok) {
          std::span<const uint8_t> block = b.bytes().subspan(block_start, length);
          p.extended_blocks_.emplace_back(block.begin(), block.end());
        }
        break;
      }
      default:
        return EFI_INVALID_PARAMETER;
    }
    if (!ok || !b.ok()) return EFI_INVALID_PARAMETER;
  }
}

StringPackage StringPackage::Empty(std::string_view language, efi::StringId name_id) {
  StringPackage p;
  p.languages_ = language;
  p.header_.assign(kLanguageOffset + language.size() + 1, 0);
  std::memcpy(&p.header_[kLanguageOffset], language.data(), language.size());
  Put32(p.header_, kHeaderSizeOffset, uint32_t(p.header_.size()));
  Put32(p.header_, kStringInfoOffset, uint32_t(p.header_.size()));
  Put16(p.header_, kLanguageNameOffset, name_id);
  p.header_[offsetof(efi::HiiPackageHeader, type)] = efi::package_type::kStrings;
  return p;
}

std::vector<uint8_t> StringPackage::Encode() const {
  std::vector<uint8_t> out = header_;
  Put32(out, kStringInfoOffset, uint32_t(header_.size()));
  for (const auto& block : extended_blocks_) out.insert(out.end(), block.begin(), block.end());
  size_t gap = 0;
  auto flush_gap = [&] {
    while (gap > 0) {
      size_t step = std::min<size_t>(gap, UINT16_MAX);
      if (step <= UINT8_MAX) {
        out.insert(out.end(), {efi::string_block::kSkip1, uint8_t(step)});
      } else {
        out.insert(out.end(), {efi::string_block::kSkip2, uint8_t(step), uint8_t(step >> 8)});
      }
      gap -= step;
    }
  };
  for (const Entry& e : strings_) {
    if (!e.present) {
      gap++;
      continue;
    }
    flush_gap();
    if (e.font) {
      out.insert(out.end(), {efi::string_block::kStringUcs2Font, e.font});
    } else {
      out.push_back(efi::string_block::kStringUcs2);
    }
    AppendText(out, e.text);
  }
  flush_gap();
  out.push_back(efi::string_block::kEnd);
  uint32_t length = uint32_t(out.size());
  out[0] = uint8_t(length);
  out[1] = uint8_t(length >> 8);
  out[2] = uint8_t(length >> 16);
  return out;
}

std::string_view StringPackage::primary_language() const {
  std::string_view all(languages_);
  return all.substr(0, all.find(';'));
}

std::string_view StringPackage::secondary_languages() const {
  std::string_view all(languages_);
  size_t split = all.find(';');
  return split == std::string_view::npos ? std::string_view{} : all.substr(split + 1);
}

bool StringPackage::Matches(std::string_view language) const {
  return SameLanguage(primary_language(), language);
}

const std::u16string* StringPackage::Find(efi::StringId id) const {
  if (id == 0 || id > strings_.size() || !strings_[id - 1].present) return nullptr;
  return &strings_[id - 1].text;
}

void StringPackage::Set(efi::StringId id, std::u16string_view text, uint8_t font) {
  if (id == 0) return;
  if (id > strings_.size()) strings_.resize(id);
  strings_[id - 1] = Entry{true, font, std::u16string(text)};
}

efi::StringId StringPackage::language_name_id() const {
  platform::ByteReader r(header_);
  return r.PeekAt<uint16_t>(kLanguageNameOffset);
}

}  // namespace host::hii
