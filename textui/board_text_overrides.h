// The board's versions of three methods of the text-mode date, time and numeric controls, put in at every
// graphical setup session (hook 34): the front end shows those questions itself and drives these objects
// only for their key handling and periodic re-reading. The date control takes two- and four-digit typing and
// steps through its own step functions; the time control commits typed digits as it moves between fields;
// the numeric control only re-reads its value; neither the date nor the numeric control draws itself. The
// text setup screen draws its controls, so it puts the classes' own methods back before it runs.
#pragma once
#include <cstdint>

#include "textui/ui_object.h"

namespace textui {

void InstallBoardTextOverrides();
void RestoreTextControlMethods();
// Hook 34's member form.
uint64_t InstallBoardTextOverridesHook(void* object, uint64_t value);

// The methods themselves (what the tables hold once installed).
efi::Status DateControlBoardAction(UiObject* control, InputSource* source);
efi::Status TimeControlBoardAction(UiObject* control, InputSource* source);
efi::Status RefreshTickAction(UiObject* control, InputSource* source);

// Whether a control of the text page shown has its popup or edit open; the screen binds the question (none
// bound: nothing is open).
void BindPageEditingQuery(bool (*editing)());
bool IsPageEditing();

}  // namespace textui
