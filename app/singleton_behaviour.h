#pragma once
// The single-instance base and DontDestroy under the shell's names; they live with the engine so
// that the board's components can use them too.
#include "platform/core/singleton.h"

namespace app {

template <class T>
using SingletonBehaviour = platform::SingletonBehaviour<T>;
using DontDestroy = platform::DontDestroy;

}  // namespace app
