// The clip book without a window: the three-way merge, changes of the clip
// file taken in from the watch, undo and redo of every command, --sync, and
// the start and end around an unfinished session.
#include <gtest/gtest.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <random>

#include "app/ClipBook.h"
#include "app/ClipFile.h"
#include "app/ClipMerge.h"
#include "app/Session.h"

namespace {

using TClips = std::vector<std::string>;

TClips Strings(const ClipMerge::TLines& Lines) { return TClips(Lines.begin(), Lines.end()); }
ClipMerge::TLines Views(const TClips& Clips) { return ClipMerge::TLines(Clips.begin(), Clips.end()); }

TEST(ClipMergeTest, NothingEitherSideAddedIsDropped) {
  struct Case {
    const char* What;
    TClips Base, Ours, Theirs, Merged;
  };
  const Case Cases[] = {
      {"both add", {"a", "b"}, {"a", "b", "x"}, {"a", "b", "y"}, {"a", "b", "x", "y"}},
      {"theirs adds after the line it followed",
       {"a", "b", "c"},
       {"a", "b", "c", "o"},
       {"a", "n", "b", "c"},
       {"a", "n", "b", "c", "o"}},
      {"theirs adds before everything", {"a"}, {"a", "o"}, {"n", "a"}, {"n", "a", "o"}},
      {"one side removes, the other did not touch it",
       {"a", "b", "c"},
       {"a", "b", "c", "x"},
       {"a", "c"},
       {"a", "c", "x"}},
      {"ours removes, theirs adds", {"a", "b", "c"}, {"a", "c"}, {"a", "b", "c", "y"}, {"a", "c", "y"}},
      {"both remove the same line", {"a", "b"}, {"a"}, {"a"}, {"a"}},
      {"ours reorders, theirs adds", {"a", "b", "c"}, {"c", "b", "a"}, {"a", "b", "c", "d"}, {"c", "d", "b", "a"}},
      {"theirs reorders: our order stays",
       {"a", "b", "c"},
       {"a", "b", "c", "x"},
       {"c", "a", "b"},
       {"a", "b", "c", "x"}},
      {"the same line added on both sides is kept once", {"a"}, {"a", "x"}, {"a", "x"}, {"a", "x"}},
      {"a line added twice on one side", {"a"}, {"a"}, {"a", "x", "x"}, {"a", "x", "x"}},
      {"an added copy of a line the other side removed", {"a", "b"}, {"a", "b", "b"}, {"a"}, {"a", "b"}},
      {"empty base", {}, {"o"}, {"t"}, {"o", "t"}},
      {"theirs emptied, ours added", {"a"}, {"a", "b"}, {}, {"b"}},
      {"all empty", {}, {}, {}, {}},
      {"theirs's anchor removed by ours", {"a", "b"}, {"a"}, {"a", "b", "n"}, {"a", "n"}},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.What);
    EXPECT_EQ(Strings(ClipMerge::Merge(Views(C.Base), Views(C.Ours), Views(C.Theirs))), C.Merged);
  }
}

