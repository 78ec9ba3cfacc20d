#include "platform/qt/qt_pump.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QTimer>

#include <algorithm>

namespace plat {

// Qt has no "one message": a pass of the dispatcher takes what is pending.
bool QtPump::DispatchOne() { return QCoreApplication::eventDispatcher()->processEvents(QEventLoop::AllEvents); }

void QtPump::DispatchAll() { QCoreApplication::processEvents(QEventLoop::AllEvents); }

void QtPump::WaitForMessage(std::uint32_t maxMs) {
  // The timer is the "short time": its expiry is itself an event that wakes
  // the dispatcher, so the wait never outlasts it.
  QTimer wake;
  wake.setSingleShot(true);
  wake.start(static_cast<int>(std::min(maxMs, kPollIntervalMs)));
  QCoreApplication::eventDispatcher()->processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
}

}  // namespace plat
