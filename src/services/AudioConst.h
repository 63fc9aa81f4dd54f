#pragma once
// Ids of the game's seven sound effects; each is also the index of its clip in
// AudioMgr's table ("audio/click" ... "audio/win", in id order).
namespace isle {

struct AudioConst {
  static constexpr int AudioClick = 0;     // any button press
  static constexpr int AudioSkin = 1;      // a lucky draw starts
  static constexpr int AudioGetBrick = 2;  // the player's racer collects or paves a brick
  static constexpr int AudioForbid = 3;    // the player's racer is hurt
  static constexpr int AudioDrop = 4;      // the revive offer opens
  static constexpr int AudioDie = 5;       // the result screen of a lost level opens
  static constexpr int AudioWin = 6;       // the result screen of a won level opens
  static constexpr int Count = 7;
};

}  // namespace isle