// Lists that are their base with changes here and there are merged by
// lining them up with the base; the result must be the one that counting
// every text gives, also where texts repeat, lines move, and changes sit at
// either end or next to each other.
TEST(ClipMergeTest, LinedUpMergeGivesTheCountedMerge) {
  std::mt19937 Random(21);
  const auto Pick = [&Random](std::size_t N) { return static_cast<std::size_t>(Random() % N); };
  int Fresh = 0;
  // Now and then one of a few texts held many times, else a new one.
  const auto Text = [&]() -> std::string {
    if (Pick(4) == 0) return "dup" + std::to_string(Pick(3));
    return "clip " + std::to_string(Fresh++);
  };
  const auto Edit = [&](TClips L) {
    for (std::size_t N = Pick(7); N > 0; --N) {
      const std::size_t At = L.empty() ? 0 : Pick(L.size());
      switch (L.empty() ? 0 : Pick(6)) {
        case 0:
          L.insert(L.begin() + static_cast<std::ptrdiff_t>(Pick(L.size() + 1)), Text());
          break;
        case 1:
          L.erase(L.begin() + static_cast<std::ptrdiff_t>(At));
          break;
        case 2:
          L[At] = Text();
          break;
        case 3: {  // a move
          const std::string Moved = L[At];
          L.erase(L.begin() + static_cast<std::ptrdiff_t>(At));
          L.insert(L.begin() + static_cast<std::ptrdiff_t>(Pick(L.size() + 1)), Moved);
          break;
        }
        case 4:  // a copy of a line elsewhere
          L.insert(L.begin() + static_cast<std::ptrdiff_t>(Pick(L.size() + 1)), L[At]);
          break;
        default:  // at an end
          if (Pick(2) == 0)
            L.insert(Pick(2) == 0 ? L.begin() : L.end(), Text());
          else
            L.erase(Pick(2) == 0 ? L.begin() : L.end() - 1);
          break;
      }
    }
    return L;
  };
  for (int Round = 0; Round < 2000; ++Round) {
    TClips Base;
    for (std::size_t N = Pick(120); N > 0; --N) Base.push_back(Text());
    const TClips Ours = Edit(Base);
    // Now and then both sides make the same change.
    const TClips Theirs = Pick(8) == 0 ? Ours : Edit(Base);
    const std::optional<ClipMerge::TLines> LinedUp = ClipMerge::MergeLinedUp(Views(Base), Views(Ours), Views(Theirs));
    ASSERT_TRUE(LinedUp) << "round " << Round;
    ASSERT_EQ(Strings(*LinedUp), Strings(ClipMerge::MergeByCounts(Views(Base), Views(Ours), Views(Theirs))))
        << "round " << Round;
  }
  // A change too long to look past is merged by counting.
  TClips Base, Ours;
  for (int I = 0; I < 300; ++I) Base.push_back("clip " + std::to_string(I));
  Ours = Base;
  Ours.insert(Ours.begin() + 100, 100, "pasted");
  TClips Theirs(Base.begin() + 1, Base.end());
  EXPECT_FALSE(ClipMerge::MergeLinedUp(Views(Base), Views(Ours), Views(Theirs)));
  TClips Expected(Ours.begin() + 1, Ours.end());
  EXPECT_EQ(Strings(ClipMerge::Merge(Views(Base), Views(Ours), Views(Theirs))), Expected);
}

class ClipBookTest : public ::testing::Test {
protected:
  void SetUp() override {
    std::string Template = (std::filesystem::temp_directory_path() / "pellox-book-XXXXXX").string();
    ASSERT_NE(mkdtemp(Template.data()), nullptr);
    Dir = Template + "/";
    StateDir = Template + ".state/";
    Place = TClipPlace{.Directory = Dir, .Name = "Varnoth.Man", .StateDirectory = StateDir, .Exclusive = true};
  }
  void TearDown() override {
    Book.reset();
    std::filesystem::remove_all(Dir);
    std::filesystem::remove_all(StateDir);
  }
  void Write(const std::string& Bytes, const std::string& Name = "Varnoth.Man") {
    std::ofstream(Dir + Name, std::ios::binary) << Bytes;
  }
  // As an editor or a sync tool writes: a new file renamed over the old.
  void Replace(const std::string& Bytes) {
    Write(Bytes, "new.tmp");
    std::filesystem::rename(Dir + "new.tmp", Dir + "Varnoth.Man");
  }
  std::string Read(const std::string& Name = "Varnoth.Man") const {
    std::ifstream In(Dir + Name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(In), std::istreambuf_iterator<char>());
  }
  void Open(TClipBookOptions Options = {}) {
    Book = std::make_unique<TClipBook>(Place, List, std::move(Options));
    Book->Open();
    Book->ReadAtStart();
  }
  TClips Clips() const {
    TClips Out;
    List.Store().ForEach([&Out](std::string_view C) { Out.emplace_back(C); });
    return Out;
  }
  // What the message loop does when the watch's descriptor is readable.
  void ServeWatch() {
    const int Fd = Book->WatchDescriptor();
    if (Fd < 0) {
      Book->CheckFile();
      return;
    }
    pollfd P{Fd, POLLIN, 0};
    if (poll(&P, 1, 1000) > 0) Book->WatchReady();
  }

