#pragma once

// The capital numerals amounts are written in, by digit.
inline constexpr const char* kCapitalNumerals[] = {"零", "壹", "贰", "叁", "肆", "伍", "陆", "柒", "捌", "玖"};
