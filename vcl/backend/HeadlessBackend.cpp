/*
 * Simulates a desktop in memory: windows are records in a map with a stacking list beside it, and
 * scripted input waits in a queue until WaitEvent takes it. The scripting calls store pointer
 * events with device screen coordinates and no target; WaitEvent picks the window from the grab,
 * the capture, the focus or the stacking as they stand at that moment, and converts to the forms'
 * pixels. Window bounds and frames are held in device pixels, so calls from the forms scale on the
 * way in. Time stands still unless the clock is advanced, so no wait here takes real time.
 */
#include "vcl/backend/HeadlessBackend.h"

#include <algorithm>
#include <filesystem>

namespace {
// Stacking layers: stay-on-top windows above normal ones, hints and popups above all.
int Layer(const TWindowFlags& Flags) {
  if (Flags.Contains(wfTooltip) || Flags.Contains(wfPopup)) return 2;
  if (Flags.Contains(wfStayOnTop)) return 1;
  return 0;
}
}  // namespace

THeadlessBackend::THeadlessBackend(int ScreenWidth, int ScreenHeight, int Scale)
    : FScreenWidth(ScreenWidth), FScreenHeight(ScreenHeight), FScale(Scale) {}

THeadlessBackend::~THeadlessBackend() = default;

THeadlessBackend::TWindowState* THeadlessBackend::Find(TWindowId Window) {
  auto It = FWindows.find(Window);
  return It == FWindows.end() ? nullptr : &It->second;
}

// Null for 0 and for ids already destroyed. WaitEvent relies on this to discard input that has no
// living target.
const THeadlessBackend::TWindowState* THeadlessBackend::Window(TWindowId Window) const {
  auto It = FWindows.find(Window);
  return It == FWindows.end() ? nullptr : &It->second;
}

TWindowId THeadlessBackend::CreateWindow(const TWindowParams& Params) {
  // Ids count up from 1 and are not handed out again, so 0 stays free to mean no window and a
  // stale id cannot reach a newer window.
  const TWindowId Id = FNextId++;
  TWindowState& W = FWindows[Id];
  W.Params = Params;
  W.Params.Bounds = FScale.ToDevice(Params.Bounds);
  // Bounds may be inverted or empty; the frame then gets size 0 rather than a negative one.
  W.Frame.SetSize(std::max(0, W.Params.Bounds.Width()), std::max(0, W.Params.Bounds.Height()));
  FStack.push_back(Id);
  return Id;
}

void THeadlessBackend::DestroyWindow(TWindowId Window) {
  FWindows.erase(Window);
  FStack.erase(std::remove(FStack.begin(), FStack.end(), Window), FStack.end());
  // Capture, focus and grab must not outlive the window, or later input would be aimed at an id
  // that no longer exists.
  if (FCapture == Window) FCapture = 0;
  if (FFocus == Window) FFocus = 0;
  if (FGrab == Window) FGrab = 0;
}

void THeadlessBackend::ShowWindow(TWindowId Window) {
  if (TWindowState* W = Find(Window)) {
    W->Visible = true;
    // A copy of the parameters at this moment, so later changes to flags, owner or bounds do not
    // alter what was recorded for this show.
    W->Shows.push_back(W->Params);
    RaiseWindow(Window);
  }
}

void THeadlessBackend::HideWindow(TWindowId Window) {
  if (TWindowState* W = Find(Window)) W->Visible = false;
  // Focus passes to no other window: keys taken from the queue are dropped until some window is
  // raised or shown.
  if (FFocus == Window) FFocus = 0;
}

void THeadlessBackend::SetWindowBounds(TWindowId Window, const TRect& Bounds) {
  // The frame keeps its old size here; the next Present fits it to the pixels it is given.
  if (TWindowState* W = Find(Window)) W->Params.Bounds = FScale.ToDevice(Bounds);
}

void THeadlessBackend::SetWindowFlags(TWindowId Window, TWindowFlags Flags) {
  if (TWindowState* W = Find(Window)) W->Params.Flags = Flags;
}

void THeadlessBackend::SetWindowOwner(TWindowId Window, TWindowId Owner) {
  if (TWindowState* W = Find(Window)) W->Params.Owner = Owner;
}

