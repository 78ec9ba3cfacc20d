// x_screen_grab DISPLAY TITLE OUT.png TIMEOUT: waits until the window manager
// of the X server DISPLAY shows a window titled TITLE, then saves the whole
// screen. Exit status 0 when the window came up in time; 1 after a timeout
// (the screen is saved all the same); 2 when nothing could be saved.
// x_screen_grab DISPLAY TITLE OUT.png TIMEOUT --hold: the same for a window
// that is up for a moment only. It says "watching" once it looks, so that the
// program is started after that, then reads the program's process id from
// its input and stops the program while it saves the screen (its window can
// not go meanwhile), and lets it go on after.
// x_screen_grab DISPLAY --window-manager TIMEOUT: waits until a window
// manager runs there (0) or the time is up (1), so that a program started
// afterwards has its windows managed from the first.
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QThread>

#include <xcb/xcb.h>

#include <signal.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace {

xcb_atom_t Atom(xcb_connection_t* connection, const char* name) {
  const xcb_intern_atom_cookie_t cookie = xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name);
  std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
      xcb_intern_atom_reply(connection, cookie, nullptr), &std::free);
  return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

std::string Property(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t property, xcb_atom_t type) {
  const xcb_get_property_cookie_t cookie = xcb_get_property(connection, 0, window, property, type, 0, 1024);
  std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(
      xcb_get_property_reply(connection, cookie, nullptr), &std::free);
  if (!reply) return {};
  return std::string(static_cast<const char*>(xcb_get_property_value(reply.get())),
                     static_cast<std::size_t>(xcb_get_property_value_length(reply.get())));
}

bool Viewable(xcb_connection_t* connection, xcb_window_t window) {
  std::unique_ptr<xcb_get_window_attributes_reply_t, decltype(&std::free)> reply(
      xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, window), nullptr),
      &std::free);
  return reply && reply->map_state == XCB_MAP_STATE_VIEWABLE;
}

// Whether a window that the window manager manages has the title and is shown.
bool Shown(xcb_connection_t* connection, xcb_window_t root, const std::string& title) {
  const xcb_atom_t utf8 = Atom(connection, "UTF8_STRING");
  const std::string clients = Property(connection, root, Atom(connection, "_NET_CLIENT_LIST"), XCB_ATOM_WINDOW);
  for (std::size_t at = 0; at + sizeof(xcb_window_t) <= clients.size(); at += sizeof(xcb_window_t)) {
    xcb_window_t window;
    std::memcpy(&window, clients.data() + at, sizeof window);
    std::string name = Property(connection, window, Atom(connection, "_NET_WM_NAME"), utf8);
    if (name.empty()) name = Property(connection, window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING);
    if (name == title && Viewable(connection, window)) return true;
  }
  return false;
}

bool WindowManagerRuns(xcb_connection_t* connection, xcb_window_t root) {
  return !Property(connection, root, Atom(connection, "_NET_SUPPORTING_WM_CHECK"), XCB_ATOM_WINDOW).empty();
}

}  // namespace

int main(int argc, char** argv) {
  const bool waitForWindowManager = argc == 4 && std::strcmp(argv[2], "--window-manager") == 0;
  const bool hold = argc == 6 && std::strcmp(argv[5], "--hold") == 0;
  if (argc != 5 && !waitForWindowManager && !hold) return 2;
  ::setenv("DISPLAY", argv[1], 1);
  ::setenv("QT_QPA_PLATFORM", "xcb", 1);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(std::atoi(argv[hold ? 4 : argc - 1]));
  int one = 1;
  QGuiApplication application(one, argv);
  auto* x11 = application.nativeInterface<QNativeInterface::QX11Application>();
  if (x11 == nullptr) return 2;
  xcb_connection_t* connection = x11->connection();
  const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
  if (waitForWindowManager) {
    while (!WindowManagerRuns(connection, root) && std::chrono::steady_clock::now() < deadline) QThread::msleep(20);
    return WindowManagerRuns(connection, root) ? 0 : 1;
  }
  const std::string title = argv[2];
  const QString out = QString::fromLocal8Bit(argv[3]);
  pid_t program = 0;
  if (hold) {
    Shown(connection, root, title);  // the first look is made before the program starts
    std::printf("watching\n");
    std::fflush(stdout);
    if (std::scanf("%d", &program) != 1 || program <= 0) return 2;
  }
  bool shown = false;
  while (!(shown = Shown(connection, root, title)) && std::chrono::steady_clock::now() < deadline)
    QThread::msleep(50);
  // The frame and the first paint follow the mapping closely.
  if (shown) QThread::msleep(500);
  if (hold && shown) {
    ::kill(program, SIGSTOP);
    shown = Shown(connection, root, title);
  }
  const bool saved = application.primaryScreen()->grabWindow(0).save(out, "PNG");
  if (hold) ::kill(program, SIGCONT);
  if (!saved) return 2;
  return shown ? 0 : 1;
}
