#include "frontend/screens/language_choice.h"

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/debug_print.h"
#include "engine/hii/strings.h"
#include "engine/vars/cache.h"
#include "frontend/screens/dialogs.h"

namespace frontend {

bool ChooseSetupLanguage(std::u16string_view title) {
  const engine::LanguageList& languages = engine::Languages();
  std::vector<std::u16string> names;
  for (size_t i = 0; i < languages.count; i++) {
    const efi::Char16* name = languages.records[i].display_name;
    names.push_back(name ? std::u16string(reinterpret_cast<const char16_t*>(name)) : std::u16string());
  }
  if (names.size() < 2) return false;
  // Platforms list a language under a short and a long code ("en" and "en-US"): those lines name the code.
  std::vector<std::u16string> lines = names;
  for (size_t i = 0; i < names.size(); i++) {
    const efi::Char16* code = languages.records[i].wide_code;
    if (code && (names[i].empty() || std::count(names.begin(), names.end(), names[i]) > 1))
      lines[i] += (names[i].empty() ? u"" : u" ") +
                  (u"(" + std::u16string(reinterpret_cast<const char16_t*>(code)) + u")");
  }
  // The list opens on the language the cache holds; on the first one when it holds none of the list.
  uint16_t current = 0, chosen = 0;
  if (efi::IsError(engine::GetCachedVariableBytes(engine::variable_id::kLanguage, 0, sizeof(current),
                                                  &current, false)) ||
      current >= languages.count)
    current = 0;
  efi::Status status = GuiSelectFromTexts(std::u16string(title), u"", lines, &chosen, current);
  if (efi::IsError(status) || chosen >= languages.count || !languages.records[chosen].code) return false;
  // The cache takes the language as its index in the platform's list and writes the platform language at
  // once.
  if (efi::IsError(
          engine::SetCachedVariableBytes(engine::variable_id::kLanguage, 0, sizeof(chosen), &chosen)))
    return false;
  engine::SetCurrentLanguage(languages.records[chosen].code);
  engine::DebugLog("Setup: language %a chosen\n", languages.records[chosen].code);
  return true;
}

}  // namespace frontend