void THeadlessBackend::SetWindowTitle(TWindowId Window, const std::string& Title) {
  if (TWindowState* W = Find(Window)) W->Params.Title = Title;
}

void THeadlessBackend::SetWindowIcon(TWindowId, const TBitmap&) {}

void THeadlessBackend::RaiseWindow(TWindowId Window) {
  if (!Find(Window)) return;
  // Moves the id to the top end of the stack. ZOrder still sorts by layer, so a raised normal
  // window stays below a stay-on-top one.
  FStack.erase(std::remove(FStack.begin(), FStack.end(), Window), FStack.end());
  FStack.push_back(Window);
  const TWindowFlags Flags = Find(Window)->Params.Flags;
  if (!Flags.Contains(wfTooltip)) FFocus = Window;
}

void THeadlessBackend::MinimizeWindow(TWindowId Window) {
  if (TWindowState* W = Find(Window)) W->Minimized = true;
  if (FFocus == Window) FFocus = 0;
}

void THeadlessBackend::RestoreWindow(TWindowId Window) {
  if (TWindowState* W = Find(Window)) W->Minimized = false;
}

void THeadlessBackend::Present(TWindowId Window, const TBitmap& Frame, const TRect& Dirty) {
  TWindowState* W = Find(Window);
  if (!W) return;
  const int N = FScale.Factor();
  if (W->Frame.Width() != Frame.Width() * N || W->Frame.Height() != Frame.Height() * N)
    W->Frame.SetSize(Frame.Width() * N, Frame.Height() * N);
  // Dirty may reach beyond the frame; clipping keeps the magnifying within its pixels. At scale 2
  // a dirty area from 10 to 20 is recorded in LastDirty as 20 to 40.
  const TRect R = IntersectRect(Dirty, Rect(0, 0, Frame.Width(), Frame.Height()));
  MagnifyRect(Frame, R, N, W->Frame);
  W->PresentCount++;
  W->LastDirty = FScale.ToDevice(R);
}

std::vector<TWindowId> THeadlessBackend::ZOrder() const {
  std::vector<TWindowId> Shown;
  for (TWindowId Id : FStack)
    if (const TWindowState* W = Window(Id); W && W->Visible && !W->Minimized) Shown.push_back(Id);
  // The sort must be stable, as the stack order decides within a layer. With 1 normal, 2
  // stay-on-top and 3 normal stacked in that order, the result is 1, 3, 2.
  std::stable_sort(Shown.begin(), Shown.end(), [this](TWindowId A, TWindowId B) {
    return Layer(Window(A)->Params.Flags) < Layer(Window(B)->Params.Flags);
  });
  return Shown;
}

TWindowId THeadlessBackend::WindowAt(TPoint P) const {
  const std::vector<TWindowId> Shown = ZOrder();
  // Walks from the top down, so the first window containing the point is the one seen there. P is
  // in device pixels, like the bounds.
  for (auto It = Shown.rbegin(); It != Shown.rend(); ++It)
    if (Window(*It)->Params.Bounds.Contains(P)) return *It;
  return 0;
}

TShiftState THeadlessBackend::ButtonState() const { return FModifiers + FScriptButtons; }

void THeadlessBackend::QueuePointer(TBackendEventKind Kind, TMouseButton Button, int X, int Y) {
  // The button set changes before State is read from it, so a press includes its own button and a
  // release no longer does. It follows the script as it is queued, not as events are delivered.
  if (Kind == TBackendEventKind::MouseDown) FScriptButtons.Include(ButtonShift(Button));
  if (Kind == TBackendEventKind::MouseUp) FScriptButtons.Exclude(ButtonShift(Button));
  TBackendEvent E;
  E.Kind = Kind;
  E.Time = FNow;
  E.ScreenX = X;
  E.ScreenY = Y;
  E.Button = Button;
  E.State = ButtonState();
  FQueue.push_back(E);
}

void THeadlessBackend::MouseMove(int ScreenX, int ScreenY) {
  QueuePointer(TBackendEventKind::MouseMove, mbLeft, ScreenX, ScreenY);
}

void THeadlessBackend::MouseDown(TMouseButton Button, int ScreenX, int ScreenY) {
  QueuePointer(TBackendEventKind::MouseDown, Button, ScreenX, ScreenY);
}

