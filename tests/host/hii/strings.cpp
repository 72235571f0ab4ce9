// HII String: the strings of a package list's string packages, one package per language.
#include <cstring>
#include <string>

#include "tests/host/hii/state.h"

namespace host::hii {
namespace {

using State = HiiServices::State;

constexpr uint32_t kStringIdLimit = 0xFFFF;
constexpr efi::StringId kLanguageNameId = 1;

State* Of(const efi::HiiString* self) { return StateOf<State::StringProtocol>(self); }

std::vector<Package*> StringPackages(PackageList* list) {
  std::vector<Package*> out;
  for (const PackagePtr& p : list->packages)
    if (p->strings) out.push_back(p.get());
  return out;
}

Package* PackageFor(PackageList* list, std::string_view language) {
  for (Package* p : StringPackages(list))
    if (p->strings->Matches(language)) return p;
  return nullptr;
}

// Copies a text with its terminator to a caller's buffer of `*size` bytes.
template <class Char>
efi::Status CopyOut(std::basic_string_view<Char> text, Char* buffer, uint64_t* size) {
  uint64_t need = (text.size() + 1) * sizeof(Char);
  if (*size < need) {
    *size = need;
    return EFI_BUFFER_TOO_SMALL;
  }
  *size = need;
  if (!text.empty()) std::memcpy(buffer, text.data(), text.size() * sizeof(Char));
  buffer[text.size()] = 0;
  return EFI_SUCCESS;
}

efi::Status NewString(const efi::HiiString* self, efi::HiiHandle handle, efi::StringId* id,
                      const char* language, const efi::Char16* language_name, const efi::Char16* text,
                      const efi::FontInfo*) {
  State* s = Of(self);
  if (!s || !id || !language || !text) return EFI_INVALID_PARAMETER;
  PackageList* list = s->Find(handle);
  if (!list) return EFI_NOT_FOUND;
  if (auto failure = s->TakeFailure(HiiCall::NewString)) return *failure;

  // The new id is one past every id that any language of the list describes, and is taken in all of them.
  uint32_t next = 1;
  for (Package* p : StringPackages(list)) next = std::max<uint32_t>(next, p->strings->last_id() + 1u);
  FrameScope frame(*s);
  PackagePtr created;
  if (!PackageFor(list, language)) {
    // A language the list lacks gets a package of its own. Its string 1 holds the language's name, as in
    // the program's own packages.
    efi::StringId name_id = language_name ? kLanguageNameId : 0;
    if (name_id && next <= name_id) next = name_id + 1u;
    created = std::make_shared<Package>();
    created->type = efi::package_type::kStrings;
    created->strings = StringPackage::Empty(language, name_id);
    if (name_id) created->strings->Set(name_id, language_name);
  }
  if (next > kStringIdLimit) return EFI_OUT_OF_RESOURCES;
  if (created) {
    created->Refresh();
    list->packages.push_back(created);
  }
  for (Package* p : StringPackages(list)) {
    p->strings->Set(efi::StringId(next), text);
    p->Refresh();
  }
  *id = efi::StringId(next);
  if (created) {
    frame->notices.push_back(Notice{std::move(created), handle, efi::DatabaseNotifyType::NewPack});
    s->Deliver(frame->notices);
  }
  return EFI_SUCCESS;
}

efi::Status GetString(const efi::HiiString* self, const char* language, efi::HiiHandle handle,
                      efi::StringId id, efi::Char16* text, uint64_t* size, efi::FontInfo** font_info) {
  State* s = Of(self);
  if (!s || !language || !size || (*size && !text) || id == 0) return EFI_INVALID_PARAMETER;
  PackageList* list = s->Find(handle);
  if (!list) return EFI_NOT_FOUND;
  Package* p = PackageFor(list, language);
  const std::u16string* found = p ? p->strings->Find(id) : nullptr;
  if (!found) {
    // The id may be there in another language only.
    for (Package* other : StringPackages(list))
      if (other->strings->Find(id)) return EFI_INVALID_LANGUAGE;
    return EFI_NOT_FOUND;
  }
  EFI_TRY(CopyOut<char16_t>(*found, text, size));
  if (font_info) {
    // Strings carry no font of their own here: the answer is the system font.
    efi::FontDisplayInfo* info = DefaultFontInfo(nullptr);
    if (!info) return EFI_OUT_OF_RESOURCES;
    size_t name_size = (std::char_traits<char16_t>::length(info->font_info.font_name) + 1) * sizeof(char16_t);
    *font_info = static_cast<efi::FontInfo*>(
        AllocateCopy(&info->font_info, offsetof(efi::FontInfo, font_name) + name_size));
    Free(info);
    if (!*font_info) return EFI_OUT_OF_RESOURCES;
  }
  return EFI_SUCCESS;
}

efi::Status SetString(const efi::HiiString* self, efi::HiiHandle handle, efi::StringId id,
                      const char* language, const efi::Char16* text, const efi::FontInfo*) {
  State* s = Of(self);
  if (!s || !language || !text || id == 0) return EFI_INVALID_PARAMETER;
  PackageList* list = s->Find(handle);
  if (!list) return EFI_NOT_FOUND;
  if (auto failure = s->TakeFailure(HiiCall::SetString)) return *failure;
  Package* p = PackageFor(list, language);
  if (!p || !p->strings->Find(id)) return EFI_NOT_FOUND;
  p->strings->Set(id, text);
  p->Refresh();
  return EFI_SUCCESS;
}

efi::Status GetLanguages(const efi::HiiString* self, efi::HiiHandle handle, char* languages, uint64_t* size) {
  State* s = Of(self);
  if (!s || !handle || !size || (*size && !languages)) return EFI_INVALID_PARAMETER;
  PackageList* list = s->Find(handle);
  if (!list) return EFI_NOT_FOUND;
  std::string all;
  for (Package* p : StringPackages(list)) {
    if (!all.empty()) all += ';';
    all += p->strings->languages();
  }
  return CopyOut<char>(all, languages, size);
}

efi::Status GetSecondaryLanguages(const efi::HiiString* self, efi::HiiHandle handle, const char* primary,
                                  char* secondary, uint64_t* size) {
  State* s = Of(self);
  if (!s || !handle || !primary || !size || (*size && !secondary)) return EFI_INVALID_PARAMETER;
  PackageList* list = s->Find(handle);
  if (!list) return EFI_NOT_FOUND;
  Package* p = PackageFor(list, primary);
  if (!p) return EFI_INVALID_LANGUAGE;
  return CopyOut<char>(p->strings->secondary_languages(), secondary, size);
}

}  // namespace

efi::HiiString StringTable() {
  return {
      .NewString = efi::kPublished<&NewString>,
      .GetString = efi::kPublished<&GetString>,
      .SetString = efi::kPublished<&SetString>,
      .GetLanguages = efi::kPublished<&GetLanguages>,
      .GetSecondaryLanguages = efi::kPublished<&GetSecondaryLanguages>,
  };
}

}  // namespace host::hii
