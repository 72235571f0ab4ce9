#include "frontend/screens/dialog_style.h"

#include "frontend/screens/attribute_list.h"

namespace frontend::style {

void AddButtonLook(AttributeList& list) {
  namespace a = gui::attribute;
  list.Add(a::kTextColour, kWhite);
  list.Add(a::kHoverText, kAccent);
  // Dark text on the bright accent fill: white on it would be hard to read.
  list.Add(a::kFocusedText, kOnAccent);
  list.Add(a::kHoverFocusedText, kOnAccent);
  list.Add(a::kDisabledText, kDisabled);
  list.Add(a::kFill, 1);
  list.Add(a::kBorder, 1);
  list.Add(a::kFirstBorderColour + 0, kWhite);
  list.Add(a::kFirstBorderColour + 1, kAccentFill);
  list.Add(a::kFirstBorderColour + 2, kDisabled);
  list.Add(a::kFirstBorderColour + 3, kAccentFill);
  list.Add(a::kFirstBorderColour + 4, kAccentFill);
  list.Add(a::kFirstFillColour + 0, kClearFill);
  list.Add(a::kFirstFillColour + 1, kAccentFill);
  list.Add(a::kFirstFillColour + 2, kClearFill);
  list.Add(a::kFirstFillColour + 3, kHoverFill);
  list.Add(a::kFirstFillColour + 4, kAccentFill);
}

}  // namespace frontend::style
