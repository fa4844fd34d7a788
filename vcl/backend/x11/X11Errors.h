// What becomes of Xlib's reports about the program's X connections.
//
// Xlib reports a protocol error (a request the server refused) and a broken
// connection through two handlers that serve the whole process, and both of
// their defaults end the process with exit(). For us a protocol error is
// nearly always caused by another client (a window that another program
// destroyed before we answered it) and must end no more than what it
// concerns; a broken connection must let the program save its data and end
// its own way. A route says where the reports about one connection go while
// the route lives.
//
// The handlers carry no pointer of ours, so the routes are kept in one table
// for the process: that follows from Xlib's interface.
//
// This header stays free of Xlib's headers (and their macros).
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <utility>

struct _XDisplay;  // Xlib's Display

// A protocol error as the server reported it.
struct TX11Error {
  unsigned long Serial = 0;    // the number of the request that failed
  unsigned long Resource = 0;  // the window, atom ... that it named
  int Code = 0;                // BadWindow, BadAtom ...
  int Request = 0;             // the request's major and minor opcodes
  int Minor = 0;
  std::string Text;  // the error's name as Xlib describes it
};

class TX11ErrorRoute {
public:
  using TErrorFn = std::function<void(const TX11Error& Error)>;
  using TLostFn = std::function<void(const std::string& DisplayName)>;

  // Routes the reports about Display; a null Display routes those of every
  // connection that no other route names (the ones a library opened, such
  // as an input method's). Installs the process's handlers, replacing the ones found
  // (a library's that end the process); they come back when the last route
  // goes.
  //
  // OnError runs inside Xlib and must make no request on that connection:
  // it notes the error and returns. OnLost runs once, inside the Xlib call
  // that found the connection broken. When it returns, that call fails, and
  // so does every later one on the connection at once, but a wait for an
  // event on it never ends (XIfEvent loops): the owner must not wait on it
  // again. A connection without a named route ends the process with exit()
  // when OnLost returns, as Xlib does by default. A named route may go after
  // its connection was closed (it no longer touches the connection), so
  // that it still hears what closing the connection meets.
  TX11ErrorRoute(_XDisplay* Display, TErrorFn OnError, TLostFn OnLost);
  ~TX11ErrorRoute();
  TX11ErrorRoute(const TX11ErrorRoute&) = delete;
  TX11ErrorRoute& operator=(const TX11ErrorRoute&) = delete;

  _XDisplay* Display() const { return FDisplay; }
  void ReportError(const TX11Error& Error) const;
  void ReportLost(const std::string& DisplayName) const;

private:
  _XDisplay* FDisplay;
  TErrorFn FOnError;
  TLostFn FOnLost;
};

// A short connection of its own to the display named by DISPLAY, routed from
// the moment it opens: a protocol error is noted (a window that went while it
// was looked at), a broken connection too; neither ends the process. Closed
// before its route goes. For questions asked and done within one call.
class TX11Connection {
public:
  TX11Connection();
  ~TX11Connection();
  TX11Connection(const TX11Connection&) = delete;
  TX11Connection& operator=(const TX11Connection&) = delete;

  // The connection; null when none could be made.
  _XDisplay* Get() const { return FDisplay; }
  // Open and not broken: requests may still be made.
  bool Live() const { return FDisplay && !FLost; }
  // Whether a protocol error came since the last time this was asked. A
  // request with a reply reports its error before it returns; call XSync
  // first after requests without one.
  bool TakeError() { return std::exchange(FFailed, false); }

private:
  _XDisplay* FDisplay = nullptr;
  bool FFailed = false;
  bool FLost = false;
  std::optional<TX11ErrorRoute> FRoute;
};
