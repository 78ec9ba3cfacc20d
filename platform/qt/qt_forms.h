// What the form library does for every form and Qt leaves to the program.
#pragma once

class QWidget;

namespace plat {

// The form library's modal results, as a dialog's exec() gives them back.
inline constexpr int kModalOk = 1;
inline constexpr int kModalCancel = 2;

// A form "centred on the screen": its frame in the middle of the primary
// screen's free area. Called when the form shows, once its size is known.
void CenterOnScreen(QWidget& form);

}  // namespace plat