  std::string Dir, StateDir;
  TClipPlace Place;
  TStoreClipList List;
  std::unique_ptr<TClipBook> Book;
};

TEST_F(ClipBookTest, WatchTakesInReplaceDeleteAndRecreate) {
  for (const bool Poll : {false, true}) {
    SCOPED_TRACE(Poll ? "polled" : "inotify");
    Write("a\r\nb\r\n");
    TClipBookOptions Options;
    Options.ForcePoll = Poll;
    Open(Options);
    EXPECT_EQ(Book->PollInterval() != 0, Poll);
    EXPECT_EQ(Book->WatchDescriptor() < 0, Poll);
    List.SetFocused(1);
    // Unchanged since the file was read: the file's contents at once, the
    // focused clip still focused.
    Replace("x\r\nb\r\n");
    ServeWatch();
    EXPECT_EQ(Clips(), (TClips{"x", "b"}));
    EXPECT_EQ(List.Focused(), 1);
    // Deleted: nothing lost; made again: taken in.
    std::filesystem::remove(Dir + "Varnoth.Man");
    ServeWatch();
    EXPECT_EQ(Clips(), (TClips{"x", "b"}));
    Write("x\r\nb\r\nc\r\n");
    ServeWatch();
    EXPECT_EQ(Clips(), (TClips{"x", "b", "c"}));
    // A change from outside is one step of the history.
    ASSERT_TRUE(Book->Undo());
    EXPECT_EQ(Clips(), (TClips{"x", "b"}));
    ASSERT_TRUE(Book->Redo());
    // Both changed: merged, and the merge is saved at the end.
    Book->Add("mine");
    Write("x\r\nb\r\nc\r\ntheirs\r\n");  // appended in place
    ServeWatch();
    EXPECT_EQ(Clips(), (TClips{"x", "b", "c", "mine", "theirs"}));
    // The merge is one step too.
    ASSERT_TRUE(Book->Undo());
    EXPECT_EQ(Clips(), (TClips{"x", "b", "c", "mine"}));
    ASSERT_TRUE(Book->Redo());
    EXPECT_EQ(Clips(), (TClips{"x", "b", "c", "mine", "theirs"}));
    // A change just before the end is merged, not written over.
    Book->Remove({0});
    Replace("x\r\nb\r\nc\r\ntheirs\r\nlast\r\n");
    EXPECT_TRUE(Book->Close().Saved);
    EXPECT_EQ(Read(), "b\r\nc\r\nmine\r\ntheirs\r\nlast\r\n");
    Book.reset();
  }
}

// A first run: the clip file's directory does not exist yet. The watch
// waits on the nearest directory above it, moves down as each directory
// appears, and the clips come in as soon as another program writes the file,
// without falling back to a poll; the directory removed and made again is
// followed the same way.
TEST_F(ClipBookTest, WatchFollowsAMissingDirectoryUntilItExists) {
  Place.Directory = Dir + "synced/clips/";
  Place.MakeDirectory = true;
  Open();
  ASSERT_GE(Book->WatchDescriptor(), 0);
  // What the kernel queued for the watch (it does so before the call that
  // made the change returns).
  const auto ServePending = [&] {
    for (int Left = 100; Left > 0; --Left) {
      pollfd P{Book->WatchDescriptor(), POLLIN, 0};
      if (P.fd < 0 || poll(&P, 1, 0) <= 0) return;
      Book->WatchReady();
    }
  };
  // Serves the watch until Done holds, at most a generous while.
  const auto ServeUntil = [&](const std::function<bool()>& Done) {
    for (int Wait = 0; Wait < 100 && !Done(); ++Wait) {
      pollfd P{Book->WatchDescriptor(), POLLIN, 0};
      if (P.fd < 0) return false;
      if (poll(&P, 1, 100) > 0) Book->WatchReady();
    }
    return Done();
  };
  const auto Arrive = [&](const std::string& Bytes, bool AllAtOnce) {
    if (!AllAtOnce) {
      std::filesystem::create_directory(Dir + "synced");
      ServePending();  // the watch moves down one
    }
    std::filesystem::create_directories(Place.Directory);
    std::ofstream(Place.Directory + "Varnoth.Man", std::ios::binary) << Bytes;
  };
  Arrive("a\r\nb\r\n", false);
  EXPECT_TRUE(ServeUntil([&] { return Clips() == TClips{"a", "b"}; }));
  EXPECT_EQ(Book->PollInterval(), 0u);
  std::filesystem::remove_all(Dir + "synced");
  ServePending();
  EXPECT_EQ(Clips(), (TClips{"a", "b"})) << "nothing is lost with the directory";
  Arrive("a\r\nb\r\nc\r\n", true);
  EXPECT_TRUE(ServeUntil([&] { return Clips() == TClips{"a", "b", "c"}; }));
  EXPECT_EQ(Book->PollInterval(), 0u);
}

