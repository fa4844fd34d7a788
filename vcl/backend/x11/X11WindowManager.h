// What the desktop's window manager is told about the program's windows and
// asked of it, in the X11 desktop conventions (ICCCM and EWMH). The root
// window's properties that matter (the work area, what the window manager
// supports) are read once and kept until the root says they changed, so
// that moving, sizing or rolling up a window asks the server nothing.
//
// Internal to the X11 backend.
#pragma once

#include <X11/Xlib.h>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "vcl/graphics/Types.h"

class TX11WindowManager {
public:
  explicit TX11WindowManager(Display* D);

  enum TWindowType { wtNormal, wtPopup };
  // A new window's fixed properties: its class (pellox), its process, its
  // protocols (closing, pinging), its type, its title, and the Motif hint
  // of no frame when Borderless.
  void Describe(Window W, TWindowType Type, const std::string& Title, bool Borderless);
  void SetTitle(Window W, const std::string& Title);
  void SetBorderless(Window W, bool Borderless);
  // The program places its windows itself, and the user does not size them.
  void SetFixedSize(Window W, const TRect& Bounds);
  // _NET_WM_ICON's items: width, height, ARGB pixels.
  void SetIcon(Window W, const std::vector<unsigned long>& Items);

  struct TState {
    Window Owner = None;       // WM_TRANSIENT_FOR
    bool OnTop = false;        // _NET_WM_STATE_ABOVE
    bool SkipTaskbar = false;  // _NET_WM_STATE_SKIP_TASKBAR and _SKIP_PAGER
    bool Modal = false;        // _NET_WM_STATE_MODAL (with an owner only)
  };
  // Writes State onto a window that is not mapped, as the conventions ask of
  // a client before it maps a window, with the user's last time.
  void PrepareMap(Window W, const TState& State);
  void SetOwner(Window W, Window Owner);
  enum TStateItem { stAbove };
  // Asks the window manager to add or remove a state of a mapped window.
  void ChangeState(Window W, bool Add, TStateItem Item);
  // Brings a window to the front with the keyboard: a request to the window
  // manager (_NET_ACTIVE_WINDOW), or without one that takes it, the focus
  // set directly when the window is Viewable.
  void Activate(Window W, Window Owner, bool Viewable);
  // Asks the window manager to move W with the pointer, from Press (the
  // button went down there, on the screen). False when no window manager
  // that supports _NET_WM_MOVERESIZE runs. UngrabFirst gives up the
  // program's own hold of the pointer first.
  bool BeginMove(Window W, TPoint Press, bool UngrabFirst);

  // The X server time of the user's last key or button.
  void NoteUserTime(std::uint32_t Time) { FUserTime = Time; }
  std::uint32_t UserTime() const { return FUserTime; }

  // A property of the root window changed: it is read again when needed.
  void RootPropertyChanged(Atom Property);
  // The work area of the current desktop within Screen; Screen when the
  // window manager gives none.
  TRect WorkArea(const TRect& Screen);

  enum TProtocol { pNone, pDelete, pPing };
  TProtocol Protocol(const XClientMessageEvent& E) const;
  // Answers the window manager's ping.
  void Pong(const XClientMessageEvent& E);
  // For a change of Property on W: whether the window is now iconic (true)
  // or normal (false), when Property is WM_STATE and says either.
  std::optional<bool> IconicChange(Window W, Atom Property);

private:
  enum TAtom {
    aWmProtocols,
    aWmDeleteWindow,
    aNetWmPing,
    aNetWmState,
    aAbove,
    aSkipTaskbar,
    aSkipPager,
    aModal,
    aNetWmUserTime,
    aNetWmPid,
    aNetWmName,
    aUtf8String,
    aMotifWmHints,
    aNetWmWindowType,
    aTypeNormal,
    aTypePopupMenu,
    aNetActiveWindow,
    aNetSupported,
    aNetSupportingWmCheck,
    aNetWorkarea,
    aNetCurrentDesktop,
    aNetWmMoveresize,
    aWmState,
    aNetWmIcon,
    aAtomCount
  };
  const std::vector<unsigned long>& RootProperty(TAtom Name, Atom Type);
  bool Supports(TAtom Name);

  Display* FD;
  Window FRoot;
  Atom FAtoms[aAtomCount] = {};
  std::uint32_t FUserTime = 0;
  std::map<Atom, std::vector<unsigned long>> FRootCache;
};
