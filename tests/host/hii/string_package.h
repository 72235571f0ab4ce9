// A string package, decoded: its language and its strings by id. Encoding it again gives the same strings in
// the plainest blocks (UCS-2, with font where a string has one, SKIP for gaps), after the package's
// extended blocks (font definitions and the like) kept as they came.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/uefi/hii.h"

namespace host::hii {

class StringPackage {
 public:
  // EFI_INVALID_PARAMETER for a malformed package, EFI_UNSUPPORTED for SCSU-encoded strings.
  static efi::Status Decode(std::span<const uint8_t> bytes, StringPackage* package);
  // An empty package for `language` whose language name is the string `name_id` (0: none).
  static StringPackage Empty(std::string_view language, efi::StringId name_id);
  std::vector<uint8_t> Encode() const;

  // The whole language field ("en-US", or a primary language followed by ";"-separated secondaries).
  const std::string& languages() const { return languages_; }
  std::string_view primary_language() const;
  std::string_view secondary_languages() const;
  bool Matches(std::string_view language) const;

  const std::u16string* Find(efi::StringId id) const;
  // Sets the text of `id`, growing the package with skipped ids as needed.
  void Set(efi::StringId id, std::u16string_view text, uint8_t font = 0);
  // The highest id this package describes (present or skipped), 0 when none.
  efi::StringId last_id() const { return efi::StringId(strings_.size()); }
  efi::StringId language_name_id() const;

 private:
  struct Entry {
    bool present = false;
    uint8_t font = 0;
    std::u16string text;
  };

  std::vector<uint8_t> header_;  // the package header up to the string blocks, as it came
  std::string languages_;
  std::vector<std::vector<uint8_t>> extended_blocks_;
  std::vector<Entry> strings_;  // index = id - 1
};

// RFC 4646 language codes compare without regard to case.
bool SameLanguage(std::string_view a, std::string_view b);

}  // namespace host::hii
