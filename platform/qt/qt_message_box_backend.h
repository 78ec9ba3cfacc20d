// The Qt backend of the layer's message boxes: a QMessageBox built from the
// Win32 style bits (icon, buttons, default button, modality), with the texts
// converted from the ANSI code page to Qt's Unicode.
#pragma once

#include <QMessageBox>

#include <cstdint>
#include <memory>

#include "platform/message_box.h"

namespace plat {

// The box a call of ShowMessageBox asks for, ready to be shown.
std::unique_ptr<QMessageBox> BuildQtMessageBox(const ShortString& text, const ShortString& caption,
                                               std::uint32_t style);
// The Win32 result (IDOK, IDYES, ...) of a button of the box.
int Win32Result(QMessageBox::StandardButton button);

class QtMessageBoxBackend : public MessageBoxBackend {
 public:
  int Show(const ShortString& text, const ShortString& caption, std::uint32_t style) override;
};

}  // namespace plat
