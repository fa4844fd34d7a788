#include "vcl/text/TextLibraries.h"

#include <dlfcn.h>
#include <unicode/uvernum.h>

#include <cerrno>
#include <cstdio>
#include <string>
#include <string_view>

namespace text {

namespace {

// A name after its macros are expanded (ICU's versioned names).
#define PELLOX_NAME_OF(Name) PELLOX_NAME_OF_(Name)
#define PELLOX_NAME_OF_(Name) #Name

// Loads one library by its soname; on failure, Error says why.
void* Open(const char* Soname, std::string& Error) {
  void* Handle = dlopen(Soname, RTLD_NOW | RTLD_LOCAL);
  if (Handle == nullptr && Error.empty()) {
    const char* Why = dlerror();
    Error = Why != nullptr ? Why : Soname;
  }
  return Handle;
}

// Finds each function in its library; false (Error saying which one) when
// the library is not loaded or lacks one.
template <class T>
bool Find(void* Handle, const char* Name, T& Function, std::string& Error) {
  if (Handle == nullptr) return false;
  void* Address = dlsym(Handle, Name);
  if (Address == nullptr) {
    if (Error.empty()) Error = std::string(Name) + " is missing";
    return false;
  }
  Function = reinterpret_cast<T>(Address);
  return true;
}

// The sonames come from the build, which makes the package depend on them;
// ICU's must be that of the headers, whose versioned names are looked up.
static_assert(std::string_view(PELLOX_ICU_SONAME) == "libicuuc.so." U_ICU_VERSION_SHORT);

bool Load(TTextLibraries& L) {
  std::string Error;
  void* HarfBuzz = Open(PELLOX_HARFBUZZ_SONAME, Error);
  void* FriBidi = Open(PELLOX_FRIBIDI_SONAME, Error);
  void* Icu = Open(PELLOX_ICU_SONAME, Error);
  bool Found = true;
#define PELLOX_FIND_IN(Handle, Name) Found = Find(Handle, PELLOX_NAME_OF(Name), L.Name, Error) && Found;
#define PELLOX_FIND_HARFBUZZ(Name) PELLOX_FIND_IN(HarfBuzz, Name)
#define PELLOX_FIND_FRIBIDI(Name) PELLOX_FIND_IN(FriBidi, Name)
#define PELLOX_FIND_ICU(Name) PELLOX_FIND_IN(Icu, Name)
  PELLOX_HARFBUZZ_FUNCTIONS(PELLOX_FIND_HARFBUZZ)
  PELLOX_FRIBIDI_FUNCTIONS(PELLOX_FIND_FRIBIDI)
  PELLOX_ICU_FUNCTIONS(PELLOX_FIND_ICU)
#undef PELLOX_FIND_ICU
#undef PELLOX_FIND_FRIBIDI
#undef PELLOX_FIND_HARFBUZZ
#undef PELLOX_FIND_IN
  if (Found) return true;
  // Libraries of which one part is missing are of no use: none is kept.
  for (void* Handle : {HarfBuzz, FriBidi, Icu})
    if (Handle != nullptr) dlclose(Handle);
  std::fprintf(stderr,
               "%s: the text libraries cannot be loaded (%s): text is drawn without shaping and in the "
               "order it is written\n",
               program_invocation_short_name, Error.c_str());
  std::fflush(stderr);
  return false;
}

}  // namespace

const TTextLibraries* TextLibraries() {
  // A function-local static: threads that ask meanwhile wait for the load.
  static const TTextLibraries* const Loaded = [] {
    static TTextLibraries L;
    return Load(L) ? &L : nullptr;
  }();
  return Loaded;
}

}  // namespace text
