// String lists: the items of a list box, the lines of a memo, and a plain
// list of its own. Strings are bytes, kept exactly as given.
#pragma once

#include <string>
#include <vector>

#include "vcl/core/Classes.h"

// The interface of every string list. A control's list (TListBox::Items,
// TMemo::Lines) implements it over the control's own store. Layouts store
// the strings as the list value "Strings": `Lines.Strings = ( 'Edit' '1' )`.
class TStrings : public TPersistent {
public:
  static const TClassInfo& StaticClassInfo();
  const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }

  virtual int Count() const = 0;
  virtual std::string Get(int Index) const = 0;              // throws Exception outside 0..Count-1
  virtual void Put(int Index, const std::string& S);         // default: Delete, then Insert
  virtual void Insert(int Index, const std::string& S) = 0;  // 0..Count
  virtual void Delete(int Index) = 0;
  virtual void Clear() = 0;
  // Appends S (a sorted list puts it in its sorted place) and returns its index.
  virtual int Add(const std::string& S);
  std::string operator[](int Index) const { return Get(Index); }
  std::string Strings(int Index) const { return Get(Index); }
  int IndexOf(const std::string& S) const;  // exact bytes; -1 when absent

  // Every string followed by CR LF.
  virtual std::string Text() const;
  // Replaces the strings by the lines of Value: a line ends at CR, at LF or
  // at CR LF; a last line without a line end counts too.
  virtual void SetText(const std::string& Value);

  void Assign(const TPersistent* Source) override;
  void DefineProperties(TFiler& Filer) override;

  // Pairs of BeginUpdate/EndUpdate around many changes; a control defers its
  // repaint, and a plain list its OnChange, until the last EndUpdate.
  void BeginUpdate();
  void EndUpdate();
  int UpdateCount() const { return FUpdateCount; }

protected:
  virtual void SetUpdateState(bool Updating) { (void)Updating; }

private:
  int FUpdateCount = 0;
};

// A plain list of strings.
class TStringList : public TStrings {
public:
  static const TClassInfo& StaticClassInfo();
  const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }

  int Count() const override { return static_cast<int>(FItems.size()); }
  std::string Get(int Index) const override;
  void Put(int Index, const std::string& S) override;
  void Insert(int Index, const std::string& S) override;
  void Delete(int Index) override;
  void Clear() override;
  const std::vector<std::string>& Items() const { return FItems; }

  // Raised after every change, or once at the end of an update.
  TNotifyEvent OnChange;

protected:
  void SetUpdateState(bool Updating) override;

private:
  void Changed();
  std::vector<std::string> FItems;
  bool FChangedInUpdate = false;
};

// Splits Text into lines as TStrings::SetText does.
std::vector<std::string> SplitLines(const std::string& Text);
