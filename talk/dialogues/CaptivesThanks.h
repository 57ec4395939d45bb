#pragma once
// The captives' thanks once Castro has told of the Kiran Stone: the same two lines whichever of
// them is spoken to.

namespace captives {

inline constexpr const char* FelixThanks = "Thank you for opening the door, friend.";
inline constexpr const char* CastroLuck =
    "Good luck with the Kiran Stone. Tell our friends Thadious and Mourdin we have gone home.";

} // namespace captives
