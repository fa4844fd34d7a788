#include <poll.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdio>

#include "vcl/controls/Timer.h"
#include "vcl/core/Resources.h"
#include "vcl/forms/Forms.h"

namespace {
TApplication& TheApplication() {
  static TApplication Value(nullptr);
  return Value;
}

std::string Upper(std::string S) {
  for (char& C : S) C = static_cast<char>(std::toupper(static_cast<unsigned char>(C)));
  return S;
}
}  // namespace

TApplication* Application = &TheApplication();

TApplication::TApplication(TComponent* AOwner) : TComponent(AOwner) {}

TApplication::~TApplication() {
  if (Backend() && FWatchingDisplay) Backend()->OnDisplayLost = nullptr;
  DestroyForms();
  // The components left (the hint manager, timers) may turn to the
  // application as they go: free them while it is whole, then let go of the
  // program-wide reference.
  DestroyComponents();
  if (Application == this) Application = nullptr;
}

void TApplication::Initialize() {
  if (!Backend()) InstallBackend(CreateDefaultBackend());
  if (!Backend()->OnDisplayLost) {
    Backend()->OnDisplayLost = [this] { DisplayLost(); };
    FWatchingDisplay = true;
  }
}

void TApplication::DisplayLost() {
  // No window can be shown any more and the process ends when this returns:
  // reports go to the terminal, every loop would end, and each form's
  // OnDestroy runs as at the program's end, last made first, so that what
  // the program keeps is saved. The forms stay: the call that found the
  // loss may be inside one of them.
  FExceptionHook = nullptr;
  FTerminated = true;
  const std::vector<TCustomForm*> Forms = FForms;
  for (auto It = Forms.rbegin(); It != Forms.rend(); ++It)
    if (std::find(FForms.begin(), FForms.end(), *It) != FForms.end()) (*It)->DoDestroy();
}

void TApplication::AddForm(TCustomForm* Form) { FForms.push_back(Form); }

void TApplication::RemoveForm(TCustomForm* Form) {
  FForms.erase(std::remove(FForms.begin(), FForms.end(), Form), FForms.end());
  FMinimizedForms.erase(std::remove(FMinimizedForms.begin(), FMinimizedForms.end(), Form), FMinimizedForms.end());
  if (FMainForm == Form) FMainForm = nullptr;
  for (TCustomForm* F : FForms)
    if (F->FOwnerForm == Form) F->FOwnerForm = nullptr;
}

TCustomForm* TApplication::FindForm(TWindowId Window) const {
  if (Window == 0) return nullptr;
  for (TCustomForm* F : FForms)
    if (F->WindowId() == Window) return F;
  return nullptr;
}

TCustomForm* TApplication::ModalForm() const {
  for (auto It = FForms.rbegin(); It != FForms.rend(); ++It)
    if ((*It)->FModal && (*It)->FVisible && (*It)->FWindowEnabled) return *It;
  return nullptr;
}

void TApplication::FinishCreateForm(TCustomForm* Form, TFormCreation When) {
  if (!FMainForm) FMainForm = Form;
  if (When == fcWhenShown && Form != FMainForm) {
    Form->FCreationPending = true;
    return;
  }
  CompleteCreateForm(Form);
}

void TApplication::CompleteCreateForm(TCustomForm* Form) {
  // The layout resource is named after the form's class ("TFORM1").
  const std::string Resource = Upper(Form->ClassName());
  if (FindResource(Resource)) Protect([&] { Form->ReadLayout(Resource); });
  Form->DoCreate();
  // A form stored as visible shows once it is made.
  if (Form->FVisible && !Form->FWindow) {
    Form->FVisible = false;
    Protect([&] { Form->Show(); });
  }
}

void TApplication::Run() {
  Initialize();
  // A request to end that came before the loop (a termination signal while
  // a form's creation showed a message box) still holds: the loop is skipped.
  if (FMainForm && !FTerminated) Protect([this] { FMainForm->Show(); });
  while (!FTerminated && FMainForm) HandleMessage();
  // The forms go as the program ends; a message box that one of them shows
  // meanwhile (a file that cannot be written) waits for its answer, unless
  // the session asked the program to end.
  FTerminated = false;
  DestroyForms();
  if (Backend()) Backend()->Shutdown();
  // The program ends here; an application that runs again starts afresh.
  FTerminated = false;
  FEndRequested = false;
}

void TApplication::DestroyForms() {
  // Last made first; each form's OnDestroy runs while the form is whole.
  while (true) {
    auto It = std::find_if(FForms.rbegin(), FForms.rend(), [this](TCustomForm* F) { return F->Owner() == this; });
    if (It == FForms.rend()) break;
    TCustomForm* Form = *It;
    Form->DoDestroy();
    delete Form;
  }
}

void TApplication::Terminate() { FTerminated = true; }

