// Named binary resources embedded in the executable at build time (layouts,
// bitmaps, the icon), found by name without regard to case.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

struct TResourceEntry {
  const char* Name;
  const std::uint8_t* Data;
  std::size_t Size;
};

// Registers a table of resources; the build's generated resource file holds
// one static registrar.
class TResourceRegistrar {
public:
  TResourceRegistrar(const TResourceEntry* Entries, std::size_t Count);
};

void RegisterResource(const std::string& Name, std::span<const std::uint8_t> Data);
std::optional<std::span<const std::uint8_t>> FindResource(const std::string& Name);