void THeadlessBackend::MouseUp(TMouseButton Button, int ScreenX, int ScreenY) {
  QueuePointer(TBackendEventKind::MouseUp, Button, ScreenX, ScreenY);
}

void THeadlessBackend::MouseWheel(int Delta, int ScreenX, int ScreenY) {
  QueuePointer(TBackendEventKind::MouseWheel, mbLeft, ScreenX, ScreenY);
  // Completes the event QueuePointer has just appended, so nothing may be queued in between.
  FQueue.back().WheelDelta = Delta;
}

void THeadlessBackend::Click(int ScreenX, int ScreenY, TMouseButton Button) {
  MouseDown(Button, ScreenX, ScreenY);
  MouseUp(Button, ScreenX, ScreenY);
}

void THeadlessBackend::KeyDown(std::uint16_t Key) {
  TBackendEvent E;
  E.Kind = TBackendEventKind::KeyDown;
  E.Time = FNow;
  E.Key = Key;
  E.State = ButtonState();
  FQueue.push_back(E);
}

void THeadlessBackend::KeyUp(std::uint16_t Key) {
  KeyDown(Key);
  FQueue.back().Kind = TBackendEventKind::KeyUp;
}

void THeadlessBackend::KeyStroke(std::uint16_t Key) {
  KeyDown(Key);
  KeyUp(Key);
}

void THeadlessBackend::TypeText(const std::string& Text) {
  TBackendEvent E;
  E.Kind = TBackendEventKind::TextInput;
  E.Time = FNow;
  // The whole text travels in a single event, however many characters it has.
  E.Text = Text;
  E.State = ButtonState();
  FQueue.push_back(E);
}

void THeadlessBackend::CloseWindow(TWindowId Window) {
  TBackendEvent E;
  E.Kind = TBackendEventKind::Close;
  E.Time = FNow;
  E.Window = Window;
  FQueue.push_back(E);
}

std::optional<TBackendEvent> THeadlessBackend::WaitEvent(int TimeoutMs) {
  auto Quit = [this] {
    TBackendEvent E;
    E.Kind = TBackendEventKind::Quit;
    E.Time = FNow;
    return E;
  };
  for (;;) {
    // Checked before the queue, so a posted quit overtakes waiting events. A posted quit is
    // reported once, a lost display on each call.
    if (TakePostedQuit() || DisplayLost()) return Quit();
    if (FQueue.empty()) {
      if (TimeoutMs == 0) return std::nullopt;
      if (!OnIdle) throw EHeadlessStarved{};
      // OnIdle runs once per empty queue, for positive and negative timeouts alike. If it queues
      // nothing, the wait ends without an event, even when no limit was asked for.
      OnIdle();
      if (TakePostedQuit()) return Quit();
      if (FQueue.empty()) return std::nullopt;
    }
    TBackendEvent E = FQueue.front();
    FQueue.pop_front();
    const bool Pointer = E.Kind == TBackendEventKind::MouseMove || E.Kind == TBackendEventKind::MouseDown ||
                         E.Kind == TBackendEventKind::MouseUp || E.Kind == TBackendEventKind::MouseWheel;
    if (Pointer) {
      FCursor = TPoint{E.ScreenX, E.ScreenY};
      // An event posted with a window already set keeps it; the others go to the grab first, then
      // the capture, then whatever lies under the pointer.
      if (E.Window == 0) {
        if (FGrab && Find(FGrab))
          E.Window = FGrab;
        else if (FCapture && Find(FCapture))
          E.Window = FCapture;
        else
          E.Window = WindowAt(FCursor);
      }
      const bool Held = E.State.Contains(ssLeft) || E.State.Contains(ssRight) || E.State.Contains(ssMiddle);
      // The first press takes the grab and further buttons leave it alone. Press left, press
      // right, release left: right is still held, so the grab stays until right is released. That
      // last release still reaches the grabbing window, since its target was chosen above.
      if (E.Kind == TBackendEventKind::MouseDown && !FGrab) FGrab = E.Window;
      if (!Held) FGrab = 0;
      const TWindowState* W = Window(E.Window);
      if (!W) continue;  // nothing under the pointer
      // Device pixels to the forms' pixels (window origins are multiples of
      // the scale).
      E.X = FScale.FromDevice(E.ScreenX - W->Params.Bounds.Left);
      // Client positions are worked out while ScreenX and ScreenY are still device pixels, so
      // these lines must precede the next two. At scale 2, a pointer at 130 over a window starting
      // at 100 gives X 15 and ScreenX 65.
      E.Y = FScale.FromDevice(E.ScreenY - W->Params.Bounds.Top);
      E.ScreenX = FScale.FromDevice(E.ScreenX);
      E.ScreenY = FScale.FromDevice(E.ScreenY);
    } else if (E.Kind == TBackendEventKind::KeyDown || E.Kind == TBackendEventKind::KeyUp ||
               E.Kind == TBackendEventKind::TextInput) {
      if (E.Window == 0) E.Window = FFocus;
      // With no focused window the key is dropped and the loop takes the next event.
      if (!Window(E.Window)) continue;
    }
    return E;
  }
}