void TApplication::HandleMessage() {
  Initialize();
  // Events that wait already go first; the forms paint once none is left, so
  // that what several events change (a resize and the exposure after it)
  // reaches the screen as one frame.
  std::optional<TBackendEvent> Event = Backend()->WaitEvent(0);
  if (!Event) {
    PaintForms();
    if (OnIdle) {
      // A copy: the handler may unhook itself.
      const TNotifyEvent Idle = OnIdle;
      Protect([&] { Idle(this); });
    }
    Event = Backend()->WaitEvent(NextTimeout());
  }
  if (Event) Protect([&] { Dispatch(*Event); });
  FireTimers();
  ServeDescriptors();
}

void TApplication::ProcessMessages() {
  Initialize();
  while (std::optional<TBackendEvent> Event = Backend()->WaitEvent(0)) {
    Protect([&] { Dispatch(*Event); });
    if (FTerminated) break;
  }
  FireTimers();
  ServeDescriptors();
  PaintForms();
}

int TApplication::NextTimeout() const {
  const std::optional<std::uint64_t> Due = TTimer::NextDue();
  if (!Due) return -1;
  const std::uint64_t Now = Backend()->Now();
  if (*Due <= Now) return 0;
  return static_cast<int>(std::min<std::uint64_t>(*Due - Now, INT_MAX));
}

void TApplication::FireTimers() {
  Protect([] { TTimer::FireDue(Backend()->Now()); });
}

void TApplication::WatchDescriptor(int Fd, std::function<void()> Ready) {
  UnwatchDescriptor(Fd);
  if (Fd < 0) return;
  FDescriptors.emplace_back(Fd, std::move(Ready));
  Initialize();
  Backend()->WatchDescriptor(Fd);
}

void TApplication::UnwatchDescriptor(int Fd) {
  FDescriptors.erase(
      std::remove_if(FDescriptors.begin(), FDescriptors.end(), [Fd](const auto& D) { return D.first == Fd; }),
      FDescriptors.end());
  if (Backend()) Backend()->UnwatchDescriptor(Fd);
}

void TApplication::ServeDescriptors() {
  if (FDescriptors.empty()) return;
  std::vector<pollfd> Fds;
  for (const auto& D : FDescriptors) Fds.push_back(pollfd{D.first, POLLIN, 0});
  if (poll(Fds.data(), Fds.size(), 0) <= 0) return;
  // A copy: a handler may watch or unwatch descriptors.
  const auto Served = FDescriptors;
  for (std::size_t I = 0; I < Fds.size(); ++I)
    if (Fds[I].revents & (POLLIN | POLLERR | POLLHUP)) Protect([&] { Served[I].second(); });
}

void TApplication::PaintForms() {
  const std::vector<TCustomForm*> Forms = FForms;
  for (TCustomForm* F : Forms)
    if (std::find(FForms.begin(), FForms.end(), F) != FForms.end() && F->Visible()) F->PaintPass();
}

void TApplication::Dispatch(const TBackendEvent& Event) {
  switch (Event.Kind) {
    case TBackendEventKind::Quit:
      FEndRequested = true;
      if (FMainForm)
        FMainForm->Close();
      else
        Terminate();
      return;
    case TBackendEventKind::Restored:
      if (FMinimized) Restore();
      break;
    case TBackendEventKind::HotKey:
      if (OnHotKey) OnHotKey(this);
      return;
    default:
      break;
  }
  if (TCustomForm* Form = FindForm(Event.Window)) Form->HandleEvent(Event);
  if (FEventHook) FEventHook(Event);
}

void TApplication::SetTitle(const std::string& Value) {
  FTitle = Value;
  if (FMainForm && FMainForm->WindowId() && Backend()) Backend()->SetWindowTitle(FMainForm->WindowId(), Value);
}

void TApplication::SetIcon(const TBitmap* Value) {
  FIcon.Assign(Value);
  if (FMainForm && FMainForm->WindowId() && Backend() && !FIcon.Empty())
    Backend()->SetWindowIcon(FMainForm->WindowId(), FIcon);
}

void TApplication::Minimize() {
  if (FMinimized || !Backend()) return;
  FMinimized = true;
  FMinimizedForms.clear();
  for (TCustomForm* F : FForms)
    if (F->Visible() && F->WindowId()) {
      FMinimizedForms.push_back(F);
      Backend()->MinimizeWindow(F->WindowId());
      F->WindowMinimized(true);
    }
}

void TApplication::Restore() {
  if (!FMinimized || !Backend()) return;
  FMinimized = false;
  for (TCustomForm* F : FMinimizedForms) {
    Backend()->RestoreWindow(F->WindowId());
    F->WindowMinimized(false);
  }
  FMinimizedForms.clear();
}

void TApplication::HandleException(const std::exception& E) {
  const std::string Message = E.what();
  if (FExceptionHook) {
    try {
      FExceptionHook(Message);
      return;
    } catch (const std::exception&) {
      // The report itself failed: fall back to the terminal.
    }
  }
  std::fprintf(stderr, "%s\n", Message.c_str());
}

bool TApplication::Protect(const std::function<void()>& Fn) {
  try {
    Fn();
    return true;
  } catch (const std::exception& E) {
    HandleException(E);
    return false;
  }
}
