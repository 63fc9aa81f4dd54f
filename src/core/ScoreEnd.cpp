/*
 * Fills a finish block's text label from its index in the row and reads that text back for
 * callers.
 */
#include "core/ScoreEnd.h"

#include <string>

#include "platform/Reflect.h"
#include "platform/TextLabel3D.h"

namespace isle {

ISLE_COMPONENT(ScoreEnd)

void ScoreEnd::Reflect(FieldVisitor& v) {
  v.Field("visualPoint", visualPoint);
  v.Field("factorIndex", factorIndex);
}

void ScoreEnd::ShowScore() {
  // The index starts at 0, so block 0 shows "X1" and block 4 shows "X5".
  if (TextLabel3D* label = gameObject()->GetComponentInChildren<TextLabel3D>())
    label->text = std::string("X").append(std::to_string(factorIndex + 1));
}

std::string ScoreEnd::LabelText() const {
  TextLabel3D* label = gameObject()->GetComponentInChildren<TextLabel3D>(true);
  return label ? label->text : std::string();
}

}  // namespace isle
