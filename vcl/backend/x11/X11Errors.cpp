#include "vcl/backend/x11/X11Errors.h"

#include <X11/Xlib.h>

#include <algorithm>
#include <mutex>
#include <vector>

namespace {

struct TRoutes {
  // Recursive: a route's reaction to a lost connection may use another
  // connection, whose reports come back here on the same thread.
  std::recursive_mutex Lock;
  std::vector<const TX11ErrorRoute*> List;
  XErrorHandler PreviousError = nullptr;
  XIOErrorHandler PreviousIo = nullptr;
};

TRoutes& Routes() {
  static TRoutes Value;
  return Value;
}

// The route named for D, else the one for connections no route names.
const TX11ErrorRoute* RouteOf(Display* D) {
  const TX11ErrorRoute* Any = nullptr;
  for (const TX11ErrorRoute* R : Routes().List) {
    if (R->Display() == D) return R;
    if (!R->Display()) Any = R;
  }
  return Any;
}

int OnProtocolError(Display* D, XErrorEvent* E) {
  TX11Error Error;
  Error.Serial = E->serial;
  Error.Resource = E->resourceid;
  Error.Code = E->error_code;
  Error.Request = E->request_code;
  Error.Minor = E->minor_code;
  // The text of a core error comes from Xlib's own tables: no request.
  char Text[160] = "";
  XGetErrorText(D, E->error_code, Text, sizeof Text);
  Error.Text = Text;
  std::lock_guard<std::recursive_mutex> Guard(Routes().Lock);
  if (const TX11ErrorRoute* Route = RouteOf(D)) Route->ReportError(Error);
  return 0;
}

int OnIoError(Display* D) {
  std::lock_guard<std::recursive_mutex> Guard(Routes().Lock);
  const TX11ErrorRoute* Route = RouteOf(D);
  if (!Route) return Routes().PreviousIo ? Routes().PreviousIo(D) : 0;
  Route->ReportLost(DisplayString(D));
  return 0;
}

// Xlib calls this once the I/O handler has returned; the default ends the
// process. The connection's owner has been told and carries on without it.
void KeepControl(Display*, void*) {}

}  // namespace

TX11ErrorRoute::TX11ErrorRoute(_XDisplay* Display, TErrorFn OnError, TLostFn OnLost)
    : FDisplay(Display), FOnError(std::move(OnError)), FOnLost(std::move(OnLost)) {
  std::lock_guard<std::recursive_mutex> Guard(Routes().Lock);
  TRoutes& R = Routes();
  if (R.List.empty()) {
    R.PreviousError = XSetErrorHandler(OnProtocolError);
    R.PreviousIo = XSetIOErrorHandler(OnIoError);
  } else {
    // A library may have put its own back meanwhile (some do when they start).
    XSetErrorHandler(OnProtocolError);
    XSetIOErrorHandler(OnIoError);
  }
  R.List.push_back(this);
  if (FDisplay) XSetIOErrorExitHandler(FDisplay, KeepControl, nullptr);
}

TX11ErrorRoute::~TX11ErrorRoute() {
  std::lock_guard<std::recursive_mutex> Guard(Routes().Lock);
  TRoutes& R = Routes();
  R.List.erase(std::remove(R.List.begin(), R.List.end(), this), R.List.end());
  if (R.List.empty()) {
    XSetErrorHandler(R.PreviousError);
    XSetIOErrorHandler(R.PreviousIo);
  }
}

void TX11ErrorRoute::ReportError(const TX11Error& Error) const {
  if (FOnError) FOnError(Error);
}

void TX11ErrorRoute::ReportLost(const std::string& DisplayName) const {
  if (FOnLost) FOnLost(DisplayName);
}

TX11Connection::TX11Connection() {
  FDisplay = XOpenDisplay(nullptr);
  if (!FDisplay) return;
  FRoute.emplace(
      FDisplay, [this](const TX11Error&) { FFailed = true; }, [this](const std::string&) { FLost = true; });
}

TX11Connection::~TX11Connection() {
  // The route still hears what closing meets; after a break Xlib closes
  // nothing more on the dead connection but frees what it holds.
  if (FDisplay) XCloseDisplay(FDisplay);
  FRoute.reset();
}
