// The images of the launcher's speed buttons, drawn at the size of a
// speed button's glyph: each with a disabled image of its own, grey and
// faint, so that a disabled button cannot be taken for an enabled one.
#pragma once

#include <QIcon>

QIcon PropertiesImage();  // a sheet with lines: the row's properties
QIcon LaunchImage();      // a green arrow: start
QIcon AbortImage();       // a red stop sign: abort
