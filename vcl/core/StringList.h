// A list of byte strings (the lines of a memo, the items of a list box) that
// layouts store as `Lines.Strings = ( 'Edit' '1' )`.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "vcl/core/Classes.h"

class TStringList : public TPersistent {
public:
  TStringList() = default;
  TStringList(const TStringList&) = delete;
  TStringList& operator=(const TStringList&) = delete;

  static const TClassInfo& StaticClassInfo();
  const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
  // Copies the strings of another TStringList.
  void Assign(const TPersistent* Source) override;
  // "Strings": the list of lines, stored while there is at least one.
  void DefineProperties(TFiler& Filer) override;

  int Count() const { return static_cast<int>(FStrings.size()); }
  // Index outside 0..Count-1 throws Exception ("List index out of bounds (5)").
  const std::string& Strings(int Index) const;
  const std::string& operator[](int Index) const { return Strings(Index); }
  void Put(int Index, const std::string& S);
  int Add(const std::string& S);  // returns the new index
  void Insert(int Index, const std::string& S);  // 0..Count
  void Delete(int Index);
  void Clear();
  void Exchange(int Index1, int Index2);
  int IndexOf(const std::string& S) const;  // case-insensitive (ASCII), -1 when absent
  const std::vector<std::string>& Items() const { return FStrings; }

  // All lines, each ended by CR LF. Setting it splits at CR LF, LF or CR; a
  // last line without an ending counts, an empty text gives no lines.
  std::string Text() const;
  void SetText(const std::string& Value);

  // Sorts by Compare (negative, 0, positive), keeping equal strings in order.
  void CustomSort(const std::function<int(const std::string&, const std::string&)>& Compare);

  // Changes made between BeginUpdate and the matching EndUpdate raise
  // OnChange once, at EndUpdate.
  void BeginUpdate();
  void EndUpdate();
  TNotifyEvent OnChange;

private:
  void Changed();
  void CheckIndex(int Index, int Limit) const;

  std::vector<std::string> FStrings;
  int FUpdateCount = 0;
  bool FChangedInUpdate = false;
};

// The name the platform's component classes use for a string list property.
using TStrings = TStringList;
