#pragma once

#include <vector>

#include "tsumego_problem.h"

namespace kestrin {

class TsumegoRepository {
public:
    // The built-in collection, built once on first use and shared read-only afterwards.
    static const std::vector<TsumegoProblem>& problems();
};

}  // namespace kestrin
