#pragma once
// What a racer tells the rest of the game: vibration and sounds for the player's
// racer, the HUD's score and coin displays, the result screen and the camera's
// score-block glide, and the visual feedback of what happens to a racer. Kept in
// one place so the racers do not depend on how each screen or service is reached;
// every call is safe when its target is absent.
//
// The visual feedback is looks only: particle bursts of the racer's effect children
// (drawn from the engine's cosmetic random source) and short swells of meshes that
// no collider, probe or count reads (the basket's frame, a score block's mesh and
// label). Nothing a race reads or draws from the game's random source changes.
#include "platform/Math.h"
#include "platform/Object.h"

namespace isle {

class Role;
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

// Visual feedback (names of the racer's effect children in brackets).
// Sparks where a brick was picked up ("PickupFx").
void BrickTaken(Role& role, Vector3 at);
// The basket's frame bounces: a brick was gained.
void BasketBounce(Role& role);
// A puff of dust round a brick just laid ("PaveFx").
void BrickLaid(Role& role, Vector3 at);
// A splash where the racer met the water ("SplashFx"); waterTop: the water's height.
// Nothing when WaterAhead splashed for this fall already.
void Splash(Role& role, float waterTop);
// Every frame of a racer in the race: a racer falling onto the water splashes a
// moment before it meets it, so the splash reads before the revive offer covers
// the player's racer. Reads the body and the water only.
void WaterAhead(Role& role);
// A ring of stars in the pickup's colour ("PropFx").
void PropTaken(Role& role, int propId);
// Stars flying off the racer's head ("HurtFx").
void Hurt(Role& role);
// Confetti over the racer ("FinishFx").
void Finish(Role& role);
// The score block the winner reached swells for a moment.
void ScoreBlockReached(ScoreEnd* block);
}  // namespace RoleFeedback

}  // namespace isle
