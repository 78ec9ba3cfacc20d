// The directory picker as a component placed on a form: set Directory,
// Title and HelpContext, call Execute. On true, Directory holds the chosen
// directory in the system's canonical form (upper case, without blanks).
#pragma once

#include <QObject>

#include "platform/short_string.h"

class TDirDialog : public QObject {
  Q_OBJECT

 public:
  explicit TDirDialog(QObject* owner = nullptr) : QObject(owner) {}

  ShortString Directory;
  ShortString Title;
  int HelpContext = 0;

  // Shows the picker (an empty Directory starts at C:\); true when it ended
  // with OK or with its close box. Directory takes the tree's directory
  // whatever the ending.
  bool Execute();
};
