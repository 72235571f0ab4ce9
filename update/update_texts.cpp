#include "update/update_texts.h"

#include "frontend/screens/modal_dialog.h"

namespace update {

std::u16string UpdateText(StringId id) { return frontend::OwnText(uint16_t(id)); }

}  // namespace update