// A merge into a sorted list puts the other side's lines at their sorted
// places, and the focused clip stays focused.
TEST_F(ClipBookTest, AMergeIntoASortedListKeepsItSorted) {
  Write("d\r\nb\r\nf\r\n");
  Open();
  Book->SetSorted(true);
  Book->Add("c");
  List.SetFocused(List.Store().FindFrom(0, [](std::string_view C) { return C == "d"; }));
  Replace("d\r\nb\r\nf\r\na\r\ne\r\n");  // two added, at the end
  Book->CheckFile();
  EXPECT_EQ(Clips(), (TClips{"a", "b", "c", "d", "e", "f"}));
  EXPECT_EQ(List.View(List.Focused()), "d");
  ASSERT_TRUE(Book->Undo());
  EXPECT_EQ(Clips(), (TClips{"b", "c", "d", "f"}));
}

TEST_F(ClipBookTest, AFileThatBecameUnreadableLosesNothing) {
  Write("a\r\n");
  Open();
  Book->Add("b");
  std::filesystem::remove(Dir + "Varnoth.Man");
  ASSERT_EQ(mkfifo((Dir + "Varnoth.Man").c_str(), 0600), 0);
  ServeWatch();
  EXPECT_EQ(Clips(), (TClips{"a", "b"}));
  const TSaveOutcome Outcome = Book->Close();
  EXPECT_FALSE(Outcome.Saved);
  ASSERT_FALSE(Outcome.Recovery.empty());
  EXPECT_EQ(ClipFile::ReadAll(Outcome.Recovery), "a\r\nb\r\n");
}

TEST_F(ClipBookTest, UndoAndRedoEveryCommand) {
  Write("c\r\na\r\nb\r\n");
  Open();
  std::vector<TClips> States{Clips()};
  std::vector<bool> SortedStates{false};
  const std::vector<std::function<void()>> Commands = {
      [&] { EXPECT_EQ(Book->Add("d"), 3); },
      [&] {
        Book->Remove({0, 2});
      },
      [&] { EXPECT_EQ(Book->Replace(0, "A"), 0); },
      [&] { EXPECT_EQ(Book->Move(0, 1), 1); },
      [&] { Book->SetSorted(true); },
      [&] { EXPECT_EQ(Book->Add("B"), 1); },          // at its sorted place
      [&] { EXPECT_EQ(Book->Replace(0, "zz"), 2); },  // moves to its sorted place
      [&] { Book->SetSorted(false); },
      [&] { EXPECT_EQ(Book->Move(2, -2), 0); },
      [&] { Book->Clear(); },
      [&] { EXPECT_TRUE(Book->Restore()); },
      [&] {
        Replace("new\r\n");
        ServeWatch();
      },
  };
  for (const auto& Command : Commands) {
    Command();
    States.push_back(Clips());
    SortedStates.push_back(Book->Sorted());
  }
  EXPECT_EQ(States[7], (TClips{"B", "d", "zz"}));
  EXPECT_EQ(States[9], (TClips{"zz", "B", "d"}));
  EXPECT_EQ(States.back(), TClips{"new"});
  for (std::size_t I = States.size() - 1; I > 0; --I) {
    SCOPED_TRACE("undo to state " + std::to_string(I - 1));
    ASSERT_TRUE(Book->Undo());
    EXPECT_EQ(Clips(), States[I - 1]);
    EXPECT_EQ(Book->Sorted(), SortedStates[I - 1]);
  }
  EXPECT_FALSE(Book->CanUndo());
  for (std::size_t I = 1; I < States.size(); ++I) {
    SCOPED_TRACE("redo to state " + std::to_string(I));
    ASSERT_TRUE(Book->Redo());
    EXPECT_EQ(Clips(), States[I]);
  }
  EXPECT_FALSE(Book->CanRedo());
  // A new command after an undo drops what could be redone.
  Book->Undo();
  Book->Add("x");
  EXPECT_FALSE(Book->CanRedo());
}

