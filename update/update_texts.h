// The utility's own texts, in the language the user chose.
#pragma once
#include <string>

#include "resources/string_ids.h"

namespace update {

// An empty text when the program's string package is missing.
std::u16string UpdateText(StringId id);

}  // namespace update
