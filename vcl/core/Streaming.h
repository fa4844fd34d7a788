// Reading a layout onto components and writing components as a layout.
//
// Reading (ReadComponent) fills a root component, normally a form, from a
// layout tree parsed from either form:
//  - The root takes the layout's object name, then its properties in stored
//    order; every child object becomes a new component of the registered
//    class (FindClass), owned by the root whatever its nesting, named, handed
//    to SetParentComponent with the enclosing object's component, then given
//    its properties and its own child objects.
//  - A component is in the loading state (csLoading, csReading) from its
//    creation (the root from the start) until the end. After everything is
//    read, Loaded is called on the root first, then on every component in the
//    order read; then SetLoading(false) on each.
//  - A property path `A.B.C` walks the published Object properties A and B;
//    C is a published property of the object reached or, failing that, a
//    value defined by that object's DefineProperties ("GlyphValid",
//    "ImageOut", `Glyph.Data`, `Lines.Strings`).
//  - Ordinal properties take numbers or names: Enum and Set elements by the
//    property's Idents, Integer and Color by their Idents (colour and
//    character-set names) or by number, Boolean by True or False. Events take
//    the name of a handler of the root (TClassInfoBuilder::Method).
//  - Published component fields of the root (TClassInfoBuilder::Field) are
//    set to the component of the same name as soon as it is created.
//  - Every fault (unknown class or property, missing handler, a value of the
//    wrong type, an unknown name, a setter that throws) throws EReadError
//    naming the layout, the line or byte offset and the property path. The
//    components already made stay owned by the root, out of the loading state.
//
// Writing (WriteComponent) makes the tree of a root: its class and name, its
// stored properties, then the objects GetChildren gives, each with its stored
// properties and its own children. A property is written when IsStored says
// so; a nested object's stored properties are written with its path
// (`Font.Name`); events as their handler's name; the DefineProperties values
// after the published properties, in the order defined.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "vcl/core/LayoutTree.h"

class TComponent;

void ReadComponent(const TLayoutObject& Layout, TComponent& Root, const std::string& LayoutName);
TLayoutObject WriteComponent(TComponent& Root);

// Parses a layout in either form: binary when it starts with the signature,
// text otherwise.
TLayoutObject ParseLayout(std::span<const std::uint8_t> Data, const std::string& LayoutName);

// Reads the embedded resource ResName ("TFORM1") onto Root. A missing
// resource throws EResNotFound.
void ReadComponentRes(const std::string& ResName, TComponent& Root);

class EResNotFound : public Exception {
public:
  using Exception::Exception;
};
