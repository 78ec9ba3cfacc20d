// The controls of the installer's forms as the designer placed them.
#pragma once

#include <QRect>
#include <QWidget>

#include <initializer_list>

struct ControlPlace {
  QWidget* control;
  const char* name;  // its designer name, also its objectName
  QRect geometry;    // in its parent's client area
};

void PlaceControls(std::initializer_list<ControlPlace> controls);
