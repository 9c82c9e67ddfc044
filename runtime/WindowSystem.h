#pragma once
// Inside the runtime: how a form's settings become an X11 window (flags, task bar, the whole
// screen, the keyboard grab of a full-screen form, a screen-saver host's window).
#include "runtime/FormImpl.h"

void ApplyFormWindowFlags(Form::Impl& form);
void MaximizeFormWindow(Form::Impl& form);
void ShowFormWindow(Form::Impl& form);
