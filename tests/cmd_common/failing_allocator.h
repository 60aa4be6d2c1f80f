// The tests' operator new, which can be made to fail: what a command tells while it fails is
// told without allocating.
#pragma once

namespace svgfill::testing {

// From now on every operator new fails (throwing std::bad_alloc), or succeeds again.
void SetAllocationsFail(bool fail) noexcept;

}  // namespace svgfill::testing
