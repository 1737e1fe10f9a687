#pragma once

// Where the cards place their inputs: two columns of one width.
namespace CardLayout {
inline constexpr int kLeft = 20, kRight = 380, kWidth = 250;
}
