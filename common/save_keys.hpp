#pragma once

// The names of every saved value, shared by both scenes, the dump and the tests. The progress
// store is the only thing the scenes share, so a key spelled twice is a bug waiting to happen.

#include <string>

namespace keys {

inline constexpr const char* kAge = "Age";
inline constexpr const char* kBonusCoins = "BonusCoins";
inline constexpr const char* kCaught = "Caught";
inline constexpr const char* kCharacterToCollect = "CharacterToCollect";
inline constexpr const char* kCoinCount = "CoinCount";
inline constexpr const char* kFedTime = "FedTime";  // text: the tick count of the last feeding
inline constexpr const char* kFreeCoins = "FreeCoins";
inline constexpr const char* kFreePeach = "FreePeach";
inline constexpr const char* kHighscore = "Highscore";
inline constexpr const char* kNarration = "Narration";
inline constexpr const char* kOpenCharacterMenu = "OpenCharacterMenu";
inline constexpr const char* kPurpleStar = "PurpleStar";
inline constexpr const char* kReviveAmount = "ReviveAmount";
inline constexpr const char* kSelectedCharacter = "SelectedCharacter";
inline constexpr const char* kSetupCoinToCollect = "SetupCoinToCollect";
inline constexpr const char* kTurtleToCollect = "TurtleToCollect";

// Present when creature `index` is unlocked; its value is the creature's experience.
inline std::string Character(int index) {
    return "Character" + std::to_string(index);
}
// Present (value 1) when turtle `index` was bought.
inline std::string Turtle(int index) {
    return "Turtle" + std::to_string(index);
}

// Tutorial stages saved under kNarration; 2 and 3 are never used.
namespace narration {
inline constexpr int kNewPlayer = 0;
inline constexpr int kFirstCatch = 1;
inline constexpr int kFed = 4;
inline constexpr int kDone = 5;
}  // namespace narration

}  // namespace keys
