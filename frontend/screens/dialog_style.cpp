/*
 * Copies the shared button look, row by row, into an attribute list.
 */
#include "frontend/screens/dialog_style.h"

#include "frontend/screens/attribute_list.h"

namespace frontend::style {

void AddButtonLook(AttributeList& list) {
  for (const LookRow& row : kButtonLook) list.Add(row.code, row.value);
}

}  // namespace frontend::style