bool THeadlessBackend::PlaySoundFile(const std::string& FileName) {
  std::error_code Error;
  // The error_code form makes a missing or unreadable path give false instead of throwing.
  if (FileName.empty() || !std::filesystem::is_regular_file(FileName, Error)) return false;
  FLastSound = FileName;
  FSoundCount++;
  FSoundPlaying = true;
  return true;
}

bool THeadlessBackend::PlaySoundData(std::span<const std::uint8_t> Wav) {
  // Size is the one thing checked: 11 bytes are refused, 12 are accepted whatever they hold.
  if (Wav.size() < 12) return false;
  FLastSound = "<memory>";
  FSoundCount++;
  FSoundPlaying = true;
  return true;
}

TRect THeadlessBackend::WorkAreaAt(const TRect& Bounds) {
  if (FMonitors.empty()) return WorkArea();
  // The monitor that shows the most of Bounds, else the nearest one.
  const TRect B = FScale.ToDevice(Bounds);
  const TRect* Best = &FMonitors.front();
  // Starting at -1 lets the first monitor win its comparison even when it shows nothing of Bounds.
  long long BestShown = -1, BestDistance = -1;
  for (const TRect& M : FMonitors) {
    const TRect Shown = IntersectRect(M, B);
    const long long Area = Shown.IsEmpty() ? 0 : static_cast<long long>(Shown.Width()) * Shown.Height();
    // Distance runs from the top left corner of B to the monitor's nearest pixel, and is 0 along
    // an axis where the corner lies within it. Right is exclusive, hence the -1: a corner at 2100
    // is 101 away from a monitor spanning 1000 to 2000.
    const long long DX = std::max({0, M.Left - B.Left, B.Left - (M.Right - 1)});
    const long long DY = std::max({0, M.Top - B.Top, B.Top - (M.Bottom - 1)});
    const long long Distance = DX * DX + DY * DY;
    // Distance counts only while no monitor shows any of B; on a tie the earlier monitor stays.
    if (Area > BestShown || (Area == 0 && BestShown == 0 && Distance < BestDistance)) {
      Best = &M;
      BestShown = Area;
      BestDistance = Distance;
    }
  }
  return FScale.FromDevice(*Best);
}

bool THeadlessBackend::RegisterHotKey(const std::string& Key, std::string& Error) {
  if (Key.empty()) {
    Error = "no key named";
    return false;
  }
  // FTakenHotKey is empty by default and cannot match here, because an empty Key was refused
  // above.
  if (Key == FTakenHotKey) {
    Error = "another program holds " + Key;
    return false;
  }
  FHotKey = Key;
  return true;
}

void THeadlessBackend::PressHotKey(const std::string& Focus) {
  // Recorded at once, not when the event is taken, so PasteInto can succeed before the HotKey
  // event has been read.
  FHotKeyFocus = Focus;
  TBackendEvent E;
  E.Kind = TBackendEventKind::HotKey;
  E.Time = FNow;
  FQueue.push_back(E);
}

bool THeadlessBackend::PasteInto(const std::string& Keys) {
  // Needs both a registered key and an earlier press. A paste is recorded as, for example,
  // "another program Ctrl+V".
  if (FHotKey.empty() || FHotKeyFocus.empty()) return false;
  FPastes.push_back(FHotKeyFocus + " " + Keys);
  FFocus = 0;  // the keyboard went to the other program
  return true;
}
