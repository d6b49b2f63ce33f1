#pragma once
// Bundle operations report an Outcome.

#include "engine/core/Outcome.h"

namespace engine {

template <typename T>
using BundleResult = Outcome<T>;

}  // namespace engine
