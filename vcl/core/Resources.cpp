/*
 * Keeps one table from upper-cased names to byte spans, which registration fills and lookup reads.
 */
#include "vcl/core/Resources.h"

#include <cctype>
#include <map>

namespace {
std::string Upper(std::string S) {
  for (char& C : S) C = static_cast<char>(std::toupper(static_cast<unsigned char>(C)));
  return S;
}
// Built on first use, so a static registrar in another source file can run before this file's own
// statics exist.
std::map<std::string, std::span<const std::uint8_t>>& Table() {
  static std::map<std::string, std::span<const std::uint8_t>> T;
  return T;
}
}  // namespace

TResourceRegistrar::TResourceRegistrar(const TResourceEntry* Entries, std::size_t Count) {
  for (std::size_t I = 0; I < Count; ++I) RegisterResource(Entries[I].Name, {Entries[I].Data, Entries[I].Size});
}

// Only the span is kept, so the bytes must outlive the table. A repeated name replaces the earlier
// entry.
void RegisterResource(const std::string& Name, std::span<const std::uint8_t> Data) { Table()[Upper(Name)] = Data; }

std::optional<std::span<const std::uint8_t>> FindResource(const std::string& Name) {
  auto It = Table().find(Upper(Name));
  if (It == Table().end()) return std::nullopt;
  return It->second;
}
