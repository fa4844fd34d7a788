/*
 * Returns a copy of the resource string, because Xlib owns the original along with its connection.
 */
#include "vcl/backend/XResources.h"

#include <X11/Xlib.h>

#include "vcl/backend/X11Errors.h"

std::string XResourceText() {
  const TX11Connection C;
  if (!C.Live()) return {};
  const char* Text = XResourceManagerString(C.Get());
  return Text ? Text : "";
}
