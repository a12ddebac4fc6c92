#pragma once

#include "model/AddressMap.h"

#include <array>

namespace vantor {

inline constexpr int kNoRow = -1;

// The catalogue row shown for a stored button: KX63 codes go through the KX63 code table, a
// KX41/KX52 code is the row itself (kNoRow above 48), and "Mouse Button Remapped" becomes the
// remapping to the one button its parameter +0 names ("[Disabled]" when it names none or several).
int DecodeFunction(int family, int code, int param0);

// What to store for a chosen row: the function code and the first `paramCount` parameter bytes
// (0: leave all four as they are, 1: only +0, 4: all four).
struct FunctionEncoding
{
    int code = 0;
    int paramCount = 0;
    std::array<int, kParamsPerButton> params{};
};

FunctionEncoding EncodeFunction(int family, int row);

// Speed steps of "Keepshot (Mouse)".
inline constexpr std::array<int, 3> kKeepshotMouseSteps41 = {4, 8, 20};
inline constexpr std::array<int, 3> kKeepshotMouseSteps63 = {2, 4, 10};

inline constexpr const std::array<int, 3>& KeepshotMouseSteps(int family)
{
    return family == kKX63 ? kKeepshotMouseSteps63 : kKeepshotMouseSteps41;
}

} // namespace vantor
