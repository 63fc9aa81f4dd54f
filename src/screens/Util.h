#pragma once
// Number formats of the screens.
#include <string>

namespace isle {

class Util {
 public:
  // Short coin text: up to 999 as is; then thousands as "K" and millions as "M",
  // cut (never rounded) to one decimal, the tenths digit only when it is not 0.
  static std::string ShortNum(int num);
};

}  // namespace isle