// Restore gives the file's clips: those last read or written while the
// file is as it was then, the file's new ones once it changed (a change in
// place included, also one that only cut it short).
TEST_F(ClipBookTest, RestoreGivesTheFileAsItIsNow) {
  Write("a\r\nb\r\n");
  Open();
  Book->Clear();
  ASSERT_TRUE(Book->Restore());
  EXPECT_EQ(Clips(), (TClips{"a", "b"}));
  Book->Add("c");
  Book->Save();
  Book->Clear();
  ASSERT_TRUE(Book->Restore());
  EXPECT_EQ(Clips(), (TClips{"a", "b", "c"}));
  for (const char* Now : {"a\r\nb\r\nc\r\nd\r\n", "x\r\n"}) {
    Write(Now);  // in place, the file's inode kept
    ASSERT_TRUE(Book->Restore());
    EXPECT_EQ(Book->Contents(), Now);
  }
}

TEST_F(ClipBookTest, AtLeastAHundredStepsAreKept) {
  Open();
  for (int I = 0; I < 150; ++I) Book->Add(std::to_string(I));
  for (int I = 0; I < 150; ++I) ASSERT_TRUE(Book->Undo()) << I;
  EXPECT_TRUE(Clips().empty());
}

// Clear and Restore again and again on a long list: the steps that keep a
// whole list are bounded by the clips they hold, the latest always kept.
TEST_F(ClipBookTest, WholeListStepsAreBoundedByTheClipsTheyHold) {
  Write("a\r\nb\r\nc\r\n");
  TClipBookOptions Options;
  Options.HistoryClips = 8;
  Open(Options);
  for (int I = 0; I < 3; ++I) {
    Book->Clear();
    ASSERT_TRUE(Book->Restore());
  }
  int Undone = 0;
  while (Book->Undo()) ++Undone;
  // Each Clear keeps the three clips (each Restore the empty list): the
  // first Clear would pass the bound and is gone.
  EXPECT_EQ(Undone, 5);
  EXPECT_EQ(List.Count(), 0);
  // A single step larger than the bound still stays.
  Options.HistoryClips = 1;
  Book.reset();
  Open(Options);
  Book->Clear();
  EXPECT_TRUE(Book->Undo());
  EXPECT_EQ(List.Count(), 3);
}

TEST_F(ClipBookTest, SyncSavesWithoutWritingOverAnOutsideChange) {
  Write("a\r\n");
  TClipBookOptions Options;
  Options.Sync = true;
  Open(Options);
  int Due = 0;
  Book->OnSaveDue = [&] { ++Due; };
  Book->Add("b");
  EXPECT_EQ(Due, 1);
  Book->SaveNow();
  Book->FlushSync();
  EXPECT_EQ(Read(), "a\r\nb\r\n");
  // Our own save is not taken for a change of another program's.
  ServeWatch();
  EXPECT_FALSE(Book->CanRedo());
  Book->Undo();  // the Add
  EXPECT_FALSE(Book->CanUndo());
  Book->Redo();
  // Another machine's line arrives before the next save: merged first.
  Book->Add("c");
  Write("a\r\nb\r\nremote\r\n");
  Book->SaveNow();
  Book->FlushSync();
  EXPECT_EQ(Read(), "a\r\nb\r\nc\r\nremote\r\n");
  EXPECT_EQ(Clips(), (TClips{"a", "b", "c", "remote"}));
}

