/*
 * Applies a form's table of names and rectangles to its controls.
 */
#include "installer/form_layout.h"

void PlaceControls(std::initializer_list<ControlPlace> controls) {
  for (const ControlPlace& c : controls) {
    c.control->setObjectName(c.name);
    c.control->setGeometry(c.geometry);
  }
}
