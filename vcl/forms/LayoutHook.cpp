/*
 * Keeps the program's one layout reader, created empty on first use.
 */
#include "vcl/forms/LayoutHook.h"

TLayoutReader& FormLayoutReader() {
  static TLayoutReader Reader;
  return Reader;
}
