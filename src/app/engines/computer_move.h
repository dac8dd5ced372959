#pragma once

#include "core/stone.h"

namespace kestrin {

// What a computer opponent decided: a stone on `point`, a pass or a resignation.
struct ComputerMove {
    enum class Kind { play, pass, resign };
    Kind kind = Kind::pass;
    Point point;

    friend bool operator==(const ComputerMove&, const ComputerMove&) = default;
};

}  // namespace kestrin
