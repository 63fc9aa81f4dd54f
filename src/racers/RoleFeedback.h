#pragma once
// What a racer tells the rest of the game: vibration and sounds for the player's
// racer, the HUD's score and coin displays, the result screen and the camera's
// score-block glide. Kept in one place so the racers do not depend on how each
// screen or service is reached; every call is safe when its target is absent.
#include "platform/Object.h"

namespace isle {

class ScoreEnd;

namespace RoleFeedback {
void Vibrate();
// Sound of a gained or paved brick.
void PlayGetBrick();
// Sound of a hurt.
void PlayForbid();
// The HUD ("GameUI") shows the player's score again.
void ShowScore();
// The HUD shows coins won.
void UpdateCoin(int coins);
// Pushes the result screen "BalanceUI" and initialises it with the levels completed.
void OpenBalance(int fromLevel);
// Refreshes the open result screen's ranking; nothing when it is not open.
void UpdateBalanceRanks();
// The camera rig follows the winner onto a score block over seconds.
void MoveScoreEnd(ScoreEnd* block, float seconds);
}  // namespace RoleFeedback

}  // namespace isle
