// The methods that the question controls share. Every control struct begins with its UiControl and names
// its engine record `question`; a control that reports values also carries a `cookie` whose header the
// notify callback receives. Each class keeps only what is its own (initialise, draw, keys) and takes the
// rest from here, with its struct type as the parameter.
#pragma once
#include <cstdint>

#include "engine/core/hooks.h"
#include "engine/core/pool.h"
#include "engine/forms/forms.h"
#include "textui/colours.h"
#include "textui/ui_object.h"

namespace textui {

// Whether a pointer action lies on the control's cells.
inline bool Inside(const UiControl& c, const MouseAction& mouse) {
  return mouse.column >= c.column && mouse.column < uint32_t(c.column + c.width) && mouse.row >= c.row &&
         mouse.row < uint32_t(c.row + (c.height ? c.height : 1));
}

// Whether a control without a question record may take the focus.
enum class WithoutQuestion : uint8_t { Focusable, Refused };

template <class T>
struct ControlMethods {
  static T* As(UiObject* object) { return reinterpret_cast<T*>(object); }

  // The table's Create slot: an object of T's size over the control class.
  template <const ControlMethodTable& (*kTable)()>
  static efi::Status Create(UiObject** object) {
    return CreateDerived(object, sizeof(T), UiControlTable(), kTable());
  }

  // The control's own parts (popups, option lists, a value copy) are released after the control class's.
  template <void (*kRelease)(T&) = nullptr>
  static efi::Status Destroy(UiObject* object, bool free_object) {
    if (!object) return EFI_SUCCESS;
    (void)UiControlTable().Destroy(object, false);
    if constexpr (kRelease != nullptr) kRelease(*As(object));
    if (free_object) engine::FreePool(object);
    return EFI_SUCCESS;
  }

  // A question that is grayed out, suppressed or hidden never takes the focus.
  template <WithoutQuestion kWithout = WithoutQuestion::Focusable>
  static bool FocusRefused(const T& control, uint8_t focused) {
    if (!focused) return false;
    if (kWithout == WithoutQuestion::Refused && !control.question) return true;
    return engine::forms::EvaluateControlAccess(control.question) != engine::forms::Access::Normal;
  }

  template <WithoutQuestion kWithout = WithoutQuestion::Focusable>
  static efi::Status SetFocus(UiObject* object, uint8_t focused) {
    T* control = As(object);
    if (FocusRefused<kWithout>(*control, focused)) return EFI_UNSUPPORTED;
    control->control.focused = focused;
    return EFI_SUCCESS;
  }

  // The value change is described by the control's own cookie, whatever the caller passed.
  static efi::Status SetNotifyWithCookie(UiObject* object, void* context, NotifyCallback callback,
                                         void* cookie) {
    EFI_TRY(UiControlTable().SetNotify(object, context, callback, cookie));
    object->cookie = &As(object)->cookie.header;
    return EFI_SUCCESS;
  }
};

// The colours of a row whose value opens a list of options (one-of and ordered-list questions), as the
// board's colour hook leaves them.
struct ListRowColours {
  uint8_t background = colour::kOnLightGrey, foreground = colour::kBlue, value_focused = colour::kWhite,
          value_focused_background = colour::kOnBlack, value = colour::kBlue, prompt_focused = colour::kWhite,
          prompt = colour::kBlue;
};
inline ListRowColours AskListRowColours() {
  // Their places in the hook's colour set.
  constexpr size_t kBackground = 1, kForeground = 2, kValueFocusedBackground = 5, kValueFocused = 6,
                   kValue = 8, kPromptFocused = 10, kPrompt = 11;
  ListRowColours c;
  engine::AskColors({{kBackground, &c.background},
                     {kForeground, &c.foreground},
                     {kValueFocused, &c.value_focused},
                     {kValueFocusedBackground, &c.value_focused_background},
                     {kValue, &c.value},
                     {kPromptFocused, &c.prompt_focused},
                     {kPrompt, &c.prompt}});
  return c;
}

// A control that takes one row whatever it shows.
inline efi::Status OneRow(UiObject*, void*, uint16_t* rows) {
  if (!rows) return EFI_INVALID_PARAMETER;
  *rows = 1;
  return EFI_SUCCESS;
}

// A control class's table: the slots it fills itself in `own`; the placement slots (MoveTo, Resize,
// SetColors) always come from the control class, and an empty RowsNeeded takes one row.
inline ControlMethodTable MakeControlTable(ControlMethodTable own) {
  const ControlMethodTable& control = UiControlTable();
  own.MoveTo = control.MoveTo;
  own.Resize = control.Resize;
  own.SetColors = control.SetColors;
  if (!own.RowsNeeded) own.RowsNeeded = OneRow;
  return own;
}

}  // namespace textui