// Another program writes the clip file while the book writes its own (the
// book's new file is on the disk, not yet in the clip file's place): the
// new file gives up its place, the change is taken in, and the file is
// written again. A file that changes at every write is written after a few
// tries, with every change taken in until then.
TEST_F(ClipBookTest, AChangeWhileTheFileIsWrittenIsTakenInNotWrittenOver) {
  class TMeanwhile : public ClipFile::TFileOps {
  public:
    std::function<void()> During;
    int Sync(int Fd) override {
      if (During) During();
      return ClipFile::TFileOps::Sync(Fd);
    }
  } Ops;
  TClipBookOptions Options;
  Options.FileOps = &Ops;
  const auto Temporaries = [&] {
    int N = 0;
    for (const auto& Entry : std::filesystem::directory_iterator(Dir))
      N += Entry.path().filename().string().find(".tmp-") != std::string::npos;
    return N;
  };
  for (const int Changes : {2, 1000}) {
    SCOPED_TRACE(Changes);
    Write("a\r\n");
    Open(Options);
    Book->Add("mine");
    int Made = 0;
    Ops.During = [&] {
      if (Made < Changes) Write(Read() + "theirs" + std::to_string(++Made) + "\r\n");  // appended in place
    };
    EXPECT_TRUE(Book->Close().Saved);
    Ops.During = nullptr;
    const std::string Saved = Read();
    if (Changes == 2) {
      EXPECT_EQ(Saved, "a\r\nmine\r\ntheirs1\r\ntheirs2\r\n");
    } else {
      EXPECT_LT(Made, 100);
      EXPECT_NE(Saved.find("mine\r\n"), std::string::npos);
      for (int I = 1; I < Made; ++I)
        EXPECT_NE(Saved.find("theirs" + std::to_string(I) + "\r\n"), std::string::npos) << I;
    }
    EXPECT_EQ(Temporaries(), 0);
    Book.reset();
  }
}

TEST_F(ClipBookTest, TheEndWhileTheSessionIsOfferedKeepsItAndTheClipFile) {
  Write("old\r\n");
  std::filesystem::create_directories(StateDir);
  const std::string Session = SessionPath(Place);
  std::ofstream(Session, std::ios::binary) << "old\r\nnew\r\n";
  // Newer than the clip file: a session that did not end properly.
  const std::filesystem::file_time_type Old = std::filesystem::last_write_time(Dir + "Varnoth.Man");
  std::filesystem::last_write_time(Session, Old + std::chrono::seconds(5));
  Open();
  std::size_t Offered = 0;
  Book->OfferUnfinishedSession([&](std::size_t Count) {
    Offered = Count;
    // The display goes away while the question is open: the windows close.
    EXPECT_TRUE(Book->Close().Saved);
    return true;
  });
  EXPECT_EQ(Offered, 2u);
  EXPECT_EQ(Read(), "old\r\n");
  EXPECT_EQ(std::filesystem::last_write_time(Dir + "Varnoth.Man"), Old) << "the clip file was written";
  EXPECT_FALSE(std::filesystem::exists(Session));
  bool Dated = false;
  for (const auto& E : std::filesystem::directory_iterator(StateDir))
    if (E.path().filename().string().rfind("session-20", 0) == 0)
      Dated = ClipFile::ReadAll(E.path()) == "old\r\nnew\r\n";
  EXPECT_TRUE(Dated);
}

TEST_F(ClipBookTest, SafetyNetsThatCannotWorkAreSaidAtStart) {
  std::filesystem::create_directory(Dir + "VARNOTH.MAN");
  Place.Exclusive = false;
  Open();
  ASSERT_EQ(Book->Warnings().size(), 2u);
  EXPECT_EQ(Book->Warnings()[0], "Cannot create file " + Dir + "VARNOTH.MAN\rIs a directory");
  EXPECT_NE(Book->Warnings()[1].find("No lock"), std::string::npos);
  Book.reset();
  std::filesystem::remove(Dir + "VARNOTH.MAN");
  Place.Exclusive = true;
  Place.Directory = Dir + "missing/";
  Open();
  EXPECT_EQ(Book->Warnings(), TClips{"Cannot create file " + Dir + "missing/Varnoth.Man\rNo such file or directory"});
}

}  // namespace
