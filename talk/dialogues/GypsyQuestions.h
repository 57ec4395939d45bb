#pragma once
// The seer's dilemmas: for each pair of virtues (low < high, both 0..7) the question she asks and
// the avatar's two answers, the one that shows the lower virtue and the one that shows the higher.

struct GypsyQuestion {
    const char* question;
    const char* lowAnswer;
    const char* highAnswer;
};

// Null for a pair that is not two distinct virtues in ascending order.
const GypsyQuestion* gypsyQuestion(int low, int high);
