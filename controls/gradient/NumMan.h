// Integer helpers shared by the painted controls.
#pragma once

// The smaller of A and B.
constexpr int MinInt(int A, int B) { return A < B ? A : B; }
