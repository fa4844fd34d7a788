// How forms read their stored layouts: a replaceable reader that fills a
// form from the embedded resource of a name.
#pragma once

#include <functional>
#include <string>

class TComponent;

using TLayoutReader = std::function<void(const std::string& ResourceName, TComponent& Root)>;
// FIXME: empty until the layout reader of the core layer is wired in here.
TLayoutReader& FormLayoutReader();
